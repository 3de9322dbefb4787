// The level simulator as a level designer runs it: the program, its output and its errors.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TempDir.h"

namespace {

// Every test hands an argument list to one helper, which quotes it into a shell command, runs the
// simulator in a new process and returns exit code, standard output and standard error separately.
// The tests then match the text: an exact prefix for the loaded board, single JSON fields for
// later moves, whole outputs for repeatability. No state passes between tests, so each can run
// alone. The error cases depend on the split streams, since a failing run must leave standard
// output empty.
const std::string kFixtures = MORSELMAW_LEVEL_FIXTURES;

struct SimRun {
    int exitCode = -1;
    std::string out, err;
};

// Between single quotes the shell takes every character literally except the quote itself, so that
// one is closed, escaped and reopened: it's becomes 'it'\''s'. Move lists need this, as a bare >
// would redirect output and a bare ; would end the command.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// runShell returns a single output text, so standard error is sent to a file in a directory of
// this run's own and read back before that directory goes out of scope.
SimRun sim(const std::vector<std::string>& args) {
    TempDir dir;
    std::string command = shellQuote(MORSELMAW_SIM_PROGRAM);
    for (const auto& a : args) command += " " + shellQuote(a);
    command += " 2>" + shellQuote(dir.file("err"));
    const ShellRun shell = runShell(command);
    SimRun run;
    run.exitCode = shell.exitCode;
    run.out = shell.out;
    run.err = dir.read("err");
    return run;
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a", and empty text gives none.
// The line counts in the tests therefore also require the last line to be terminated.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1) {
        out.push_back(text.substr(start, at - start));
    }
    return out;
}

// Compared as text, so key order and spacing must match the program's output exactly; strength is
// fixed at 0.
std::string cellJson(int active, int id, int jelly, int locked, int links) {
    return "{\"active\":" + std::to_string(active) + ",\"id\":" + std::to_string(id) +
           ",\"jelly\":" + std::to_string(jelly) + ",\"locked\":" + std::to_string(locked) +
           ",\"links\":" + std::to_string(links) + ",\"strength\":0}";
}

// The value of a number or boolean field in a state line.
std::string field(const std::string& line, const std::string& key) {
    // The quotes and colon keep "move" from matching "movesLeft". The first match wins and the
    // value stops at the next comma or brace, so arrays would be cut short; a missing key gives an
    // empty string.
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return "";
    const size_t start = at + tag.size();
    const size_t end = line.find_first_of(",}", start);
    return line.substr(start, end - start);
}

TEST(SimPlay, PrintsTheLoadedBoardAndEachMoveAsOneJsonLine) {
    // Moves are column,row pairs. The first swaps the 2 at 1,0 with the 1 below it, making the top
    // row 1 1 1; the second tries to move the locked 5 at 0,2.
    const SimRun run = sim({"play", "--level", kFixtures + "/sim_small.xml", "--seed", "3",
                            "--moves", "1,0>1,1;0,1>0,2", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 3u) << run.out;
    // The board as the file gives it, rows from the top, cells from the left.
    const std::string move0 =
        "{\"move\":0,\"accepted\":false,\"columns\":3,\"rows\":3,\"cells\":[[" +
        cellJson(1, 1, 0, 0, 0) + "," + cellJson(1, 2, 0, 0, 0) + "," + cellJson(1, 1, 0, 0, 1) +
        "],[" + cellJson(1, 4, 0, 0, 0) + "," + cellJson(1, 1, 0, 0, 0) + "," +
        cellJson(1, 5, 0, 0, 0) + "],[" + cellJson(1, 5, 0, 1, 0) + "," + cellJson(1, 6, 0, 0, 0) +
        "," + cellJson(1, 4, 1, 0, 0) +
        "]],\"score\":0,\"movesLeft\":10,\"movesPlayed\":0,\"running\":true,\"won\":false,"
        "\"jellyCount\":1,\"receipes\":[{\"param\":2,\"value\":5}]";
    // Only the prefix is fixed; fields after the recipes may vary as long as the line closes its
    // object.
    EXPECT_EQ(out[0].substr(0, move0.size()), move0);
    EXPECT_EQ(out[0].back(), '}');

    EXPECT_EQ(field(out[1], "move"), "1");
    EXPECT_EQ(field(out[1], "accepted"), "true");
    EXPECT_EQ(field(out[1], "movesLeft"), "9");
    EXPECT_EQ(field(out[1], "movesPlayed"), "1");
    // A locked piece cannot be moved: the move is refused and nothing is counted.
    EXPECT_EQ(field(out[2], "move"), "2");
    EXPECT_EQ(field(out[2], "accepted"), "false");
    EXPECT_EQ(field(out[2], "movesPlayed"), "1");
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(SimPlay, TheSameSeedAndMovesGiveTheSameOutputByteForByte) {
    // Four side-by-side swaps in each of nine rows make 36 moves; with the line for the loaded
    // board that is the 37 expected below, so refused moves print a line too.
    std::string moves;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c + 1 < 9; c += 2) {
            if (!moves.empty()) moves += ";";
            moves += std::to_string(c) + "," + std::to_string(r) + ">" + std::to_string(c + 1) +
                     "," + std::to_string(r);
        }
    }
    // --seed stands last so that withSeed can append its value.
    const std::vector<std::string> args = {
        "play", "--level", kFixtures + "/board_9x9.xml", "--moves", moves, "--json", "--seed"};
    auto withSeed = [&](const char* seed) {
        auto a = args;
        a.push_back(seed);
        return sim(a);
    };
    const SimRun first = withSeed("5");
    const SimRun second = withSeed("5");
    const SimRun other = withSeed("6");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // Without this, a program that ignored the seed would pass.
    EXPECT_NE(first.out, other.out);
    EXPECT_EQ(lines(first.out).size(), 37u);
    EXPECT_NE(first.out.find("\"accepted\":true"), std::string::npos);
}

TEST(SimPlay, OwnedProductsPlaceTheirBonusesBeforeTheFirstMove) {
    const SimRun run = sim({"play", "--level", kFixtures + "/board_9x9.xml", "--seed", "1",
                            "--products", "16,9", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The comma after the number keeps id 11 from matching a longer one such as 110.
    EXPECT_NE(run.out.find("\"id\":11,"), std::string::npos);
    EXPECT_NE(run.out.find("\"id\":12,"), std::string::npos);
    EXPECT_EQ(run.out.find("\"id\":10,"), std::string::npos);
}

TEST(SimPlay, WithoutJsonTheBoardIsAGrid) {
    const SimRun run = sim({"play", "--level", kFixtures + "/sim_small.xml", "--seed", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = lines(run.out);
    ASSERT_EQ(out.size(), 4u) << run.out;
    EXPECT_EQ(out[0].rfind("move 0", 0), 0u);
    // Each cell is right-aligned in six characters. The marks agree with the JSON of the same
    // level above: | for a link, L for a locked piece, j for jelly.
    EXPECT_EQ(out[1], "     1     2    1|");
    EXPECT_EQ(out[3], "    5L     6    4j");
}

struct ErrorCase {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
};

// Exit code 2 stands for a command line that cannot be understood, 1 for a level or move that
// fails once it is read or checked against the board. Messages are matched as substrings.
TEST(SimPlay, ErrorsGoToStandardErrorWithANonZeroExit) {
    const ErrorCase cases[] = {
        {"unreadable file", {"play", "--level", kFixtures + "/missing.xml"}, 1, "cannot read"},
        // Read up to the bound, not until memory runs out.
        {"an endless file", {"play", "--level", "/dev/zero"}, 1, "cannot read /dev/zero"},
        {"map without a row",
         {"play", "--level", kFixtures + "/no_rows.xml"},
         1,
         "the map holds no row"},
        {"cells that are not whole rows",
         {"play", "--level", kFixtures + "/short_row.xml"},
         1,
         "row 2 has 1 cell, row 1 has 2"},
        {"a move outside the board",
         {"play", "--level", kFixtures + "/sim_small.xml", "--moves", "1,0>1,1;2,2>3,2"},
         1,
         "outside the 3 x 3 board"},
        {"a malformed move",
         {"play", "--level", kFixtures + "/sim_small.xml", "--moves", "1,0"},
         2,
         "malformed move"},
        {"no level", {"play"}, 2, "no --level"},
        {"unknown option",
         {"play", "--level", kFixtures + "/sim_small.xml", "--fast"},
         2,
         "unknown option --fast"},
        {"unknown command", {"replay"}, 2, "unknown command"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const SimRun run = sim(k.args);
        EXPECT_EQ(run.exitCode, k.exitCode);
        EXPECT_NE(run.err.find(k.message), std::string::npos) << run.err;
        // In the case with a move outside the board the first move is valid, so empty output shows
        // that the whole list is checked before anything is printed.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
