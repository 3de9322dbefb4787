// `cmake --install` gives a game that runs from where it was put: the program finds the
// installed assets and data next to it, draws the test screen as the build tree does, and
// the menu entry and icon are in place.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <string>

#include "DesktopProgram.h"
#include "WindowTest.h"
#include "support/TempDir.h"

namespace test {
namespace {

// Installs the build tree into a temporary folder, checks the files and the menu entry, then runs
// the installed program twice. The first run prints the folders it uses, which must lie under the
// new prefix; the second saves the test screen, which must match the golden picture within the
// usual budget. The order matters: a wrong folder is reported as such before it can show up as a
// wrong picture.
TEST(Install, InstalledGameFindsItsAssetsAndDrawsTheTestScreen) {
    std::string why;
    if (!ensureDisplay(&why)) GTEST_SKIP() << "no display for the screenshot: " << why;
    TempDir prefix;
    ASSERT_FALSE(prefix.path().empty());
    const ProgramRun install =
        runProgram({"cmake", "--install", buildDir(), "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.output;

    const std::string program = prefix.file("bin/morselmaw-desktop");
    for (const char* installed :
         {"bin/morselmaw-desktop", "share/morselmaw/assets/FontRaw.fnt",
          "share/morselmaw/assets/world_1_0.plist", "share/morselmaw/data",
          "share/applications/morselmaw.desktop", "share/pixmaps/morselmaw.png"}) {
        EXPECT_TRUE(prefix.exists(installed)) << installed;
    }
    // This file belongs to the build tree's assets and must stay out of the installed copy.
    EXPECT_FALSE(prefix.exists("share/morselmaw/assets/.generated"));
    const std::string entry = prefix.read("share/applications/morselmaw.desktop");
    // The line breaks on both sides make this match a whole line, so a path or an argument added
    // to the command would fail.
    EXPECT_NE(entry.find("\nExec=morselmaw-desktop\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=morselmaw\n"), std::string::npos) << entry;
    eng::Image icon;
    ASSERT_TRUE(readPng(prefix.file("share/pixmaps/morselmaw.png"), icon));
    EXPECT_EQ(icon.width, icon.height);

    // The installed copy reads what was installed, not the build tree.
    const std::string home = "XDG_DATA_HOME=" + prefix.path() + "home";
    const ProgramRun paths = runProgram({program, "--paths"}, {home});
    ASSERT_EQ(paths.exitCode, 0) << paths.output;
    char real[PATH_MAX];
    // The program reports its assets and data with symbolic links resolved, so the expected root
    // is resolved too. The saved games folder comes from XDG_DATA_HOME and is compared exactly as
    // it was passed.
    ASSERT_NE(realpath(prefix.path().c_str(), real), nullptr);
    const std::string root = real;
    EXPECT_NE(paths.output.find("assets " + root + "/share/morselmaw/assets\n"), std::string::npos)
        << paths.output;
    EXPECT_NE(paths.output.find("data " + root + "/share/morselmaw/data\n"), std::string::npos)
        << paths.output;
    EXPECT_NE(paths.output.find("saved games " + prefix.path() + "home/morselmaw/"),
              std::string::npos)
        << paths.output;

    const std::string shot = prefix.file("shot.png");
    // Software GL keeps the picture comparable with the golden one on machines with a GPU driver.
    const ProgramRun run = runProgram({program, "--test-screen", "--no-audio", "--size", "360x640",
                                       "--screenshot", shot, "--frames", "2"},
                                      {home, "LIBGL_ALWAYS_SOFTWARE=1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    eng::Image actual, golden;
    ASSERT_TRUE(readPng(shot, actual));
    ASSERT_TRUE(readPng(goldenPath("test-screen.png"), golden));
    ASSERT_EQ(actual.width, golden.width);
    ASSERT_EQ(actual.height, golden.height);
    const PictureDiff diff = comparePictures(actual, golden, kGoldenTolerance);
    EXPECT_LE(diff.outside, goldenBudget(actual));
}

}  // namespace
}  // namespace test
