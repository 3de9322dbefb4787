/*
 * Plays one jelly level many times without a person and reports how often and how well it is won.
 * Command options choose a level and a policy. Each game then loops over listing the swaps the
 * level accepts, ranking them with a cheap estimate and, under the lookahead policy, forecasting
 * the best few through the session before one is really played. Game results are summed into a
 * report, printed as JSON or text. The seed of each game, forecast and tie-break is mixed from the
 * one base seed, and the live level inside the session is the state that the steps share.
 */
#include "SimBot.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "SimSession.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRules.h"
#include "utils/ZuRand.h"
#include "utils/ZuString.h"
#include "utils/ZuXml.h"

namespace sim {

namespace {

// A timed level is played with a pause before each move, as a person needs one; in short
// frames so the level's clock counts it.
constexpr double kTimedThinkSeconds = 1.0;
constexpr double kThinkFrame = 0.25;
// Refused moves in a row before the bot gives up on a board.
constexpr int kMaxRefusals = 8;
// Refills a move that ends the level is played with before the bot trusts its result.
constexpr long kEndSamples = 3;
// Moves one game may take at most (a timed level counts its moves too).
constexpr int kMaxTurns = 2000;

// The whole text must be a number: "12x" and "" are refused, while " 12" passes because strtol
// skips leading spaces. On refusal out keeps its old value, so a caller may leave a default in it.
bool readLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

bool readDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

std::vector<long> readLongs(const std::string& text) {
    std::vector<long> out;
    for (const auto& piece : ZuStringSplit(text, ",")) out.push_back(ZuStringToLong(piece));
    return out;
}

// False covers both a file that can't be opened and text that the parser refuses, so callers have
// one "cannot read" message for the two cases.
bool readXmlFile(const std::string& path, ZuXml& xml) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return xml.read(text, false);
}

// ---- what a settled board says about the goal ----

using Outcome = BotOutcome;

// Asked by the board count in measureOutcome and by the estimator, which must first decode its
// stored ids; an id added here changes both.
bool isObstacle(int32_t id) {
    return id == kZuCellCrate || id == kZuCellBlob || id == kZuCellRock || id == kZuCellVortex ||
           id == kZuCellSpider || id == kZuCellCarton;
}

}  // namespace

// Fills everything except accepted, which a board can't tell; forecastMove sets it afterwards.
// Setting ok here marks the outcome as really measured.
BotOutcome measureOutcome(const ZuJellyLevelVC& level) {
    Outcome o;
    o.ok = true;
    o.running = level.running;
    o.won = level.won;
    o.score = level.score;
    o.movesLeft = level.movesLeft;
    o.jellyCount = level.jellyCount;
    for (const auto& cell : level.cells) {
        // Inactive cells are left out of all the totals, whatever id or jelly they still carry.
        if (!cell.active) continue;
        o.jellyLayers += cell.jellyLevel;
        if (cell.isBonus()) ++o.bonuses;
        if (cell.id == kZuCellBlob) ++o.blobs;
        if (isObstacle(cell.id)) ++o.obstacles;
    }
    // An overfilled recipe counts as zero, so it can't hide another one: values 3 and -2 leave 3
    // to collect, not 1.
    for (const auto& r : level.receipes) o.receipesLeft += std::max<long>(0, r.value);
    return o;
}

namespace {

// How much a settled result after a move serves the level's goal, compared with before.
double outcomeValue(const Outcome& before, const Outcome& after, long gameMode) {
    // The results fall into tiers that weights must not cross: a failed or refused move at -1e12,
    // a loss near -1e9, a running level in between, a win near 1e9. Within wins and within losses
    // the higher score ranks first.
    if (!after.ok || !after.accepted) return -1e12;
    if (!after.running) return after.won ? 1e9 + after.score : -1e9 + after.score * 1e-3;
    const double scoreGain = static_cast<double>(after.score - before.score);
    // Counts the bonuses on the board afterwards, not the gain. All candidates of a turn start
    // from the same board, so their order is the same either way.
    const double bonusesKept = 150.0 * static_cast<double>(after.bonuses);
    const double blobsGrown = 400.0 * static_cast<double>(after.blobs - before.blobs);
    switch (gameMode) {
        case 2:
            // With one jelly and two layers fewer, 500 points gained, one bonus on the board and
            // no new blob: 3000 + 1800 + 100 + 150 = 5050.
            return 3000.0 * static_cast<double>(before.jellyCount - after.jellyCount) +
                   900.0 * static_cast<double>(before.jellyLayers - after.jellyLayers) +
                   0.2 * scoreGain + bonusesKept - blobsGrown;
        case 4:
            return 3000.0 * static_cast<double>(before.receipesLeft - after.receipesLeft) +
                   0.2 * scoreGain + bonusesKept - blobsGrown;
        default:
            return scoreGain + bonusesKept - 0.5 * blobsGrown;
    }
}

// ---- the moves the level accepts ----

struct Candidate {
    // Both pointers go into the live level's cells, so a candidate serves for one turn only;
    // playBotGame builds a new list before each move.
    ZuJellyCell* a = nullptr;
    ZuJellyCell* b = nullptr;
    double estimate = 0;
};

std::vector<Candidate> validMoves(ZuJellyLevelVC& level) {
    std::vector<Candidate> out;
    for (int32_t r = 0; r < level.rows; ++r) {
        for (int32_t c = 0; c < level.columns; ++c) {
            ZuJellyCell* cell = level.getCell(c, r);
            if (!cell || !cell->isMovable()) continue;
            // Looking only right and down meets each neighbouring pair once; looking left and up
            // too would list every swap twice. At the last column or row the neighbour may be
            // null, which the test below allows for.
            for (ZuJellyCell* other : {level.getCell(c + 1, r), level.getCell(c, r + 1)}) {
                if (other && level.cellSwapMatchTest(cell, other)) out.push_back({cell, other, 0});
            }
        }
    }
    return out;
}

// The greedy estimate: the board as it stands, the swap made on a copy of the ids.
class Estimator {
public:
    // Copies the ids once per turn, in the order of level.cells. Active characters keep their id
    // and everything else is stored as -100 - id, so an obstacle with id 12 becomes -112: it can't
    // join a run, yet its id can be recovered.
    explicit Estimator(ZuJellyLevelVC& level) : mLevel(level), mMode(level.levelInfo.gameMode) {
        mIds.reserve(level.cells.size());
        for (const auto& cell : level.cells) {
            mIds.push_back(cell.active && cell.isCharacter() ? cell.id : -100 - cell.id);
        }
    }

    double estimate(const ZuJellyCell& a, const ZuJellyCell& b) {
        // A swap with a bonus needs no run, so it gets a flat value: 450 for one bonus, 1350 for
        // two, and 250 more if either is the colour bonus.
        if (a.isBonus() || b.isBonus()) {
            double v = 450;
            if (a.isBonus() && b.isBonus()) v += 900;
            if (a.id == kZuCellBonusColour || b.id == kZuCellBonusColour) v += 250;
            return v;
        }
        const size_t ia = index(a.column(), a.row());
        const size_t ib = index(b.column(), b.row());
        // The swap is made on the copied ids only, and undone below once the runs are read, so
        // that the next candidate starts from the same board.
        std::swap(mIds[ia], mIds[ib]);
        std::vector<size_t> matched;
        double v = runValue(a.column(), a.row(), matched) + runValue(b.column(), b.row(), matched);
        // A cell where a row and a column cross is pushed twice, and both swapped pieces may add
        // cells. Without duplicates, a cross of 3 by 3 counts five cells, not six, for 150 points
        // plus their cell values.
        std::sort(matched.begin(), matched.end());
        matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
        std::swap(mIds[ia], mIds[ib]);
        v += 30.0 * static_cast<double>(matched.size());
        for (size_t i : matched) v += cellValue(i);
        return v;
    }

private:
    // Row by row, the order level.cells must have too, since the same index is used for mIds and
    // for the cells themselves.
    size_t index(int c, int r) const { return static_cast<size_t>(c + r * mLevel.columns); }
    int32_t idAt(int c, int r) const {
        // Off the board gives a value no character id equals, so the run loops stop at the edges
        // without bounds checks of their own.
        if (c < 0 || r < 0 || c >= mLevel.columns || r >= mLevel.rows) return -1000;
        return mIds[index(c, r)];
    }

    // The bonus a swapped cell's runs would make; the run cells go to `matched`.
    double runValue(int c, int r, std::vector<size_t>& matched) {
        const int32_t id = idAt(c, r);
        // Encoded cells and places off the board are all below 1, so only a character can start a
        // run.
        if (id < 1) return 0;
        int left = c, right = c, up = r, down = r;
        while (idAt(left - 1, r) == id) --left;
        while (idAt(right + 1, r) == id) ++right;
        while (idAt(c, up - 1) == id) --up;
        while (idAt(c, down + 1) == id) ++down;
        const int h = right - left + 1;
        const int v = down - up + 1;
        if (h >= 3) {
            for (int x = left; x <= right; ++x) matched.push_back(index(x, r));
        }
        if (v >= 3) {
            for (int y = up; y <= down; ++y) matched.push_back(index(c, y));
        }
        // The run cells are already in matched at this point, so a level without bonuses still
        // values the match itself.
        if (!mLevel.bonusEnabled) return 0;
        // The strongest shape is tested first: a run of five crossed by one of three gives 700,
        // not 400.
        if (h >= 5 || v >= 5) return 700;
        if (h >= 3 && v >= 3) return 400;
        if (h == 4 || v == 4) return 220;
        return 0;
    }

    // What exploding this cell does beyond its points: jelly, recipes, touched obstacles.
    double cellValue(size_t i) {
        const ZuJellyCell& cell = mLevel.cells[i];
        double v = 0;
        // Where jelly is the goal each layer counts, so two layers give 600; in other modes jelly
        // adds a flat 15. A locked cell earns no jelly value, only the 40 below.
        if (cell.jellyLevel > 0 && !cell.locked) v += mMode == 2 ? 300.0 * cell.jellyLevel : 15;
        if (cell.locked) v += 40;
        if (receipeWanted(cell.id)) v += 250;
        const int c = cell.column(), r = cell.row();
        const int dc[] = {-1, 1, 0, 0}, dr[] = {0, 0, -1, 1};
        for (int k = 0; k < 4; ++k) {
            const int32_t n = idAt(c + dc[k], r + dr[k]);
            // Ids above -100 are characters, which a match beside them doesn't touch; the rest are
            // decoded by the reverse of the constructor's formula, -112 giving 12 again.
            if (n > -100) continue;
            const int32_t original = -100 - n;
            if (!isObstacle(original)) continue;
            v += 60;
            if (receipeWanted(original)) v += 300;
        }
        // Lower matches shake more of the board.
        return v + 2.0 * r;
    }

    bool receipeWanted(int32_t id) const {
        for (const auto& rec : mLevel.receipes) {
            // A recipe already filled, at zero or below, no longer makes its piece worth more.
            if (rec.param == id && rec.value > 0) return true;
        }
        return false;
    }

    ZuJellyLevelVC& mLevel;
    long mMode;
    std::vector<int32_t> mIds;
};

Move toMove(const Candidate& c) {
    Move m;
    m.fromColumn = c.a->column();
    m.fromRow = c.a->row();
    m.toColumn = c.b->column();
    m.toRow = c.b->row();
    return m;
}

}  // namespace

// The outcome is written from inside the callback, while the session's level shows the board after
// the move. If the callback doesn't run, out stays as constructed and outcomeValue ranks the move
// by its ok flag. The error text is dropped, since a failed forecast only costs that candidate its
// rank.
BotOutcome forecastMove(Session& session, const Move& move, long childSeed) {
    Outcome out;
    std::string error;
    session.forecast(
        move, childSeed,
        [&](bool accepted) {
            out = measureOutcome(session.level());
            out.accepted = accepted;
        },
        error);
    return out;
}

namespace {

// Turns three numbers into one repeatable seed, so a game can be replayed from the base seed
// alone. The work is done unsigned, where overflow wraps by definition, and the mask keeps the low
// 47 bits, so a 64-bit long is never negative.
long mixSeed(long a, long b, long c) {
    uint64_t x = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull;
    x ^= static_cast<uint64_t>(b) + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2);
    x ^= static_cast<uint64_t>(c) * 0xBF58476D1CE4E5B9ull + (x << 6) + (x >> 2);
    x ^= x >> 31;
    return static_cast<long>(x & 0x7FFFFFFFFFFFull);
}

LevelConfig configFor(const CatalogueLevel& level, const BotOptions& options, long seed) {
    LevelConfig config;
    config.levelId = level.id;
    config.gameMode = level.gameMode;
    config.paliers = level.paliers;
    config.maxLose = level.maxLose;
    // Ten levels to a world, both counted from 1: level 10 is in world 1 and level 11 in world 2.
    config.world = (level.id - 1) / 10 + 1;
    config.seeded = true;
    config.seed = seed;
    // A single level file may be played without a world file: no score rules then.
    std::FILE* world = std::fopen(options.worldFile.c_str(), "rb");
    if (world) {
        std::fclose(world);
        config.scoresFile = options.worldFile;
    }
    return config;
}

void think(Session& session, double seconds) {
    // The small tolerance stops rounding from adding one more, almost empty frame. The last frame
    // is cut to fit: 0.6 seconds are played as 0.25, 0.25 and 0.1. The level may end on the way,
    // so the caller must look at running again.
    for (double spent = 0; spent + 1e-9 < seconds && session.level().running;
         spent += kThinkFrame) {
        session.step(std::min(kThinkFrame, seconds - spent));
    }
    session.settle();
}

const char* policyName(BotPolicy p) {
    return p == BotPolicy::Greedy ? "greedy" : "lookahead";
}

}  // namespace

// The directory is fixed when the program is built; --world and --levels replace the two files at
// run time.
std::string packagedDataFile(const std::string& name) {
    return std::string(MORSELMAW_DATA_DIR) + "/" + name;
}

// Picks the value at the nearest rank and doesn't interpolate, so the result is one that really
// occurred. With 10 values and q 0.9 the position 8.1 rounds to index 8, the ninth smallest. An
// empty list gives 0. The list is taken by value because it is sorted here.
long percentile(std::vector<long> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    return values[static_cast<size_t>(std::lround(at))];
}

// Joins two files: the world file gives each level's mode, lives and score steps, the levels file
// its XML. Only ids found in both reach out, which is emptied first and so stays empty on failure.
bool readCatalogue(const std::string& worldFile, const std::string& levelsFile,
                   std::map<long, CatalogueLevel>& out, std::string& error) {
    out.clear();
    ZuXml world;
    if (!readXmlFile(worldFile, world)) {
        error = "cannot read " + worldFile;
        return false;
    }
    ZuXml levels;
    if (!readXmlFile(levelsFile, levels)) {
        error = "cannot read " + levelsFile;
        return false;
    }
    const ZuXmlNode* worldRoot = world.getRootNode()->getChildByType("root");
    const ZuXmlNode* worlds = worldRoot ? worldRoot->getChildByType("worlds") : nullptr;
    const ZuXmlNode* levelsRoot = levels.getRootNode()->getChildByType("root");
    const ZuXmlNode* list = levelsRoot ? levelsRoot->getChildByType("levels") : nullptr;
    if (!worlds || !list) {
        error =
            !worlds ? worldFile + " holds no root/worlds" : levelsFile + " holds no root/levels";
        return false;
    }
    std::map<long, CatalogueLevel> entries;
    for (const auto& w : worlds->children) {
        const ZuXmlNode* ls = w.getChildByType("levels");
        if (!ls) continue;
        for (const auto& e : ls->children) {
            const long id = e.getAttrValue("id", -1L);
            if (id < 1) continue;
            // An id listed again updates the same entry: an attribute missing the second time
            // keeps the value read the first time, as the current value is passed as the default.
            CatalogueLevel& level = entries[id];
            level.id = id;
            level.gameMode = e.getAttrValue("gameMode", level.gameMode);
            level.maxLose = e.getAttrValue("max_lose", level.maxLose);
            if (const ZuXmlNode* scores = e.getChildByType("scores")) {
                level.paliers = readLongs(scores->getAttrValue("paliers", "0, 0, 0"));
            }
        }
    }
    for (const auto& e : list->children) {
        const long id = e.getAttrValue("id", -1L);
        auto found = entries.find(id);
        if (found == entries.end()) continue;
        found->second.levelXml = e.serialize();
        out[id] = found->second;
    }
    return true;
}

// Returns false only when the level can't be loaded. A game that can't go on is still a result: it
// returns true with stuck set, and runBotLevel counts it.
bool playBotGame(const CatalogueLevel& catalogueLevel, const BotOptions& options, long seed,
                 GameResult& out, std::string& error) {
    out = GameResult{};
    Session session;
    if (!session.loadText(catalogueLevel.levelXml, configFor(catalogueLevel, options, seed),
                          error)) {
        return false;
    }
    ZuJellyLevelVC& level = session.level();
    // The bot's own generator, seeded apart from the level's, so breaking ties doesn't use up the
    // level's random numbers.
    std::mt19937_64 choices(static_cast<uint64_t>(mixSeed(seed, 17, catalogueLevel.id)));
    std::uniform_real_distribution<double> jitter(0.0, 1.0);
    // A negative setting means none was given: mode 3 then gets the default pause and other modes
    // get none. An explicit 0 is kept, even for a timed level.
    const double thinkTime = options.thinkSeconds >= 0
                                 ? options.thinkSeconds
                                 : (level.levelInfo.gameMode == 3 ? kTimedThinkSeconds : 0.0);
    // A running level without a hint cell is counted as one reshuffle, here for the opening board
    // and below after each accepted move.
    if (level.running && !level.hintCellA) ++out.shuffles;
    const long startMoves = level.movesLeft;
    int refusals = 0;
    for (int turn = 0; level.running && turn < kMaxTurns; ++turn) {
        if (thinkTime > 0) think(session, thinkTime);
        if (!level.running) break;
        std::vector<Candidate> moves = validMoves(level);
        if (moves.empty()) {
            // The level reshuffles a board without a move after each move; one that still
            // has none could not be rearranged.
            out.stuck = true;
            break;
        }
        Estimator estimator(level);
        // Estimates are whole numbers and the jitter is below 1, so it settles ties without
        // lifting a move over a better one.
        for (auto& m : moves) m.estimate = estimator.estimate(*m.a, *m.b) + jitter(choices);
        std::sort(moves.begin(), moves.end(),
                  [](const Candidate& x, const Candidate& y) { return x.estimate > y.estimate; });
        Candidate chosen = moves.front();
        // A swap tutorial on screen lets only its two pieces be touched: the player makes
        // the move it shows.
        const bool tutorial =
            level.tipPopup && !level.tipHoldsLock && level.hintCellA && level.hintCellB;
        if (tutorial) {
            chosen = {level.hintCellA, level.hintCellB, 0};
        } else if (options.policy == BotPolicy::Lookahead && moves.size() > 1) {
            const Outcome before = measureOutcome(level);
            // Only the best estimates are forecast, as each forecast plays a whole move. A width
            // below 1 is raised to 1, so at least one candidate is tried.
            const size_t width =
                std::min(moves.size(), static_cast<size_t>(std::max(1, options.width)));
            // Lower than even the -1e12 of a failed forecast, so the first candidate is taken
            // whatever its outcome.
            double best = -1e300;
            for (size_t i = 0; i < width; ++i) {
                const Outcome after = forecastMove(session, toMove(moves[i]),
                                                   mixSeed(seed, turn + 1, static_cast<long>(i)));
                out.forecastMoves += after.ok ? 1 : 0;
                double v = outcomeValue(before, after, level.levelInfo.gameMode);
                if (after.ok && after.accepted && !after.running) {
                    // A move that ends the level may owe its result to the refill's luck
                    // (a celebration's cascade): it is tried with other refills too, and
                    // judged by how often it wins.
                    int wins = after.won ? 1 : 0;
                    double scores = static_cast<double>(after.score);
                    // The first forecast is one of the samples, so two more follow. Their seeds
                    // are set apart by steps of 1000: candidate 7 uses 7, 1007 and 2007. This
                    // relies on --width being at most 1000, or candidates would share refills.
                    for (long extra = 1; extra <= kEndSamples - 1; ++extra) {
                        const Outcome again = forecastMove(
                            session, toMove(moves[i]),
                            mixSeed(seed, turn + 1, static_cast<long>(i) + 1000 * extra));
                        out.forecastMoves += again.ok ? 1 : 0;
                        wins += again.ok && !again.running && again.won ? 1 : 0;
                        scores += static_cast<double>(again.score);
                    }
                    // Maps the share of wins onto -1e9 to 1e9, with the mean score as a tie-break.
                    // Two wins of three give about 3.3e8, above any ordinary running move; one win
                    // gives about -3.3e8, below them.
                    v = 2e9 * wins / kEndSamples - 1e9 + 1e-3 * scores / kEndSamples;
                }
                v += jitter(choices) * 1e-3;
                if (v > best) {
                    best = v;
                    chosen = moves[i];
                }
            }
        }
        bool accepted = false;
        if (!session.play(toMove(chosen), accepted, error)) {
            out.stuck = true;
            break;
        }
        // A refused move isn't counted in movesUsed, but it does use up a turn, and the board is
        // read afresh before the next try.
        if (!accepted) {
            if (++refusals > kMaxRefusals) {
                out.stuck = true;
                break;
            }
            continue;
        }
        refusals = 0;
        ++out.movesUsed;
        if (level.running && !level.hintCellA) ++out.shuffles;
    }
    // Still running here without being stuck means that the turn limit was reached.
    if (level.running && !out.stuck) out.stuck = true;
    // The ending must play out before the result is read below, as it can still change the score.
    // A stuck game has no ending to wait for.
    if (!out.stuck && !session.settleEnd(&error)) out.stuck = true;
    out.won = !level.running && level.won;
    out.score = level.score;
    out.movesPlayed = level.movesPlayed;
    out.movesLeft = out.won ? level.remainingStrokes : level.movesLeft;
    // A won level froze the moves left when it stopped; moves made after the counter ran
    // out (a timed level) count as used too.
    if (out.won && level.levelInfo.gameMode != 3) {
        // Starting with 20 moves and winning with 6 left gives at most 14 used, however many swaps
        // were made while the level was finishing.
        out.movesUsed = std::min(out.movesUsed, startMoves - level.remainingStrokes);
    }
    out.stars = out.won ? ZuJellyStarsForScore(level.score, level.levelInfo.paliers) : 0;
    return true;
}

bool runBotLevel(const CatalogueLevel& level, const BotOptions& options, LevelReport& out,
                 std::string& error) {
    out = LevelReport{};
    out.levelId = level.id;
    out.gameMode = level.gameMode;
    out.paliers = level.paliers;
    const auto start = std::chrono::steady_clock::now();
    double movesLeftSum = 0;
    long shuffles = 0;
    for (int g = 0; g < options.games; ++g) {
        GameResult game;
        // The seed depends on the level and the game's number, not on how many games are asked
        // for, so game 5 plays the same in a run of 10 as in a run of 1000.
        if (!playBotGame(level, options, mixSeed(options.seed, level.id, g), game, error)) {
            return false;
        }
        ++out.games;
        if (game.stuck) ++out.stuck;
        if (game.won) {
            ++out.wins;
            movesLeftSum += static_cast<double>(game.movesLeft);
            out.wonScores.push_back(game.score);
        }
        ++out.stars[std::clamp(game.stars, 0, 3)];
        shuffles += game.shuffles;
        out.moves += game.movesUsed;
        // Forecast moves are worked out by the game as real ones are, so this total measures the
        // speed of the simulation, while moves measures the play.
        out.settledMoves += game.movesUsed + game.forecastMoves;
        // A lost game is stored as the largest long so that it sorts behind every win; usedAt
        // recognises it there.
        out.movesUsed.push_back(game.won ? game.movesUsed : LONG_MAX);
        out.scores.push_back(game.score);
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double games = std::max(1, out.games);
    // Unwon games weigh zero: with 10 games, two at one star, three at two and one at three, the
    // mean is (2 + 6 + 3) / 10 = 1.1.
    out.meanStars = (out.stars[1] + 2.0 * out.stars[2] + 3.0 * out.stars[3]) / games;
    out.meanMovesLeft = out.wins > 0 ? movesLeftSum / out.wins : 0;
    out.meanShuffles = static_cast<double>(shuffles) / games;
    return true;
}

namespace {

// The moves that won the given share of the games; -1 when fewer were won.
long usedAt(const LevelReport& r, double q) {
    const long v = percentile(r.movesUsed, q);
    return v == LONG_MAX ? -1 : v;
}

}  // namespace

// One object on one line. The arguments must keep the order and types of the format, and snprintf
// cuts the text at 1023 characters, so the buffer has to grow with new fields. With no wins the
// wonScore values are 0, while the used values are -1.
std::string reportJson(const LevelReport& r) {
    char buffer[1024];
    // A floor on the time keeps the rates below from dividing by zero; reportText does the same.
    const double s = std::max(r.seconds, 1e-9);
    std::string paliers;
    for (size_t i = 0; i < r.paliers.size(); ++i) {
        paliers += (i ? "," : "") + std::to_string(r.paliers[i]);
    }
    std::snprintf(
        buffer, sizeof buffer,
        "{\"level\":%ld,\"mode\":%ld,\"paliers\":\"%s\",\"games\":%d,\"wins\":%d,"
        "\"winRate\":%.4f,\"stuck\":%d,\"stars0\":%d,\"stars1\":%d,\"stars2\":%d,\"stars3\":%d,"
        "\"meanStars\":%.4f,\"meanMovesLeft\":%.3f,\"meanShuffles\":%.4f,\"moves\":%ld,"
        "\"settledMoves\":%ld,\"seconds\":%.3f,\"gamesPerSecond\":%.3f,\"movesPerSecond\":%.1f,"
        "\"settledMovesPerSecond\":%.1f,\"scoreP10\":%ld,\"scoreP25\":%ld,\"scoreP50\":%ld,"
        "\"scoreP75\":%ld,\"scoreP90\":%ld,\"wonScoreP50\":%ld,\"wonScoreP85\":%ld,"
        "\"usedP50\":%ld,\"usedP70\":%ld,\"usedP80\":%ld,\"usedP90\":%ld,\"usedP95\":%ld}",
        r.levelId, r.gameMode, paliers.c_str(), r.games, r.wins,
        r.games ? static_cast<double>(r.wins) / r.games : 0.0, r.stuck, r.stars[0], r.stars[1],
        r.stars[2], r.stars[3], r.meanStars, r.meanMovesLeft, r.meanShuffles, r.moves,
        r.settledMoves, r.seconds, r.games / s, static_cast<double>(r.moves) / s,
        static_cast<double>(r.settledMoves) / s, percentile(r.scores, 0.10),
        percentile(r.scores, 0.25), percentile(r.scores, 0.50), percentile(r.scores, 0.75),
        percentile(r.scores, 0.90), percentile(r.wonScores, 0.50), percentile(r.wonScores, 0.85),
        usedAt(r, 0.5), usedAt(r, 0.7), usedAt(r, 0.8), usedAt(r, 0.9), usedAt(r, 0.95));
    return buffer;
}

std::string reportText(const LevelReport& r) {
    char buffer[1024];
    const double s = std::max(r.seconds, 1e-9);
    // The text for stuck games is a temporary string; it lives until the whole snprintf call is
    // done, so its pointer is still good when the text is formatted.
    std::snprintf(buffer, sizeof buffer,
                  "level %ld (mode %ld): won %d of %d (%.0f %%)%s\n"
                  "  stars: 0:%d 1:%d 2:%d 3:%d (mean %.2f)\n"
                  "  moves left at a win: %.1f on average; shuffles per game: %.2f\n"
                  "  scores: p10 %ld, median %ld, p90 %ld\n"
                  "  %ld moves (%ld settled with forecasts) in %.2f s: %.2f games/s, "
                  "%.0f moves/s, %.0f settled moves/s\n",
                  r.levelId, r.gameMode, r.wins, r.games, r.games ? 100.0 * r.wins / r.games : 0.0,
                  r.stuck ? (" — " + std::to_string(r.stuck) + " stuck").c_str() : "", r.stars[0],
                  r.stars[1], r.stars[2], r.stars[3], r.meanStars, r.meanMovesLeft, r.meanShuffles,
                  percentile(r.scores, 0.1), percentile(r.scores, 0.5), percentile(r.scores, 0.9),
                  r.moves, r.settledMoves, r.seconds, r.games / s, static_cast<double>(r.moves) / s,
                  static_cast<double>(r.settledMoves) / s);
    return buffer;
}

bool parseBotOptions(const std::vector<std::string>& args, BotOptions& out, std::string& error) {
    out = BotOptions{};
    out.worldFile = packagedDataFile("world.xml");
    out.levelsFile = packagedDataFile("levels.xml");
    // The command word itself may lead the list or be left out.
    size_t i = args.empty() || args[0] != "bot" ? 0 : 1;
    for (; i < args.size(); ++i) {
        const std::string& name = args[i];
        // The one option without a value, so it must be handled before the check below, which
        // would ask for one.
        if (name == "--json") {
            out.json = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        long number = 0;
        bool ok = true;
        if (name == "--level-id") {
            ok = readLong(value, out.levelId) && out.levelId >= 1;
        } else if (name == "--level") {
            out.levelFile = value;
        } else if (name == "--world") {
            out.worldFile = value;
        } else if (name == "--levels") {
            out.levelsFile = value;
        } else if (name == "--games") {
            // The number goes through a long and is checked before the run may use it as an int; a
            // refused value still gets stored, but parsing then ends with an error.
            ok = readLong(value, number) && number >= 1 && number <= 100000;
            out.games = static_cast<int>(number);
        } else if (name == "--seed") {
            ok = readLong(value, out.seed);
        } else if (name == "--width") {
            ok = readLong(value, number) && number >= 1 && number <= 1000;
            out.width = static_cast<int>(number);
        } else if (name == "--think") {
            // The range test also refuses "nan" and "inf", which strtod reads as numbers.
            ok = readDouble(value, out.thinkSeconds) && out.thinkSeconds >= 0 &&
                 out.thinkSeconds <= 60;
        } else if (name == "--policy") {
            ok = value == "greedy" || value == "lookahead";
            out.policy = value == "greedy" ? BotPolicy::Greedy : BotPolicy::Lookahead;
        } else if (name == "--mode") {
            ok = readLong(value, out.gameMode) && out.gameMode >= 1 && out.gameMode <= 4;
        } else if (name == "--paliers") {
            out.paliers.clear();
            for (const auto& piece : ZuStringSplit(value, ",")) {
                long t = 0;
                ok = ok && readLong(piece, t);
                out.paliers.push_back(t);
            }
            // Exactly three steps are needed, and one unreadable piece spoils the whole list.
            ok = ok && out.paliers.size() == 3;
        } else if (name == "--max-lose") {
            ok = readLong(value, out.maxLose);
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + name;
            return false;
        }
    }
    if (out.levelId == 0 && out.levelFile.empty()) {
        error = "bot needs --level-id N or --level FILE";
        return false;
    }
    return true;
}

// Exit codes for scripts: 2 for bad options, 1 when the level can't be read or loaded, 3 when the
// report is complete but some game got stuck, 0 otherwise.
int runBotCommand(const std::vector<std::string>& args) {
    BotOptions options;
    std::string error;
    if (!parseBotOptions(args, options, error)) {
        std::fprintf(
            stderr,
            "morselmaw-sim: %s\n"
            "usage: morselmaw-sim bot (--level-id N | --level FILE.xml) [--games G]\n"
            "         [--seed S] [--policy greedy|lookahead] [--width K] [--think SECONDS]\n"
            "         [--world world.xml] [--levels levels.xml] [--json]\n"
            "         [--mode 1|2|3|4] [--paliers T1,T2,T3] [--max-lose N] (with --level)\n",
            error.c_str());
        return 2;
    }
    CatalogueLevel level;
    // A level file takes precedence over the catalogue. An id given with it only numbers the
    // level, which still matters, as the world number and the game seeds are made from it; without
    // one it counts as level 1.
    if (!options.levelFile.empty()) {
        ZuXml xml;
        if (!readXmlFile(options.levelFile, xml)) {
            std::fprintf(stderr, "morselmaw-sim: cannot read %s\n", options.levelFile.c_str());
            return 1;
        }
        level.id = options.levelId > 0 ? options.levelId : 1;
        level.gameMode = options.gameMode;
        level.paliers = options.paliers;
        level.maxLose = options.maxLose;
        const ZuXmlNode* element = xml.getRootNode()->getChildByType("level");
        // A file without a level element gives empty text, which is passed on for the session's
        // loader to judge.
        level.levelXml = element ? element->serialize() : std::string();
    } else {
        std::map<long, CatalogueLevel> catalogue;
        if (!readCatalogue(options.worldFile, options.levelsFile, catalogue, error)) {
            std::fprintf(stderr, "morselmaw-sim: %s\n", error.c_str());
            return 1;
        }
        auto found = catalogue.find(options.levelId);
        if (found == catalogue.end()) {
            std::fprintf(stderr, "morselmaw-sim: level %ld is not in both %s and %s\n",
                         options.levelId, options.worldFile.c_str(), options.levelsFile.c_str());
            return 1;
        }
        level = found->second;
    }
    LevelReport report;
    if (!runBotLevel(level, options, report, error)) {
        std::fprintf(stderr, "morselmaw-sim: level %ld: %s\n", level.id, error.c_str());
        return 1;
    }
    if (options.json) {
        std::printf("%s\n", reportJson(report).c_str());
    } else {
        std::printf("policy %s, seed %ld\n%s", policyName(options.policy), options.seed,
                    reportText(report).c_str());
    }
    return report.stuck > 0 ? 3 : 0;
}

}  // namespace sim
