// The simulator's view of a level: one JSON line per state, or a grid for people.
#include <string>

#include "SimSession.h"
#include "game/ZuJellyLevelVC.h"

namespace sim {

namespace {

// Writes its own leading comma, as in ,"won":true, so it can't open an object; a member must
// already stand before it.
void appendBool(std::string& out, const char* key, bool value) {
    out += ",\"";
    out += key;
    out += value ? "\":true" : "\":false";
}

// The comma goes in front unless `first` is set, so the opening member of each object must pass
// true and the later ones leave it out. The key is copied without escaping.
void appendNumber(std::string& out, const char* key, long value, bool first = false) {
    if (!first) out += ',';
    out += '"';
    out += key;
    out += "\":";
    out += std::to_string(value);
}

// "3", "." for an empty cell, "#" for a hole; then "j" per jelly layer, "L" for a lock,
// "|" for a right link and "_" for a bottom link.
std::string cellToken(const ZuJellyCell& cell) {
    // A hole shows "#" whatever its id. The marks are appended after that in a fixed order, so id
    // 3 with two jelly layers, a lock and a right link reads "3jjL|".
    std::string token;
    if (!cell.active) {
        token = "#";
    } else if (cell.id == kZuCellEmpty) {
        token = ".";
    } else {
        token = std::to_string(cell.id);
    }
    // Two marks at most, which keeps the token short: a jelly level of 3 also prints "jj".
    for (int32_t i = 0; i < cell.jellyLevel && i < 2; ++i) token += 'j';
    if (cell.locked) token += 'L';
    if (cell.hasRightLink()) token += '|';
    if (cell.hasBottomLink()) token += '_';
    return token;
}

// The armed booster (its product, 0 for none), the hint pair ([C,R,C,R], [] for none), whether
// the level's end sequence has finished, and the stars earned at the end (0 unless won).
void appendEndState(std::string& out, const ZuJellyLevelVC& level) {
    // The index is checked against both ends before the widget is read, so a negative or too large
    // one leaves 0, meaning no booster.
    long armed = 0;
    if (level.activeBoosterIndex >= 0 &&
        static_cast<size_t>(level.activeBoosterIndex) < level.boosterWidgets.size()) {
        armed = level.boosterWidgets[static_cast<size_t>(level.activeBoosterIndex)].productId;
    }
    appendNumber(out, "armedBooster", armed);
    out += ",\"hint\":[";
    // Both cells must be set; with just one the array stays empty, so a reader gets either four
    // numbers or none. A pair at columns 2 and 3 of row 5 gives [2,5,3,5].
    if (level.hintCellA && level.hintCellB) {
        for (const ZuJellyCell* cell : {level.hintCellA, level.hintCellB}) {
            if (cell == level.hintCellB) out += ',';
            out += std::to_string(cell->column()) + "," + std::to_string(cell->row());
        }
    }
    out += ']';
    // Three conditions together: play has stopped, the end banner has been shown, and the win
    // banner is no longer up. While the win banner is still up, this stays false.
    const bool ended = !level.running && level.endBannerShown && !level.winBannerUp;
    appendBool(out, "ended", ended);
    appendNumber(out, "offer", level.endOfferProduct);
    // Waits for `ended` as well as the win, so a won level still reports 0 stars until its end
    // sequence is over.
    const bool earned = ended && level.won;
    const int stars = earned ? ZuJellyStarsForScore(level.score, level.levelInfo.paliers) : 0;
    appendNumber(out, "stars", stars);
}

}  // namespace

// Builds the line by plain appending, with `first` passed as true for the first member of each
// object and the separators between array elements written by hand. It reads the level without
// changing it.
std::string stateJson(const ZuJellyLevelVC& level, int move, bool accepted) {
    std::string out = "{";
    appendNumber(out, "move", move, true);
    appendBool(out, "accepted", accepted);
    appendNumber(out, "columns", level.columns);
    appendNumber(out, "rows", level.rows);
    out += ",\"cells\":[";
    for (int32_t r = 0; r < level.rows; ++r) {
        if (r > 0) out += ',';
        out += '[';
        for (int32_t c = 0; c < level.columns; ++c) {
            // Cells are stored row after row: with 9 columns, column 2 of row 1 is index 2 + 1 * 9
            // = 11.
            const ZuJellyCell& cell = level.cells[static_cast<size_t>(c + r * level.columns)];
            if (c > 0) out += ',';
            out += '{';
            // Holes are written too, with active 0, so a cell's place in the array stays equal to
            // its column.
            appendNumber(out, "active", cell.active ? 1 : 0, true);
            appendNumber(out, "id", cell.id);
            appendNumber(out, "jelly", cell.jellyLevel);
            appendNumber(out, "locked", cell.locked);
            appendNumber(out, "links", cell.links);
            appendNumber(out, "strength", cell.strength);
            out += '}';
        }
        out += ']';
    }
    out += ']';
    appendNumber(out, "score", level.score);
    appendNumber(out, "movesLeft", level.movesLeft);
    appendNumber(out, "movesPlayed", level.movesPlayed);
    appendBool(out, "running", level.running);
    appendBool(out, "won", level.won);
    appendNumber(out, "jellyCount", level.jellyCount);
    out += ",\"receipes\":[";
    for (size_t i = 0; i < level.receipes.size(); ++i) {
        if (i > 0) out += ',';
        out += '{';
        appendNumber(out, "param", level.receipes[i].param, true);
        appendNumber(out, "value", level.receipes[i].value);
        out += '}';
    }
    out += ']';
    // Must come before the closing brace, since it adds more members to the same object, each with
    // its leading comma.
    appendEndState(out, level);
    out += '}';
    return out;
}

std::string stateText(const ZuJellyLevelVC& level, int move, bool accepted) {
    std::string out = "move " + std::to_string(move);
    // Move 0 has no verdict to show, so neither word is printed for it.
    if (move > 0) out += accepted ? " accepted" : " refused";
    out += "  score " + std::to_string(level.score) + "  moves left " +
           std::to_string(level.movesLeft) + "  played " + std::to_string(level.movesPlayed) +
           "  jelly " + std::to_string(level.jellyCount);
    // While the level is stopped, anything but a win is shown as "lost".
    out += level.running ? "  running" : (level.won ? "  won" : "  lost");
    for (const auto& r : level.receipes) {
        out += "  receipe " + std::to_string(r.param) + ":" + std::to_string(r.value);
    }
    out += '\n';
    for (int32_t r = 0; r < level.rows; ++r) {
        for (int32_t c = 0; c < level.columns; ++c) {
            std::string token = cellToken(level.cells[static_cast<size_t>(c + r * level.columns)]);
            // Right-aligns the token in six characters: "3jjL" gets two spaces before it. A token
            // of six or more gets a single space, so neighbours never run together, though that
            // row then shifts to the right.
            out += std::string(token.size() < 6 ? 6 - token.size() : 1, ' ') + token;
        }
        out += '\n';
    }
    return out;
}

}  // namespace sim
