#pragma once
// The game's level: the board of cells, its loading from a level file, the turn pipeline
// that runs as the application's custom services, swaps and match resolution, gravity and
// refill, the cell views and the board's background.
//
// Who calls what: the application creates the controller when a level starts, hands it
// the level's catalogue entry and document, and runs the loading stages half a second
// apart (levelViewLoad); touches arrive through the touch router; the application's queue
// runs the turn steps (runStep) one after another, never while pieces move (they hold the
// service lock) nor before a one-shot effect's delay has passed. Everything runs on the
// main thread.
//
// Bodies by concern: ZuJellyLevelBoard.cpp (creation, grid lookups, unloading),
// ZuJellyLevelLoad.cpp (level file and loading stages), ZuJellyLevelTurn.cpp (steps,
// frame clock, pause and resume, moving pieces), ZuJellyLevelSwap.cpp (moves),
// ZuJellyLevelMatch.cpp (run counting, resolution, bonus creation from runs),
// ZuJellyLevelRefill.cpp (falls, slides, generators, drawing new contents),
// ZuJellyLevelViews.cpp (the cell view factory), ZuJellyLevelExplode.cpp (what an
// explosion does to a cell), ZuJellyLevelGoals.cpp (score, counters, end of level),
// ZuJellyLevelTouch.cpp (picking cells and swapping by touch).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/SpriteFrames.h"
#include "engine/Touch.h"
#include "game/ZuJellyApp.h"
#include "game/ZuJellyCell.h"
#include "game/ZuJellyLevelBgShape.h"
#include "game/ZuJellyLevelTip.h"
#include "game/ZuJellyPiece.h"
#include "game/ZuJellyReceipe.h"
#include "game/ZuJellyRules.h"
#include "game/ZuLevelVC.h"

class ZuXml;
class ZuXmlNode;

// The points the world file gives for each thing the board does (all 0 until set).
struct ZuJellyScoreRules {
    int32_t explosionDefault = 0;
    int32_t explosionBonus[5] = {0, 0, 0, 0, 0};  // ids 10..14
    int32_t explosionMalus20 = 0;
    int32_t explosionMalus21 = 0;
    int32_t explosionMalus23 = 0;                // rocks and cartons
    int32_t creationBonus[5] = {0, 0, 0, 0, 0};  // ids 10..14
    int32_t receipe = 0;
    int32_t jelly = 0;
    int32_t lock = 0;

    // The children of a "scores" element, in order: type "explosion" with param "default",
    // "bonus10".."bonus14", "malus20", "malus21", "malus23"; type "creation" with
    // "bonus10".."bonus14"; types "receipe", "jelly", "lock". Anything else is ignored; a
    // later entry overwrites an earlier one.
    void read(const ZuXmlNode& scores);
    int32_t explosionOf(int32_t bonusId) const;
    int32_t creationOf(int32_t bonusId) const;
};

// A decoded map: `columns` × `rows` cells, row-major, each with its grid position.
// The most rows, and the most columns, a board may have: more would not fit the level
// screen with cells a finger can still touch (the packaged levels have at most 9).
constexpr int32_t kZuMaxBoardSide = 16;

struct ZuJellyLevelMap {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<ZuJellyCell> cells;
};

// Decodes the "data" text of a level's map: a list of rows, each a list of cells, each
// five integers (active, jelly, id, locked, links). False, with the reason in *error, when
// the text is no such list, its rows differ in length, a cell has other than five values
// or the board is larger than kZuMaxBoardSide either way.
bool ZuJellyLevelDecodeMap(const std::string& text, ZuJellyLevelMap& out, std::string* error);

// The share of lucky new pieces that copy a neighbour, after `losses` net losses of a level
// whose catalogue entry says `maxLose`.
long ZuJellyLevelHappyChance(long losses, long maxLose);

class ZuJellyLevelVC : public ZuLevelVC, public eng::TouchHandler {
public:
    // ---- timing (seconds) ----
    static constexpr double kStageInterval = 0.5;
    static constexpr double kSwapDuration = 0.15;
    static constexpr double kOneShotDelay = 0.3;
    static constexpr double kHintDelay = 3.0;
    static constexpr double kLongGap = 1.0;  // a frame gap this long is not play time
    // The redraw of a new piece that would complete a line gives up after this many draws
    // (a "patterns" list whose every id completes a line cannot be satisfied).
    static constexpr int kAvoidMatchesMaxDraws = 64;
    // ZuEasing values the moves use.
    static constexpr int kEasingInOut = 0;
    static constexpr int kEasingIn = 2;

    // A controller for the application, initialised, or none when it cannot start.
    static eng::Ref<ZuJellyLevelVC> create(ZuJellyApp* app);
    ZuJellyLevelVC();
    ~ZuJellyLevelVC() override;

    bool init() override;

    // ---- loading ----
    // The level's document, kept until stage 2 reads it.
    void setLevelDocument(std::unique_ptr<ZuXml> document);
    // Runs one loading stage: 0 means go on with the next one after kStageInterval, anything
    // else stops the loading (the level is refused or fully shown).
    long levelViewLoad(long stage);
    long levelViewLoad0();
    long levelViewLoad1();
    long levelViewLoad2();
    long levelViewLoad3();
    long levelViewLoad4();
    // Stage 2's reading of the `level` element; false when the level is refused.
    bool readLevel(const ZuXmlNode& level);
    // One background tile of the board, in a menu of its own added to `parent`.
    eng::Node* levelCreateCell(eng::Node* parent, double column, double row, double originX,
                               double originY, const std::string& imageFile);
    // Ends the level's steps still waiting, empties the board and stops play.
    void levelViewUnload();

    // ---- the turn steps and the frame clock ----
    // The application's custom service of that id.
    void runStep(ZuServiceIdJelly step);
    void queueStep(ZuServiceIdJelly step);
    void update(float dt) override;
    // The frame step; a non-zero `giveBack` is no frame but hands back that many seconds.
    void updateTime(double giveBack);
    void pause() override;
    void resume() override;
    bool canAnimate() const override;
    void activateHintTimer();
    void deactivateHint();
    void cellsHide(bool fade);
    void cellsShow();
    // The one way a content view moves across the board: holds the service lock until it
    // arrives (or is taken away), then runs `endAction` (by default nothing more).
    void cellAnimateIdPosition(ZuJellyCell* cell, eng::Vec2 from, eng::Vec2 to, double duration,
                               std::function<void()> endAction, int easing);
    // The clock reading at which the last piece moving now will have arrived.
    double motionEndsAt() const { return mMotionEnd; }
    // The whole seconds a timed level shows now ("" before the first frame of play).
    const std::string& timeShown() const;

    // ---- the grid ----
    // Null outside the board (and on a board without cells).
    ZuJellyCell* getCell(eng::Vec2 point);
    // Asked millions of times a minute by the falls and slides: defined here to be inlined.
    ZuJellyCell* getCell(int column, int row) {
        if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
        const auto index = static_cast<size_t>(column) +
                           static_cast<size_t>(row) * static_cast<size_t>(columns);
        return index < cells.size() ? &cells[index] : nullptr;
    }
    void cellSwapIds(ZuJellyCell* a, ZuJellyCell* b);

    // ---- moves ----
    // 0 when the cells cannot be swapped; otherwise the move is made (`test`: the player's,
    // kept only with a match or a bonus; else a swap back).
    int cellSwap(ZuJellyCell* a, ZuJellyCell* b, bool test);
    void swapCells();
    // Whether swapping the two would be accepted; the board is left as it was.
    bool cellSwapMatchTest(ZuJellyCell* a, ZuJellyCell* b);

    // ---- matches ----
    // Counts every run, then explodes moved bonuses and matched pieces; with `dryRun` only
    // says whether there is something to explode, touching nothing.
    bool resolve(bool dryRun);
    void countRuns();
    // Whether three characters or more line up, what a dry-run resolution looks for.
    bool hasCharacterRun() const;
    // Characters and locked contents take part in runs.
    static bool takesPartInMatch(const ZuJellyCell& cell) {
        return cell.active && (cell.isCharacter() || cell.locked != 0);
    }
    void generateBonuses();
    ZuJellyCell* cellClearCounts(ZuJellyCell* cell, bool horizontal, bool vertical);
    void mergeBonuses();

    // ---- explosions ----
    // Everything that removes a content goes through here. `cause` is -1 for a match,
    // otherwise the id of the bonus whose pattern reached the cell.
    void cellExplode(ZuJellyCell* cell, bool horizontal, long cause);
    // A match's effect on a neighbouring obstacle.
    void cellPropagateExplosion(ZuJellyCell* cell);
    void explodeAllBombs();
    void replaceMovesWithBonuses();

    // ---- gravity and refill ----
    bool cellIsValidTarget(const ZuJellyCell* cell) const;
    bool cellIsGenerator(const ZuJellyCell* cell);
    bool cellCanSlide(const ZuJellyCell* cell) const;
    ZuJellyCell* cellGetTarget(ZuJellyCell* cell);
    ZuJellyCell* cellGetSlideTarget(ZuJellyCell* cell, bool toRight);
    bool cellFall(ZuJellyCell* cell, double offset);
    void cellFallAnimate(ZuJellyCell* cell, double dy, double offset);
    void fallCells();
    void slideCells();
    void populate();
    void updatePopulateLucky(bool reset);
    void cellPopulate(ZuJellyCell* cell, bool avoidMatches);
    // How long a fall of |dy| points takes for a piece that entered `offset` cells above.
    double fallDuration(double dy, double offset) const;

    // ---- the cell view factory ----
    eng::Ref<eng::Node> createTileAnim(const std::vector<std::string>& files, bool loop,
                                       bool keepLastFrame);
    eng::Ref<eng::Node> createTileAnim2(const std::vector<std::string>& files,
                                        const std::vector<std::string>& loopFiles, bool loopAfter);
    void addCellAnim(ZuJellyCell* cell, const eng::Ref<eng::Node>& node);
    eng::Ref<eng::Node> createAnimationTileSelected();
    eng::Ref<eng::Node> createAnimationTileHightlight();
    // The hint's zoom animation in place of the content view.
    void cellZoom(ZuJellyCell* cell);
    // The frames of a named animation ("tile_TileSelected"): sheet frames first, else files.
    // Looked up once per level load (the sheets do not change while a level runs).
    const std::vector<std::string>& getAnimationFiles(const std::string& name);

    // ---- score, counters and the end of the level ----
    void increaseScore(long points);
    ZuJellyReceipe* getReceipe(long id);
    void decreaseReceipeCount(ZuJellyReceipe* receipe);
    void decreaseJellyCount();
    void decreaseMoves();
    void checkGameWon();
    void updateGameStatus();
    bool lookForHint(bool testOnly);
    void endBannerPopup();

    // ---- touch ----
    ZuJellyCell* pickCell(eng::Vec2 point);
    bool touchBegan(const eng::Touch& touch) override;
    void touchMoved(const eng::Touch& touch) override;
    void touchEnded(const eng::Touch& touch) override;
    void touchCancelled(const eng::Touch& touch) override;
    eng::Node* touchNode() override { return this; }
    void onEnter() override;
    void onExit() override;

    // ==== rules of play: patterns, obstacles, boosters, hints, the end of a level ====
    // ---- bonus patterns, trails, beams (ZuJellyLevelPatterns.cpp) ----
    // What a bonus fires once cellExplode has emptied its cell; `id` is what it held.
    void cellFirePattern(ZuJellyCell* cell, int32_t id, bool horizontal);
    void cellFireColour(ZuJellyCell* bomb, bool horizontal);
    void cellFireWide(ZuJellyCell* bomb);
    // Explodes every cell from the neighbour of `cell` in direction (dx, dy) to the edge,
    // breaking the links it crosses; the farthest cell reached that was active, or none.
    ZuJellyCell* cellTrailExplode(ZuJellyCell* cell, long dx, long dy, bool horizontal, long cause);
    // Breaks the link on the edge `bit` of `cell`; whether there was one.
    bool cellBreakLink(ZuJellyCell* cell, int32_t bit);
    // A pattern's beam between two cells (drawn only).
    void cellBlast(ZuJellyCell* from, ZuJellyCell* to, const std::string& animationName,
                   bool stretch);
    // The star an exploding content sends to the score gauge.
    void cellFlyStar(ZuJellyCell* cell);

    // ---- obstacles (ZuJellyLevelObstacles.cpp, ZuJellyLevelMaluses.cpp) ----
    void cellExplodeRock(ZuJellyCell* cell);
    void cellExplodeCarton(ZuJellyCell* cell);
    void cellExplodeVortex(ZuJellyCell* cell);
    void cellHit(ZuJellyCell* cell);
    // A neighbouring match's effect on a rock, carton, vortex or spider; false for the rest.
    bool cellPropagateToObstacle(ZuJellyCell* cell);
    eng::Ref<eng::Node> createSpiderThread(int32_t length);
    void animateSpiderThread(ZuJellyCell* cell, float fromRatio, float shift);
    void spreadBlobs();
    void openVorticesAndSwallow();
    void vortexSwallow(ZuJellyCell* vortex, ZuJellyCell* bonus);
    void descendSpiders();
    void spiderDescend(ZuJellyCell* spider, ZuJellyCell* below);

    // ---- boosters (ZuJellyLevelBoosters.cpp) ----
    // Applies the booster armed through activeBoosterIndex to `cell` (none for the time
    // booster); a refused cell or a booster without stock changes nothing.
    void applyBonus(ZuJellyCell* cell);
    long bonusWidgetGetCount(const ZuJellyBoosterWidget& widget) const;
    void bonusWidgetUpdateCount(ZuJellyBoosterWidget& widget);
    void postPurchaseCallback() override;
    // Opens a product's purchase dialog; the shop plugs in here.
    virtual void bonusPurchaseWithId(long productId);
    // Adds a booster slot (its rest and armed widgets, one button at `centre`); its index.
    size_t addBoosterSlot(long productId, const std::string& kind, const std::string& imageFile,
                          long stock, eng::Vec2 centre, float side);
    bool boosterWidgetHit(const ZuJellyBoosterWidget& widget, eng::Vec2 scenePoint);
    void boosterShowRest(size_t slot);
    void boosterDisarm();
    void boosterTouchBegan(eng::Vec2 scenePoint);
    void boosterTouchMoved(eng::Vec2 point);
    // True when a dragged booster was released (and applied where it ended).
    bool boosterTouchEnded(eng::Vec2 point, eng::Vec2 scenePoint);

    // ---- hints and shuffle (ZuJellyLevelHints.cpp, ZuJellyLevelShuffle.cpp) ----
    bool scriptedHint(ZuJellyCell*& a, ZuJellyCell*& b);
    bool findValidMove(ZuJellyCell*& a, ZuJellyCell*& b);
    void shuffle();

    // ---- the end of the level (ZuJellyLevelEnd.cpp, ZuJellyLevelDialog.cpp) ----
    // Hand-over to the application's progression: settling the level (results, stars,
    // unlocking, rewards) and opening the end dialog on the next frame.
    virtual void levelEnd();
    void requestEndDialog();
    void showWinBanner();
    void showLoseDialog();
    void loseDialogLeave();
    void endBannerAccept() override;
    // Ends the level as lost at once, without a celebration.
    void loose();
    void dialogPopup(bool start) override;
    // The start dialog's booster section: one button per allowed booster the shop sells,
    // each opening its purchase; nothing when the level allows none.
    void dialogPopupBoosters(eng::Node* content);
    // The start dialog's widgets, refreshed after a purchase.
    std::vector<ZuBonusWidget> startWidgets;
    void dialogPopupUpdate() override;
    // A button of the level dialogs ("levelActionPlay", "levelActionPlayNext",
    // "levelActionReplay", "levelDialogPopupQuitAction"); the progression plugs in here.
    virtual void levelDialogButton(const std::string& action);
    virtual bool socialLinked() const;
    long storedStars() const;

    // ---- forecasts (ZuJellyLevelForecast.cpp) ----
    // A move played on this board and taken back, for a bot that looks ahead. forecastMark
    // keeps what the rules read and write while a move settles (the board and its views,
    // counters, turn flags, timers, the refill's luck, the tips' progress, the children
    // of the board's layers) and sets `forecasting`; forecastRestore puts it all back and
    // removes what the move added. While forecasting, the heads-up display and the end of
    // the level show nothing (no banner, no dialog, nothing handed over): none of it
    // changes what the move leads to. Only on a board that has settled.
    struct ForecastMark;
    struct ForecastMarkDeleter {
        void operator()(ForecastMark* mark) const;
    };
    using ForecastMarkPtr = std::unique_ptr<ForecastMark, ForecastMarkDeleter>;
    ForecastMarkPtr forecastMark();
    void forecastRestore(const ForecastMark& mark);
    bool forecasting = false;
    // Actions the controller runs for a forecast only, stopped when it is taken back.
    static constexpr int kForecastActionTag = 0x5eed;

    // ---- what the heads-up display shows (ZuJellyLevelScore.cpp) ----
    // During a frame the counters' displays are brought up to date once, at its end (a
    // cascade changes the score many times a frame); outside a frame at once.
    void scoreDisplayUpdate();
    void movesDisplayUpdate();
    void jellyDisplayUpdate();
    void receipeDisplayUpdate(ZuJellyReceipe* receipe);

    // ---- rules-of-play state ----
    std::vector<ZuJellyBoosterWidget> boosterWidgets;       // at rest, one per slot
    std::vector<ZuJellyBoosterWidget> boosterWidgetsArmed;  // armed, same slots
    long endOfferProduct = -1;  // what the lose dialog offers, -1 when it is not up or offers nothing
    bool lostWithoutAMove = false;  // no reshuffle could give the board a move
    bool endBannerShown = false;
    bool winBannerUp = false;
    long levelEndCount = 0;           // times the level was handed over to be settled
    bool endDialogRequested = false;  // the end dialog was asked for
    // The level screen's nodes the counters show on (any may be missing).
    eng::Node* mScoreLabel = nullptr;
    eng::Node* mMovesLabel = nullptr;
    eng::Node* mJellyLabel = nullptr;
    eng::Node* mTargetStarGrey = nullptr;
    eng::Node* mTargetStarLit = nullptr;
    eng::Node* mStarGrey[3] = {nullptr, nullptr, nullptr};
    eng::Node* mStarLit[3] = {nullptr, nullptr, nullptr};
    eng::Node* mGaugeBar = nullptr;
    eng::Node* mGaugeNeedle = nullptr;
    eng::Node* mGaugeMarker = nullptr;
    eng::Node* mGaugeFill[2] = {nullptr, nullptr};

    // ---- level screen (ZuJellyLevelScreen*.cpp) ----
    // The view tree of the level: a backdrop with the world's picture and border strips, the
    // loading display, and the level view holding the board area and the heads-up display
    // (moves panel with the score dial, the goal slot, the booster slots). The loading
    // stages build it; nodeLayout places it for each orientation.
    static constexpr double kGaugeStartAngle = 322;
    static constexpr double kGaugeEndAngle = 125;
    static constexpr double kGaugeTopOverT3 = 1.25;
    // The rotation of a score dial marker for a threshold, on a gauge whose top is `top`.
    static float gaugeMarkerRotation(double threshold, double top);
    // Stage 0: the backdrop, then (for a declared level) the loading display.
    void levelScreenBackdrop();
    void levelScreenLoadingView();
    // Stage 3: the level view the board area goes into (invisible until the final stage).
    void levelScreenCreateLevelView();
    // Stage 4: the heads-up display.
    void levelScreenHud();
    void levelScreenScoreSlot();
    void levelScreenJellySlot();
    void levelScreenTimeBar();
    void levelScreenReceipeSlots();
    void levelScreenStarMarkers();
    void levelScreenBoosterSlots();
    // The first frame of a recipe's picture: a piece's resting look, a bonus, an obstacle;
    // "" for an id without one.
    std::string receipePicture(int32_t param);
    // The final stage: the loading display goes, the level view fades in and the
    // application's goal dialog follows. `animated` false shows it at once, telling nobody
    // (pictures of a board loaded outside the application).
    long levelScreenShow(bool animated = true);
    // The screen's nodes went with the level's: every pointer into them is cleared.
    void levelScreenForget();
    bool nodeLayout(eng::Node* node) override;
    std::string localizeText(const std::string& text) override;
    // The time bar shows the first `fraction` (0..1) of its length.
    void timeBarUpdate(double fraction);
    // A timed level's moves label: the seconds left, in the warning colour over the last ten.
    void timeLabelUpdate(const std::string& text, long seconds);
    // The cell size, spacing and tile size the board would get in an area of that size.
    struct BoardGeometry {
        int32_t cellSize = 0, cellSpacing = 0, tileSize = 0;
    };
    BoardGeometry boardGeometryFor(int areaWidth, int areaHeight);
    // Places every tile on the clipping zone's centre again; when the board area changed
    // size (the screen turned), the board takes the cell size that fits it.
    void levelLayoutTiles();
    void levelResizeBoard(const BoardGeometry& geometry);
    // The board's outline follows the board area (drawn again after a resize).
    void levelLayoutOutline(bool redraw);
    // The needle and the cover take the gauge picture's place and size.
    void levelScreenLayoutNeedle();
    // Where the heads-up display and the board area go on the level view, for the view's
    // size and the device's orientation: boxes in points from the view's top-left corner,
    // y downwards. The display keeps to bands beside the board (above and below it held
    // upright, left and right of it held sideways) so that no part covers the board or
    // another part, whatever the screen's shape.
    struct HudBox {
        float x = 0, y = 0, w = 0, h = 0;
    };
    struct HudFrame {
        HudBox moves;                  // the moves panel (its dial and stars reach past it)
        HudBox goal;                   // the score or jelly slot, or the time bar
        std::vector<HudBox> receipes;  // one slot per recipe
        std::vector<HudBox> boosters;  // one slot per allowed booster
        HudBox board;                  // the board area
        float finishedShift = 0;       // how far a finished recipe's slot stands out
    };
    HudFrame hudFrame(eng::Size view);
    // The booster slots the level shows: its allowed boosters the shop sells.
    size_t boosterSlotCount();
    // The board area's centre in the controller's space: where the tiles' menus sit.
    eng::Vec2 boardAreaCentre() const;

    eng::Node* mBackdrop = nullptr;
    eng::Node* mLoadingView = nullptr;
    eng::Node* mLevelView = nullptr;
    eng::Node* mMovesPanel = nullptr;
    eng::Node* mMovesCentre = nullptr;  // what the moves tip points at
    eng::Node* mScoreDial = nullptr;
    eng::Node* mGaugeProxy = nullptr;
    eng::Node* mGaugePicture = nullptr;  // "partie_fond_score_jauge", in the inverted clipper
    eng::Node* mGaugeClipper = nullptr;
    eng::Node* mGaugeStencil = nullptr;  // holds the needle and the fixed cover before the start
    eng::Node* mGaugeCover = nullptr;
    eng::Node* mGoalSlot = nullptr;  // the score or jelly slot, or the time bar background
    eng::Node* mTimeBarBackground = nullptr;
    eng::Node* mTimeBarProxy = nullptr;
    eng::Node* mTimeBar = nullptr;
    eng::Node* mTimeBarStencil = nullptr;
    double gaugeStartAngle = kGaugeStartAngle;
    double gaugeEndAngle = kGaugeEndAngle;
    double gaugeMaximum = 0;
    double timeBarFraction = 1;  // what the time bar shows, kept through new layouts
    // The booster slots as the shop draws them, entry i of each for slot i; the rules'
    // records (boosterWidgets, boosterWidgetsArmed) point at the same buttons.
    std::vector<ZuBonusWidget> restWidgets;
    std::vector<ZuBonusWidget> armedWidgets;

    // ---- tips (ZuJellyLevelTips.cpp) ----
    // The tip step of the frame clock: fires triggers and shows the first due tip.
    void tipsUpdate();
    bool tipTriggerHolds(const ZuJellyLevelTip& tip);
    // False when the tip cannot show now (a swap tutorial whose cells are not the hint).
    bool tipShow(int32_t index);
    void tipEndAction(eng::Node* sender);
    void tipUnlockAction(eng::Node* node);
    // The tip's nodes go with the level's: only the lock and the fields are given back.
    void tipsDrop();
    // The darkening layer with a hole of `size` centred on `centre` (controller space), or
    // a plain dark layer when `maskImage` is empty.
    eng::Node* createTipMask(eng::Node* parent, const std::string& maskImage, eng::Vec2 centre,
                             eng::Vec2 size);
    eng::Node* createTipArrow(eng::Node* parent, const std::string& arrowImage, eng::Vec2 position,
                              eng::Vec2 size);
    eng::Node* tipMask = nullptr;
    eng::MenuItem* tipOkButton = nullptr;
    eng::Node* tipArrow = nullptr;

    // ---- the board (Parts of the game read and write these directly) ----
    std::vector<ZuJellyCell> cells;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t topRow = 0;
    std::vector<ZuJellyPiece> pieces;
    std::vector<ZuJellyReceipe> receipes;
    std::vector<ZuJellyLevelTip> tips;
    std::vector<int32_t> patterns;
    std::vector<int32_t> cartonRange;
    std::deque<int32_t> respawnIds;
    int32_t cellSize = 0;
    int32_t cellSpacing = 0;
    int32_t tileSize = 0;
    std::vector<ZuJellyCell*> swappedCells;
    ZuJellyCell* lastSwapA = nullptr;
    ZuJellyCell* lastSwapB = nullptr;
    ZuJellyCell* selectedCell = nullptr;
    ZuJellyCell* hintCellA = nullptr;
    ZuJellyCell* hintCellB = nullptr;
    ZuJellyScoreRules scoreRules;
    long graphicsWorld = 1;

    // ---- the level file ----
    long levelVersion = 0;
    long cachingLog = 0;
    long populateFree = 1;
    long helpDelay = 0;
    bool bonusEnabled = false;
    long timeLimit = 0;
    bool jellyGoal = false;
    int32_t jellyCount = 0;
    int32_t jellyTotal = 0;

    // ---- refill luck ----
    long happyChance = 0;
    std::vector<long> luckyChances;
    size_t luckyIndex = 0;
    bool lucky = true;

    // ---- clock and hint ----
    double startTime = 0;
    double lastTime = 0;
    double elapsedTime = 0;
    double tipTimer = 0;
    double hintTimer = 0;
    bool hintTimerActive = false;
    bool hintShown = false;

    // ---- turn flags ----
    bool turnStarted = false;
    bool malus21Destroyed = false;
    bool mergePending = true;
    // Resolutions in a row that cleared something; moves and rounds of the celebration.
    int cascadeRun = 0;
    long movesCelebrated = 0;
    int celebrationRounds = 0;
    bool tipsEnabled = true;
    bool lifeTaken = false;
    int32_t currentTip = -1;
    eng::Node* tipPopup = nullptr;
    bool tipHoldsLock = false;
    int32_t activeBoosterIndex = -1;
    eng::Node* activeBooster = nullptr;
    eng::Node* boosterDragImage = nullptr;
    // Swaps the player made that were kept (a match or a bonus), this level.
    long acceptedMoves = 0;

    // One-shot effects; the frame step destroys each once it has no running action.
    std::vector<eng::Ref<eng::Node>> transientNodes;

    // ---- board nodes (the scene graph owns them) ----
    eng::Node* mBoardArea = nullptr;
    eng::Node* mLevelBackground = nullptr;
    eng::Node* mLevelClippingZones = nullptr;
    eng::Node* mLevelClippingZone = nullptr;
    eng::Node* mLevelClipper = nullptr;
    ZuJellyLevelBgShape bgShape;

protected:
    // The first counted move of a level takes a life; true when it came from the
    // regenerating lives. The lives rules answer it; until then no life is taken.
    virtual bool takeLife() { return false; }
    // The obstacles' own move, once per player move, before the end test.
    virtual void applyMaluses();

private:
    ZuJellyApp* jellyApp() const;
    // Stage 2's parts.
    void readMissions(const ZuXmlNode& missions);
    bool readSymbols(const ZuXmlNode& symbols);
    // Logs "Error loading level N: <why>" and answers false, for the loader to stop on.
    bool refuseLevel(const std::string& why);
    // Reads the level handed to setLevelDocument; false when it is refused.
    bool readLevelDocument();
    bool readMap(const ZuXmlNode& map);
    void readTips(const ZuXmlNode& tipsNode);
    void applyHappyChance();
    // Stage 3's parts.
    void computeBoardGeometry(int areaHeight);
    void createBoardNodes();
    void placeStartBonuses();
    void createTiles();
    // Refill helpers.
    int32_t drawFromPatterns();
    int32_t drawAvoidingNeighbours(const ZuJellyCell* cell);
    int32_t firstNeighbourCharacter(const ZuJellyCell* cell);
    bool completesLine(const ZuJellyCell* cell, int32_t candidate);
    void cellCreateViews(ZuJellyCell* cell);
    void cellCreateContentView(ZuJellyCell* cell);
    // Match helpers.
    void showPointsLabel(long points);
    // Views.
    static void playSound(const std::string& file);
    void pruneTransientNodes();
    void forEachBoardView(const std::function<void(eng::Node*)>& fn);
    void setSelection(ZuJellyCell* cell);
    void clearSelection();

    // Frames resolved for the views: the animation lists by name, and whether a frame
    // name or file exists at all.
    std::map<std::string, std::vector<std::string>> mAnimationFiles;
    std::map<std::string, bool> mFrameExists;
    bool frameExists(const std::string& name);
    // An effect's frame list as found in the loaded sheets: the first picture (and
    // whether it is a sheet frame, which sizes the effect) and the frames that exist.
    struct TileFrames {
        std::vector<std::string> names;
        eng::Ref<eng::SheetFrame> first;
        bool firstSizes = false;
        std::vector<eng::Ref<eng::SheetFrame>> frames;
    };
    const TileFrames& tileFrames(const std::vector<std::string>& files);
    std::unordered_map<std::string, std::vector<TileFrames>> mTileFrames;
    eng::Ref<eng::SheetFrame> mEmptyFrame;
    bool mEmptyFrameResolved = false;
    // Whenever the loaded sheets change.
    void forgetFrameLookups();

    // The displays waiting for the frame's end.
    static constexpr uint8_t kHudScore = 1, kHudMoves = 2, kHudJelly = 4;
    uint8_t mHudPending = 0;
    bool mHudFlushing = false;
    bool hudLater(uint8_t part);
    void hudFlush();

    std::unique_ptr<ZuXml> mLevelDocument;
    eng::TouchRegistration mTouch{this};
    double mMotionEnd = 0;
    // The seconds a timed level shows, as last displayed.
    std::string mTimeShown;
    // Active-cell bounds of the map.
    int32_t mMinColumn = 1000, mMinRow = 1000, mMaxColumn = 0, mMaxRow = 0;
};
