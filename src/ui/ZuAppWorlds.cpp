// Building the world map once: the sky, the planets' scroll view, the levels' scroll view
// with every world's path, and the heads-up display over them; a world's level buttons
// exist only while it is near the view (made and released as the map scrolls).
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "ui/ZuApp.h"
#include "ui/ZuScrollView.h"
#include "utils/ZuSpline.h"
#include "utils/ZuString.h"
#include "utils/ZuUtilsTrace.h"

namespace {

// Builds the map's nodes once, with one path picture per world, and leaves the map hidden. Worlds
// count from 0 and levels from 1, so with n levels each, world w holds levels n * w + 1 to n * (w
// + 1). worldsViewLoadLevels hangs a world's buttons under its path and stores them in the level
// records; worldsViewReleaseLevels undoes both. Whether a world has its buttons is read from the
// path's children, so there is no flag to keep in step. mAlignment and mMargin are shared
// placement settings, so code that changes them between builds puts them back.
constexpr const char* kTraceFile = "ui/ZuAppWorlds";

// The path's shape across one world: up to a hill in the middle, down to the end.
constexpr double kPathPoints[][2] = {{1, 0},    {2, 0.1},  {3, 0.3}, {4, 0.75}, {5, 1.15},
                                     {6, 1.1},  {7, 0.6},  {8, 0.25}, {9, 0.1}, {10, 0}};

void markTransitionAnimated(eng::Node* node) {
    if (!node) return;
    // The data is read, changed and written back whole, so the node's other settings survive.
    ZuNodeUserData data = ZuNodeGetUserData(node);
    data.transitionAnimated = true;
    ZuNodeSetUserData(node, data);
}

// Touch is switched off on the menu around the item, not on the item itself; a null item is
// ignored.
void setTouchless(eng::Node* item) {
    if (auto* menu = item ? ZuNodeAsMenu(item->parent()) : nullptr) menu->setTouchEnabled(false);
}

}  // namespace

double ZuApp::worldsMapSizeRatio() const {
    const eng::Node* view = mWorldsView ? mWorldsView.get() : this;
    const eng::Size s = view->contentSize();
    if (s.width <= 0 || s.height <= 0) return 1;
    double a = s.width / s.height;
    if (a < 1) a = 1 / a;
    return a < 2 ? 2 / a : 1;
}

// The result is not a point but the left and right edge of a world's path: a path at x 300 with a
// width of 200 gives {200, 400}. An unknown world, or one whose picture could not be made, gives
// {0, 0}.
eng::Vec2 ZuApp::getWorldsWorldsOffset(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= mWorldsPaths.size() || !mWorldsPaths[index])
        return {0, 0};
    const eng::Node* path = mWorldsPaths[static_cast<size_t>(index)].get();
    const float half = path->contentSize().width * 0.5f;
    return {path->position().x - half, path->position().x + half};
}

void ZuApp::worldsViewLoad() {
    // A second call changes nothing, and without the view that holds the map there is nowhere to
    // build it.
    if (mWorldsView || !mUsersView) return;
    ZuTraceScope trace(kTraceFile, "worldsViewLoad");
    mWorldsView = createSubview(mUsersView.get(), "mWorldsView");
    eng::Node* map = mWorldsView.get();
    mWorldsViewBg = createSubview(map, "mWorldsViewBg");
    // Its layout row puts the sky in.
    nodeApplyLayout(mWorldsViewBg.get(), false, false);

    ZuScrollView* planets = createScrollView(map, "mWorldsWorldsView");
    mWorldsWorldsView = planets;
    if (planets) {
        planets->setTouchEnabled(false);
        // A button without a picture serves only to give the container its width: 5 worlds at a
        // ratio of 1.5 make it 7.5 units wide. The content size is fitted after it is in place,
        // since it is the content being measured.
        eng::MenuItem* strip =
            createButton(planets->container(), {0, 0},
                         {static_cast<float>(mWorldsCount * worldsMapSizeRatio()), 1}, {1, 1}, "",
                         false);
        setTouchless(strip);
        ZuNodeFitScrollContentSize(planets);
    }
    // These lists are indexed by world number, so they must be empty before worldsViewLoadWorld
    // appends to them in order.
    mWorldsPaths.clear();
    mWorldsPlanets.clear();
    mWorldsPlanetsAhead.clear();

    ZuScrollView* levels = createScrollView(map, "mWorldsLevelsView");
    mWorldsLevelsView = levels;
    if (levels) {
        // This must exist before the worlds are added: worldsViewLoadWorld hangs every path in it
        // and adds nothing without it.
        eng::MenuItem* container = createButton(levels->container(), "");
        if (container) {
            ZuNodeSetName(container, "mWorldsLevelsViewBgLayout");
            mWorldsLevelsViewBgLayout = container;
            nodeApplyLayout(container, false, false);
        }
        for (long w = 0; w < mWorldsCount; ++w) worldsViewLoadWorld(w);
        levels->setDirection(eng::ScrollDirection::Horizontal);
        levels->setListener(&shopScrollListener);
    }

    // The heads-up display.
    mAlignment = {0, 0};
    if (eng::MenuItem* lives = createButton(map, "map_vies.png")) {
        markTransitionAnimated(lives);
        lives->setCallback([this](eng::MenuItem* s) { livesAction(s); });
        mLivesButton = lives;
        mLivesLabel = createLabel(lives, {0.05f, 0.22f}, {0.32f, 0.58f}, {1, 1}, "",
                                  ZuLabelCenter, false, true, 0);
        mLivesTimerLabel = createLabel(lives, {98, 26}, {78, 33}, {226, 92}, "00:00",
                                       ZuLabelCenter, false, false, 0);
        setLabelColor(mLivesTimerLabel.get(), mColorBlue);
    }
    if (eng::MenuItem* coins = createImage(map, "map_coins.png")) {
        markTransitionAnimated(coins);
        mCoinsLabel = createLabel(coins, {90, 28}, {79, 33}, {219, 91}, "", ZuLabelCenter, false,
                                  false, 0);
        setLabelColor(mCoinsLabel.get(), mColorBlue);
    }
    if (eng::MenuItem* messages = createButton(map, "map_messages.png")) {
        messages->setCallback([this](eng::MenuItem* s) { msgAction(s); });
        mMessagesButton = messages;
        mMessagesLabel = createLabel(messages, {0.53f, 0.28f}, {0.4f, 0.5f}, {1, 1}, "",
                                     ZuLabelCenter, false, false, 0);
        setLabelColor(mMessagesLabel.get(), mColorOrange);
        nodeHide(messages);
    }

    mAlignment = {1, 1};
    mAlignment = {2, 0};
    if (eng::MenuItem* character = createImage(map, "map_perso_shop_0.png")) {
        markTransitionAnimated(character);
        ZuNodeSetName(character, "shopButton");
        mShopButton = character;
        nodeApplyLayout(character, false, false);
        // The character's own children are placed with this setting and not with the one that put
        // the character in its corner.
        mAlignment = {1, 1};
        eng::MenuItem* shop =
            createButton(character, {0, 3.8f}, {1, 2}, {1, 5}, "map_bouton shop.png");
        if (shop) {
            ZuNodeSetName(shop, "map_shop_button");
            createLabel(shop, {0.1f, 0.2f}, {0.8f, 0.65f}, {1, 1}, "jelly_shop", ZuLabelCenter,
                        false, true, 0);
            shop->setCallback([this](eng::MenuItem* s) { shopAction(s); });
        }
    }
    mAlignment = {2, 2};
    if (eng::MenuItem* send = createButton(map, {5, 4}, {1, 1}, {6, 5},
                                           "envoi_vies_logo_envoyer_des_vies.png")) {
        send->setCallback([this](eng::MenuItem* s) { sendLivesAction(s); });
        mSendLivesButton = send;
        nodeHide(send);
    }

    // The shared settings are left at the same values that worldsViewLoadLevels uses for its
    // buttons.
    mAlignment = {1, 1};
    mMargin = 0;
    // The labels above were created with empty or placeholder text; the updates give them their
    // values before the map is shown.
    worldsViewUpdateLives();
    worldsViewUpdateCoins();
    worldsViewUpdateLock();
    if (levels) nodeApplyLayout(levels, true, false);
    nodeHide(map);
    worldsViewLoadPlayButton();
}

void ZuApp::worldsViewLoadWorld(long w) {
    if (!mWorldsLevelsViewBgLayout) return;
    // Position and size are counted in units of the container, which is the number of worlds plus
    // 0.35 wide. With 5 worlds, world 2 starts at 2.1 of 5.35.
    eng::MenuItem* path =
        createImage(mWorldsLevelsViewBgLayout.get(), {static_cast<float>(w) + 0.1f, 0.25f},
                    {10.0f / 11.0f, 0.65f}, {static_cast<float>(mWorldsCount) + 0.35f, 1},
                    "map_chemin fond.png");
    // An empty slot keeps the lists one entry per world.
    mWorldsPaths.emplace_back(path);
    mWorldsPlanets.emplace_back();
    mWorldsPlanetsAhead.emplace_back();
}

bool ZuApp::worldsViewLevelsMade(long w) const {
    if (w < 0 || static_cast<size_t>(w) >= mWorldsPaths.size()) return false;
    const eng::Node* path = mWorldsPaths[static_cast<size_t>(w)].get();
    if (!path) return false;
    // Each button and cloud sits in a menu of its own; the path's picture is no menu.
    for (const auto& child : path->children()) {
        // One menu is enough to tell, since a world's buttons and clouds are made together and
        // destroyed together.
        if (ZuNodeAsMenu(child.get())) return true;
    }
    return false;
}

void ZuApp::worldsViewLoadLevels(long w) {
    // A world that already has its buttons is left alone, so this can be called again at each
    // scroll step without doubling them.
    if (w < 0 || static_cast<size_t>(w) >= mWorldsPaths.size() || worldsViewLevelsMade(w)) return;
    eng::Node* path = mWorldsPaths[static_cast<size_t>(w)].get();
    if (!path) return;
    ZuTraceScope trace(kTraceFile, "worldsViewLoadLevels", 0, std::to_string(w + 1));
    // Made at any time while scrolling: the placement settings are the map's own.
    const eng::Vec2 savedAlignment = mAlignment;
    const int savedMargin = mMargin;
    mAlignment = {1, 1};
    mMargin = 0;
    const long n = getLevelCountPerWorlds();
    // Level buttons and the small clouds between them take turns, one column each: 10 levels and 9
    // clouds make 19 columns.
    const float d = static_cast<float>(2 * n - 1);
    ZuSpline spline;
    for (const auto& p : kPathPoints) spline.addPoint({p[0], p[1], 0});

    // The curve is asked by the fraction of the path already covered. The last button of 10 is in
    // column 18 of 19, so the fraction stays below 1.
    auto splineY = [&spline](double u) {
        ZuV3 at;
        spline.evaluatePoint(at, u);
        return static_cast<float>(at.y);
    };
    float t = 0;
    for (long i = 0; i < n; ++i) {
        // The level's number across all worlds: with 10 levels per world, the first button of
        // world 2 is level 21.
        const long number = n * w + i + 1;
        float y = splineY(t / d);
        eng::MenuItem* icon = createButton(path, {t, y}, {1, 1}, {d, 2}, "map_nuage lvl.png");
        if (icon) {
            // The tag carries the position in the list, from 0, while the name and the label carry
            // the level's number, from 1.
            icon->setTag(static_cast<int>(number - 1));
            icon->setCallback([this](eng::MenuItem* s) { levelAction(s); });
            ZuNodeSetName(icon, "levelIcon" + ZuStringConvert(number));
            markTransitionAnimated(icon);
            eng::MenuItem* label = createLabel(icon, {0, 7}, {1, 4}, {1, 10},
                                               ZuStringConvert(number), ZuLabelCenter, true,
                                               false, 0);
            nodeSetZOrder(label, 1);
            if (ZuLevelInfo* info = getLevelInfo(number)) {
                // The nodes are stored before levelUpdateState is called, because it returns at
                // once for a record without a button. It then adds the stars and logo and sets the
                // lock.
                info->mapButton = icon;
                info->mapOverlay = icon;
                info->mapLabel = label;
                levelUpdateState(info);
            }
        }
        t += 1;
        // No cloud follows the last button, which is why there is one column fewer than twice the
        // levels.
        if (i + 1 == n) break;
        y = splineY(t / d);
        // Half a column in size and shifted by a quarter, the cloud sits in the middle of its
        // column.
        eng::MenuItem* cloud = createImage(path, {t + 0.25f, y + 0.25f}, {0.5f, 0.5f}, {d, 2},
                                           "map_nuage inter lvl.png");
        // The clouds are only decoration, so their menus must not take touches.
        setTouchless(cloud);
        t += 1;
    }
    // The caller may be in the middle of placing something else, so it gets its own settings back.
    mAlignment = savedAlignment;
    mMargin = savedMargin;
}

// The reverse of worldsViewLoadLevels: first the records let go of their nodes, then the nodes are
// destroyed. A world without buttons is left alone.
void ZuApp::worldsViewReleaseLevels(long w) {
    if (!worldsViewLevelsMade(w)) return;
    ZuTraceScope trace(kTraceFile, "worldsViewReleaseLevels", 0, std::to_string(w + 1));
    const long n = getLevelCountPerWorlds();
    for (long number = n * w + 1; number <= n * (w + 1); ++number) {
        // getLevelInfo would create the missing records, so the loop stops at the last one that
        // exists.
        if (static_cast<size_t>(number) > getLevelInfoCount()) break;
        ZuLevelInfo* info = getLevelInfo(number);
        // Made again, the button is painted afresh from the level's state.
        info->mapButton = nullptr;
        info->mapOverlay = nullptr;
        info->mapLabel = nullptr;
        info->mapStars = nullptr;
        info->mapLogo = nullptr;
        // The names must go along with the images. Were they kept, levelUpdateState would find the
        // same name on the new button and leave it without stars or logo.
        info->mapStarsImage.clear();
        info->mapLogoImage.clear();
    }
    eng::Node* path = mWorldsPaths[static_cast<size_t>(w)].get();
    // The loop runs over a copy, since destroying a child may change the path's own list; the
    // references in the copy also keep each node alive until the loop is done.
    const std::vector<eng::Ref<eng::Node>> children = path->children();
    for (const auto& child : children) {
        // Only the menus go. The path's picture stays, so the world keeps its place on the map and
        // its edges for getWorldsWorldsOffset.
        if (ZuNodeAsMenu(child.get())) ZuNodeDestroy(child.get());
    }
}
