// What the heads-up display shows of the counters: the score with its target marker, its
// three stars and its gauge, the moves left, the jelly cleared, and each recipe's count
// with its check mark. The level screen builds the nodes; every one may be missing, and
// then nothing is drawn for it.
#include <algorithm>

#include "engine/Actions.h"
#include "engine/TextLabel.h"
#include "engine/Ticker.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "utils/ZuString.h"

namespace {

constexpr float kFadeSeconds = 0.35f;
constexpr float kGaugeSeconds = 0.2f;
constexpr float kSlotSeconds = 0.15f;
// The needle runs from this angle at 0 points to the other one at the gauge's top.
constexpr float kNeedleEmpty = 322;
constexpr float kNeedleFull = 125;
constexpr float kGaugeTopOverT3 = 1.25f;

// Scores and counters are grouped by thousands like every number the player reads.
void showText(ZuApp* app, eng::Node* node, long value) {
    if (!node) return;
    const std::string text = ZuStringConvert(value);
    if (auto* label = dynamic_cast<eng::TextLabel*>(node)) {
        label->setText(app ? app->localizeText(text) : text);
        return;
    }
    if (app) app->setLabelText(node, text, true);
}

void crossFade(eng::Node* out, eng::Node* in) {
    if (out) out->runAction(eng::act::fadeOut(kFadeSeconds));
    if (in) {
        in->setVisible(true);
        in->setOpacity(0);
        in->runAction(eng::act::fadeIn(kFadeSeconds));
    }
}

}  // namespace

bool ZuJellyLevelVC::hudLater(uint8_t part) {
    if (mHudFlushing) return false;
    // A cascade changes the score many times in one frame; the display is brought up to
    // date once, before the frame is drawn.
    const bool scheduled = mHudPending != 0;
    mHudPending |= part;
    if (scheduled) return true;
    eng::Ref<ZuJellyLevelVC> self(this);
    const std::string key = "hud " + std::to_string(reinterpret_cast<uintptr_t>(this));
    if (eng::ticker().atFrameEnd(key, [self] { self->hudFlush(); })) return true;
    mHudPending = 0;
    return false;
}

void ZuJellyLevelVC::hudFlush() {
    const uint8_t parts = mHudPending;
    mHudPending = 0;
    mHudFlushing = true;
    if (parts & kHudScore) scoreDisplayUpdate();
    if (parts & kHudMoves) movesDisplayUpdate();
    if (parts & kHudJelly) jellyDisplayUpdate();
    mHudFlushing = false;
}

void ZuJellyLevelVC::scoreDisplayUpdate() {
    // A forecast's counters are taken back; the display keeps showing the game's.
    if (forecasting || hudLater(kHudScore)) return;
    showText(app, mScoreLabel, score);
    const auto threshold = [this](size_t i) {
        return i < levelInfo.paliers.size() ? levelInfo.paliers[i] : 0;
    };
    if (mTargetStarLit && !mTargetStarLit->visible() && score >= threshold(0)) {
        crossFade(mTargetStarGrey, mTargetStarLit);
    }
    for (size_t i = 0; i < 3; ++i) {
        if (!mStarLit[i] || mStarLit[i]->visible() || score < threshold(i)) continue;
        if (mStarGrey[i]) {
            mStarGrey[i]->runAction(
                eng::act::chain({eng::act::fadeOut(kFadeSeconds), eng::act::detach(true)}));
            mStarGrey[i] = nullptr;
        }
        crossFade(nullptr, mStarLit[i]);
        playSound("sound_etoile.m4a");
    }
    if (!mGaugeNeedle) return;
    const float top = kGaugeTopOverT3 * static_cast<float>(threshold(2));
    const float f = top > 0 ? std::min(static_cast<float>(score), top) / top : 0;
    const float needle = kNeedleEmpty + f * (kNeedleFull - kNeedleEmpty);
    mGaugeNeedle->runAction(eng::act::rotateTo(kGaugeSeconds, needle));
    if (mGaugeMarker) mGaugeMarker->runAction(eng::act::rotateTo(kGaugeSeconds, needle + 90));
    if (mGaugeFill[0]) mGaugeFill[0]->runAction(eng::act::rotateTo(kGaugeSeconds, -90 * (1 - f)));
    if (mGaugeFill[1]) mGaugeFill[1]->runAction(eng::act::rotateTo(kGaugeSeconds, -180 * (1 - f)));
}

void ZuJellyLevelVC::movesDisplayUpdate() {
    if (forecasting || hudLater(kHudMoves)) return;
    showText(app, mMovesLabel, movesLeft);
}

void ZuJellyLevelVC::jellyDisplayUpdate() {
    if (forecasting || hudLater(kHudJelly)) return;
    showText(app, mJellyLabel, jellyTotal - jellyCount);
}

void ZuJellyLevelVC::receipeDisplayUpdate(ZuJellyReceipe* receipe) {
    if (!receipe) return;
    if (forecasting) {
        // Nothing is shown, but the tips wait for the slot's move as they would.
        if (receipe->value > 0 || !receipe->viewButton) return;
        tipsEnabled = false;
        eng::Action* wait = runAction(eng::act::chain(
            {eng::act::wait(kSlotSeconds), eng::act::call([this] { tipUnlockAction(nullptr); })}));
        if (wait) wait->setTag(kForecastActionTag);
        return;
    }
    showText(app, receipe->viewCount, receipe->value);
    if (receipe->value > 0) return;
    if (receipe->viewCheck) crossFade(nullptr, receipe->viewCheck);
    if (!receipe->viewButton) return;
    // Tips wait while the finished slot moves to its place (a little out, greyed).
    tipsEnabled = false;
    eng::Node* slot = receipe->viewButton;
    const eng::Vec2 from = slot->position();
    nodeApplyLayout(slot, true, false);
    animatePosition(slot, from, slot->position(), kSlotSeconds,
                    eng::act::call([this] { tipUnlockAction(nullptr); }));
}
