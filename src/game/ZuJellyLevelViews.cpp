// The cell view factory: every cell view and cell effect is made here, from frame lists of
// the loaded sheets (or loose files), sized to the board's cells.
#include <algorithm>

#include "engine/Actions.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "game/ZuJellyLevelVC.h"
#include "ui/ZuApp.h"
#include "utils/ZuFile.h"
#include "utils/ZuUtilsSound.h"

namespace {

// Turns lists of frame names into playing sprites and hangs them on cells. An animation name
// becomes a file list, then resolved frames, and both steps are cached in members that
// forgetFrameLookups drops together. createTileAnim is the one place where a list becomes a
// sprite; the cell methods choose the list from the cell's id, strength, links or jelly level and
// store the result in a view slot. One-shot effects handed to addCellAnim are instead held in
// transientNodes until pruneTransientNodes finds them finished.
constexpr const char* kEmptyFrame = "cell_empty.png";
// Frames per second of every cell animation.
constexpr float kAnimationFps = 15;

// The frame of a name: a sheet frame, else the whole picture of the file.
eng::Ref<eng::SheetFrame> frameOf(const std::string& name) {
    if (auto frame = eng::SpriteFrames::get().find(name)) return frame;
    return eng::SpriteFrames::get().frameOrFile(name);
}

// Scale 1 at the centre of a box of `side`, then the one scale that makes the picture
// cover the box.
void fitToSide(eng::Sprite& sprite, float side) {
    // The larger ratio wins, so the picture covers the box and may stick out on one axis: 50 x 100
    // in a box of 100 gets max(2, 1) = 2 and is drawn 100 x 200. A sprite without a picture takes
    // the box as its content size, so it still measures as a cell and no division by zero occurs.
    sprite.setScale(1);
    const eng::Size picture = sprite.contentSize();
    if (picture.width <= 0 || picture.height <= 0) {
        sprite.setContentSize({side, side});
        return;
    }
    sprite.setScale(std::max(side / picture.width, side / picture.height));
}

}  // namespace

// Misses are remembered as well as hits. A name asked for before its sheet is loaded keeps
// answering false until forgetFrameLookups runs.
bool ZuJellyLevelVC::frameExists(const std::string& name) {
    auto known = mFrameExists.find(name);
    if (known != mFrameExists.end()) return known->second;
    const bool exists = eng::SpriteFrames::get().contains(name) || ZuFileExists(name);
    mFrameExists.emplace(name, exists);
    return exists;
}

const std::vector<std::string>& ZuJellyLevelVC::getAnimationFiles(const std::string& name) {
    auto known = mAnimationFiles.find(name);
    if (known != mAnimationFiles.end()) return known->second;
    return mAnimationFiles.emplace(name, ZuLevelVC::getAnimationFiles(name)).first->second;
}

void ZuJellyLevelVC::playSound(const std::string& file) {
    ZuUtilsPlaySound(file);
}

// Has to run whenever the loaded sheets change, since every cache here holds answers or frames
// taken from them. References returned by getAnimationFiles and tileFrames are dead afterwards.
void ZuJellyLevelVC::forgetFrameLookups() {
    mAnimationFiles.clear();
    mFrameExists.clear();
    mTileFrames.clear();
    mEmptyFrame = nullptr;
    mEmptyFrameResolved = false;
}

const ZuJellyLevelVC::TileFrames& ZuJellyLevelVC::tileFrames(const std::vector<std::string>& files) {
    // Effects are made many times a move from the same few lists: each list's frames are
    // looked up once per level.
    static const std::string kNone;
    // The first name only picks a bucket; the full comparison below decides. {a, b} and {a, b, c}
    // share a bucket but stay separate entries, and all empty lists meet under the empty key.
    auto& entries = mTileFrames[files.empty() ? kNone : files.front()];
    for (const auto& entry : entries) {
        if (entry.names == files) return entry;
    }
    TileFrames made;
    made.names = files;
    // Only a first frame held by a sheet sets firstSizes and so lets its own size influence the
    // drawn size. A loose file is still shown, but simply fills the cell.
    if (!files.empty() && eng::SpriteFrames::get().contains(files.front())) {
        made.first = eng::SpriteFrames::get().find(files.front());
        made.firstSizes = true;
    } else if (!files.empty() && frameExists(files.front())) {
        made.first = frameOf(files.front());
    }
    for (const auto& name : files) {
        // Names that resolve to nothing are skipped, so a list with gaps plays shorter but in the
        // same order.
        if (!frameExists(name)) continue;
        if (auto frame = frameOf(name)) made.frames.push_back(frame);
    }
    entries.push_back(std::move(made));
    return entries.back();
}

eng::Ref<eng::Node> ZuJellyLevelVC::createTileAnim(const std::vector<std::string>& files, bool loop,
                                                   bool keepLastFrame) {
    const TileFrames& resolved = tileFrames(files);
    float factor = 1;
    if (resolved.firstSizes) {
        const eng::SheetFrame& first = *resolved.first;
        const eng::Size full = first.sourceSize().width > 0 ? first.sourceSize() : first.rect().size;
        // Keeps art that is larger than a tile proportionally larger on the board. A 128 x 96
        // frame with tileSize 64 gives 96 / 64 = 1.5, so with cellSize 40 the box to cover is 60.
        // A tileSize of 0 leaves the factor at 1.
        if (tileSize > 0) factor = std::min(full.width, full.height) / static_cast<float>(tileSize);
    }
    auto sprite = eng::Sprite::create();
    if (resolved.first) sprite->setFrame(resolved.first);
    fitToSide(*sprite, static_cast<float>(cellSize) * factor);

    // A copy, because the list may get a blank frame appended and is then moved into the
    // animation, while the cached entry must stay as resolved.
    std::vector<eng::Ref<eng::SheetFrame>> frames;
    frames.reserve(resolved.frames.size() + 1);
    frames = resolved.frames;
    if (!loop) {
        // The separate flag records that the search was made, so an absent blank frame, which
        // leaves mEmptyFrame null, is not searched for again.
        if (!mEmptyFrameResolved) {
            if (frameExists(kEmptyFrame)) mEmptyFrame = frameOf(kEmptyFrame);
            mEmptyFrameResolved = true;
        }
        // The blank frame makes a finished one-shot vanish while its node still waits to be
        // removed. Six frames plus the blank last 7 / 15, about 0.47 seconds.
        if (!keepLastFrame && mEmptyFrame) frames.push_back(mEmptyFrame);
        // The next step waits for the effect to be seen.
        if (app) app->serviceDelay(kOneShotDelay);
    }
    // A picture without frames has nothing to play; it stays as it is.
    if (frames.empty()) return sprite;
    // A loop count of 0 repeats without end, 1 plays the list once.
    auto animation = eng::Animation::create(std::move(frames), 1.0f / kAnimationFps, loop ? 0 : 1);
    sprite->runAction(eng::PlayAnimation::create(animation));
    return sprite;
}

eng::Ref<eng::Node> ZuJellyLevelVC::createTileAnim2(const std::vector<std::string>& files,
                                                    const std::vector<std::string>& loopFiles,
                                                    bool loopAfter) {
    if (!loopAfter) {
        // Joined into a single one-shot: five frames and three loop frames play as eight, then the
        // blank one if it exists.
        std::vector<std::string> all = files;
        all.insert(all.end(), loopFiles.begin(), loopFiles.end());
        return createTileAnim(all, false, false);
    }
    // The looping picture sizes the node; the one-shot plays over it at the same time.
    eng::Ref<eng::Node> node = createTileAnim(loopFiles, true, false);
    eng::Ref<eng::Node> once = createTileAnim(files, false, false);
    const eng::Size size = node->contentSize();
    once->setPosition(size.width / 2, size.height / 2);
    node->addChild(once, 1);
    return node;
}

void ZuJellyLevelVC::addCellAnim(ZuJellyCell* cell, const eng::Ref<eng::Node>& node) {
    if (!cell || !node) return;
    node->setPosition(cell->getPosition());
    eng::Node* layer = cell->overLayer ? cell->overLayer : this;
    layer->addChild(node, 7);
    // The list is what later gets the node removed. A node that has no running action when it
    // arrives here goes at the next pruneTransientNodes.
    transientNodes.push_back(node);
}

eng::Ref<eng::Node> ZuJellyLevelVC::createAnimationTileSelected() {
    return createTileAnim(getAnimationFiles("tile_TileSelected"), true, false);
}

eng::Ref<eng::Node> ZuJellyLevelVC::createAnimationTileHightlight() {
    return createTileAnim(getAnimationFiles("tile_TileHighligh"), true, false);
}

void ZuJellyLevelVC::pruneTransientNodes() {
    for (size_t i = 0; i < transientNodes.size();) {
        eng::Node* node = transientNodes[i].get();
        if (node->runningActionCount() > 0) {
            ++i;
            continue;
        }
        // Detached while the list entry still holds the node, so the raw pointer stays valid
        // during the call.
        node->removeFromParent(true);
        // The last entry fills the gap and i stays put, so the moved entry is checked next: with A
        // finished, [A, B, C] becomes [C, B] and C is looked at. Order in the list therefore means
        // nothing.
        transientNodes[i] = std::move(transientNodes.back());
        transientNodes.pop_back();
    }
}

// ---- the views of a cell ----

void ZuJellyLevelVC::cellCreateViews(ZuJellyCell* cell) {
    // Views exist only on a laid-out board: a cell without its layers would hold a view
    // nobody keeps.
    if (!cell->pieceLayer || !cell->overLayer) return;
    // Each slot is filled only while it is empty, so a repeated call adds just what is missing.
    // Redrawing a view means clearing its slot first.
    if (!cell->viewId) cellCreateContentView(cell);
    if (!cell->viewJelly && cell->jellyLevel > 0) {
        const char* name = cell->jellyLevel == 1 ? "jelly_JellyLevel1" : "jelly_JellyLevel2";
        cell->setViewJelly(createTileAnim(getAnimationFiles(name), true, false).get());
        // Counted under the same guard that makes the view, so a second call does not count a cell
        // whose jelly is already shown.
        ++jellyCount;
    }
    if (!cell->viewChaine) {
        const char* name = nullptr;
        // The values combine like two bits: 1 and 2 each have their own picture and 3 has the one
        // showing both. Any other value gets no chain view.
        switch (cell->links) {
            case 1:
                name = "link_link10";
                break;
            case 2:
                name = "link_link01";
                break;
            case 3:
                name = "link_link11";
                break;
            default:
                break;
        }
        if (name) cell->setViewChaine(createTileAnim(getAnimationFiles(name), true, false).get());
    }
}

void ZuJellyLevelVC::cellCreateContentView(ZuJellyCell* cell) {
    const int32_t id = cell->id;
    if (id == kZuCellEmpty) return;
    if (cell->isCharacter()) {
        // Ids start at 1, the list at 0: id 3 reads pieces[2]. An id beyond the list gets an empty
        // file list and so a blank, cell-sized view.
        const size_t piece = static_cast<size_t>(id - 1);
        static const std::vector<std::string> none;
        const auto& files =
            piece < pieces.size()
                ? pieces[piece].getAnimationFilenames(cell->locked ? kZuPieceLocked1 : kZuPieceFixe)
                : none;
        cell->setViewId(createTileAnim(files, true, false).get());
        return;
    }
    if (id >= kZuCellBonusColour && id <= kZuCellBomb14) {
        const std::string name =
            "bonus_" + std::to_string(id) + "_Bonus" + std::to_string(id) + "Normal";
        eng::Ref<eng::Node> view = createTileAnim(getAnimationFiles(name), true, false);
        // The pulse is relative to the fitted scale: a view fitted at 0.5 grows to 0.6 and returns
        // within 0.4 seconds. Scaling to a plain 1.2 and 1 would lose the fit to the cell.
        const float scale = view->scale();
        view->runAction(eng::act::chain(
            {eng::act::scaleTo(0.2f, scale * 1.2f), eng::act::scaleTo(0.2f, scale)}));
        cell->setViewId(view.get());
        return;
    }
    const char* name = nullptr;
    switch (id) {
        case kZuCellCrate:
            name = "malus_20_Malus20Normal0";
            break;
        case kZuCellBlob:
            name = "malus_21_Malus21Normal0";
            break;
        case kZuCellRock: {
            // A rock already hit keeps the hits it has left when its view is drawn again
            // (the hint's zoom is withdrawn, its lock breaks); a new rock starts whole.
            const int32_t whole = isProductPurchased(46) ? 1 : 3;
            // Must come before the lookup below, which uses strength - 1 as an index. With whole =
            // 3, strength 0 becomes 3 and picks the last look, while 2 is kept and picks the
            // middle one. With whole = 1, a strength of 3 drops to 1.
            if (cell->strength < 1 || cell->strength > whole) cell->strength = whole;
            static const char* const kRockLooks[] = {
                "malus_23_Malus23Normal0", "malus_23_Malus23Normal1", "malus_23_Malus23Normal2"};
            name = kRockLooks[cell->strength - 1];
            break;
        }
        case kZuCellVortex: {
            const bool closed = isProductPurchased(50);
            cell->clearViewFx();
            // Taken by value because the closed case reverses it, and the cached list must keep
            // its order.
            std::vector<std::string> opening = getAnimationFiles("malus_24_Malus24Malus4");
            if (closed) {
                std::reverse(opening.begin(), opening.end());
                cell->strength = 4;
            }
            // Plays once and keeps its last frame, so the effect does not end on the blank
            // picture.
            cell->setViewFx(createTileAnim(opening, false, true).get());
            name = closed ? "malus_24_Malus24Malus4HoleOff" : "malus_24_Malus24Malus4HoleOn";
            break;
        }
        case kZuCellSpider:
            if (isProductPurchased(55)) {
                cell->setViewFx(
                    createTileAnim(getAnimationFiles("malus_25_Malus25Malus5Skill"), true, false)
                        .get());
            } else {
                if (cell->viewFx) return;
                cell->setViewFx(
                    createTileAnim(getAnimationFiles("malus_25_Malus25Malus5Loop"), true, false)
                        .get());
            }
            name = "malus_25_Malus25Normal0";
            break;
        case kZuCellCarton:
            name = "malus_27_Malus27Normal0";
            break;
        default:
            // The cell is left without a content view. The cast makes the argument match %ld,
            // whatever the width of long.
            eng::log("Error: can not initialize invalid cell id %ld", static_cast<long>(id));
            return;
    }
    cell->setViewId(createTileAnim(getAnimationFiles(name), true, false).get());
}

void ZuJellyLevelVC::cellZoom(ZuJellyCell* cell) {
    if (!cell) return;
    std::vector<std::string> files;
    if (cell->isCharacter()) {
        const size_t piece = static_cast<size_t>(cell->id - 1);
        if (piece < pieces.size()) files = pieces[piece].getAnimationFilenames(kZuPieceOver);
    } else if (cell->id >= kZuCellBonusColour && cell->id <= kZuCellBomb14) {
        files = getAnimationFiles("bonus_" + std::to_string(cell->id) + "_Bonus" +
                                  std::to_string(cell->id) + "Zoom");
    } else if (cell->id == kZuCellRock) {
        // Follows the numbering of the resting looks, strength - 1, with everything other than 3
        // and 2 falling to the lowest.
        const char* name = cell->strength == 3   ? "malus_23_Malus23Zoom2"
                           : cell->strength == 2 ? "malus_23_Malus23Zoom1"
                                                 : "malus_23_Malus23Zoom0";
        files = getAnimationFiles(name);
    } else {
        return;
    }
    // Cleared only once a list has been chosen; contents without a zoom have already returned and
    // keep their view.
    cell->clearViewId();
    cell->setViewId(createTileAnim(files, true, false).get());
}

void ZuJellyLevelVC::setSelection(ZuJellyCell* cell) {
    // Clearing first keeps at most one cell selected. A null cell therefore just deselects, and
    // choosing the same cell again gives it a fresh view.
    clearSelection();
    if (!cell) return;
    selectedCell = cell;
    cell->setViewSelection(createAnimationTileSelected().get());
}

void ZuJellyLevelVC::clearSelection() {
    // selectedCell is a plain pointer that is followed here, so the selection has to be cleared
    // before that cell is destroyed.
    if (!selectedCell) return;
    selectedCell->clearViewSelection();
    selectedCell = nullptr;
}
