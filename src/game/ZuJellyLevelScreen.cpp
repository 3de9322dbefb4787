// The level screen as the loading stages build it: the backdrop with the world's picture
// and its border strips, the loading display (a plate with cutlery and the world's
// spinner), the level view the board area goes into, and the heads-up display: the moves
// panel with its round score dial, the goal slot of the level's goal kind and the booster
// slots. The final stage swaps the loading display for the level view.
#include <algorithm>
#include <cmath>

#include "engine/Actions.h"
#include "engine/ClipNode.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Shapes.h"
#include "engine/Sprite.h"
#include "engine/TextLabel.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"
#include "utils/ZuString.h"

namespace {

constexpr float kBackdropFadeFactor = 2;
constexpr float kLevelViewFadeSeconds = 0.3f;
constexpr float kLoadingTurnSeconds = 1;
constexpr float kLoadingRingDegrees = -90;
constexpr float kLoadingSpinnerDegrees = 90;
constexpr float kCutleryMoveSeconds = 0.5f;
constexpr int kTimedGameMode = 3;
constexpr float kRadiansPerDegree = static_cast<float>(M_PI / 180.0);

const eng::Vec2 kOrigin{0, 0};
const eng::Vec2 kUnit{1, 1};

// For ever: `degrees` every `seconds`.
eng::Ref<eng::Action> turnForever(float seconds, float degrees) {
    return eng::act::loopForever(eng::act::rotateBy(seconds, degrees));
}

// For ever: by `delta` and back, each way in `seconds` at constant speed.
eng::Ref<eng::Action> swingForever(float seconds, eng::Vec2 delta) {
    return eng::act::loopForever(eng::act::chain(
        {eng::act::moveBy(seconds, delta), eng::act::moveBy(seconds, eng::Vec2{} - delta)}));
}

// The text label a label container shows (its first one).
eng::Node* labelIn(eng::Node* container) {
    if (!container) return nullptr;
    for (const auto& child : container->children()) {
        if (ZuNodeAsLabel(child.get())) return child.get();
    }
    return nullptr;
}

}  // namespace

float ZuJellyLevelVC::gaugeMarkerRotation(double threshold, double top) {
    const double f = top > 0 ? threshold / top : 0;
    return static_cast<float>(kGaugeStartAngle + f * (kGaugeEndAngle - kGaugeStartAngle) + 90);
}

std::string ZuJellyLevelVC::localizeText(const std::string& text) {
    // The application holds the language; a level outside one shows the keys.
    return app ? app->localizeText(text) : ZuLevelVC::localizeText(text);
}

// ---- stage 0 ----

void ZuJellyLevelVC::levelScreenBackdrop() {
    mAlignment = {1, 1};
    if (mBackdrop) nodeDestroy(mBackdrop);
    mBackdrop = createSubview(this, "");
    if (!mBackdrop) return;
    createBgImage(mBackdrop, "world_" + ZuStringConvert(levelInfo.world) + "_bg.png", false);
    // The layout hook gives the strips their places: top and bottom in portrait, the sides
    // in landscape.
    createImageStretched(mBackdrop, {0, 0}, {1, 1}, {15, 1}, "partie_border_left.png");
    createImageStretched(mBackdrop, {14, 0}, {1, 1}, {15, 1}, "partie_border_right.png");
    nodeFadeIn(mBackdrop, kBackdropFadeFactor);
}

void ZuJellyLevelVC::levelScreenLoadingView() {
    mAlignment = {1, 1};
    if (mLoadingView) nodeDestroy(mLoadingView);
    mLoadingView = createSubview(this, "");
    if (!mLoadingView) return;
    // The middle ninth of the screen: a plate with a knife and a fork swinging beside it.
    eng::MenuItem* plate =
        createGhostImage(mLoadingView, {1, 1}, {1, 1}, {3, 3}, "partie_rond chargement.png");
    if (plate) {
        if (eng::MenuItem* ring = createImage(plate, "partie_rond chargement.png")) {
            ring->runAction(turnForever(kLoadingTurnSeconds, kLoadingRingDegrees));
        }
        if (eng::MenuItem* knife = createImage(plate, {1, 0.2f}, {0.4f, 0.7f}, kUnit,
                                               "partie_couteau chargement.png")) {
            knife->runAction(swingForever(kCutleryMoveSeconds, {knife->contentSize().width, 0}));
        }
        if (eng::MenuItem* fork = createImage(plate, {-0.4f, 0.2f}, {0.4f, 0.7f}, kUnit,
                                              "partie_fourchette chargement.png")) {
            fork->runAction(swingForever(kCutleryMoveSeconds, {-fork->contentSize().width, 0}));
        }
    }
    const std::string spinner = "world_" + ZuStringConvert(graphicsWorld) + "_spinner.png";
    if (eng::MenuItem* item =
            createImage(mLoadingView, {1.15f, 1.15f}, {0.7f, 0.7f}, {3, 3}, spinner)) {
        item->runAction(turnForever(kLoadingTurnSeconds, kLoadingSpinnerDegrees));
    }
}

// ---- stage 3 ----

void ZuJellyLevelVC::levelScreenCreateLevelView() {
    mAlignment = {2, 2};
    if (mLevelView) nodeDestroy(mLevelView);
    mLevelView = createSubview(this, "mLevelView");
    if (mLevelView) {
        ZuNodeSetName(mLevelView, "mLevelView");
        mLevelView->setVisible(false);
    }
    mAlignment = {1, 1};
}

// ---- stage 4 ----

namespace {

// The needle's three fill segments and the fixed cover, drawn for a gauge picture of size
// (w, h) centred on `centre`. Each fill segment is a thick band over a quarter of the ring
// that turns about the gauge's centre; the cover hides the part of the ring before the
// needle's start, which the segments leave open.
void drawGaugeStencil(eng::Node* needle, eng::ShapeNode* cover, eng::Vec2 centre, eng::Size size) {
    const float w = size.width, h = size.height;
    needle->setContentSize(size);
    needle->setAnchor({0.5f, 0.5f});
    needle->setPosition(centre);
    const eng::Color4 black{0, 0, 0, 255};
    for (const auto& child : needle->children()) {
        auto* segment = dynamic_cast<eng::ShapeNode*>(child.get());
        if (!segment) continue;
        segment->clear();
        segment->drawSegment({-w * 0.5f, -h * 0.25f}, {0, -h * 0.25f}, h * 0.25f, black);
        // The segment's own origin is the gauge's centre, which it turns about.
        segment->setAnchor({0, 0});
        segment->setPosition(w * 0.5f, h * 0.5f);
    }
    if (!cover) return;
    cover->clear();
    cover->setPosition(centre);
    // Three spokes from the centre past the ring, over the angles just before the start.
    for (float degrees : {165.0f, 186.0f, 206.0f}) {
        const float rad = degrees * kRadiansPerDegree;
        const eng::Vec2 tip{std::cos(rad) * h * 0.6f, std::sin(rad) * h * 0.6f};
        cover->drawSegment({0, 0}, tip, h * 0.1f, black);
    }
}

}  // namespace

void ZuJellyLevelVC::levelScreenLayoutNeedle() {
    if (!mGaugeNeedle || !mGaugePicture) return;
    drawGaugeStencil(mGaugeNeedle, dynamic_cast<eng::ShapeNode*>(mGaugeCover),
                     mGaugePicture->position(), mGaugePicture->contentSize());
}

void ZuJellyLevelVC::levelScreenHud() {
    if (!mLevelView) return;
    mAlignment = {0, 0};
    mMovesPanel = createImage(mLevelView, kOrigin, {2.3f, 2.3f}, {10, 10}, "partie_fond_coups.png");
    mMovesCentre =
        createImage(mMovesPanel, {0.2f, 0.2f}, {0.6f, 0.6f}, kUnit, "partie_fond_centre_coups.png");
    mScoreDial =
        createImage(mMovesCentre, {-0.45f, -0.45f}, {1.9f, 1.9f}, kUnit, "partie_fond_score.png");
    if (mScoreDial) {
        mGaugeProxy = createGhostImage(mScoreDial, "partie_jauge_score.png");
        eng::MenuItem* gauge = createImage(mScoreDial, "partie_jauge_score.png");
        mGaugePicture = gauge;
        // The needle's segments cover the gauge; the picture shows where they do not.
        auto stencil = eng::Node::create();
        auto needle = eng::Node::create();
        for (int k = 0; k < 3; ++k) {
            auto segment = eng::ShapeNode::create();
            segment->setRotation(-90.0f * static_cast<float>(k));
            needle->addChild(segment);
            if (k > 0) mGaugeFill[k - 1] = segment.get();
        }
        auto cover = eng::ShapeNode::create();
        stencil->addChild(needle);
        stencil->addChild(cover);
        mGaugeNeedle = needle.get();
        mGaugeStencil = stencil.get();
        mGaugeCover = cover.get();
        auto clipper = eng::ClipNode::create(stencil);
        clipper->setInverted(true);
        if (gauge) {
            const eng::Ref<eng::Node> menu(gauge->parent());
            menu->removeFromParent(false);
            clipper->addChild(menu);
        }
        mScoreDial->addChild(clipper);
        mGaugeClipper = clipper.get();
        gaugeStartAngle = kGaugeStartAngle;
        gaugeEndAngle = kGaugeEndAngle;
        const long t3 = levelInfo.paliers.size() >= 3 ? levelInfo.paliers[2] : 0;
        gaugeMaximum = kGaugeTopOverT3 * static_cast<double>(t3);
        needle->setRotation(static_cast<float>(gaugeStartAngle));
        if (gauge) {
            ZuNodeSetName(gauge, "partie_fond_score_jauge");
            nodeApplyLayout(gauge, false, false);
        }
        levelScreenLayoutNeedle();
    }

    // The moves label; a timed level shows its seconds there from the first frame of play.
    const bool timed = levelInfo.gameMode == kTimedGameMode && timeLimit > 0;
    mMovesLabel =
        createLabel(mMovesCentre, {0.5f, 2.3f}, {9, 6}, {10, 10},
                    ZuStringConvert(timed ? timeLimit : movesLeft), ZuLabelCenter, false, false, 0);
    if (mMovesLabel) setLabelColor(mMovesLabel, mColorBlue);

    mAlignment = {0, 1};
    mGoalSlot = nullptr;
    switch (levelInfo.gameMode) {
        case 1:
            levelScreenScoreSlot();
            break;
        case 2:
            levelScreenJellySlot();
            break;
        case 3:
            levelScreenTimeBar();
            break;
        case 4:
            levelScreenReceipeSlots();
            break;
        default:
            break;
    }

    score = inGameScore = 0;
    mAlignment = {1, 1};
    levelScreenStarMarkers();
    mAlignment = {2, 0};
    levelScreenBoosterSlots();
    mAlignment = {1, 1};
}

void ZuJellyLevelVC::levelScreenStarMarkers() {
    for (int i = 0; i < 3; ++i) {
        mStarGrey[i] = nullptr;
        mStarLit[i] = nullptr;
    }
    mGaugeMarker = mGaugeBar = nullptr;
    if (!mScoreDial) return;
    const size_t count = std::min<size_t>(3, levelInfo.paliers.size());
    for (size_t i = 0; i < count; ++i) {
        eng::MenuItem* marker = createGhostImage(mScoreDial, "partie_fond_score.png");
        if (!marker) continue;
        createImage(marker, {0, 0.77f}, {1, 0.2f}, kUnit, "partie_barrette_jauge_score.png");
        mStarGrey[i] = createImage(marker, {0, 0.9f}, {1, 0.2f}, kUnit, "partie_etoile_off.png");
        mStarLit[i] = createImage(marker, {0, 0.9f}, {1, 0.2f}, kUnit, "partie_etoile_on.png");
        if (mStarLit[i]) mStarLit[i]->setVisible(false);
        marker->setRotation(
            gaugeMarkerRotation(static_cast<double>(levelInfo.paliers[i]), gaugeMaximum));
    }
    eng::MenuItem* needleMarker = createGhostImage(mScoreDial, "partie_fond_score.png");
    if (!needleMarker) return;
    mGaugeMarker = needleMarker;
    mGaugeBar =
        createImage(needleMarker, {0, 0.77f}, {1, 0.2f}, kUnit, "partie_barrette_jauge_score.png");
    if (mGaugeBar) mGaugeBar->setVisible(false);
    needleMarker->setRotation(static_cast<float>(gaugeStartAngle + 90));
}

void ZuJellyLevelVC::levelScreenBoosterSlots() {
    // The widgets of an earlier load go with their nodes.
    for (auto* list : {&restWidgets, &armedWidgets}) {
        for (auto& widget : *list) {
            if (widget.parent) nodeDestroy(widget.parent.get());
        }
        list->clear();
    }
    boosterWidgets.clear();
    boosterWidgetsArmed.clear();
    const ZuLevelInfo* info = app ? app->getLevelInfo(levelInfo.levelId) : nullptr;
    if (!info) return;
    for (const int32_t kind : info->itemsAllowed) {
        const long product = app->getProductId(kZuProductCategoryBooster, kind);
        // A booster the shop does not sell could never be counted or bought.
        if (product == -1) {
            eng::log("level %ld: booster kind %ld has no product; no slot", levelInfo.levelId,
                     static_cast<long>(kind));
            continue;
        }
        const std::string name =
            "level_bonus_" + ZuStringConvert(static_cast<long>(restWidgets.size()));
        const long stock = app->bonusGetCount(product, kind);
        for (const int style : {kZuBonusWidgetSlot, kZuBonusWidgetSlotSelected}) {
            eng::MenuItem* button = createButton(mLevelView, "");
            if (!button) return;
            ZuNodeSetName(button, name);
            ZuBonusWidget widget;
            app->bonusWidgetInit(widget, button, kind, style);
            app->bonusWidgetUpdateCount(widget);
            const bool armed = style == kZuBonusWidgetSlotSelected;
            if (armed) button->setVisible(false);
            nodeApplyLayout(button, true, false);

            ZuJellyBoosterWidget rules;
            rules.productId = product;
            rules.kind = ZuStringConvert(static_cast<long>(kind));
            rules.imageFile = widget.iconFile;
            rules.button = button;
            rules.view = button;
            rules.countLabel = labelIn(widget.countLabel.get());
            rules.stock = stock;
            (armed ? armedWidgets : restWidgets).push_back(std::move(widget));
            (armed ? boosterWidgetsArmed : boosterWidgets).push_back(std::move(rules));
        }
    }
}

// ---- the final stage ----

long ZuJellyLevelVC::levelScreenShow(bool animated) {
    if (mLoadingView) {
        if (animated) {
            nodeFadeOutAndDestroy(mLoadingView);
        } else {
            nodeDestroy(mLoadingView);
        }
        mLoadingView = nullptr;
    }
    if (!mLevelView) return 1;
    if (!animated) {
        mLevelView->setVisible(true);
        return 1;
    }
    eng::Ref<ZuJellyLevelVC> self(this);
    animateAlpha(mLevelView, 0, 1, kLevelViewFadeSeconds, eng::act::call([self] {
                     ZuApp* owner = self->app;
                     if (owner && owner->levelVcNode() == self.get()) owner->levelViewDidAppear();
                 }));
    return 1;
}

void ZuJellyLevelVC::levelScreenForget() {
    mBackdrop = mLoadingView = mLevelView = nullptr;
    mMovesPanel = mMovesCentre = mScoreDial = mGaugeProxy = mGaugePicture = nullptr;
    mGaugeClipper = mGaugeStencil = mGaugeCover = mGoalSlot = nullptr;
    mTimeBarBackground = mTimeBarProxy = mTimeBar = mTimeBarStencil = nullptr;
    mScoreLabel = mMovesLabel = mJellyLabel = mTargetStarGrey = mTargetStarLit = nullptr;
    for (int i = 0; i < 3; ++i) mStarGrey[i] = mStarLit[i] = nullptr;
    mGaugeBar = mGaugeNeedle = mGaugeMarker = nullptr;
    mGaugeFill[0] = mGaugeFill[1] = nullptr;
    for (auto& receipe : receipes) {
        receipe.viewButton = receipe.viewBackground = receipe.viewIcon = nullptr;
        receipe.viewCount = receipe.viewCheck = nullptr;
    }
    restWidgets.clear();
    armedWidgets.clear();
    // The records stay for the settling of the level; only their nodes are gone.
    for (auto* list : {&boosterWidgets, &boosterWidgetsArmed}) {
        for (auto& widget : *list) {
            widget.button = nullptr;
            widget.view = widget.countLabel = nullptr;
        }
    }
}
