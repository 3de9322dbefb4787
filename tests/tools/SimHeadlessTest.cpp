// The simulator runs headless and links nothing for a window, sound, graphics or the
// network; its board pictures are drawn by the program beside it, reached through the same
// command.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "engine/Image.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"

namespace {

TEST(SimHeadless, LinksNoWindowSoundOrGraphicsLibrary) {
    const ShellRun libraries = runShell(std::string("ldd '") + MORSELMAW_SIM_PROGRAM + "' 2>&1");
    ASSERT_EQ(libraries.exitCode, 0) << libraries.out;
    ASSERT_NE(libraries.out.find("libc.so"), std::string::npos) << libraries.out;
    for (const char* name : {"libSDL2", "libGLESv2", "libGL.", "libEGL", "libopenal", "libvorbis",
                             "libX11", "libxcb", "libwayland"}) {
        EXPECT_EQ(libraries.out.find(name), std::string::npos) << name << " in\n" << libraries.out;
    }
}

TEST(SimHeadless, LinksNoNetworkLibrary) {
    if (runShell("command -v ldd >/dev/null").exitCode != 0) GTEST_SKIP() << "no ldd here";
    // libcurl and what it brings along; the check is shown able to fail on this test
    // program, which links the network as the desktop does.
    const char* const network[] = {"libcurl", "libssl", "libnghttp", "libldap", "libkrb5",
                                   "libgssapi", "libpsl", "libssh", "librtmp", "libidn2"};
    const ShellRun self = runShell("ldd /proc/" + std::to_string(getpid()) + "/exe 2>&1");
    ASSERT_EQ(self.exitCode, 0) << self.out;
    ASSERT_NE(self.out.find("libcurl"), std::string::npos) << self.out;

    const ShellRun sim = runShell(std::string("ldd '") + MORSELMAW_SIM_PROGRAM + "' 2>&1");
    ASSERT_EQ(sim.exitCode, 0) << sim.out;
    ASSERT_NE(sim.out.find("libc.so"), std::string::npos) << sim.out;
    for (const char* name : network) {
        EXPECT_EQ(sim.out.find(name), std::string::npos) << name << " in\n" << sim.out;
    }
}

TEST(SimHeadless, TheShotCommandStillDrawsTheBoard) {
    const std::string shot = std::string(MORSELMAW_SIM_PROGRAM) + "-shot";
    if (runShell("test -x '" + shot + "'").exitCode != 0) GTEST_SKIP() << "no desktop backend here";
    TempDir dir;
    const std::string picture = dir.file("board.png");
    const ShellRun drawn =
        runShell("ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 '" +
            std::string(MORSELMAW_SIM_PROGRAM) + "' shot --level '" + MORSELMAW_LEVEL_FIXTURES +
            "/small_3x3.xml' --out '" + picture + "' --assets '" + MORSELMAW_ASSET_DIR + "' 2>&1");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out;
    const std::string bytes = dir.read("board.png");
    eng::Image image;
    ASSERT_TRUE(eng::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 image));
    ASSERT_GT(image.width, 0);
    ASSERT_GT(image.height, 0);
    // A board, not a blank frame: many colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4 * 97) {
        colours.insert(static_cast<uint32_t>(image.rgba[i]) << 16 |
                       static_cast<uint32_t>(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    }
    EXPECT_GT(colours.size(), 50u);
}

}  // namespace
