#include "SimCatalogue.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "SimScratch.h"
#include "SimSession.h"
#include "engine/Files.h"
#include "engine/Menu.h"
#include "engine/Stage.h"
#include "game/ZuJellyLevelVC.h"
#include "platform/headless/Headless.h"
#include "platform/headless/HeadlessInput.h"
#include "ui/ZuApp.h"
#include "utils/ZuRand.h"
#include "utils/ZuString.h"
#include "utils/ZuXml.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// The step waitFor passes to the session and also what it counts against its limits, so those
// limits bound frames rather than wall time: 10 s of dialog wait is about 600 steps, however fast
// they run.
constexpr double kFrame = 1.0 / 60;
// Generous bounds on the waits for dialogs, loading and the end of a level.
constexpr double kStartUpLimit = 30;
constexpr double kDialogLimit = 10;
constexpr double kEndLimit = 60;

// The game's application kept off the network: every web service completes at once
// without a request, so the results stay in "flush_data" as they would offline.
class CatalogueApp : public ZuJellyApp {
protected:
    bool webServiceBuildRequest(const ZuService&, ZuWebRequest&) override { return false; }
};

// Copies a catalogue file into the staging folder, bounded like every document the game
// reads: a device or a huge file is refused, not copied until the disk is full.
bool copyFile(const std::string& from, const std::string& to, std::string& error) {
    std::vector<uint8_t> bytes;
    std::error_code ignored;
    if (!eng::Files::get().readAll(fs::absolute(from, ignored).string(), bytes,
                                   ZuXml::kMaxFileBytes)) {
        error = "cannot read " + from + " (missing, unreadable or larger than " +
                std::to_string(ZuXml::kMaxFileBytes >> 20) + " MB)";
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        error = "cannot write " + to;
        return false;
    }
    return true;
}

// Takes the text only when strtol consumes it to the end: "12" gives 12, while "12x" and "" are
// refused. On refusal `out` keeps its old value.
bool readLong(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

// One catalogue run: the application, the session that plays its level, and the player's
// hands for the dialogs.
class Run {
public:
    explicit Run(const CatalogueOptions& options) : mOptions(options) {}

    int execute();

private:
    bool prepare(std::string& error);
    bool startUp(std::string& error);
    bool openLevel(std::string& error);
    bool play(std::string& error);
    bool finish(std::string& error);

    // Frames of 1/60 s until `done` holds or `limit` seconds have passed.
    bool waitFor(const std::function<bool()>& done, double limit);
    // Frames until no dialog slides and nothing else holds the lock.
    bool waitForDialogs() {
        return waitFor([this] { return mApp->getServiceLock() == 0; }, kDialogLimit);
    }
    // A dialog button pressed by the player.
    bool tapButton(eng::Node* node);
    bool tapNamed(const std::string& name) { return tapButton(ZuNodeGetByName(name)); }
    bool loseDialogUp() const;
    bool endDialogUp() const;
    bool buyOffer(std::string& error);
    bool levelRefused(std::string& error) const;
    bool buyBoosters(std::string& error);
    void printState(int move, bool accepted);
    void printSummary();

    const CatalogueOptions& mOptions;
    Session mSession;
    // The three catalogue files under the names the game looks for, removed at the end.
    ScratchFolder mStage{"morselmaw-catalogue"};
    // Members are destroyed in reverse order, so this reference is released before the staging
    // folder is removed and before the session goes. Keep it declared after both.
    eng::Ref<CatalogueApp> mApp;
    // Null until openLevel has closed the goal dialog; the state printing, the summary and
    // loseDialogUp test for that.
    ZuJellyLevelVC* mLevel = nullptr;
    bool mBought = false;
    bool mLeft = false;  // left with the back key while the level ran
};

// Tests `done` before the first step, so a condition that already holds costs no frame, and once
// more after the last step, so one that comes true on the final frame still counts.
bool Run::waitFor(const std::function<bool()>& done, double limit) {
    for (double t = 0; t < limit; t += kFrame) {
        if (done()) return true;
        mSession.step(kFrame);
    }
    return done();
}

// False means there was no enabled menu item to press, and callers read that as an answer: in
// buyOffer a failed press on the buy button is taken as too few coins. True only says the item was
// activated; the dialog changes that follow need a wait.
bool Run::tapButton(eng::Node* node) {
    eng::MenuItem* item = ZuNodeAsMenuItem(node);
    if (!item || !item->isEnabled()) return false;
    // Pressed the way a touch ends on it. Touches themselves are for the board: the level
    // dialog's ranking list lies over the whole dialog for now and would take them.
    item->activate();
    return true;
}

// Judged from the level's state and not from the dialog stack: stopped, not won, and holding an
// offer, where a negative product means none.
bool Run::loseDialogUp() const {
    return mLevel && !mLevel->running && !mLevel->won && mLevel->endOfferProduct >= 0;
}

// The lock must be zero as well as the dialog shown, so an end dialog that is still sliding in
// does not count yet.
bool Run::endDialogUp() const {
    const ZuDialog* top = mApp->topDialog();
    return top && top->shown && (top->title == "youWin" || top->title == "youLose") &&
           mApp->getServiceLock() == 0;
}

bool Run::prepare(std::string& error) {
    // Set before the application exists, so that start-up already runs on the chosen time. Zero or
    // less leaves the session's clock alone.
    if (mOptions.clock > 0) mSession.headless().clock().set(mOptions.clock);
    const std::string& stage = mStage.path();
    if (stage.empty()) {
        error = "cannot make a staging folder";
        return false;
    }
    if (!copyFile(mOptions.worldFile, stage + "world.xml", error) ||
        !copyFile(mOptions.levelsFile, stage + "levels.xml", error) ||
        !copyFile(mOptions.shopFile, stage + "shop.xml", error)) {
        return false;
    }
    // The staged copies are listed ahead of the assets folder. Both settings below are made
    // absolute, so they do not depend on the working directory later.
    std::vector<std::string> search{stage};
    std::error_code ignored;
    if (!mOptions.assetsDir.empty()) {
        search.push_back(fs::absolute(mOptions.assetsDir, ignored).string());
    }
    eng::Files::get().setSearchPaths(search);
    if (!mOptions.configDir.empty()) {
        const fs::path dir = fs::absolute(mOptions.configDir, ignored);
        // The result of creating the folder is ignored because the test after it decides: a folder
        // that was already there is as good as a new one.
        fs::create_directories(dir, ignored);
        if (!fs::is_directory(dir)) {
            error = "cannot use " + mOptions.configDir + " as the configuration folder";
            return false;
        }
        eng::Files::get().setWritableDir(dir.string());
    }
    // Seeded before the application is created, so draws made during start-up come from the same
    // sequence. Without a seed the system time is used, not the simulated clock.
    ZuRandSeed(mOptions.seeded ? mOptions.seed : static_cast<long>(std::time(nullptr)));
    return true;
}

bool Run::startUp(std::string& error) {
    mApp = eng::make<CatalogueApp>();
    if (!mApp->init()) {
        error = "the application did not start";
        return false;
    }
    eng::Stage::get().runScene(ZuApp::scene(mApp));
    // The start-up services read the shop and the world; the progress bar goes with them.
    const bool started =
        waitFor([this] { return !mApp->isProgressActive() && mApp->getServiceList().empty(); },
                kStartUpLimit);
    if (!started) {
        error = "the application did not finish starting";
        return false;
    }
    // A run whose results cannot be kept is no use to the designer; a configuration that
    // was set aside is news they read, then the error dialog is closed as a player would.
    if (!mApp->configSaved()) {
        error = mApp->configTrouble();
        return false;
    }
    if (!mApp->configTrouble().empty()) {
        std::fprintf(stderr, "morselmaw-sim: %s\n", mApp->configTrouble().c_str());
        const ZuDialog* top = mApp->topDialog();
        if (top && top->title == "key_error" && tapButton(top->mainButton.get()) &&
            !waitFor([this] { return mApp->dialogs.empty() && mApp->getServiceLock() == 0; },
                     kDialogLimit)) {
            error = "the error dialog did not close";
            return false;
        }
    }
    const long n = mOptions.levelId;
    const ZuLevelInfo* info = mApp->getLevelInfo(n);
    if (!info || !info->declared) {
        error = "level " + std::to_string(n) + " is not in " + mOptions.worldFile;
        return false;
    }
    if (!info->unlocked) {
        error = "level " + std::to_string(n) + " is locked: the player has reached level " +
                std::to_string(mApp->getMaxLevel());
        return false;
    }
    return true;
}

bool Run::openLevel(std::string& error) {
    const long n = mOptions.levelId;
    mApp->levelStart(n);
    if (!mApp->levelVC || !waitForDialogs()) {
        error = "level " + std::to_string(n) + " did not open";
        return false;
    }
    // A reward announced over the start dialog is read and closed first.
    while (mApp->dialogs.size() > 1) {
        const size_t before = mApp->dialogs.size();
        if (!tapButton(mApp->topDialog()->closeButton.get())) mApp->closeDialogView();
        if (!waitForDialogs() || mApp->dialogs.size() >= before) {
            error = "a dialog over the start dialog did not close";
            return false;
        }
    }
    if (!buyBoosters(error)) return false;
    // Play.
    if (!tapButton(mApp->topDialog()->mainButton.get()) || !waitForDialogs()) {
        error = "the start dialog's Play did not answer";
        return false;
    }
    if (levelRefused(error)) return false;
    if (!mApp->levelViewLoaded) {
        error = "no life left to play level " + std::to_string(n) + " (lives " +
                std::to_string(mApp->playerGetNbLives()) + "; one comes back every 1200 s)";
        return false;
    }
    // The stages, then the goal dialog; its button starts play.
    const bool loaded = waitFor(
        [this] {
            const ZuDialog* top = mApp->topDialog();
            return !mApp->levelTransition && top && top->shown && mApp->getServiceLock() == 0;
        },
        kDialogLimit);
    if (levelRefused(error)) return false;
    if (!loaded) {
        error = "level " + std::to_string(n) + " was refused";
        return false;
    }
    // Levels that open with a tip show it as play starts; it holds the board until the
    // player reads it and presses its OK.
    auto tipWaits = [this] {
        const ZuJellyLevelVC* level = mApp->levelVC;
        return level && level->tipPopup && level->tipHoldsLock;
    };
    if (!tapButton(mApp->topDialog()->mainButton.get()) ||
        !waitFor([&] { return mApp->getServiceLock() == 0 || tipWaits(); }, kDialogLimit)) {
        error = "the goal dialog did not close";
        return false;
    }
    if (tipWaits()) {
        if (!tapButton(mApp->levelVC->tipOkButton) || !waitForDialogs()) {
            error = "the level's opening tip did not close";
            return false;
        }
    }
    mLevel = mApp->levelVC;
    if (!mLevel || mLevel->paused) {
        error = "play did not start";
        return false;
    }
    mSession.attach(mApp, mLevel);
    return mSession.settle(&error);
}

bool Run::levelRefused(std::string& error) const {
    // A refused level is gone again, with the error dialog over the map; the game's line
    // names the level and the reason.
    for (const auto& line : mSession.logLines()) {
        if (line.rfind("Error loading", 0) == 0) {
            error = line + " (the level was refused)";
            return true;
        }
    }
    return false;
}

bool Run::buyBoosters(std::string& error) {
    for (long kind : mOptions.buyBoosters) {
        const long product = mApp->getProductId(kZuProductCategoryBooster, kind);
        if (product == -1) {
            error =
                "booster kind " + std::to_string(kind) + " has no product in " + mOptions.shopFile;
            return false;
        }
        // What the start dialog's booster widget does when touched.
        const size_t open = mApp->dialogs.size();
        // The number of open dialogs tells how the purchase went. With only the start dialog up,
        // `open` is 1: the detail dialog makes it 2, and a completed purchase brings it back to 1.
        // Any other count after the buy button is reported as a purchase that could not be made.
        mApp->bonusPurchaseWithId(product);
        if (!waitForDialogs() || mApp->dialogs.size() != open + 1) {
            error = "product " + std::to_string(product) + " has no detail dialog";
            return false;
        }
        if (!tapNamed("shop_bonus_buy") || !waitForDialogs() || mApp->dialogs.size() != open) {
            error = "booster kind " + std::to_string(kind) + " cannot be bought with " +
                    std::to_string(mApp->playerGetNbCoins()) + " coins";
            return false;
        }
    }
    return true;
}

bool Run::buyOffer(std::string& error) {
    // Set before the attempt, so a refused purchase uses up the run's single offer too and play
    // does not try again.
    mBought = true;
    const long offer = mLevel->endOfferProduct;
    if (!tapNamed("level_end_banner_buy") || !waitForDialogs()) {
        error = "the lose dialog's offer did not open";
        return false;
    }
    if (!tapNamed("shop_bonus_buy")) {
        // Too few coins is not a failure of the run: the detail dialog is closed and the level
        // stays lost. play then prints the state as not accepted and stops taking moves.
        std::fprintf(stderr, "morselmaw-sim: product %ld cannot be bought with %ld coins\n", offer,
                     mApp->playerGetNbCoins());
        if (!tapButton(mApp->topDialog()->closeButton.get())) mApp->closeDialogView();
        return waitForDialogs();
    }
    // Both waits are needed because the purchase may put the level back in play or end it; callers
    // look at running and won straight afterwards.
    if (!waitForDialogs() || !mSession.settle(&error) || !mSession.settleEnd(&error)) return false;
    return true;
}

bool Run::play(std::string& error) {
    int number = 0;
    printState(0, false);
    for (const auto& move : mOptions.moves) {
        if (!mLevel->running) {
            const bool wantsBuy = move.buy || mOptions.buy;
            if (!loseDialogUp() || !wantsBuy || mBought) break;
            if (!buyOffer(error)) return false;
            printState(++number, mLevel->running || mLevel->won);
            if (move.buy) continue;
            if (!mLevel->running) break;
        }
        if (move.buy) continue;  // nothing on offer while the level runs
        if (!mApp->configSaved()) {
            // The rest of the run would be played over the game's error dialog.
            error = mApp->configTrouble();
            return false;
        }
        if (!mSession.onBoard(move)) {
            error = "move " + std::to_string(number + 1) + " is outside the board";
            return false;
        }
        bool accepted = false;
        if (!mSession.play(move, accepted, error)) return false;
        printState(++number, accepted);
    }
    // A loss after the last move: the offer is still bought with --buy, and play goes on.
    if (loseDialogUp() && mOptions.buy && !mBought) {
        if (!buyOffer(error)) return false;
        printState(++number, mLevel->running || mLevel->won);
    }
    return true;
}

// Takes one of two ways out. A running level is left with the back key and has no end dialog to
// wait for; a stopped one first declines any offer still up, then waits for the win or lose
// dialog.
bool Run::finish(std::string& error) {
    if (mLevel->running) {
        // Moves used up with the level still on: the player leaves with the back key.
        eng::headless::HeadlessInput hands(mSession.headless());
        hands.pressBack();
        mLeft = true;
        if (!waitFor([this] { return mApp->levelVC == nullptr; }, kEndLimit)) {
            error = "the level did not close";
            return false;
        }
        return true;
    }
    if (loseDialogUp()) {
        if (!tapNamed("level_end_banner_quit")) {
            error = "the lose dialog has no leave button";
            return false;
        }
    }
    if (!waitFor([this] { return endDialogUp(); }, kEndLimit)) {
        error = "the end dialog did not open";
        return false;
    }
    return true;
}

void Run::printState(int move, bool accepted) {
    if (!mLevel) return;
    const std::string line =
        mOptions.json ? stateJson(*mLevel, move, accepted) : stateText(*mLevel, move, accepted);
    std::fputs(line.c_str(), stdout);
    // The JSON form gets its line feed here, giving one object per line; the text form is printed
    // just as stateText returns it.
    if (mOptions.json) std::fputc('\n', stdout);
}

void Run::printSummary() {
    const long n = mOptions.levelId;
    const bool won = mLevel && mLevel->won;
    const long score = mLevel ? mLevel->score : 0;
    const long stars = mApp->getConfigParamAsLong(ZuApp::getLevelConfigParamName(n, "nbStars"));
    const ZuXmlNode* records = mApp->getConfigParam("flush_data");
    const int pending = records ? records->getChildCount() : 0;
    const long lives = mApp->playerGetNbLives();
    const long coins = mApp->playerGetNbCoins();
    const long maxLevel = mApp->getMaxLevel();
    if (mOptions.json) {
        std::printf(
            "{\"level\":%ld,\"won\":%s,\"score\":%ld,\"stars\":%ld,\"lives\":%ld,\"coins\":%ld,"
            "\"maxLevel\":%ld,\"bought\":%s,\"left\":%s,\"pendingResults\":%d,"
            "\"saved\":%s}\n",
            n, won ? "true" : "false", score, stars, lives, coins, maxLevel,
            mBought ? "true" : "false", mLeft ? "true" : "false", pending,
            mApp->configSaved() ? "true" : "false");
        return;
    }
    std::printf(
        "level %ld %s with %ld points; best stars %ld; lives %ld; coins %ld; highest level %ld; "
        "%d result(s) waiting for the server%s\n",
        n,
        won     ? "won"
        : mLeft ? "left"
                : "lost",
        score, stars, lives, coins, maxLevel, pending, mApp->configSaved() ? "" : "; NOT SAVED");
}

int Run::execute() {
    mSession.setEchoLog(mOptions.verbose);
    std::string error;
    const bool ok =
        prepare(error) && startUp(error) && openLevel(error) && play(error) && finish(error);
    if (!ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "morselmaw-sim: %s\n", error.c_str());
        return 1;
    }
    printSummary();
    // The summary above is what the player holds in memory; it did not reach the disk.
    if (!mApp->configSaved()) {
        std::fprintf(stderr, "morselmaw-sim: %s\n", mApp->configTrouble().c_str());
        return 1;
    }
    return 0;
}

// Keep this list in step with the branches in parseCatalogueOptions. A name only listed here would
// have its value swallowed without effect, and a name only handled there would be refused as
// unknown.
bool takesValue(const std::string& name) {
    for (const char* known : {"--level-id", "--world", "--levels", "--shop", "--config", "--assets",
                              "--moves", "--seed", "--clock", "--buy-booster"}) {
        if (name == known) return true;
    }
    return false;
}

}  // namespace

// Only tells the two forms of `play` apart by looking for --world; a missing --levels or --shop is
// left for the parser to report.
bool isCatalogueRun(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "play") return false;
    for (const auto& a : args) {
        if (a == "--world") return true;
    }
    return false;
}

const char* catalogueUsage() {
    return "usage: morselmaw-sim play --level-id N --world world.xml --levels levels.xml\n"
           "         --shop shop.xml [--config DIR] [--buy] [--buy-booster KIND,KIND]\n"
           "         [--moves \"C,R>C,R;B<product>@C,R\"]\n"
           "         [--seed S] [--clock SECONDS] [--assets DIR] [--json] [--verbose]\n"
           "  --config DIR keeps the player's configuration (config.1.6.xml) and the level\n"
           "  files between runs; as in the game, a level file is only replaced by a higher\n"
           "  last_update_config.\n";
}

bool parseCatalogueOptions(const std::vector<std::string>& args, CatalogueOptions& out,
                           std::string& error) {
    out = CatalogueOptions{};
    // Starts at 1 because the first argument is the command word.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--json" || name == "--verbose" || name == "--buy") {
            if (name == "--json") out.json = true;
            if (name == "--verbose") out.verbose = true;
            if (name == "--buy") out.buy = true;
            continue;
        }
        if (!takesValue(name)) {
            error = "unknown option " + name + " (a catalogue run takes no --level file)";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + name + " needs a value";
            return false;
        }
        // The next argument is taken as the value whatever it looks like, so "--seed --json" fails
        // as a bad seed and does not switch JSON on.
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "--level-id") {
            ok = readLong(value, out.levelId) && ZuLevelIdIsValid(out.levelId);
        } else if (name == "--world") {
            out.worldFile = value;
        } else if (name == "--levels") {
            out.levelsFile = value;
        } else if (name == "--shop") {
            out.shopFile = value;
        } else if (name == "--config") {
            out.configDir = value;
        } else if (name == "--assets") {
            out.assetsDir = value;
        } else if (name == "--moves") {
            if (!parseMoves(value, out.moves, error)) return false;
        } else if (name == "--seed") {
            ok = readLong(value, out.seed);
            // Recorded apart from the number so that --seed 0 is a real seed and not the same as
            // giving none.
            out.seeded = ok;
        } else if (name == "--buy-booster") {
            long kind = 0;
            // Kinds are appended in order with repeats kept, so "2,2" buys the same kind twice,
            // and a second --buy-booster adds to the first. One bad piece, as in "1,x", rejects
            // the whole option.
            for (const auto& piece : ZuStringSplit(value, ',')) {
                ok = ok && readLong(piece, kind);
                if (ok) out.buyBoosters.push_back(kind);
            }
            ok = ok && !out.buyBoosters.empty();
        } else if (name == "--clock") {
            long seconds = 0;
            // Must be positive, because prepare reads a clock of zero as not given.
            ok = readLong(value, seconds) && seconds > 0;
            out.clock = static_cast<double>(seconds);
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + name;
            return false;
        }
    }
    // Zero stands for an option that was never given, so the required options are checked after
    // the loop and may come in any order.
    if (out.levelId == 0) {
        error = "no --level-id";
        return false;
    }
    if (out.worldFile.empty() || out.levelsFile.empty() || out.shopFile.empty()) {
        error = "a catalogue run needs --world, --levels and --shop";
        return false;
    }
    return true;
}

int runCatalogueCommand(const std::vector<std::string>& args) {
    CatalogueOptions options;
    std::string error;
    if (!parseCatalogueOptions(args, options, error)) {
        std::fprintf(stderr, "morselmaw-sim: %s\n%s", error.c_str(), catalogueUsage());
        return 2;
    }
    Run run(options);
    return run.execute();
}

}  // namespace sim
