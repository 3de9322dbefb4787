// Any text as a level file, loaded by the real game on the headless backend and, when it
// loads, played for a few moves: the hinted swaps, then one swap the input's last bytes
// choose (often refused). No crash, no hang: every move settles within the session's
// limit of virtual time (a move that does not is a finding).
#include <cstdlib>

#include "FuzzSupport.h"
#include "SimSession.h"
#include "game/ZuJellyCell.h"
#include "game/ZuJellyLevelVC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    sim::LevelConfig config;
    config.seeded = true;
    config.seed = 1;
    config.gameMode = size > 0 ? 1 + data[size - 1] % 4 : 1;
    sim::Session session;
    std::string error;
    if (!session.loadText(fuzz::text(data, size), config, error)) {
        // A level that loads but never settles before the first touch is a hang.
        if (error.find("did not settle") != std::string::npos) std::abort();
        return 0;
    }
    ZuJellyLevelVC& level = session.level();
    for (int move = 0; move < 3 && level.running; ++move) {
        sim::Move m;
        if (move < 2 && level.hintCellA && level.hintCellB) {
            m.fromColumn = level.hintCellA->column();
            m.fromRow = level.hintCellA->row();
            m.toColumn = level.hintCellB->column();
            m.toRow = level.hintCellB->row();
        } else if (size >= 2) {
            m.fromColumn = data[size - 2] % 12;
            m.fromRow = (data[size - 2] / 12) % 12;
            m.toColumn = m.fromColumn + (data[size - 1] & 1);
            m.toRow = m.fromRow + 1 - (data[size - 1] & 1);
        }
        if (!session.onBoard(m)) break;
        bool accepted = false;
        if (!session.play(m, accepted, error)) std::abort();  // the move never settled
    }
    if (!level.running) {
        // A level that ended plays its end through, as the game would.
        if (!session.settleEnd(&error)) std::abort();
    }
    return 0;
}
