// The world map in motion: planets and level buttons made near the visible part and
// released far from it, the planets' parallax, the lock curtain over the worlds not
// reached yet, centring on the player's level, and the slides between the start screen
// and the map.
#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/Render.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/TextureStore.h"
#include "ui/ZuApp.h"
#include "utils/ZuFile.h"
#include "utils/ZuUtilsTrace.h"

namespace {

constexpr const char* kTraceFile = "ui/ZuAppWorlds";
const eng::Color4 kCurtain{0, 0, 0, 150};
const eng::Color4 kCurtainClear{0, 0, 0, 0};

// The planets linger on a world and hurry across the boundary to the next one.
double parallaxEase(double s) {
    const double r = 1 - s;
    return 0.3 * s * r * r + 0.6 * s * s * r + s * s * s;
}

// Level buttons are made this many screens ahead of the view, and released beyond the
// planets' distance plus this many, so a short scroll back does not make them again.
constexpr float kLevelsAheadScreens = 1;
constexpr float kLevelsKeptScreens = 1;
// Planet pictures are asked for this many screens before their planet is made: time
// enough for the decoding and the upload, while each picture held ahead costs megabytes.
constexpr float kPicturesAheadScreens = 0.5f;
constexpr const char* kLevelsStepKey = "worlds.levels";
// While the map shows, storage for this many planet pictures stands ready: a drag brings
// pictures in before those it leaves behind go, and making storage for one is the
// costliest thing a frame of the scroll would do.
constexpr int kPlanetStorageReady = 2;

// A planet's picture out of the texture store; only a picture of its own: a shared atlas
// stays.
void dropPlanetPicture(const eng::Texture* picture) {
    if (picture->key().find("planetes_map_") != std::string::npos)
        eng::TextureStore::get().remove(picture);
}

// Whether a world whose path spans `edges` (container x) is within `margin` of the
// visible part [left, left + width].
bool within(float left, float width, eng::Vec2 edges, float margin) {
    return left < edges.y + margin && left + width > edges.x - margin;
}

}  // namespace

// ---- scrolling ----

bool ZuApp::worldsViewLevelsStep(bool onScreenOnly) {
    eng::ScrollView* view = mWorldsLevelsView.get();
    if (!view || !mWorldsView) return false;
    const float width = mWorldsView->contentSize().width;
    const float f = mIsPortrait ? 2.0f : 1.0f;
    const float left = -view->contentOffset().x;
    const long count = std::min(mWorldsCount, static_cast<long>(mWorldsPaths.size()));
    long make = -1, release = -1;
    int pending = 0;
    for (long w = 0; w < count; ++w) {
        if (!mWorldsPaths[static_cast<size_t>(w)]) continue;
        const eng::Vec2 edges = getWorldsWorldsOffset(w);
        const bool made = worldsViewLevelsMade(w);
        if (within(left, width, edges, 0)) {
            if (!made) worldsViewLoadLevels(w);
        } else if (!made && within(left, width, edges, kLevelsAheadScreens * width)) {
            if (make < 0) make = w;
            ++pending;
        } else if (made && !within(left, width, edges, (f + kLevelsKeptScreens) * width)) {
            if (release < 0) release = w;
            ++pending;
        }
    }
    if (onScreenOnly || pending == 0) return pending > 0;
    // What comes into view first goes first.
    if (make >= 0) {
        worldsViewLoadLevels(make);
    } else {
        worldsViewReleaseLevels(release);
    }
    return pending > 1;
}

void ZuApp::worldsScrollViewDidScroll(eng::ScrollView* view) {
    if (!view || view != mWorldsLevelsView.get() || !mWorldsView) return;
    const float width = mWorldsView->contentSize().width;
    const float f = mIsPortrait ? 2.0f : 1.0f;
    const float left = -view->contentOffset().x;
    const double ratio = worldsMapSizeRatio();
    const eng::Vec2 savedAlignment = mAlignment;
    const int savedMargin = mMargin;
    if (mWorldsPlanetsAhead.size() < mWorldsPaths.size())
        mWorldsPlanetsAhead.resize(mWorldsPaths.size());
    for (long w = 0; w < mWorldsCount && static_cast<size_t>(w) < mWorldsPaths.size(); ++w) {
        eng::Node* path = mWorldsPaths[static_cast<size_t>(w)].get();
        if (!path) continue;
        const eng::Vec2 edges = getWorldsWorldsOffset(w);
        const bool near = within(left, width, edges, f * width);
        char name[48];
        std::snprintf(name, sizeof name, "planetes_map_%02ld.png", w + 1);
        // The picture is asked for before its planet is made, so it is decoded and on
        // the GPU by the time the planet first shows; it leaves the store as far past the
        // planet's going.
        eng::Ref<eng::Texture>& ahead = mWorldsPlanetsAhead[static_cast<size_t>(w)];
        if (within(left, width, edges, (f + kPicturesAheadScreens) * width)) {
            // The file the planet's image will load: its variant for the screen.
            if (!ahead) ahead = eng::TextureStore::get().prefetch(ZuFileFindAsset(name));
        } else if (ahead) {
            dropPlanetPicture(ahead.get());
            ahead = nullptr;
        }
        eng::Ref<eng::Node>& planet = mWorldsPlanets[static_cast<size_t>(w)];
        if (!near) {
            if (planet) {
                // Its picture leaves the store with it, unless asked for ahead (it then
                // goes a little later, above); left to the cache, the pictures of every
                // world passed in the last seconds of a long scroll would stay in memory.
                const eng::Sprite* sprite = ZuNodeButtonSprite(planet.get());
                const eng::Ref<eng::Texture> picture = sprite ? sprite->texture() : nullptr;
                ZuNodeDestroy(planet.get());
                planet = nullptr;
                if (picture && picture != ahead) dropPlanetPicture(picture.get());
            }
            nodeHide(path);
            continue;
        }
        if (!planet && mWorldsWorldsView) {
            mAlignment = {1, 1};
            mMargin = 0;
            planet = createImage(mWorldsWorldsView->container(),
                                 {static_cast<float>(w * ratio), 0},
                                 {static_cast<float>(ratio), 1}, {1, 1}, name);
            if (planet) nodeSetEnabled(planet.get(), w + 1 < mWorldsFirstLocked, true);
        }
        nodeShow(path);
    }
    mAlignment = savedAlignment;
    mMargin = savedMargin;
    worldsViewKeepPlanetStorage();

    // Level buttons: the worlds on the screen have theirs now, the rest follow a world a
    // frame, so no frame makes (or releases) more than one world's.
    if (worldsViewLevelsStep(true) && !view->isScheduled(kLevelsStepKey)) {
        view->schedule(kLevelsStepKey, 0, [this](float) {
            if (!worldsViewLevelsStep(false) && mWorldsLevelsView)
                mWorldsLevelsView->unschedule(kLevelsStepKey);
        });
    }

    if (!mWorldsWorldsView) return;
    const float contentWidth = view->contentSize().width;
    if (contentWidth <= 0) return;
    const double c = -(static_cast<double>(mWorldsCount) + 0.25) * view->contentOffset().x /
                     contentWidth;
    const double n = std::trunc(c);
    const double s = std::fmod(c, 1.0);
    const double e = parallaxEase(s);
    const double planetsWidth = mWorldsWorldsView->contentSize().width;
    mWorldsWorldsView->setContentOffset(
        {static_cast<float>(-(n + e) * planetsWidth / static_cast<double>(mWorldsCount)), 0},
        false);
}

// ---- the lock curtain ----

void ZuApp::worldsViewUpdateLock() {
    // Not before the map and the levels exist.
    if (getLevelInfoCount() == 0 || !mWorldsLevelsViewBgLayout || mWorldsPaths.empty()) return;
    const long perWorld = getLevelCountPerWorlds();
    long a = 1;
    for (long k = 1; static_cast<size_t>(k) <= getLevelInfoCount(); ++k) {
        const ZuLevelInfo* info = getLevelInfo(k);
        if (!info->unlocked) break;
        a = ZuLevelWorldOf(k) + 1;
    }
    const long b = perWorld * (a - 1);
    // The curtain is placed by the first locked level's button: its world's buttons are
    // made for it, wherever the view is (the scrolling releases them again when far).
    const bool moved = a != mWorldsFirstLocked && a - 1 < mWorldsCount;
    if (moved && b < getLevelCount() && static_cast<size_t>(b) < getLevelInfoCount())
        worldsViewLoadLevels(a - 1);
    const ZuLevelInfo* locked =
        b < getLevelCount() && static_cast<size_t>(b) < getLevelInfoCount() ? getLevelInfo(b + 1)
                                                                            : nullptr;
    if (locked && locked->mapButton) {
        if (a == mWorldsFirstLocked || a - 1 >= mWorldsCount) return;
        mWorldsFirstLocked = a;
        ZuTraceScope trace(kTraceFile, "worldsViewUpdateLock", 0, std::to_string(a));
        if (mWorldsLockView) nodeFadeOutAndDestroy(mWorldsLockView.get());
        mWorldsLockView = nullptr;
        const eng::Node* path = static_cast<size_t>(a - 1) < mWorldsPaths.size()
                                    ? mWorldsPaths[static_cast<size_t>(a - 1)].get()
                                    : nullptr;
        if (!path) return;
        const float iconWidth = locked->mapButton->contentSize().width;
        const float x0 = path->position().x - path->contentSize().width * 0.5f + 1.5f * iconWidth;
        const eng::Size box = mWorldsLevelsViewBgLayout->contentSize();
        eng::Ref<eng::ColorRect> curtain = eng::ColorRect::create(kCurtain, box);
        curtain->setPosition(x0, 0);
        eng::Ref<eng::GradientRect> edge = eng::GradientRect::create(
            kCurtainClear, kCurtain, {2 * iconWidth, box.height}, {1, 0});
        edge->setPosition(-2 * iconWidth, 0);
        curtain->addChild(edge);
        eng::Node* g = edge.get();
        createImage(g, {0, 0}, {1, 1}, {1, 5}, "map_nuage separation 1.png");
        createImage(g, {0, 1.2f}, {1, 0.5f}, {1, 5}, "map_nuage separation 2.png");
        if (eng::MenuItem* cloud =
                createImage(g, {0, 1.5f}, {1, 2}, {1, 5}, "map_nuage cadenas.png")) {
            createImage(cloud, {0, 0.2f}, {1, 0.6f}, {1, 1}, "map_cadenas.png");
        }
        createImage(g, {0, 3.3f}, {1, 0.5f}, {1, 5}, "map_nuage separation 3.png");
        createImage(g, {0, 4}, {1, 1}, {1, 5}, "map_nuage separation 4.png");
        mWorldsLevelsViewBgLayout->addChild(curtain);
        mWorldsLockView = curtain;
        // Planets already made take the new lock's colours.
        for (size_t w = 0; w < mWorldsPlanets.size(); ++w) {
            if (mWorldsPlanets[w])
                nodeSetEnabled(mWorldsPlanets[w].get(), static_cast<long>(w) + 1 < a, true);
        }
        worldsScrollViewDidScroll(mWorldsLevelsView.get());
        return;
    }
    if (mWorldsLockView) nodeFadeOutAndDestroy(mWorldsLockView.get());
    mWorldsLockView = nullptr;
    mWorldsFirstLocked = a;
    for (auto& planet : mWorldsPlanets) {
        if (planet) nodeSetEnabled(planet.get(), true, true);
    }
    worldsScrollViewDidScroll(mWorldsLevelsView.get());
}

// ---- centring ----

void ZuApp::worldsViewUpdateLevel(bool force) {
    long level = playerGetLevelId();
    if (level == mCenteredLevel && !force) return;
    const long count = static_cast<long>(getLevelInfoCount());
    if (count == 0 || !mWorldsLevelsView || !mWorldsView) return;
    long index = std::max(0L, std::min(level - 1, count - 1));
    mCenteredLevel = index + 1;
    const long world = ZuLevelWorldOf(index + 1) - 1;
    // Centred by its button: the level's world has its buttons from now on.
    worldsViewLoadLevels(world);
    ZuLevelInfo* info = getLevelInfo(index + 1);
    levelUpdateState(info);
    if (!info || !info->mapButton) return;
    const eng::Vec2 edges = getWorldsWorldsOffset(world);
    float x = info->mapButton->position().x + edges.x - mWorldsView->contentSize().width * 0.5f;
    // Never past either end: the last world's levels centre no further than the end of
    // the scroll range.
    x = std::min(x, -mWorldsLevelsView->minContainerOffset().x);
    if (x < 0) x = 0;
    const eng::Vec2 at = mWorldsLevelsView->contentOffset();
    mWorldsLevelsView->setContentOffset({-x, at.y}, !force);
    worldsScrollViewDidScroll(mWorldsLevelsView.get());
}

void ZuApp::nodeLayoutPost(eng::Node* node) {
    if (!node || !mWorldsLevelsView || node != mWorldsLevelsView.get()) return;
    // The container is laid out on a grid a little wider than the worlds (a screen or
    // more of empty sky in portrait): a drag stops with the last world's path at the
    // screen's right edge.
    const eng::Vec2 last = getWorldsWorldsOffset(mWorldsCount - 1);
    mWorldsLevelsView->setScrollExtent({last.y, 0});
    worldsViewUpdateLevel(true);
    mWorldsFirstLocked = 0;
    worldsViewUpdateLock();
}

void ZuApp::worldsViewKeepPlanetStorage() {
    if (mScreenState != 2) return;
    for (const eng::Ref<eng::Texture>& picture : mWorldsPlanetsAhead) {
        if (!picture || picture->width() <= 0 || picture->height() <= 0) continue;
        eng::renderer().keepStorageFor(picture->width(), picture->height(), kPlanetStorageReady);
        return;
    }
}

// ---- the slides between the start screen and the map ----

bool ZuApp::worldsViewVisible() const {
    return mWorldsView && mWorldsView->visible();
}

void ZuApp::worldsViewShow() {
    if (mScreenState == 2) return;
    ZuTraceScope trace(kTraceFile, "worldsViewShow");
    mScreenState = 2;
    worldsViewLoad();
    if (ZuLevelInfo* first = getLevelInfo(1); first && !first->unlocked) {
        if (!unlockLevel(1)) {
            first->unlocked = true;
            levelUpdateState(first);
            worldsViewUpdateLock();
        }
    }
    worldsScrollViewDidScroll(mWorldsLevelsView.get());
    if (!mWorldsView) return;
    const float width = mWorldsView->contentSize().width;
    nodeShow(mWorldsView.get());
    const float y = mWorldsView->position().y;
    animatePosition(mWorldsView.get(), {width, y}, {0, y}, kScreenSlideSeconds, nullptr, 0,
                    ZuEasingInOut);
    if (!mStartView) return;
    eng::Node* start = mStartView.get();
    const float sy = start->position().y;
    animatePosition(start, {0, sy}, {-width, sy}, kScreenSlideSeconds,
                    eng::act::call([this] {
                        // Back before the slide ended: the start screen stays.
                        if (mScreenState == 2 && mStartView) nodeHide(mStartView.get());
                    }),
                    0, ZuEasingInOut);
}

void ZuApp::worldsViewHide() {
    if (mScreenState != 2) return;
    ZuTraceScope trace(kTraceFile, "worldsViewHide");
    mScreenState = 1;
    eng::renderer().keepStorageFor(0, 0, 0);
    const float width = contentSize().width;
    if (mStartView) {
        nodeShow(mStartView.get());
        const float sy = mStartView->position().y;
        animatePosition(mStartView.get(), {-width, sy}, {0, sy}, kScreenSlideSeconds, nullptr, 0,
                        ZuEasingInOut);
    }
    if (!mWorldsView) return;
    const float y = mWorldsView->position().y;
    animatePosition(mWorldsView.get(), {0, y}, {width, y}, kScreenSlideSeconds,
                    eng::act::call([this] {
                        if (mScreenState == 1 && mWorldsView) nodeHide(mWorldsView.get());
                    }),
                    0, ZuEasingInOut);
}
