#pragma once
// What the board tests share: small level files written as grids of cell tokens, and a
// simulator session that loads them through the real stages.
//
// A grid row is a line of tokens separated by spaces. A token is a cell id ("3", "0" for a
// random character, "." for empty, "#" for a hole) followed by flags: "j" per jelly layer,
// "L" locked, "|" a link on the right edge, "_" a link on the bottom edge. The same tokens
// are what the simulator prints.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SimSession.h"
#include "game/ZuJellyLevelVC.h"

namespace leveltest {

// The map text of a grid.
inline std::string mapData(const std::vector<std::string>& grid) {
    std::string out = "[";
    for (size_t r = 0; r < grid.size(); ++r) {
        if (r > 0) out += ',';
        out += '[';
        std::istringstream tokens(grid[r]);
        std::string token;
        bool first = true;
        while (tokens >> token) {
            int active = 1, jelly = 0, locked = 0, links = 0;
            std::string id;
            for (char ch : token) {
                if (ch == 'j')
                    ++jelly;
                else if (ch == 'L')
                    locked = 1;
                else if (ch == '|')
                    links |= 1;
                else if (ch == '_')
                    links |= 2;
                else if (ch == '#')
                    active = 0;
                else
                    id += ch;
            }
            if (id == ".") id = "-1";
            if (id.empty()) id = "0";
            if (!first) out += ',';
            first = false;
            out += "[" + std::to_string(active) + "," + std::to_string(jelly) + "," + id + "," +
                   std::to_string(locked) + "," + std::to_string(links) + "]";
        }
        out += ']';
    }
    return out + "]";
}

// A level file: the `level` element's attributes, the grid, and a symbols element unless
// `patterns` is "none".
inline std::string levelXml(const std::vector<std::string>& grid,
                            const std::string& attributes = "nbStrokes=\"10\"",
                            const std::string& patterns = "1,2,3,4,5,6",
                            const std::string& extra = "") {
    std::string out = "<level " + attributes + ">";
    if (patterns != "none") out += "<symbols patterns=\"" + patterns + "\"/>";
    out += "<map data=\"" + mapData(grid) + "\"/>" + extra + "</level>";
    return out;
}

// The grid of a level as tokens, rows from the top.
inline std::vector<std::string> gridOf(const ZuJellyLevelVC& level) {
    std::vector<std::string> out;
    for (int r = 0; r < level.rows; ++r) {
        std::string line;
        for (int c = 0; c < level.columns; ++c) {
            const ZuJellyCell& cell = level.cells[static_cast<size_t>(c + r * level.columns)];
            if (c > 0) line += ' ';
            line += !cell.active ? "#" : cell.id == kZuCellEmpty ? "." : std::to_string(cell.id);
        }
        out.push_back(line);
    }
    return out;
}

// A session with a loaded level; fails the test when the level does not load.
class LevelTest : public ::testing::Test {
protected:
    bool load(const std::string& xml, sim::LevelConfig config = {}) {
        if (!config.seeded) {
            config.seeded = true;
            config.seed = 4242;
        }
        std::string error;
        const bool ok = session.loadText(xml, config, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    ZuJellyLevelVC& level() { return session.level(); }
    ZuJellyCell* cell(int c, int r) { return session.level().getCell(c, r); }
    bool logged(const std::string& part) const {
        for (const auto& line : session.logLines()) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Empties a cell as an explosion would, views included.
    void empty(int c, int r) {
        ZuJellyCell* e = cell(c, r);
        e->clearViewId();
        e->id = kZuCellEmpty;
    }

    sim::Session session;
};

}  // namespace leveltest
