// The level file and the loading stages that build the board: the catalogue check, the
// world's sprite sheets and pieces, the reading of the level element, the board's geometry
// and nodes, the level-start bonuses and the first drawing of every cell, and the start of
// play.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "engine/ClipNode.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "ui/ZuApp.h"
#include "ui/ZuNode.h"
#include "ui/ZuTrack.h"
#include "utils/ZuFile.h"
#include "utils/ZuRand.h"
#include "utils/ZuString.h"
#include "utils/ZuTime.h"
#include "utils/ZuXml.h"

namespace {

// The reader refuses a sixth value and ZuJellyLevelDecodeMap refuses fewer than five, so the fixed
// indexes 0 to 4 used to fill a cell exist whenever that filling starts.
constexpr int kMapValuesPerCell = 5;
// The loss streaks at which the refill starts to help more, above the level's "max_lose".
struct HappyStep {
    long from;  // L - M at least this
    long chance;
};
// Kept from the highest threshold down, because the lookup returns the first step that fits. In
// rising order the step at 2 would catch 30 as well and give 50 instead of 95.
constexpr HappyStep kHappySteps[] = {{30, 95}, {20, 90}, {15, 85}, {10, 80}, {6, 65}, {2, 50}};

// Products that place a bonus on the board when the level starts, in the order they do.
struct StartBonus {
    long product;
    int32_t id;
};
constexpr StartBonus kStartBonuses[] = {
    {16, kZuCellBomb11}, {9, kZuCellBomb12}, {12, kZuCellBonusColour}};

const std::vector<int32_t> kDefaultPatterns = {1, 2, 3, 4, 5, 6};
const std::vector<int32_t> kDefaultCartonRange = {1, 1, 1};
const std::vector<long> kLuckyChances = {100, 65, 30, 20, 0};

constexpr const char* kTileImage = "cell_bg.png";
constexpr eng::Color3 kBoardFill{78, 78, 78};
constexpr eng::Color3 kBoardInner{65, 65, 65};
// The board area's box in the level view, as fractions of its height.
constexpr float kBoardAreaBottom = 0.1f;
// With the 0.1 below it the area spans 0.1 to 0.9 of the height: a view 1000 high gets an area 800
// high that starts at 100.
constexpr float kBoardAreaHeight = 0.8f;

// Saturates instead of wrapping: 3000000000 becomes 2147483647. A plain cast could turn an absurd
// number in a level file into a small one that passes the later checks.
int32_t clampToInt32(long v) {
    return static_cast<int32_t>(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, v)));
}

std::vector<int32_t> toInt32(const std::vector<long>& values) {
    std::vector<int32_t> out;
    out.reserve(values.size());
    for (long v : values) out.push_back(clampToInt32(v));
    return out;
}

// The closing underscore keeps the worlds apart: "world_1_" is no beginning of "world_10_", while
// "world_1" would be.
std::string worldSheetPrefix(long world) {
    return "world_" + std::to_string(world) + "_";
}

}  // namespace

// ---- free helpers ----

namespace {

// Reads the map text strictly: a list of rows, each a list of cells, each a list of
// values. White space may sit anywhere and an empty value reads 0, as hand-edited maps have
// them; anything else out of place is refused, so a typo never reshapes the board.
class MapReader {
public:
    // The text is held by reference, so it has to outlive the reader. One reader serves one read,
    // since the position is never set back.
    explicit MapReader(const std::string& text) : mText(text) {}

    // Goes through the text once, from left to right. Expects rows to come in empty, as its size
    // is both the limit test and the row number in messages; after a failure it still holds what
    // was read up to the fault.
    bool read(std::vector<std::vector<std::vector<long>>>& rows, std::string& why) {
        // The second bracket is looked at but not taken, because readRow takes the opening bracket
        // of its own row.
        if (!take('[') || !peek('[')) return fail(why, "the map holds no row (it is no list of rows)");
        do {
            // Bounded while reading, so a huge map is refused before it takes memory.
            if (rows.size() == static_cast<size_t>(kZuMaxBoardSide)) return tooBig(why);
            // Added before it is read, so that rows.size() is already the number of this row
            // counted from 1, as the messages give it.
            rows.emplace_back();
            if (!readRow(rows.back(), rows.size(), why)) return false;
        } while (take(','));
        if (!take(']')) return fail(why, "unexpected text after row " + std::to_string(rows.size()));
        // White space after the last bracket, such as a final line break, is no fault; without
        // this skip it would count as unexpected text.
        skipSpace();
        if (mAt != mText.size()) return fail(why, "unexpected text after the last row");
        return true;
    }

private:
    bool readRow(std::vector<std::vector<long>>& row, size_t rowNumber, std::string& why) {
        const std::string where = "row " + std::to_string(rowNumber);
        if (!take('[')) return fail(why, where + " is no list of cells");
        // An empty row is refused here, so a successful read has at least one cell in each row. An
        // empty cell "[]" gets through as a single 0 and is refused later, for having 1 value and
        // not 5.
        if (take(']')) return fail(why, "the map holds no cell (" + where + " is empty)");
        do {
            if (row.size() == static_cast<size_t>(kZuMaxBoardSide)) return tooBig(why);
            row.emplace_back();
            const std::string cell = where + ", cell " + std::to_string(row.size());
            if (!take('[')) return fail(why, cell + " is no list of values");
            do {
                long value = 0;
                if (!readValue(value)) return fail(why, cell + " holds a value that is no number");
                // Tested after the value is read and before it is stored. A comma after the fifth
                // value is therefore refused too: the nothing behind it reads as a sixth value, 0.
                if (row.back().size() == static_cast<size_t>(kMapValuesPerCell)) {
                    return fail(why, cell + " has more than " +
                                         std::to_string(kMapValuesPerCell) + " values");
                }
                row.back().push_back(value);
            } while (take(','));
            if (!take(']')) return fail(why, cell + " is not closed");
        } while (take(','));
        if (!take(']')) return fail(why, where + " is not closed");
        return true;
    }

    // Gives false just for a sign without digits. Other text, such as "x", reads as an empty value
    // 0 and leaves the position where it was; the caller then finds neither comma nor bracket
    // there and reports the cell as not closed. "1 2" ends the same way, at the 2.
    bool readValue(long& value) {
        skipSpace();
        const size_t start = mAt;
        if (mAt < mText.size() && (mText[mAt] == '-' || mText[mAt] == '+')) ++mAt;
        const size_t digits = mAt;
        while (mAt < mText.size() && mText[mAt] >= '0' && mText[mAt] <= '9') ++mAt;
        if (mAt == digits) {
            if (mAt != start) return false;  // a sign alone
            value = 0;
            return true;
        }
        // The loop above has already moved past the digits; strtol starts again at the sign and
        // stops at the same character. What saturates here is cut to 32 bits by clampToInt32 when
        // the cells are filled.
        value = std::strtol(mText.c_str() + start, nullptr, 10);  // saturates when too long
        return true;
    }

    // The cast matters for bytes above 127: where char is signed they would reach isspace as
    // negative numbers, for which its result is undefined.
    void skipSpace() {
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt]))) ++mAt;
    }
    // Moves past white space even when the character is not the one asked for. A failed take
    // therefore uses up nothing that counts, and the caller can go on to try another character.
    bool peek(char c) {
        skipSpace();
        return mAt < mText.size() && mText[mAt] == c;
    }
    bool take(char c) {
        if (!peek(c)) return false;
        ++mAt;
        return true;
    }
    static bool tooBig(std::string& why) {
        return fail(why, "the map has more than " + std::to_string(kZuMaxBoardSide) +
                             " rows or columns, more than the screen can show");
    }
    static bool fail(std::string& why, const std::string& reason) {
        why = reason;
        return false;
    }

    const std::string& mText;
    size_t mAt = 0;
};

std::string cellCount(size_t n) {
    return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

}  // namespace

// Works in three steps: read the text, check that every row is equally long and every cell has
// five values, then fill the cells. out is reset first and filled last, so after a failure it is
// an empty map. error may be null and is written on failure alone.
bool ZuJellyLevelDecodeMap(const std::string& text, ZuJellyLevelMap& out, std::string* error) {
    out = ZuJellyLevelMap{};
    std::string why;
    auto fail = [error, &why]() {
        if (error) *error = why;
        return false;
    };
    std::vector<std::vector<std::vector<long>>> rows;
    if (!MapReader(text).read(rows, why)) return fail();
    // A successful read has at least one row with at least one cell, so front() exists and the
    // count is never 0. Row 1 sets the width the others are measured against.
    const size_t columnCount = rows.front().size();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != columnCount) {
            why = "row " + std::to_string(r + 1) + " has " + cellCount(rows[r].size()) +
                  ", row 1 has " + cellCount(columnCount) + ": the map is no rectangle";
            return fail();
        }
        for (size_t c = 0; c < columnCount; ++c) {
            if (rows[r][c].size() != static_cast<size_t>(kMapValuesPerCell)) {
                why = "row " + std::to_string(r + 1) + ", cell " + std::to_string(c + 1) +
                      " has " + std::to_string(rows[r][c].size()) + " values, not " +
                      std::to_string(kMapValuesPerCell);
                return fail();
            }
        }
    }
    out.rows = static_cast<int32_t>(rows.size());
    out.columns = static_cast<int32_t>(columnCount);
    out.cells.resize(columnCount * rows.size());
    for (int32_t r = 0; r < out.rows; ++r) {
        for (int32_t c = 0; c < out.columns; ++c) {
            const std::vector<long>& values = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            auto value = [&](size_t k) { return clampToInt32(values[k]); };
            // Cells lie row by row: in a map of 9 columns, column 2 of row 3 is at 2 + 3 * 9 = 29.
            ZuJellyCell& cell = out.cells[static_cast<size_t>(c + r * out.columns)];
            cell.gridPosition = {static_cast<float>(c), static_cast<float>(r)};
            cell.active = value(0) != 0;
            cell.jellyLevel = value(1);
            cell.id = value(2);
            cell.locked = value(3);
            cell.links = value(4);
        }
    }
    return true;
}

// With 25 losses and a maxLose of 10 the excess is 15, which passes over 30 and 20 and gives 85.
// An excess below 2, negative ones included, gives 0.
long ZuJellyLevelHappyChance(long losses, long maxLose) {
    const long over = losses - maxLose;
    for (const auto& step : kHappySteps) {
        if (over >= step.from) return step.chance;
    }
    return 0;
}

// ---- stages ----

void ZuJellyLevelVC::setLevelDocument(std::unique_ptr<ZuXml> document) {
    // The level owns the document from here until readLevelDocument moves it out, so each document
    // serves one load and has to be set before stage 0.
    mLevelDocument = std::move(document);
}

// The stages build on each other and have to run in rising order: stage 0 reads the cells, stage 1
// loads the sheets, stage 3 makes the nodes and tiles from both, and stage 4 starts play. Stage 0
// returns 1 for a level that is refused; stages 1 to 4 return 0.
long ZuJellyLevelVC::levelViewLoad(long stage) {
    switch (stage) {
        case 0:
            return levelViewLoad0();
        case 1:
            return levelViewLoad1();
        case 2:
            return levelViewLoad2();
        case 3:
            return levelViewLoad3();
        case 4:
            return levelViewLoad4();
        default:
            // The level screen shows itself from here on.
            return levelScreenShow();
    }
}

long ZuJellyLevelVC::levelViewLoad0() {
    // Emptied before either refusal below can return, so a refused level leaves no board of an
    // earlier load behind.
    pieces.clear();
    cells.clear();
    columns = rows = 0;
    running = false;
    if (!levelInfo.declared) {
        levelScreenBackdrop();
        eng::log("Error loading invalid level (not declared in worlds): %ld", levelInfo.levelId);
        return 1;
    }
    // Read before anything is drawn: a level that cannot be played is refused with its
    // reason as the first line, not after the complaints of a screen being built.
    if (!readLevelDocument()) return 1;
    levelScreenBackdrop();
    levelScreenLoadingView();
    return 0;
}

long ZuJellyLevelVC::levelViewLoad1() {
    // When a world has no sheets, graphicsWorld itself is changed to 1 and not just the search,
    // because the pieces made below take their pictures by the same number.
    std::vector<std::string> sheets = getSpriteSheetFiles(worldSheetPrefix(graphicsWorld));
    if (sheets.empty() && graphicsWorld != 1) {
        graphicsWorld = 1;
        sheets = getSpriteSheetFiles(worldSheetPrefix(graphicsWorld));
    }
    loadSpriteSheet(sheets);
    // Frame lists looked up before the sheets came are stale now.
    forgetFrameLookups();
    pieces.clear();
    for (int k = 1; k <= 6; ++k) pieces.emplace_back("Piece" + std::to_string(k), graphicsWorld);
    return 0;
}

long ZuJellyLevelVC::levelViewLoad2() {
    // The level was read in the first stage; this one stays so the loading view keeps its
    // pace between the sheets and the board.
    return 0;
}

// Returns false in every case, so that a reader can log the reason and give up in one return
// statement.
bool ZuJellyLevelVC::refuseLevel(const std::string& why) {
    eng::log("Error loading level %ld: %s", levelInfo.levelId, why.c_str());
    return false;
}

bool ZuJellyLevelVC::readLevelDocument() {
    // The bounds start the wrong way round, so the first active cell sets all four: a lone cell at
    // column 4 gives 4 for both column bounds. If no cell is active the minimum stays above the
    // maximum, which createTiles takes as nothing to draw.
    mMinColumn = mMinRow = kZuMaxBoardSide;
    mMaxColumn = mMaxRow = 0;
    // Moved into a local, so the tree is freed when this returns; nothing read from it may keep a
    // pointer to its nodes. A level without a document is not refused: it goes on with the empty
    // board stage 0 left.
    std::unique_ptr<ZuXml> document = std::move(mLevelDocument);
    if (!document) return true;
    if (!document->getReadError().empty()) {
        return refuseLevel("the file is not whole, well-formed XML (" +
                           document->getReadError() + ")");
    }
    const ZuXmlNode* level = document->getRootNode()->getChildByType("level");
    // The level may be the file's top element or sit inside it.
    if (!level) {
        // Looks one step further down, into the children of the top elements, and takes the first
        // level element found. One nested deeper counts as missing.
        for (const auto& child : document->getRootNode()->children) {
            if ((level = child.getChildByType("level"))) break;
        }
    }
    if (!level) return refuseLevel("the file holds no level element");
    return readLevel(*level);
}

// Symbols and map can refuse the level, missions and tips cannot. A refusal leaves the fields set
// so far as they are, but cells stays empty, since readMap hands its cells over after its last
// check.
bool ZuJellyLevelVC::readLevel(const ZuXmlNode& level) {
    levelVersion = level.getAttrValue("version", 0L);
    cachingLog = level.getAttrValue("cachingLog", 0L);
    const long strokes = level.getAttrValue("nbStrokes", 0L);

    happyChance = 0;
    luckyChances = kLuckyChances;
    updatePopulateLucky(true);
    applyHappyChance();

    movesPlayed = 0;
    remainingStrokes = movesLeft = clampToInt32(strokes);
    cascadeRun = 0;
    movesCelebrated = 0;
    celebrationRounds = 0;

    populateFree = level.getAttrValue("populateFree", 1L);
    topRow = 0;
    helpDelay = level.getAttrValue("helpDelay", 0L);
    bonusEnabled = level.getAttrValue("bonus", 0L) != 0;
    timeLimit = level.getAttrValue("time", 0L);

    // readMissions can turn jellyGoal on but not off, and it and readTips append to their lists.
    // Without this reset a second load would carry over the goals and tips of the first.
    jellyGoal = false;
    jellyCount = 0;
    currentTip = -1;
    tipPopup = nullptr;
    tipHoldsLock = false;
    receipes.clear();
    tips.clear();
    patterns.clear();
    cartonRange.clear();
    if (const ZuXmlNode* missions = level.getChildByType("missions")) readMissions(*missions);
    if (const ZuXmlNode* symbols = level.getChildByType("symbols")) {
        if (!readSymbols(*symbols)) return false;
    } else {
        // Refilling draws from these lists; without them the first new piece has nothing
        // to be drawn from.
        eng::log("level %ld has no symbols: new pieces are drawn from 1..6", levelInfo.levelId);
        patterns = kDefaultPatterns;
        cartonRange = kDefaultCartonRange;
    }
    if (const ZuXmlNode* map = level.getChildByType("map")) {
        if (!readMap(*map)) return false;
    }
    if (const ZuXmlNode* tipsNode = level.getChildByType("tips")) readTips(*tipsNode);
    // Has to wait for readMap, which finds the first row with an active cell: when rows 0 and 1
    // are wholly inactive and row 2 is not, this is 2.
    topRow = cells.empty() ? 0 : mMinRow;
    return true;
}

// The stored value counts losses as negative, hence the sign change: -12 means 12 losses, and with
// a maxLose of 3 the excess of 9 gives a chance of 65. Without an app the count is 0.
void ZuJellyLevelVC::applyHappyChance() {
    long losses = 0;
    if (app) {
        losses = -app->getConfigParamAsLong(
            ZuApp::getLevelConfigParamName(levelInfo.levelId, "nbWinLose"));
    }
    happyChance = ZuJellyLevelHappyChance(losses, levelInfo.maxLose);
    // The analytics learn how often, and how much, a level is eased for a player stuck on it.
    if (happyChance != 0) {
        ZuTrack("PopulateHappy", ZuStringConvert(levelInfo.levelId), ZuStringConvert(happyChance));
    }
}

// Each child of a "receipe" mission becomes one entry, whatever its element is called, and an
// attribute it lacks reads as 0. Missions of other types than the two tested here are passed over
// without a message.
void ZuJellyLevelVC::readMissions(const ZuXmlNode& missions) {
    for (const auto& mission : missions.children) {
        const std::string type = mission.getAttrValue("type");
        if (type == "receipe") {
            for (const auto& item : mission.children) {
                ZuJellyReceipe receipe;
                receipe.param = clampToInt32(item.getAttrValue("param", 0L));
                receipe.value = clampToInt32(item.getAttrValue("value", 0L));
                receipes.push_back(receipe);
            }
        } else if (type == "jelly") {
            jellyGoal = true;
        }
    }
}

bool ZuJellyLevelVC::readSymbols(const ZuXmlNode& symbols) {
    const std::string patternText = symbols.getAttrValue("patterns", "");
    patterns = patternText.empty() ? kDefaultPatterns : toInt32(ZuStringToLongArray(patternText));
    const std::string cartonText = symbols.getAttrValue("cartonRange", "");
    cartonRange =
        cartonText.empty() ? kDefaultCartonRange : toInt32(ZuStringToLongArray(cartonText));
    // The defaults above stand in for a missing or empty attribute; these two lines cover text
    // that is there but yields no number. front() below needs at least one entry.
    if (patterns.empty()) patterns = kDefaultPatterns;
    if (cartonRange.empty()) cartonRange = kDefaultCartonRange;
    for (int32_t colour : patterns) {
        if (colour < kZuCellCharacterFirst || colour > kZuCellCharacterLast) {
            return refuseLevel("patterns value " + std::to_string(colour) +
                               " is no piece colour (1 to 6)");
        }
    }
    // One colour makes a line of every three new pieces: the board would never settle.
    if (std::all_of(patterns.begin(), patterns.end(),
                    [this](int32_t colour) { return colour == patterns.front(); })) {
        // The test compares values, not the length of the list: "2,2,2" is refused just like "2",
        // while "2,2,3" passes.
        return refuseLevel("patterns name a single colour, so every refill makes a line");
    }
    return true;
}

// Everything is checked on a local map first; cells, columns and rows change together once nothing
// can fail any more.
bool ZuJellyLevelVC::readMap(const ZuXmlNode& map) {
    ZuJellyLevelMap decoded;
    std::string why;
    if (!ZuJellyLevelDecodeMap(map.getAttrValue("data"), decoded, &why)) return refuseLevel(why);
    for (const auto& cell : decoded.cells) {
        // Inactive cells are checked as well. kZuCellGenerate is let through by name beside the
        // known ids; placeStartBonuses later looks for cells that hold it.
        if (cell.id == kZuCellGenerate || ZuJellyIsKnownCellId(cell.id)) continue;
        return refuseLevel("unknown content id " + std::to_string(cell.id) + " in row " +
                           std::to_string(cell.row() + 1) + ", cell " +
                           std::to_string(cell.column() + 1));
    }
    cells = std::move(decoded.cells);
    columns = decoded.columns;
    rows = decoded.rows;
    // Inactive cells do not widen the bounds, so a map with empty margins is centred by its active
    // part: with active cells in columns 2 to 6 of 9, the board is laid out as 5 columns wide.
    for (const auto& cell : cells) {
        if (!cell.active) continue;
        mMinColumn = std::min(mMinColumn, cell.column());
        mMinRow = std::min(mMinRow, cell.row());
        mMaxColumn = std::max(mMaxColumn, cell.column());
        mMaxRow = std::max(mMaxRow, cell.row());
    }
    return true;
}

// Every child becomes a tip, even one without title or description, whose text ids then stay
// unset. The delay is the same constant for all and is not read from the file.
void ZuJellyLevelVC::readTips(const ZuXmlNode& tipsNode) {
    for (const auto& item : tipsNode.children) {
        ZuJellyLevelTip tip;
        tip.tipId = clampToInt32(item.getAttrValue("id", 0L));
        tip.delay = ZuJellyLevelTip::kDelayMilliseconds;
        tip.target = item.getAttrValue("target");
        const ZuXmlNode* title = item.getChildByType("title");
        const ZuXmlNode* description = item.getChildByType("description");
        if (!title || !description) {
            eng::log("level %ld: a tip without title or description shows no text",
                     levelInfo.levelId);
        }
        if (title) tip.titleTid = title->getAttrValue("tid");
        if (description) tip.descriptionTid = description->getAttrValue("tid");
        if (const ZuXmlNode* trigger = item.getChildByType("trigger")) {
            tip.triggerType = trigger->getAttrValue("type");
            tip.triggerData = clampToInt32(trigger->getAttrValue("data", 0L));
        }
        tip.shown = false;
        tips.push_back(std::move(tip));
    }
}

// The order counts. createBoardNodes makes the area whose height the geometry needs, and
// createTiles needs the sizes that come from it. The start bonuses go before the tiles, because
// they look for cells still holding kZuCellGenerate and createTiles then populates the cells with
// the chosen ids.
long ZuJellyLevelVC::levelViewLoad3() {
    levelScreenCreateLevelView();
    createBoardNodes();
    computeBoardGeometry(static_cast<int>(mBoardArea->contentSize().height));
    // These point into cells, which stage 0 emptied and filled anew, so a value kept from an
    // earlier load would point at a cell that is gone.
    selectedCell = hintCellA = hintCellB = nullptr;
    hintShown = hintTimerActive = false;
    activeBoosterIndex = -1;
    activeBooster = nullptr;
    boosterDragImage = nullptr;
    placeStartBonuses();
    createTiles();
    cellsHide(false);
    bgShape.draw(mLevelBackground, &cells, columns, rows, cellSpacing, kBoardFill, kBoardInner);
    nodeApplyLayout(this, true, false);
    return 0;
}

long ZuJellyLevelVC::levelViewLoad4() {
    running = true;
    queueStep(ZuServiceIdJellyPopulate);
    startTime = static_cast<double>(ZuTimeGetSecondsAsLong());
    // Both clocks start from the same reading, so no time has passed between them when play
    // begins.
    lastTime = startTime;
    elapsedTime = tipTimer = 0;
    won = lifeTaken = false;
    paused = false;
    pause();
    if (levelInfo.gameMode == 2) jellyTotal = jellyCount;
    levelScreenHud();
    return 0;
}

// ---- the board's geometry and nodes ----

void ZuJellyLevelVC::computeBoardGeometry(int areaHeight) {
    // A level without a map has no rows. Its sizes become 0 instead of going through
    // boardGeometryFor, and createTiles returns early for it.
    if (rows <= 0) {
        cellSize = cellSpacing = tileSize = 0;
        return;
    }
    // The level screen's rule, which also keeps the board inside the area's width.
    const int areaWidth = mBoardArea ? static_cast<int>(mBoardArea->contentSize().width) : 0;
    const BoardGeometry g = boardGeometryFor(areaWidth, areaHeight);
    cellSize = g.cellSize;
    cellSpacing = g.cellSpacing;
    tileSize = g.tileSize;
}

// The members set here are plain pointers: once the local references go, it is the parent each
// node was added to that keeps it alive. Taking one of these nodes out of its parent leaves its
// member dangling.
void ZuJellyLevelVC::createBoardNodes() {
    // The board area only gives the board its place; its picture is not shown. It lives in
    // the level view, which the loading keeps hidden until the board is ready.
    eng::Node* host = mLevelView ? mLevelView : this;
    mBoardArea =
        createGhostImage(host, {0, kBoardAreaBottom}, {1, kBoardAreaHeight}, {1, 1}, kTileImage);
    // When no picture could be made, a plain node with the same box takes its place. The area is
    // therefore set in either case, which levelViewLoad3 relies on when it reads its size without
    // a test.
    if (!mBoardArea) {
        const eng::Size size = contentSize();
        auto area = eng::Node::create();
        area->setContentSize({size.width, size.height * kBoardAreaHeight});
        area->setPosition(0, size.height * kBoardAreaBottom);
        host->addChild(area, -1);
        mBoardArea = area.get();
    }
    nodeSetZOrder(mBoardArea, -1);

    auto background = eng::Node::create();
    background->setContentSize(mBoardArea->contentSize());
    mBoardArea->addChild(background);
    mLevelBackground = background.get();
    ZuNodeSetName(mLevelBackground, "levelBackground");

    auto holder = eng::Node::create();
    // Hides the tiles from ordinary drawing through their parent. The zone inside keeps its own
    // visible flag and is handed to the clip node below as the mask.
    holder->setVisible(false);
    addChild(holder);
    mLevelClippingZones = holder.get();
    ZuNodeSetName(mLevelClippingZones, "levelClippingZones");
    auto zone = eng::Node::create();
    holder->addChild(zone);
    mLevelClippingZone = zone.get();
    ZuNodeSetName(mLevelClippingZone, "levelClippingZone");

    auto clipper = eng::ClipNode::create(zone);
    addChild(clipper);
    mLevelClipper = clipper.get();
    ZuNodeSetName(mLevelClipper, "levelClipper");
}

// The area hangs in the level view while the tiles hang below this node, so the point goes through
// world space to get from one to the other. Without an area the centre of this node is used.
eng::Vec2 ZuJellyLevelVC::boardAreaCentre() const {
    if (!mBoardArea) return {contentSize().width / 2, contentSize().height / 2};
    const eng::Size area = mBoardArea->contentSize();
    return convertToNodeSpace(mBoardArea->convertToWorldSpace({area.width / 2, area.height / 2}));
}

void ZuJellyLevelVC::placeStartBonuses() {
    std::vector<ZuJellyCell*> open;
    for (auto& cell : cells) {
        if (cell.active && cell.id == kZuCellGenerate && cell.locked == 0) open.push_back(&cell);
    }
    for (const auto& bonus : kStartBonuses) {
        // Tested before each draw, since an empty list would ask for a random index up to -1. With
        // 2 open cells and all three products bought, the two bombs are placed and the colour
        // bonus is left out.
        if (open.empty()) return;
        if (!isProductPurchased(bonus.product)) continue;
        const auto pick = static_cast<size_t>(ZuRandI(static_cast<long>(open.size()) - 1));
        open[pick]->id = bonus.id;
        // Taken off the list so that a later bonus cannot land on the same cell and overwrite this
        // one.
        open.erase(open.begin() + static_cast<long>(pick));
    }
}

void ZuJellyLevelVC::createTiles() {
    if (cells.empty() || mMinColumn > mMaxColumn) return;
    const int pitchColumns = mMaxColumn - mMinColumn;
    const int pitchRows = mMaxRow - mMinRow;
    // The top left corner of the active part, measured from its centre and cut to a whole number.
    // With cells of 40, a spacing of 4 and 5 active columns the width is 5 * 40 + 4 * 4 = 216, so
    // originX is -108. originY is positive, because y grows upwards and row 0 is at the top.
    const double originX =
        static_cast<int>(-((pitchColumns + 1) * cellSize + pitchColumns * cellSpacing) / 2.0);
    const double originY =
        static_cast<int>(((pitchRows + 1) * cellSize + pitchRows * cellSpacing) / 2.0);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            ZuJellyCell* cell = getCell(c, r);
            if (!cell || !cell->active) continue;
            cell->tile = levelCreateCell(mLevelClippingZone, c - mMinColumn, r - mMinRow, originX,
                                         originY, kTileImage);
            // Both layers have to be set before cellPopulate runs on the cell. forecastMark later
            // finds the layers it records through these same two fields.
            cell->overLayer = this;
            cell->pieceLayer = mLevelClipper;
            cellPopulate(cell, true);
        }
    }
}

// column and row count from the first active ones, not from the map's edge. Returns null without a
// parent; otherwise the pointer is not owned by the caller and lasts as long as the parent keeps
// the tile's menu.
eng::Node* ZuJellyLevelVC::levelCreateCell(eng::Node* parent, double column, double row,
                                           double originX, double originY,
                                           const std::string& imageFile) {
    if (!parent) return nullptr;
    const float size = static_cast<float>(cellSize);
    const double pitch = cellSize + cellSpacing;
    auto item = eng::MenuItem::create();
    item->setContentSize({size, size});
    eng::Ref<eng::Sprite> picture;
    // A frame from the loaded sheets goes before a file of the same name. When there is neither,
    // the item is still made and placed, but has no picture to add to the mask.
    if (eng::SpriteFrames::get().contains(imageFile)) {
        picture = eng::Sprite::createWithFrameName(imageFile);
    } else if (ZuFileExists(imageFile)) {
        picture = eng::Sprite::create(imageFile);
    }
    if (picture) {
        picture->setPosition(static_cast<float>(cellSize / 2), static_cast<float>(cellSize / 2));
        // The tiles are the mask pieces show through: each covers its cell and half the
        // spacing round it, so a piece falling in shows only inside the board's frame.
        const float width = picture->boundingBox().size.width;
        // A picture 88 wide with a pitch of 44 is scaled by 0.5. The test keeps a picture without
        // width from dividing by 0.
        if (width > 0) picture->setScale(static_cast<float>(pitch / width));
        item->addChild(picture);
    }
    // The added half cell makes this the middle of the tile. With cells of 40, a spacing of 4 and
    // originX -108, column 0 lies at -88 and column 4 at -108 + 176 + 20 = 88, evenly about the
    // centre.
    item->setPosition(static_cast<float>(originX + pitch * column + cellSize / 2.0),
                      static_cast<float>(originY - pitch * row - cellSize / 2.0));
    auto menu = eng::Menu::create(item);
    menu->setTouchEnabled(false);
    // The tiles' menus sit on the centre of the board area, where the zone is centred.
    menu->setPosition(boardAreaCentre());
    parent->addChild(menu, 1);
    return item.get();
}
