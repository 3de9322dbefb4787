// A move played on the board and taken back: what the lookahead of a bot needs to see the
// settled result of a move without keeping it. The mark holds everything the rules read
// and write while a move settles (the board with its views, the counters, the turn flags,
// the level's clocks and timers, the refill's luck, the tips' progress) and the children
// of the layers the board draws on, with where they stood; forecastRestore puts each back
// and removes whatever the move added. The queue's timing, the clock and the random
// generator are the caller's to keep (they belong to the application and the engine).
#include <algorithm>

#include "game/ZuJellyLevelVC.h"

namespace {

struct ChildRecord {
    eng::Ref<eng::Node> node;
    int z = 0;
    int tag = eng::Node::kNoTag;
    eng::Vec2 position;
    float scaleX = 1, scaleY = 1, rotation = 0;
    uint8_t opacity = 255;
    bool visible = true;
};

struct LayerRecord {
    eng::Node* layer = nullptr;  // a board layer: alive as long as the level's views are
    std::vector<ChildRecord> children;
    std::vector<const eng::Node*> sorted;  // the children, for lookups
};

}  // namespace

struct ZuJellyLevelVC::ForecastMark {
    // ZuLevelVC
    bool running = false, paused = false, won = false;
    int32_t score = 0, inGameScore = 0, movesLeft = 0, movesPlayed = 0, remainingStrokes = 0;
    eng::Vec2 touchStart;
    // the end of the level
    long endOfferProduct = -1;
    bool lostWithoutAMove = false, endBannerShown = false, winBannerUp = false;
    long levelEndCount = 0;
    bool endDialogRequested = false;
    double timeBarFraction = 1;
    // the board
    std::vector<ZuJellyCell> cells;
    std::vector<ZuJellyReceipe> receipes;
    std::vector<ZuJellyLevelTip> tips;
    std::vector<int32_t> patterns, cartonRange;
    std::deque<int32_t> respawnIds;
    std::vector<ZuJellyCell*> swappedCells;
    ZuJellyCell *lastSwapA = nullptr, *lastSwapB = nullptr, *selectedCell = nullptr;
    ZuJellyCell *hintCellA = nullptr, *hintCellB = nullptr;
    int32_t jellyCount = 0, jellyTotal = 0;
    // refill luck
    long happyChance = 0;
    std::vector<long> luckyChances;
    size_t luckyIndex = 0;
    bool lucky = true;
    // clock and hint
    double startTime = 0, lastTime = 0, elapsedTime = 0, tipTimer = 0, hintTimer = 0;
    bool hintTimerActive = false, hintShown = false;
    // turn flags
    bool turnStarted = false, malus21Destroyed = false, mergePending = true;
    int cascadeRun = 0;
    long movesCelebrated = 0;
    int celebrationRounds = 0;
    bool tipsEnabled = true, lifeTaken = false;
    int32_t currentTip = -1;
    eng::Node* tipPopup = nullptr;
    bool tipHoldsLock = false;
    eng::Node *tipMask = nullptr, *tipArrow = nullptr;
    eng::MenuItem* tipOkButton = nullptr;
    int32_t activeBoosterIndex = -1;
    eng::Node *activeBooster = nullptr, *boosterDragImage = nullptr;
    long acceptedMoves = 0;
    std::vector<eng::Ref<eng::Node>> transientNodes;
    double motionEnd = 0;
    std::string timeShown;
    // what the board's layers hold, and which of it are the cells' views
    std::vector<LayerRecord> layers;
    std::vector<const eng::Node*> cellViews;
};

void ZuJellyLevelVC::ForecastMarkDeleter::operator()(ForecastMark* mark) const {
    delete mark;
}

ZuJellyLevelVC::ForecastMarkPtr ZuJellyLevelVC::forecastMark() {
    ForecastMarkPtr m(new ForecastMark);
    m->running = running;
    m->paused = paused;
    m->won = won;
    m->score = score;
    m->inGameScore = inGameScore;
    m->movesLeft = movesLeft;
    m->movesPlayed = movesPlayed;
    m->remainingStrokes = remainingStrokes;
    m->touchStart = touchStart;
    m->endOfferProduct = endOfferProduct;
    m->lostWithoutAMove = lostWithoutAMove;
    m->endBannerShown = endBannerShown;
    m->winBannerUp = winBannerUp;
    m->levelEndCount = levelEndCount;
    m->endDialogRequested = endDialogRequested;
    m->timeBarFraction = timeBarFraction;
    m->cells = cells;
    m->receipes = receipes;
    m->tips = tips;
    m->patterns = patterns;
    m->cartonRange = cartonRange;
    m->respawnIds = respawnIds;
    m->swappedCells = swappedCells;
    m->lastSwapA = lastSwapA;
    m->lastSwapB = lastSwapB;
    m->selectedCell = selectedCell;
    m->hintCellA = hintCellA;
    m->hintCellB = hintCellB;
    m->jellyCount = jellyCount;
    m->jellyTotal = jellyTotal;
    m->happyChance = happyChance;
    m->luckyChances = luckyChances;
    m->luckyIndex = luckyIndex;
    m->lucky = lucky;
    m->startTime = startTime;
    m->lastTime = lastTime;
    m->elapsedTime = elapsedTime;
    m->tipTimer = tipTimer;
    m->hintTimer = hintTimer;
    m->hintTimerActive = hintTimerActive;
    m->hintShown = hintShown;
    m->turnStarted = turnStarted;
    m->malus21Destroyed = malus21Destroyed;
    m->mergePending = mergePending;
    m->cascadeRun = cascadeRun;
    m->movesCelebrated = movesCelebrated;
    m->celebrationRounds = celebrationRounds;
    m->tipsEnabled = tipsEnabled;
    m->lifeTaken = lifeTaken;
    m->currentTip = currentTip;
    m->tipPopup = tipPopup;
    m->tipHoldsLock = tipHoldsLock;
    m->tipMask = tipMask;
    m->tipArrow = tipArrow;
    m->tipOkButton = tipOkButton;
    m->activeBoosterIndex = activeBoosterIndex;
    m->activeBooster = activeBooster;
    m->boosterDragImage = boosterDragImage;
    m->acceptedMoves = acceptedMoves;
    m->transientNodes = transientNodes;
    m->motionEnd = mMotionEnd;
    m->timeShown = mTimeShown;

    for (const auto& cell : cells) {
        // The lasting pictures of a cell; its effects play once and go by themselves.
        for (const ZuJellyCellView* view :
             {&cell.viewJelly, &cell.viewId, &cell.viewIce, &cell.viewChaine}) {
            if (view->get()) m->cellViews.push_back(view->get());
        }
    }
    std::sort(m->cellViews.begin(), m->cellViews.end());
    // The controller itself (effects, links, tips) and the board clipper (pieces, jelly).
    std::vector<eng::Node*> layers{this};
    for (const auto& cell : cells) {
        for (eng::Node* layer : {cell.pieceLayer, cell.overLayer}) {
            if (layer && std::find(layers.begin(), layers.end(), layer) == layers.end()) {
                layers.push_back(layer);
            }
        }
    }
    for (eng::Node* layer : layers) {
        LayerRecord record;
        record.layer = layer;
        record.children.reserve(layer->childCount());
        for (const auto& child : layer->children()) {
            ChildRecord c;
            c.node = child;
            c.z = child->zOrder();
            c.tag = child->tag();
            c.position = child->position();
            c.scaleX = child->scaleX();
            c.scaleY = child->scaleY();
            c.rotation = child->rotation();
            c.opacity = child->opacity();
            c.visible = child->visible();
            record.children.push_back(std::move(c));
            record.sorted.push_back(child.get());
        }
        std::sort(record.sorted.begin(), record.sorted.end());
        m->layers.push_back(std::move(record));
    }
    forecasting = true;
    return m;
}

void ZuJellyLevelVC::forecastRestore(const ForecastMark& m) {
    forecasting = false;
    // What the move added to a layer goes (with its actions); the cells' lasting pictures
    // it took away come back where they stood. Anything else it took away was on its way
    // out (an effect that had played, a closing tip fading): it stays gone, as it soon
    // would have been.
    for (const LayerRecord& record : m.layers) {
        eng::Node* layer = record.layer;
        std::vector<eng::Ref<eng::Node>> added;
        for (const auto& child : layer->children()) {
            if (!std::binary_search(record.sorted.begin(), record.sorted.end(), child.get())) {
                added.push_back(child);
            }
        }
        for (const auto& node : added) layer->removeChild(node.get(), true);
        for (const ChildRecord& c : record.children) {
            eng::Node* node = c.node.get();
            if (node->parent() != layer) {
                if (!std::binary_search(m.cellViews.begin(), m.cellViews.end(), node)) continue;
                if (node->parent()) node->removeFromParent(true);
                layer->addChild(c.node, c.z, c.tag);
            } else if (node->zOrder() != c.z) {
                layer->reorderChild(node, c.z);
            }
            node->setTag(c.tag);
            node->setPosition(c.position);
            node->setScaleX(c.scaleX);
            node->setScaleY(c.scaleY);
            node->setRotation(c.rotation);
            node->setOpacity(c.opacity);
            node->setVisible(c.visible);
        }
    }

    running = m.running;
    paused = m.paused;
    won = m.won;
    score = m.score;
    inGameScore = m.inGameScore;
    movesLeft = m.movesLeft;
    movesPlayed = m.movesPlayed;
    remainingStrokes = m.remainingStrokes;
    touchStart = m.touchStart;
    endOfferProduct = m.endOfferProduct;
    lostWithoutAMove = m.lostWithoutAMove;
    endBannerShown = m.endBannerShown;
    winBannerUp = m.winBannerUp;
    levelEndCount = m.levelEndCount;
    endDialogRequested = m.endDialogRequested;
    timeBarFraction = m.timeBarFraction;
    cells = m.cells;
    receipes = m.receipes;
    tips = m.tips;
    patterns = m.patterns;
    cartonRange = m.cartonRange;
    respawnIds = m.respawnIds;
    swappedCells = m.swappedCells;
    lastSwapA = m.lastSwapA;
    lastSwapB = m.lastSwapB;
    selectedCell = m.selectedCell;
    hintCellA = m.hintCellA;
    hintCellB = m.hintCellB;
    jellyCount = m.jellyCount;
    jellyTotal = m.jellyTotal;
    happyChance = m.happyChance;
    luckyChances = m.luckyChances;
    luckyIndex = m.luckyIndex;
    lucky = m.lucky;
    startTime = m.startTime;
    lastTime = m.lastTime;
    elapsedTime = m.elapsedTime;
    tipTimer = m.tipTimer;
    hintTimer = m.hintTimer;
    hintTimerActive = m.hintTimerActive;
    hintShown = m.hintShown;
    turnStarted = m.turnStarted;
    malus21Destroyed = m.malus21Destroyed;
    mergePending = m.mergePending;
    cascadeRun = m.cascadeRun;
    movesCelebrated = m.movesCelebrated;
    celebrationRounds = m.celebrationRounds;
    tipsEnabled = m.tipsEnabled;
    lifeTaken = m.lifeTaken;
    currentTip = m.currentTip;
    tipPopup = m.tipPopup;
    tipHoldsLock = m.tipHoldsLock;
    tipMask = m.tipMask;
    tipArrow = m.tipArrow;
    tipOkButton = m.tipOkButton;
    activeBoosterIndex = m.activeBoosterIndex;
    activeBooster = m.activeBooster;
    boosterDragImage = m.boosterDragImage;
    acceptedMoves = m.acceptedMoves;
    transientNodes = m.transientNodes;
    mMotionEnd = m.motionEnd;
    mTimeShown = m.timeShown;
    // The tips' wait for a finished recipe slot, when the move finished one.
    stopActionByTag(kForecastActionTag);
}
