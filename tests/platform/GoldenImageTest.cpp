// The desktop host's test screen, as its screenshot mode saves it, against the golden
// pictures: the generated assets drawn by the GLES2 renderer (sprites, a sheet frame, the
// three fonts, clips, a canvas, the five shader programs), whole and letterboxed; and a
// button pressed with a synthetic mouse click.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DesktopProgram.h"
#include "WindowTest.h"
#include "support/TempDir.h"

namespace test {
namespace {

constexpr int kTolerance = kGoldenTolerance;

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!ensureDisplay(&why)) GTEST_SKIP() << "no display for the screenshots: " << why;
        ASSERT_FALSE(out.path().empty());
    }

    // The test screen saved after two frames; the picture in `image`.
    ::testing::AssertionResult shoot(const std::string& size, const std::string& file,
                                     eng::Image& image, std::vector<std::string> extra = {},
                                     const std::string& program = desktopProgram()) {
        std::vector<std::string> argv = {program, "--test-screen", "--no-audio",   "--size",
                                         size,    "--screenshot",  out.file(file), "--frames",
                                         "2"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // Software GL even on a display with a GPU driver, as the golden pictures were.
        const ProgramRun run =
            runProgram(argv, {"XDG_DATA_HOME=" + out.path() + "data", "LIBGL_ALWAYS_SOFTWARE=1"});
        if (run.exitCode != 0) {
            return ::testing::AssertionFailure()
                   << program << " exited with " << run.exitCode << ":\n"
                   << run.output;
        }
        if (!readPng(out.file(file), image)) {
            return ::testing::AssertionFailure() << "no picture in " << out.file(file);
        }
        return ::testing::AssertionSuccess();
    }

    TempDir out;
};

struct GoldenCase {
    const char* name;
    const char* size;
    const char* golden;
};

class GoldenScreen : public Screenshot, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenScreen, MatchesTheGoldenPicture) {
    const GoldenCase& c = GetParam();
    eng::Image actual, golden;
    ASSERT_TRUE(shoot(c.size, c.golden, actual));
    ASSERT_TRUE(readGolden(c.golden, out.file(c.golden), golden)) << goldenPath(c.golden);
    ASSERT_EQ(actual.width, golden.width);
    ASSERT_EQ(actual.height, golden.height);
    const PictureDiff diff = comparePictures(actual, golden, kTolerance);
    const size_t budget = goldenBudget(actual);
    if (diff.outside > budget) {
        // Kept for a look: the test's folder goes at the end of the test.
        const std::string kept = ::testing::TempDir() + "morselmaw-" + c.golden;
        std::error_code ec;
        std::filesystem::copy_file(out.file(c.golden), kept,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        ADD_FAILURE() << diff.outside << " pixels differ by more than " << kTolerance
                      << " (largest " << diff.largest << "), " << budget
                      << " allowed; the picture is kept in " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, GoldenScreen,
                         ::testing::Values(GoldenCase{"Portrait", "360x640", "test-screen.png"},
                                           // The 360 × 640 design between two bars.
                                           GoldenCase{"Landscape", "640x360",
                                                      "test-screen-landscape.png"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screenshot, ClickingTheButtonLightsTheLamp) {
    // The 360 × 640 window shows the design one point per pixel: the button's middle is at
    // design (288, 190), window (288, 450) from the top; the lamp and its word under it.
    const eng::Rect lamp{260, 478, 56, 84};  // window pixels, y down
    eng::Image pressed, golden;
    ASSERT_TRUE(shoot("360x640", "pressed.png", pressed, {"--frames", "4", "--click", "288,450"}));
    ASSERT_TRUE(readPng(goldenPath("test-screen.png"), golden));
    ASSERT_EQ(pressed.width, golden.width);
    ASSERT_EQ(pressed.height, golden.height);
    const PictureDiff diff = comparePictures(pressed, golden, kTolerance, lamp);
    EXPECT_GT(diff.inside, 1000u) << "the lamp lit up and its word changed";
    EXPECT_LE(diff.outside, goldenBudget(pressed))
        << "the rest of the screen, the released button included, stayed as it was";
    const uint8_t* middle = pressed.rgba.data() + (static_cast<size_t>(504) * 360 + 288) * 4;
    EXPECT_GT(middle[1], 200) << "green";
    EXPECT_LT(middle[0], 150);
}

TEST_F(Screenshot, ClickOutsideTheButtonChangesNothing) {
    eng::Image missed, golden;
    ASSERT_TRUE(shoot("360x640", "missed.png", missed, {"--frames", "4", "--click", "200,450"}));
    ASSERT_TRUE(readPng(goldenPath("test-screen.png"), golden));
    const PictureDiff diff = comparePictures(missed, golden, kTolerance);
    EXPECT_LE(diff.outside, goldenBudget(missed));
}

}  // namespace
}  // namespace test
