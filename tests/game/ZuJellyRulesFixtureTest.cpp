// The rules of play on small level files, run through the level simulator and checked
// against expected states. Each case in tests/fixtures/rules is a level file NAME.xml and
// NAME.json: a first line with the simulator's options ("args"; "@FIX@" stands for the
// fixture folder) and then one expected state per line. An expected state names only what
// it checks; beside the simulator's own keys it may give "grid" (the ids row by row, "."
// empty, "#" outside the playing area), "at" (fields of single cells by "C,R") and
// "noLineOfThree" (the board holds no ready-made line).
//
// Most boards are closed by a top row of vortices kept shut by product 50 (or by spiders
// tamed by product 55): nothing new falls in, so the states show what the rules did.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SimOptions.h"
#include "SimSession.h"
#include "game/ZuJellyLevelVC.h"
#include "game/ZuJellyRulesJson.h"

namespace {

using rulestest::Json;

const std::string kFixtures = std::string(MORSELMAW_TEST_FIXTURES) + "/rules/";

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
        if (entry.path().extension() != ".json") continue;
        out.push_back(entry.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The simulator's arguments for a case, as the command line would give them.
bool caseArguments(const std::string& name, std::vector<std::string>& args, std::string& error) {
    const std::vector<std::string> lines = readLines(kFixtures + name + ".json");
    Json head;
    if (lines.empty() || !rulestest::parseJson(lines.front(), head, error)) return false;
    args = {"play", "--level", kFixtures + name + ".xml", "--json"};
    if (const Json* given = head.get("args")) {
        for (const auto& item : given->items)
            args.push_back(replaceAll(item.text, "@FIX@", kFixtures));
    }
    return true;
}

// The state lines the simulator prints for a case: move 0, then one per move.
bool runCase(const std::string& name, std::vector<std::string>& states, std::string& error) {
    std::vector<std::string> args;
    if (!caseArguments(name, args, error)) return false;
    sim::Options options;
    if (!sim::parseOptions(args, options, error)) return false;
    sim::Session session;
    if (!session.loadFile(options.levelFile, sim::levelConfigFrom(options), error)) return false;
    states.push_back(sim::stateJson(session.level(), 0, false));
    int number = 0;
    for (const auto& move : options.moves) {
        bool accepted = false;
        if (!session.play(move, accepted, error)) return false;
        states.push_back(sim::stateJson(session.level(), ++number, accepted));
    }
    return true;
}

std::string cellToken(const Json& cell) {
    if (cell.get("active")->asLong() == 0) return "#";
    const long id = cell.get("id")->asLong();
    return id == -1 ? "." : std::to_string(id);
}

bool hasLineOfThree(const Json& cells) {
    const auto& rows = cells.items;
    auto id = [&](size_t c, size_t r) {
        const Json& cell = rows[r].items[c];
        const long v = cell.get("id")->asLong();
        return cell.get("active")->asLong() != 0 && v >= 1 && v <= 6 ? v : -100 - long(c + 10 * r);
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].items.size(); ++c) {
            if (c + 2 < rows[r].items.size() && id(c, r) == id(c + 1, r) &&
                id(c, r) == id(c + 2, r)) {
                return true;
            }
            if (r + 2 < rows.size() && id(c, r) == id(c, r + 1) && id(c, r) == id(c, r + 2))
                return true;
        }
    }
    return false;
}

// Checks one expected state against the simulator's line; the first difference in *why.
bool checkState(const Json& expected, const Json& actual, std::string& why) {
    Json plain = expected;
    plain.members.clear();
    const Json& cells = *actual.get("cells");
    for (const auto& m : expected.members) {
        if (m.first == "grid") {
            for (size_t r = 0; r < m.second.items.size(); ++r) {
                std::string line;
                for (size_t c = 0; r < cells.items.size() && c < cells.items[r].items.size(); ++c) {
                    line += (c ? " " : "") + cellToken(cells.items[r].items[c]);
                }
                if (r >= cells.items.size() || line != m.second.items[r].text) {
                    why = "row " + std::to_string(r) + ": expected \"" + m.second.items[r].text +
                          "\", got \"" + line + "\"";
                    return false;
                }
            }
        } else if (m.first == "at") {
            for (const auto& place : m.second.members) {
                int c = 0, r = 0;
                if (std::sscanf(place.first.c_str(), "%d,%d", &c, &r) != 2) {
                    why = "bad cell " + place.first;
                    return false;
                }
                const Json& cell =
                    cells.items.at(static_cast<size_t>(r)).items.at(static_cast<size_t>(c));
                if (!rulestest::matches(place.second, cell, "cell " + place.first, why))
                    return false;
            }
        } else if (m.first == "noLineOfThree") {
            if (hasLineOfThree(cells) == m.second.boolean) {
                why = "the board holds a line of three";
                return false;
            }
        } else {
            plain.members.push_back(m);
        }
    }
    return rulestest::matches(plain, actual, "state", why);
}

class RulesFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(RulesFixture, PlaysAsExpected) {
    const std::string name = GetParam();
    std::vector<std::string> states;
    std::string error;
    ASSERT_TRUE(runCase(name, states, error)) << error;
    const std::vector<std::string> lines = readLines(kFixtures + name + ".json");
    ASSERT_GT(lines.size(), 1u) << name << " expects nothing";
    for (size_t i = 1; i < lines.size(); ++i) {
        Json expected;
        ASSERT_TRUE(rulestest::parseJson(lines[i], expected, error)) << name << ": " << error;
        const long move = expected.get("move")->asLong();
        ASSERT_LT(static_cast<size_t>(move), states.size())
            << name << ": no state for move " << move;
        Json actual;
        ASSERT_TRUE(rulestest::parseJson(states[static_cast<size_t>(move)], actual, error))
            << error;
        std::string why;
        EXPECT_TRUE(checkState(expected, actual, why))
            << name << ", move " << move << ": " << why
            << "\n  state: " << states[static_cast<size_t>(move)];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RulesFixture, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// The program itself prints what its driver computes, line for line, and the same seed and
// moves print the same bytes again.
TEST(RulesSimulatorProgram, PrintsTheDriversLinesAndRepeatsThem) {
    const std::string name = "spider_eats_bomb";
    std::vector<std::string> states;
    std::string error;
    ASSERT_TRUE(runCase(name, states, error)) << error;
    std::vector<std::string> args;
    ASSERT_TRUE(caseArguments(name, args, error)) << error;
    std::string command = MORSELMAW_SIM_PROGRAM;
    for (const auto& a : args) command += " '" + a + "'";
    auto run = [&command] {
        std::string out;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        if (!pipe) return out;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
            out.append(buffer, n);
        return out;
    };
    const std::string first = run();
    std::string expected;
    for (const auto& line : states) expected += line + "\n";
    EXPECT_EQ(first, expected);
    EXPECT_EQ(run(), first);
}

}  // namespace
