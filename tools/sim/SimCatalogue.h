#pragma once
// `morselmaw-sim play --level-id N --world world.xml --levels levels.xml --shop shop.xml
// [--config DIR] [--buy] [--buy-booster KIND] [--moves ...]`: a level taken from the
// catalogue the way the game takes it. The application reads the three files as packaged data,
// opens the level's start dialog, presses Play (which needs a life), waits for the loading and the
// goal dialog, and the moves are played by touch. The run ends as a player's would: a won level
// once its end dialog is open; a lost level through the lose dialog's leave button (or, with --buy,
// by buying its offer with coins and playing on with the remaining moves); a level still running
// when the moves are used up is left with the back key. So the result is settled in the
// configuration ("config.1.6.xml") before the program exits; with --config the configuration stays
// in DIR for the next run.
#include <string>
#include <vector>

#include "SimOptions.h"

namespace sim {

struct CatalogueOptions {
    long levelId = 0;
    std::string worldFile, levelsFile, shopFile;
    std::string configDir;  // empty: a scratch folder removed at the end
    std::string assetsDir;
    bool buy = false;
    // Booster kinds bought from their detail dialogs in the start dialog, one each.
    std::vector<long> buyBoosters;
    std::vector<Move> moves;
    bool seeded = false;
    long seed = 0;
    double clock = 0;  // virtual start time; 0: the simulator's fixed epoch
    bool json = false;
    bool verbose = false;
};

// Whether the arguments ask for a catalogue run (`play` with --world).
bool isCatalogueRun(const std::vector<std::string>& args);
// False with the reason on an unknown option, a bad value or a missing file option.
bool parseCatalogueOptions(const std::vector<std::string>& args, CatalogueOptions& out,
                           std::string& error);
const char* catalogueUsage();
// The whole run; the process exit code (0 done, 1 the level could not be played, 2 usage).
int runCatalogueCommand(const std::vector<std::string>& args);

}  // namespace sim
