// The simulator playing catalogue levels one run after another with one configuration
// folder, as a level designer would: results, balances, stars, lives, coins and boosters
// settle in "config.1.6.xml" exactly as the game keeps them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "utils/ZuXml.h"

namespace {

// Ends with a slash, so file names are appended directly.
const std::string kCatalogue = std::string(MORSELMAW_TEST_FIXTURES) + "/catalogue/";

struct SimRun {
    int exitCode = -1;
    std::string out, err;
};

// Wraps the text in single quotes, inside which the shell changes nothing. A quote in the text
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// text becomes '', so the empty value after --moves still arrives as an argument of its own.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each argument is quoted separately, so callers pass plain values. The error output goes to a
// temporary folder of this call and not to the configuration folder, whose contents the tests
// check.
SimRun runSim(const std::vector<std::string>& args) {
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

// Skips the newlines at the end, then cuts after the previous one: "a\nb\n" gives "b". With a
// single line, start is npos and end - start wraps around to end + 1, which is just the line's
// length: for "ab\n" end is 1 and the length 2.
std::string lastLine(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// The value of a number or boolean field of a JSON line.
std::string field(const std::string& line, const std::string& key) {
    // The quotes and the colon belong to the tag, so a key does not match inside a longer name.
    // The value runs to the next comma or closing brace: in {"won":true,"score":120} the key score
    // gives 120. That is why it suits numbers and booleans but not text that may contain a comma.
    // A missing key gives an empty string.
    const std::string tag = "\"" + key + "\":";
    const size_t at = line.find(tag);
    if (at == std::string::npos) return "";
    const size_t start = at + tag.size();
    return line.substr(start, line.find_first_of(",}", start) - start);
}

// The configuration folder lasts for one test: runs within a test build on each other's saved
// state, and nothing carries over to the next test.
class SimCatalogue : public ::testing::Test {
protected:
    // The fixed seed makes the boards repeat, so the same swap can be relied on to win or lose a
    // given level. Extra arguments go to the end of the command.
    SimRun play(long level, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"play",
                                         "--level-id",
                                         std::to_string(level),
                                         "--world",
                                         kCatalogue + "world.xml",
                                         "--levels",
                                         kCatalogue + "levels.xml",
                                         "--shop",
                                         kCatalogue + "shop.xml",
                                         "--config",
                                         config.path(),
                                         "--seed",
                                         "7",
                                         "--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runSim(args);
    }
    // The configuration file as the last run left it.
    ZuXmlNode* settings() {
        // Each call reads the file again and replaces the document, so a node obtained earlier is
        // no longer valid after another call to settings or value. The result is null when the
        // file has no config element.
        document = std::make_unique<ZuXml>();
        document->read(config.read("config.1.6.xml"), false);
        return document->getRootNode()->getChildByType("config");
    }
    // The text "<no config>" keeps a file without its config element apart from an entry that is
    // merely empty.
    std::string value(const std::string& name) {
        ZuXmlNode* root = settings();
        return root ? root->getChildValueByType(name) : "<no config>";
    }

    TempDir config;
    // Owns the nodes that settings hands out.
    std::unique_ptr<ZuXml> document;
};

TEST_F(SimCatalogue, WinOneLoseTwoTwiceWithABoughtBooster) {
    // The three runs share one configuration: level 1 is won, level 2 lost, then level 2 lost
    // again with a booster. The checks further down read the sum of all three, so their order
    // matters.
    const SimRun won = play(1, {"--moves", "2,0>3,0"});
    ASSERT_EQ(won.exitCode, 0) << won.err;
    const std::string summary = lastLine(won.out);
    EXPECT_EQ(field(summary, "won"), "true") << summary;
    const long score = std::stol(field(summary, "score"));
    // The same thresholds the summary must follow: 3 stars from 400 points, 2 from 200, otherwise
    // 1, as a won level has at least one. A score of 250 gives 2.
    const long stars = score >= 400 ? 3 : score >= 200 ? 2 : 1;
    EXPECT_EQ(field(summary, "stars"), std::to_string(stars));
    EXPECT_EQ(field(summary, "maxLevel"), "2");

    const SimRun lost = play(2, {"--moves", "2,0>3,0"});
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_EQ(field(lastLine(lost.out), "won"), "false");

    // A booster bought in the start dialog and used on the board before the losing move.
    const SimRun again = play(2, {"--buy-booster", "1", "--moves", "B1@0,2;2,0>3,0"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(field(lastLine(again.out), "won"), "false");

    // The nodes below belong to the document read here, so value must not be called while they are
    // in use.
    ZuXmlNode* root = settings();
    ASSERT_NE(root, nullptr);
    const ZuXmlNode* records = root->getChildByType("flush_data");
    ASSERT_NE(records, nullptr);
    // One row per saved record, in the order written. A null level marks the purchase, whose data
    // has other fields; its version and win are not looked at.
    struct Expected {
        const char* flushId;
        const char* type;
        const char* level;
        const char* version;
        const char* win;
        int boosterUses;
    };
    // The purchase comes before the second loss because the booster is bought in the start dialog,
    // while a game's record is written when it ends.
    const Expected expected[] = {
        {"0", "game_end", "1", "3", "1", 0},
        {"1", "game_end", "2", "7", "0", 0},
        {"2", "buy_vc", nullptr, nullptr, nullptr, 0},
        {"3", "game_end", "2", "7", "0", 1},
    };
    // Stops the test on a wrong count, since the loop fetches records by index.
    ASSERT_EQ(records->getChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const ZuXmlNode* r = records->getChildByIndex(i);
        const Expected& e = expected[i];
        EXPECT_EQ(r->getChildValueByType("flush_id"), e.flushId) << i;
        EXPECT_EQ(r->getChildValueByType("type"), e.type) << i;
        const ZuXmlNode* data = r->getChildByType("data");
        ASSERT_NE(data, nullptr) << i;
        if (!e.level) {
            EXPECT_EQ(data->getChildValueByType("id_produit"), "1");
            // Only the length of the signature is checked, not its text.
            EXPECT_EQ(data->getChildValueByType("signature").size(), 32u);
            continue;
        }
        EXPECT_EQ(data->getChildValueByType("id_level"), e.level) << i;
        EXPECT_EQ(data->getChildValueByType("id_version"), e.version) << i;
        EXPECT_EQ(data->getChildValueByType("win"), e.win) << i;
        EXPECT_EQ(data->getChildValueByType("type_life"), "0") << i;
        EXPECT_EQ(data->getChildValueByType("id_part"), "1234") << i;
        const ZuXmlNode* used = data->getChildByType("item_used");
        ASSERT_NE(used, nullptr) << i;
        // Must hold before the first entry is read below.
        ASSERT_EQ(used->getChildCount(), e.boosterUses) << i;
        if (e.boosterUses) {
            EXPECT_EQ(used->getChildByIndex(0)->getChildValueByType("id"), "1");
        }
    }
    // Ids 0 to 3 are taken by the records above, so the next one is 4.
    EXPECT_EQ(root->getChildValueByType("flush_id"), "4");
    EXPECT_EQ(root->getChildValueByType("level_info_1_nbWinLose"), "1");
    // Losses count downwards: two lost games give -2, while the single win of level 1 gives 1.
    EXPECT_EQ(root->getChildValueByType("level_info_2_nbWinLose"), "-2");
    EXPECT_EQ(root->getChildValueByType("level_info_1_nbStars"), std::to_string(stars));
    // Level 2 was never won, so the entry must be absent altogether, not present with a zero.
    EXPECT_EQ(root->getChildByType("level_info_2_nbStars"), nullptr);
    EXPECT_EQ(root->getChildValueByType("max_level"), "2");
    // 1000 to start, level 1's reward of 100 once, a booster of 100.
    EXPECT_EQ(root->getChildValueByType("player_virtualCurrency"), "1000");
    // Bought one, used one.
    EXPECT_EQ(root->getChildValueByType("player_item_1"), "0");
    // The win gave its life back; each loss kept one.
    EXPECT_EQ(root->getChildValueByType("player_localLives"), "3");
    EXPECT_EQ(root->getChildValueByType("player_levelId"), "2");
    // Level 1's reward was announced when level 2 opened.
    EXPECT_EQ(root->getChildValueByType("pending_reward_product"), "");
    // The level files live beside the configuration.
    EXPECT_TRUE(config.exists("level_1.xml"));
    EXPECT_TRUE(config.exists("level_2.xml"));
}

TEST_F(SimCatalogue, BuyingTheOfferOnTheHighestLevelSkipsIt) {
    // Winning level 1 first opens level 2 and adds its reward, which leaves enough coins for the
    // offer.
    ASSERT_EQ(play(1, {"--moves", "2,0>3,0"}).exitCode, 0);
    // Level 2 is the highest level reached, so the lose dialog offers the skip (300 coins).
    const SimRun skipped = play(2, {"--buy", "--moves", "2,0>3,0"});
    ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
    const std::string summary = lastLine(skipped.out);
    // The swap itself loses level 2, as in the test above; it is the purchase that turns the
    // result into a win.
    EXPECT_EQ(field(summary, "won"), "true") << summary;
    EXPECT_EQ(field(summary, "bought"), "true");
    EXPECT_EQ(field(summary, "maxLevel"), "3");
    EXPECT_EQ(value("player_virtualCurrency"), "850");  // 1000 + 100 + 50 - 300
    // The skipped level is stored as a win, with no trace of the loss before it; a plain loss
    // would give -1.
    EXPECT_EQ(value("level_info_2_nbWinLose"), "1");
    EXPECT_EQ(value("player_item_37"), "1");
}

TEST_F(SimCatalogue, ALockedLevelOrNoLifeIsRefused) {
    // With a new configuration folder only level 1 is open, so level 3 is refused before any
    // output.
    const SimRun locked = play(3, {"--moves", "2,0>3,0"});
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_NE(locked.err.find("level 3 is locked"), std::string::npos) << locked.err;
    EXPECT_EQ(locked.out, "");

    // Level 1 is open from the start, so having no life is the only reason left to refuse the run.
    ASSERT_TRUE(config.write("config.1.6.xml",
                             "<config><player_localLives>0</player_localLives></config>"));
    const SimRun tired = play(1, {"--moves", "2,0>3,0"});
    EXPECT_EQ(tired.exitCode, 1);
    EXPECT_NE(tired.err.find("no life left to play level 1"), std::string::npos) << tired.err;
}

TEST_F(SimCatalogue, MovesUsedUpLeaveWithTheBackKey) {
    // Level 4 has five moves; after one the player leaves, which counts as a loss.
    ASSERT_TRUE(config.write("config.1.6.xml", "<config><max_level>4</max_level></config>"));
    // The list of moves ends after one of the five, so the run leaves the level by itself, and the
    // summary says left as well as not won.
    const SimRun left = play(4, {"--moves", "2,0>3,0"});
    ASSERT_EQ(left.exitCode, 0) << left.err;
    EXPECT_EQ(field(lastLine(left.out), "won"), "false");
    EXPECT_EQ(field(lastLine(left.out), "left"), "true");
    EXPECT_EQ(value("level_info_4_nbWinLose"), "-1");
    // Leaving early still writes one record, with id 0, so the next id is 1.
    EXPECT_EQ(value("flush_id"), "1");
}

TEST_F(SimCatalogue, AConfigurationThatCannotBeSavedFailsTheRun) {
    // A folder under the file's name makes the save fail even when the tests run as root, whom
    // missing write permission would not stop.
    ASSERT_EQ(::mkdir(config.file("config.1.6.xml").c_str(), 0700), 0);
    const SimRun run = play(1, {"--moves", "2,0>3,0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(config.file("config.1.6.xml") + " cannot be saved (Is a directory)"),
              std::string::npos)
        << run.err;
    // No summary claims a result that is not on disk.
    EXPECT_EQ(field(lastLine(run.out), "level"), "");
}

TEST_F(SimCatalogue, AConfigurationSetAsideIsSaidAndTheRunGoesOn) {
    // The text breaks off inside a closing tag, so the file cannot be parsed and its max_level of
    // 3 is lost.
    ASSERT_TRUE(config.write("config.1.6.xml", "<config><max_level>3</max_le"));
    const SimRun run = play(1, {"--moves", "2,0>3,0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The text after "unreadable-" differs from run to run, so only the part before it is
    // compared. The path is joined without a separator because config.path() already ends with a
    // slash.
    EXPECT_NE(
        run.err.find("is not well-formed; kept as " + config.path() + "config.1.6.xml.unreadable-"),
        std::string::npos)
        << run.err;
    const std::string summary = lastLine(run.out);
    EXPECT_EQ(field(summary, "won"), "true") << summary;
    EXPECT_EQ(field(summary, "saved"), "true");
    // Comes from winning level 1 on a fresh configuration; the 3 in the broken file was not
    // carried over.
    EXPECT_EQ(value("max_level"), "2");
}

// Levels of the packaged catalogue that open with a tip waiting for its OK: the run reads
// it and closes it as a player would, then plays on.
TEST_F(SimCatalogue, ALevelThatOpensWithATipIsPlayedOnceTheTipIsClosed) {
    const std::string data = std::string(MORSELMAW_SOURCE_DIR) + "/data/";
    // Opens the levels up to 40, so 6, 9 and 13 can be started without playing those before them.
    ASSERT_TRUE(config.write("config.1.6.xml", "<config><max_level>40</max_level></config>"));
    for (long level : {6L, 9L, 13L}) {
        // Calls runSim directly because play would use the fixture catalogue. With no moves
        // listed, the run has only the tip to close before it leaves, hence "left" below.
        const SimRun run = runSim({"play", "--level-id", std::to_string(level), "--world",
                                   data + "world.xml", "--levels", data + "levels.xml",
                                   "--shop", data + "shop.xml", "--config", config.path(),
                                   "--seed", "7", "--json", "--moves", ""});
        ASSERT_EQ(run.exitCode, 0) << "level " << level << ": " << run.err;
        const std::string summary = lastLine(run.out);
        EXPECT_EQ(field(summary, "level"), std::to_string(level)) << summary;
        EXPECT_EQ(field(summary, "left"), "true") << summary;
    }
}

// A catalogue level whose map is no rectangle: the run fails with the game's one line
// naming the level and the reason, and no result is kept.
TEST_F(SimCatalogue, ALevelThatCannotBePlayedIsRefusedWithItsReason) {
    const SimRun run = runSim(
        {"play", "--level-id", "1", "--world", kCatalogue + "world.xml", "--levels",
         std::string(MORSELMAW_TEST_FIXTURES) + "/robustness/catalogue_levels_short_row.xml",
         "--shop", kCatalogue + "shop.xml", "--config", config.path(), "--seed", "7", "--json",
         "--moves", "2,0>3,0"});
    EXPECT_EQ(run.exitCode, 1);
    // Compares the entire error output, so a second message or a missing line end would fail too.
    EXPECT_EQ(run.err, "morselmaw-sim: Error loading level 1: row 2 has 3 cells, row 1 has 4 "
                       "cells: the map is no rectangle (the level was refused)\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(value("level_info_1_nbWinLose"), "");
}

// A catalogue file that never ends is refused instead of being copied until the disk is
// full.
TEST_F(SimCatalogue, AnEndlessCatalogueFileIsRefused) {
    // /dev/zero has no end, so reading stops only if the size limit is enforced while the data
    // comes in.
    const SimRun run = runSim({"play", "--level-id", "1", "--world", "/dev/zero", "--levels",
                               kCatalogue + "levels.xml", "--shop", kCatalogue + "shop.xml",
                               "--config", config.path(), "--seed", "7", "--moves", ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot read /dev/zero (missing, unreadable or larger than 64 MB)"),
              std::string::npos)
        << run.err;
}

// A run killed before it could remove its staging folder leaves it behind; the next run
// removes the folders of processes that are gone, and no other.
TEST_F(SimCatalogue, StagingFoldersOfKilledRunsAreRemoved) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without running the test program's exit handlers or flushing
    // its copied output buffers a second time.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child still holds its process id and would pass for a
    // living process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = "/tmp/morselmaw-catalogue-" + std::to_string(child) + "-Killed";
    // The test's own process id, which is sure to be in use while the simulator runs.
    const std::string alive = "/tmp/morselmaw-catalogue-" + std::to_string(::getpid()) + "-Alive";
    for (const std::string& dir : {gone, alive}) {
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
        // Puts a file in each folder, so that removal has to deal with a folder that is not empty,
        // as a killed run would leave it.
        FILE* f = std::fopen((dir + "/world.xml").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    const SimRun run = play(1, {"--moves", "2,0>3,0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat st;
    EXPECT_NE(::stat(gone.c_str(), &st), 0) << gone << " is still there";
    EXPECT_EQ(::stat(alive.c_str(), &st), 0) << alive << " was removed";
    // rmdir removes only empty folders, so the file goes first. The same is done for the other
    // folder in case the simulator left it; if it is already gone, these calls simply fail.
    std::remove((alive + "/world.xml").c_str());
    ::rmdir(alive.c_str());
    std::remove((gone + "/world.xml").c_str());
    ::rmdir(gone.c_str());
}

TEST_F(SimCatalogue, UsageErrors) {
    const SimRun noShop = runSim({"play", "--level-id", "1", "--world", kCatalogue + "world.xml",
                                  "--levels", kCatalogue + "levels.xml"});
    EXPECT_EQ(noShop.exitCode, 2);
    EXPECT_NE(noShop.err.find("needs --world, --levels and --shop"), std::string::npos);
    // The packaged catalogue ends at level 230, so 231 is the first number out of range. It is
    // refused as a bad value with code 2, unlike a locked level, which gives 1.
    const SimRun badId = play(231, {});
    EXPECT_EQ(badId.exitCode, 2);
    EXPECT_NE(badId.err.find("bad value \"231\" for --level-id"), std::string::npos) << badId.err;
}

}  // namespace
