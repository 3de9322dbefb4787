// morselmaw-sim: plays a level file through the real game code on the headless backend and
// prints the board after each move. See the README's "Level simulator" section.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimCatalogue.h"
#include "SimOptions.h"
#include "SimSession.h"
#include "SimShot.h"
#include "SimSweep.h"
#include "engine/Http.h"
#include "game/ZuJellyLevelVC.h"

namespace {

// Dispatches on the arguments: the bot, sweep, catalogue and shot commands take over entirely, and
// what remains loads one level into a `Session` and plays the listed moves in order. Board states
// go to stdout, while errors and the step trace go to stderr. Bad options exit with 2, and a
// failed load or move with 1.
void printState(const sim::Options& options, const ZuJellyLevelVC& level, int move, bool accepted) {
    const std::string line = options.json ? sim::stateJson(level, move, accepted)
                                          : sim::stateText(level, move, accepted);
    std::fputs(line.c_str(), stdout);
    if (options.json) std::fputc('\n', stdout);
}

// Leaves the session's started steps untaken when tracing is off. An id without a name is printed
// as its number.
void printSteps(const sim::Options& options, sim::Session& session) {
    if (!options.trace) return;
    std::string line = "services:";
    for (int id : session.takeStartedSteps()) {
        const char* name = ZuJellyServiceName(id);
        line += ' ';
        line += name ? name : std::to_string(id);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // The simulator links no network library: a request the game still makes fails at once
    // and waits with the parked ones, as on a device without a network, and a crash report
    // goes to standard error (the crash sender's default) instead of the server.
    eng::Http::get().setTransport(
        [] { return std::make_unique<eng::HttpNoTransport>("no network in the simulator"); });
    sim::setShotArguments(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "bot") return sim::runBotCommand(args);
    if (!args.empty() && args[0] == "sweep") return sim::runSweepCommand(args);
    if (sim::isCatalogueRun(args)) return sim::runCatalogueCommand(args);
    sim::Options options;
    std::string error;
    if (!sim::parseOptions(args, options, error)) {
        std::fprintf(stderr, "morselmaw-sim: %s\n%s", error.c_str(), sim::usage());
        return 2;
    }
    if (options.command == "shot") return sim::runShot(options);
    sim::Session session;
    session.setEchoLog(options.verbose);
    if (!session.loadFile(options.levelFile, sim::levelConfigFrom(options), error)) {
        std::fprintf(stderr, "morselmaw-sim: %s: %s\n", options.levelFile.c_str(), error.c_str());
        return 1;
    }
    // Every move is checked before any is played, so a bad one prints nothing but the error.
    for (size_t i = 0; i < options.moves.size(); ++i) {
        const sim::Move& m = options.moves[i];
        if (session.onBoard(m)) continue;
        std::fprintf(stderr, "morselmaw-sim: move %zu (%d,%d>%d,%d) is outside the %d x %d board\n",
                     i + 1, m.fromColumn, m.fromRow, m.toColumn, m.toRow, session.level().columns,
                     session.level().rows);
        return 1;
    }
    printSteps(options, session);
    printState(options, session.level(), 0, false);
    int number = 0;
    for (const auto& move : options.moves) {
        bool accepted = false;
        if (!session.play(move, accepted, error)) {
            std::fflush(stdout);
            std::fprintf(stderr, "morselmaw-sim: move %d: %s\n", number + 1, error.c_str());
            return 1;
        }
        printSteps(options, session);
        printState(options, session.level(), ++number, accepted);
    }
    return 0;
}
