#include "SimSession.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SimScratch.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Random.h"
#include "engine/Stage.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInput.h"
#include "ui/ZuApp.h"
#include "utils/ZuRand.h"
#include "utils/ZuUtilsTrace.h"
#include "utils/ZuXml.h"

namespace sim {

namespace {

constexpr int kLoadStages = 5;
// Frames are never longer than this, so play time keeps counting through a jump (the
// level does not count a gap of a second or more).
constexpr double kLongestJump = 0.5;
// Lands a little past the moment an animation or a delay ends.
constexpr double kJumpMargin = 1e-4;
// A queued service without a delay is run by frames of zero length, which do not move the clock,
// so the time limit alone could not end such a loop.
constexpr int kSettleFrameLimit = 100000;

// Plays nothing and remembers nothing: a long run must not grow a log of sounds.
class SilentAudio : public eng::AudioDevice {
public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    bool isMusicPlaying() const override { return false; }
    int playEffect(const std::string&) override { return 0; }
    void stopEffect(int) override {}
    void setMusicVolume(float) override {}
    void setEffectsVolume(float) override {}
    void preloadEffect(const std::string&) override {}
};

// The game's application, kept off the network: every web service finds nothing to send
// and completes at once. The custom services it starts are recorded.
class SimApp : public ZuJellyApp {
public:
    std::vector<int> started;

protected:
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
    void invokeCustomService(const ZuService& service) override {
        started.push_back(service.customId);
        ZuJellyApp::invokeCustomService(service);
    }
    // The shop and the world as the game reads them, but no world map: a simulated level
    // is opened straight onto the board and nothing is drawn, so the map's hundreds of
    // buttons, labels and pictures would be built for every game only to be thrown away.
    void buildMainViews() override {
        loadShop();
        loadWorld();
    }
    // The board's common sheets (tiles, jelly, links, bonuses, obstacles), when the run
    // has packaged assets to read them from.
    bool loadLevelSpriteSheets() override {
        loadSpriteSheet("level_");
        loadSpriteSheet("level_ext_");
        return true;
    }
};

// Bounded like every document the game reads: a device or a huge file is refused rather
// than read until memory runs out.
bool readFile(const std::string& path, std::string& out) {
    std::vector<uint8_t> bytes;
    // The engine resolves relative names among the game's folders; this one is the user's.
    std::error_code ignored;
    const std::string full = std::filesystem::absolute(path, ignored).string();
    if (!eng::Files::get().readAll(full, bytes, ZuXml::kMaxFileBytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// The first element of that name at most `depth` levels down, breadth first.
const ZuXmlNode* findElement(const ZuXmlNode& from, const std::string& type, int depth) {
    // depth counts the levels below the direct children: 0 tests only those of `from`, 1 theirs as
    // well, and -1 ends the descent.
    if (depth < 0) return nullptr;
    if (const ZuXmlNode* direct = from.getChildByType(type)) return direct;
    for (const auto& child : from.children) {
        if (const ZuXmlNode* found = findElement(child, type, depth - 1)) return found;
    }
    return nullptr;
}

// A booster slot per booster product the player owns, under the board; each naming of the
// product in the owned list is one use.
void addBoosterSlots(ZuJellyLevelVC& level, const std::vector<long>& products) {
    std::vector<long> kinds;
    for (long product : products) {
        if (product < kZuProductLineBomb || product > kZuProductUpgrade) continue;
        if (std::find(kinds.begin(), kinds.end(), product) == kinds.end()) kinds.push_back(product);
    }
    const eng::Size area = level.contentSize();
    const float side = static_cast<float>(std::max(level.cellSize, 1));
    for (size_t i = 0; i < kinds.size(); ++i) {
        const long stock = std::count(products.begin(), products.end(), kinds[i]);
        // Slots are spread evenly with a margin at both ends: two kinds sit at 1/3 and 2/3 of the
        // width, a single one in the middle. A product named three times still has one slot, with
        // a stock of 3.
        const float share = static_cast<float>(i + 1) / static_cast<float>(kinds.size() + 1);
        const eng::Vec2 centre{area.width * share, area.height * 0.05f};
        const std::string image = "product_" + std::to_string(kinds[i]) + "_icon.png";
        level.addBoosterSlot(kinds[i], std::to_string(kinds[i]), image, stock, centre, side);
    }
}

// One private folder for the configuration of every session of the process, emptied as a
// session starts and ends: making one (and looking through /tmp for abandoned ones) for
// every game of a bot run cost more than some of its games.
const std::string& sessionFolder() {
    static const ScratchFolder folder{"morselmaw-sim"};
    return folder.path();
}

void emptyFolder(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end;
         it.increment(ec)) {
        entries.push_back(it->path());
    }
    for (const auto& entry : entries) std::filesystem::remove_all(entry, ec);
}

// The score rules of a world file, read once per text: a bot run starts every game from
// the same file.
bool scoreRulesOf(const std::string& worldText, ZuJellyScoreRules& out) {
    static std::string cachedText;
    static ZuJellyScoreRules cachedRules;
    static bool cached = false;
    if (cached && worldText == cachedText) {
        out = cachedRules;
        return true;
    }
    ZuXml world;
    world.read(worldText, false);
    const ZuXmlNode* settings = findElement(*world.getRootNode(), "config", 2);
    const ZuXmlNode* scores = settings ? settings->getChildByType("scores") : nullptr;
    if (!scores) return false;
    ZuJellyScoreRules rules;
    rules.read(*scores);
    cachedText = worldText;
    cachedRules = rules;
    cached = true;
    out = rules;
    return true;
}

}  // namespace

LevelConfig levelConfigFrom(const Options& options) {
    LevelConfig config;
    config.gameMode = options.gameMode;
    config.levelId = options.levelId;
    config.maxLevel = options.maxLevel;
    config.paliers = options.paliers;
    config.maxLose = options.maxLose;
    config.nbWinLose = options.nbWinLose;
    config.products = options.products;
    config.seeded = options.seeded;
    config.seed = options.seed;
    config.scoresFile = options.scoresFile;
    config.assetsDir = options.assetsDir;
    return config;
}

struct Session::Impl {
    SilentAudio audio;
    // The private writable directory for the configuration, empty for each session.
    const std::string scratch = sessionFolder();
    std::vector<std::string> log;
    bool echo = false;
    eng::LogSink previousSink;
    SimApp* app = nullptr;
    // The board's pitch and one reference cell, to place touches on holes too.
    eng::Vec2 reference;
    int referenceColumn = 0, referenceRow = 0;
    bool haveReference = false;
};

Session::Session() : mImpl(std::make_unique<Impl>()) {
    mImpl->previousSink = eng::setLogSink([impl = mImpl.get()](const std::string& line) {
        impl->log.push_back(line);
        if (impl->echo) std::fprintf(stderr, "%s\n", line.c_str());
    });
    eng::Audio::get().setDevice(&mImpl->audio);
    mHeadless = std::make_unique<eng::headless::Headless>(eng::Size{640, 960});
    mHeadless->clock().set(kEpoch);
    // Nothing is drawn; building draw lists would only cost time.
    eng::Stage::get().stopRendering();
    eng::Files::get().reset();
    emptyFolder(mImpl->scratch);
    eng::Files::get().setWritableDir(mImpl->scratch);
    ZuUtilsTraceReset();
}

Session::~Session() {
    // The level goes before the application it refers to.
    if (mLevel) {
        mLevel->levelViewUnload();
        mLevel->removeFromParent(true);
        mLevel = nullptr;
    }
    if (mApp) mApp->levelVC = nullptr;
    mHeadless.reset();
    mApp = nullptr;
    eng::Files::get().reset();
    emptyFolder(mImpl->scratch);
    eng::Audio::get().setDevice(nullptr);
    eng::setLogSink(mImpl->previousSink);
}

void Session::setEchoLog(bool echo) {
    mImpl->echo = echo;
}

const std::vector<std::string>& Session::logLines() const {
    return mImpl->log;
}

uint64_t Session::frameCount() const {
    return eng::Stage::get().frameCount();
}

std::vector<int> Session::takeStartedSteps() {
    if (!mImpl->app) return {};
    std::vector<int> out;
    out.swap(mImpl->app->started);
    return out;
}

bool Session::loadFile(const std::string& path, const LevelConfig& config, std::string& error) {
    std::string text;
    if (!readFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    return loadText(text, config, error);
}

bool Session::loadText(const std::string& xml, const LevelConfig& config, std::string& error) {
    auto document = std::make_unique<ZuXml>();
    // Every byte, so a zero byte in a file is the fault it is; a document that is not
    // whole goes on to the level, which refuses it with the parser's reason.
    document->readBytes(xml);
    if (document->getReadError().empty() && !findElement(*document->getRootNode(), "level", 1)) {
        error = "the file holds no level element";
        return false;
    }
    ZuJellyScoreRules rules;
    if (!config.scoresFile.empty()) {
        std::string worldText;
        if (!readFile(config.scoresFile, worldText)) {
            error = "cannot read " + config.scoresFile;
            return false;
        }
        if (!scoreRulesOf(worldText, rules)) {
            error = config.scoresFile + " holds no config/scores element";
            return false;
        }
    }
    if (!config.assetsDir.empty()) {
        // The engine opens files by their full path; a relative folder would be read from
        // wherever the reader happens to be.
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::absolute(config.assetsDir, ignored);
        eng::Files::get().setSearchPaths({folder.string()});
    }
    if (config.seeded) {
        ZuRandSeed(config.seed);
    } else {
        ZuRandSeed(static_cast<long>(std::time(nullptr)));
    }

    auto app = eng::make<SimApp>();
    if (!app->init()) {
        error = "the application did not start";
        return false;
    }
    mImpl->app = app.get();
    mApp = app;
    eng::Stage::get().runScene(ZuApp::scene(mApp));
    app->setConfigParam(ZuApp::getLevelConfigParamName(config.levelId, "nbWinLose"),
                        config.nbWinLose);
    app->setMaxLevel(config.maxLevel > 0 ? config.maxLevel : config.levelId);
    step(0);

    mLevel = ZuJellyLevelVC::create(mApp.get());
    if (!mLevel) {
        error = "the level controller did not start";
        return false;
    }
    mLevel->setContentSize(mApp->contentSize());
    mLevel->levelInfo.levelId = config.levelId;
    mLevel->levelInfo.declared = true;
    mLevel->levelInfo.gameMode = config.gameMode;
    mLevel->levelInfo.paliers = config.paliers;
    mLevel->levelInfo.maxLose = config.maxLose;
    mLevel->levelInfo.world = config.world;
    mLevel->graphicsWorld = config.world;
    mLevel->ownedProducts = config.products;
    mLevel->scoreRules = rules;
    mLevel->setLevelDocument(std::move(document));
    mApp->mUsersView->addChild(mLevel);
    mApp->levelVC = mLevel.get();

    const size_t logBefore = mImpl->log.size();
    for (int stage = 0; stage < kLoadStages; ++stage) {
        if (mLevel->levelViewLoad(stage) != 0) {
            // The level's own line names it and the reason; without one, all it said.
            for (size_t i = logBefore; i < mImpl->log.size(); ++i) {
                if (mImpl->log[i].rfind("Error loading", 0) == 0) {
                    error = mImpl->log[i] + " (the level was refused)";
                    return false;
                }
            }
            error = "the level was refused";
            for (size_t i = logBefore; i < mImpl->log.size(); ++i) error += "\n" + mImpl->log[i];
            return false;
        }
        step(ZuJellyLevelVC::kStageInterval);
    }
    // The owned boosters, one use per time the product is named.
    addBoosterSlots(*mLevel, config.products);
    // The start dialog's Play.
    mLevel->resume();

    mImpl->haveReference = false;
    for (const auto& cell : mLevel->cells) {
        if (!cell.tile) continue;
        mImpl->reference = mLevel->convertToWorldSpace(cell.getPosition());
        mImpl->referenceColumn = cell.column();
        mImpl->referenceRow = cell.row();
        mImpl->haveReference = true;
        break;
    }
    return settle(&error);
}

// Nothing is loaded here: the level should already have its tiles, or no reference is found and
// holes map to the origin. The cast gives null for an application that is not a SimApp, and
// takeStartedSteps then returns an empty list.
void Session::attach(const eng::Ref<ZuJellyApp>& app, ZuJellyLevelVC* level) {
    mApp = app;
    mImpl->app = dynamic_cast<SimApp*>(app.get());
    mLevel = level;
    mImpl->haveReference = false;
    if (!mLevel) return;
    for (const auto& cell : mLevel->cells) {
        if (!cell.tile) continue;
        mImpl->reference = mLevel->convertToWorldSpace(cell.getPosition());
        mImpl->referenceColumn = cell.column();
        mImpl->referenceRow = cell.row();
        mImpl->haveReference = true;
        break;
    }
}

void Session::step(double seconds) {
    // The clock moves before the frame, so code run by the frame already reads the new time.
    mHeadless->clock().advance(seconds);
    eng::Stage::get().frame(seconds);
}

bool Session::forecast(const Move& move, long seed,
                       const std::function<void(bool accepted)>& settled, std::string& error) {
    // What is under way (moving pieces, steps waiting) could not be put back as it was.
    if (mApp->getServiceLock() > 0 || !mApp->getServiceList().empty() || !mLevel) {
        error = "a forecast needs a settled board";
        return false;
    }
    auto& clock = mHeadless->clock();
    const double now = clock.now();
    const eng::Random random = eng::Random::get();
    const ZuApp::ServiceQueueState queue = mApp->serviceQueueState();
    const size_t logLines = mImpl->log.size();
    const size_t started = mImpl->app ? mImpl->app->started.size() : 0;
    ZuJellyLevelVC::ForecastMarkPtr mark = mLevel->forecastMark();

    ZuRandSeed(seed);
    bool accepted = false;
    const bool ok = play(move, accepted, error);
    if (ok && settled) settled(accepted);

    // The level first: the views it removes give back any lock their moves held.
    mLevel->forecastRestore(*mark);
    mark.reset();
    mApp->restoreServiceQueueState(queue);
    eng::Random::get() = random;
    clock.set(now);
    mImpl->log.resize(logLines);
    if (mImpl->app) mImpl->app->started.resize(started);
    return ok;
}

// At rest means no lock and no queued service. It is tested at the top of each round, so a quiet
// board returns without running a frame. An application is required, a level is not.
bool Session::settle(std::string* error) {
    auto& clock = mHeadless->clock();
    const double limit = clock.now() + kSettleLimitSeconds;
    for (int frame = 0; frame < kSettleFrameLimit && clock.now() < limit; ++frame) {
        const bool locked = mApp->getServiceLock() > 0;
        if (!locked && mApp->getServiceList().empty()) return true;
        // A tip that waits for its OK holds the board; the player reads it and presses OK.
        if (locked && mLevel && mLevel->tipPopup && mLevel->tipHoldsLock) {
            mLevel->tipEndAction(nullptr);
            step(eng::Stage::get().frameInterval());
            continue;
        }
        const double now = clock.now();
        // Stays 0 when nothing is locked and a service is due now, so the frame runs it without
        // time passing.
        double jump = 0;
        if (locked) {
            // Pieces are moving: straight to their arrival. A lock held by something else
            // (a dialog) moves on frame by frame.
            jump = mLevel ? mLevel->motionEndsAt() - now + kJumpMargin : 0;
            if (jump <= kJumpMargin) jump = eng::Stage::get().frameInterval();
        } else if (mApp->getServiceDelayUntil() > now) {
            jump = mApp->getServiceDelayUntil() - now + kJumpMargin;
        }
        step(std::min(jump, kLongestJump));
    }
    if (error) *error = "the board did not settle";
    return false;
}

eng::Vec2 Session::cellPoint(int column, int row) const {
    if (mLevel) {
        if (ZuJellyCell* cell = mLevel->getCell(column, row)) {
            if (cell->tile) return mLevel->convertToWorldSpace(cell->getPosition());
        }
    }
    if (!mImpl->haveReference || !mLevel) return {};
    // Works out the place of a hole, which has no tile to ask. y falls as the row grows, hence the
    // minus. With a cell size of 60 and a spacing of 4 the pitch is 64: from a reference at column
    // 1, row 0, the hole at column 3, row 2 lies at x + 128, y - 128.
    const float pitch = static_cast<float>(mLevel->cellSize + mLevel->cellSpacing);
    return mImpl->reference + eng::Vec2{pitch * (column - mImpl->referenceColumn),
                                        -pitch * (row - mImpl->referenceRow)};
}

void Session::tap(int column, int row) {
    eng::headless::HeadlessInput hands(*mHeadless);
    hands.tap(cellPoint(column, row));
}

eng::Vec2 Session::boosterPoint(size_t slot) const {
    if (!mLevel || slot >= mLevel->boosterWidgets.size()) return {};
    const eng::MenuItem* button = mLevel->boosterWidgets[slot].button;
    if (!button) return {};
    const eng::Size size = button->contentSize();
    return button->convertToWorldSpace(eng::Vec2{size.width / 2, size.height / 2});
}

bool Session::playBooster(const Move& move, bool& accepted, std::string& error) {
    accepted = false;
    if (move.hasCell && !onBoard(move)) {
        error = "booster use at " + std::to_string(move.fromColumn) + "," +
                std::to_string(move.fromRow) + " is outside the board";
        return false;
    }
    const auto& widgets = mLevel->boosterWidgets;
    size_t slot = widgets.size();
    for (size_t i = 0; i < widgets.size(); ++i) {
        if (widgets[i].productId == move.product) slot = i;
    }
    if (slot == widgets.size()) {
        error = "booster " + std::to_string(move.product) + " is not owned (add it to --products)";
        return false;
    }
    const size_t usesBefore = widgets[slot].usedItems.size();
    eng::headless::HeadlessInput hands(*mHeadless);
    hands.tap(boosterPoint(slot));
    if (move.hasCell) tap(move.fromColumn, move.fromRow);
    if (!settle(&error) || !settleEnd(&error)) return false;
    // Measured by items spent, since a touch on the widget does not prove a use. A booster that
    // was not used gives true with accepted false; false is kept for a cell off the board, a
    // product not owned or a board that does not settle.
    accepted = mLevel->boosterWidgets[slot].usedItems.size() > usesBefore;
    return true;
}

bool Session::settleEnd(std::string* error) {
    // A level still running has no end to wait for. Otherwise each round settles again, because a
    // frame run for the banner may queue new services.
    if (!mLevel || mLevel->running) return true;
    auto& clock = mHeadless->clock();
    const double limit = clock.now() + kSettleLimitSeconds;
    // The win banner stays up for a while with nothing queued; frames run until it is gone.
    while (clock.now() < limit) {
        if (!settle(error)) return false;
        if (!mLevel->winBannerUp) return true;
        step(eng::Stage::get().frameInterval());
    }
    if (error) *error = "the end of the level did not finish";
    return false;
}

bool Session::onBoard(const Move& move) const {
    if (!mLevel) return false;
    if ((move.booster && !move.hasCell) || move.buy) return true;
    auto inside = [this](int c, int r) {
        return c >= 0 && r >= 0 && c < mLevel->columns && r < mLevel->rows;
    };
    // A booster with a cell leaves toColumn and toRow at 0, so its second test passes on any board
    // that has a cell. For a swap both ends count, but nothing here asks whether they are
    // neighbours.
    return inside(move.fromColumn, move.fromRow) && inside(move.toColumn, move.toRow);
}

// The result and accepted answer different questions: true with accepted false is a move the game
// did not take, false is a run that cannot go on. A level from loadText or attach must be present.
bool Session::play(const Move& move, bool& accepted, std::string& error) {
    accepted = false;
    if (move.booster) return playBooster(move, accepted, error);
    if (move.buy) {
        // Bought with coins while the lose dialog is up; nothing to buy otherwise.
        if (mLevel->endOfferProduct < 0) return true;
        mLevel->endBannerAccept();
        accepted = true;
        return settle(&error) && settleEnd(&error);
    }
    if (!onBoard(move)) {
        error = "move " + std::to_string(move.fromColumn) + "," + std::to_string(move.fromRow) +
                ">" + std::to_string(move.toColumn) + "," + std::to_string(move.toRow) +
                " is outside the " + std::to_string(mLevel ? mLevel->columns : 0) + " x " +
                std::to_string(mLevel ? mLevel->rows : 0) + " board";
        return false;
    }
    const long before = mLevel->acceptedMoves;
    tap(move.fromColumn, move.fromRow);
    tap(move.toColumn, move.toRow);
    // Touches that made no swap leave a selection; a player would touch it again.
    if (mLevel->selectedCell && mLevel->canAnimate()) {
        tap(mLevel->selectedCell->column(), mLevel->selectedCell->row());
    }
    if (!settle(&error) || !settleEnd(&error)) return false;
    accepted = mLevel->acceptedMoves > before;
    return true;
}

}  // namespace sim
