// The goal slot of the heads-up display, one per goal kind: the score target with its
// star, the jelly counter (cleared / total), the time bar of a timed level, and one slot
// per recipe with its picture, count and check mark.
#include "engine/Menu.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"
#include "utils/ZuString.h"

namespace {

const eng::Vec2 kOrigin{0, 0};
const eng::Vec2 kUnit{1, 1};

}  // namespace

// The slot itself takes the alignment levelScreenHud has set, so mAlignment changes to {1, 1} only
// once the slot exists, for the parts inside it. Without a slot the build ends here, mGoalSlot
// stays null and neither stars nor labels are created.
void ZuJellyLevelVC::levelScreenScoreSlot() {
    eng::MenuItem* slot = createImage(mLevelView, "partie_slot_dash.png");
    if (!slot) return;
    mGoalSlot = slot;
    mAlignment = {1, 1};
    mTargetStarLit = createImage(slot, "partie_etoile 1.png");
    if (mTargetStarLit) {
        // scoreDisplayUpdate reads this star's visibility as its record that the target was
        // reached. It has to start hidden: a star visible from the beginning would never get its
        // cross-fade with the grey one.
        mTargetStarLit->setVisible(false);
        ZuNodeSetName(mTargetStarLit, "level_slot_star");
    }
    // Named last, the grey star is the one the name finds.
    mTargetStarGrey = createImage(slot, "partie_etoile grise.png");
    if (mTargetStarGrey) ZuNodeSetName(mTargetStarGrey, "level_slot_star");
    // The first threshold, the same one scoreDisplayUpdate compares with the score. Without
    // thresholds both use 0, so the target reads 0 and an update at 0 points already lights the
    // star.
    const long target = levelInfo.paliers.empty() ? 0 : levelInfo.paliers.front();
    if (eng::MenuItem* label =
            createLabel(slot, ZuStringConvert(target), ZuLabelCenter, true, false, 1)) {
        setLabelColor(label, mColorTeal);
        ZuNodeSetName(label, "level_slot_star_label");
    }
    // scoreDisplayUpdate rewrites this text through the pointer; the target label above keeps
    // none, as its number stays the same.
    mScoreLabel = createLabel(slot, "0", ZuLabelCenter, true, false, 1);
    if (mScoreLabel) {
        setLabelColor(mScoreLabel, mColorOrange);
        ZuNodeSetName(mScoreLabel, "level_slot_star_score_label");
    }
    nodeApplyLayout(slot, true, false);
}

void ZuJellyLevelVC::levelScreenJellySlot() {
    eng::MenuItem* slot = createButton(mLevelView, "");
    if (!slot) return;
    mGoalSlot = slot;
    ZuNodeSetName(slot, "level_slot_1");
    mAlignment = {0, 0};
    eng::MenuItem* background = createImage(slot, "partie_fond slot jelly.png");
    mAlignment = {1, 1};
    if (background) {
        if (eng::MenuItem* logo = createImage(background, "partie_logo slot jelly.png")) {
            ZuNodeSetName(logo, "level_slot_jelly");
        }
        mJellyLabel = createLabel(background, "0", ZuLabelCenter, true, false, 1);
        if (mJellyLabel) {
            setLabelColor(mJellyLabel, mColorOrange);
            ZuNodeSetName(mJellyLabel, "level_slot_jelly_label");
        }
        if (eng::MenuItem* separator =
                createLabel(background, "/", ZuLabelCenter, true, false, 1)) {
            setLabelColor(separator, mColorTeal);
            ZuNodeSetName(separator, "level_slot_jelly_label_separator");
        }
        // Fixed text, taken from jellyCount as it stands when the slot is built;
        // jellyDisplayUpdate touches only mJellyLabel.
        if (eng::MenuItem* total = createLabel(background, ZuStringConvert(long{jellyCount}),
                                               ZuLabelCenter, true, false, 1)) {
            setLabelColor(total, mColorTeal);
            ZuNodeSetName(total, "level_slot_jelly_label2");
        }
    }
    // jellyDisplayUpdate shows jellyTotal - jellyCount, so the full count has to be stored before
    // any jelly is cleared. With 30 at the start and 12 left, the label reads 18. The line sits
    // outside the background test, so the total is kept even when that picture is missing.
    jellyTotal = jellyCount;
    nodeApplyLayout(slot, true, false);
}

void ZuJellyLevelVC::levelScreenTimeBar() {
    mAlignment = {1, 1};
    mTimeBarBackground = createImage(mLevelView, "partie_jauge_temps_bg.png");
    if (!mTimeBarBackground) return;
    mGoalSlot = mTimeBarBackground;
    // The proxy is inset by a tenth of the background on each side (0.1 + 0.8 leaves 0.1). The
    // visible bar is created inside it from the same picture, and both are needed for the clipper
    // below.
    mTimeBarProxy = createImage(mTimeBarBackground, {0.1f, 0.1f}, {0.8f, 0.8f}, kUnit,
                                "partie_jauge_temps_fg.png");
    if (!mTimeBarProxy) return;
    mTimeBar = createImage(mTimeBarProxy, "partie_jauge_temps_fg.png");
    if (!mTimeBar) return;
    mTimeBarStencil = nodeConvertToClipper(mTimeBar, mTimeBarProxy);
    ZuNodeSetName(mTimeBar, "mTimeProgressBarFg");
    timeBarFraction = 1;
    nodeApplyLayout(mTimeBarProxy, true, false);
}

// Returns the first frame of the animation that fits the id, or an empty string when the id
// belongs to no group handled here or its animation has no files.
std::string ZuJellyLevelVC::receipePicture(int32_t param) {
    std::vector<std::string> frames;
    if (param >= kZuCellCharacterFirst && param <= kZuCellCharacterLast) {
        // Character ids count from 1 and pieces from 0, so id 3 reads pieces[2]. The size test
        // covers a level holding fewer pieces than the id range allows; the result is then empty.
        const auto piece = static_cast<size_t>(param - 1);
        if (piece < pieces.size()) frames = pieces[piece].getAnimationFilenames(kZuPieceFixe);
    } else if (param >= kZuCellBonusColour && param <= kZuCellBomb14) {
        const std::string id = ZuStringConvert(long{param});
        frames = getAnimationFiles("bonus_" + id + "_Bonus" + id + "Normal");
    } else {
        const char* name = param == kZuCellCrate    ? "malus_20_Malus20Normal0"
                           : param == kZuCellBlob   ? "malus_21_Malus21Normal0"
                           : param == kZuCellRock   ? "malus_23_Malus23Normal2"
                           : param == kZuCellCarton ? "malus_27_Malus27Normal0"
                                                    : nullptr;
        if (name) frames = getAnimationFiles(name);
    }
    return frames.empty() ? std::string() : frames.front();
}

void ZuJellyLevelVC::levelScreenReceipeSlots() {
    for (size_t i = 0; i < receipes.size(); ++i) {
        // A reference, because the node pointers set below must land in the level's own record,
        // where receipeDisplayUpdate looks for them.
        ZuJellyReceipe& receipe = receipes[i];
        eng::MenuItem* slot = createButton(mLevelView, "");
        if (!slot) return;
        mAlignment = {0, 0};
        eng::MenuItem* background = createImage(slot, "partie_fond slot recette.png");
        mAlignment = {1, 1};
        eng::MenuItem* count = nullptr;
        eng::MenuItem* icon = nullptr;
        eng::MenuItem* check = nullptr;
        if (background) {
            count = createLabel(background, ZuStringConvert(long{receipe.value}), ZuLabelCenter,
                                false, false, 1);
            if (count) setLabelColor(count, mColorTeal);
            // An id without a picture gets an empty icon; the slot works as usual.
            icon = createButton(background, receipePicture(receipe.param));
            check = createImage(background, "partie_coche.png");
            // Stays hidden until receipeDisplayUpdate finds the value at 0 or less and fades it
            // in.
            if (check) check->setVisible(false);
        }
        ZuNodeSetName(slot, "level_slot_" + ZuStringConvert(static_cast<long>(i)));
        if (count) ZuNodeSetName(count, "level_slot_label");
        if (check) ZuNodeSetName(check, "level_slot_check");
        if (icon) ZuNodeSetName(icon, "level_slot_icon");
        // Any of these except the slot may be null; receipeDisplayUpdate tests for that before
        // use. They do not keep the nodes alive, so levelScreenForget has to clear them when the
        // screen goes.
        receipe.viewButton = slot;
        receipe.viewBackground = background;
        receipe.viewIcon = icon;
        receipe.viewCount = count;
        receipe.viewCheck = check;
        nodeApplyLayout(slot, true, false);
    }
}
