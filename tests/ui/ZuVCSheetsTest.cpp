// Numbered sprite sheets and frame animations: which sheet files make a set, where frames
// are found, and the timing the animations run with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Sprite.h"
#include "engine/SpriteFrames.h"
#include "ui/ZuVC.h"
#include "ui/ZuVCTestSupport.h"

namespace {

using Files = std::vector<std::string>;

// A sheet of `frames` 10 x 10 pictures in one 64 x 64 texture.
std::string sheet(const std::string& texture, const Files& frames) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>frames</key><dict>";
    int i = 0;
    for (const auto& f : frames) {
        // Frames lie side by side in one row, at x 0, 10, 20 and so on. The 64 point texture has
        // room for six of them.
        const std::string x = std::to_string(10 * i++);
        text += "<key>" + f + "</key><dict><key>frame</key><string>{{" + x +
                ",0},{10,10}}</string><key>offset</key><string>{0,0}</string><key>rotated</key>"
                "<false/><key>sourceSize</key><string>{10,10}</string><key>sourceColorRect</key>"
                "<string>{{0,0},{10,10}}</string></dict>";
    }
    // The texture name must match a PNG that the test writes as well, and the size given here
    // matches the 64 x 64 pictures used below.
    text +=
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>" +
        texture + "</string><key>size</key><string>{64,64}</string></dict></dict></plist>\n";
    return text;
}

class ZuVCSheets : public uitest::UiTest {
protected:
    ZuVCSheets() { vc = mount(eng::make<ZuVC>()); }
    ZuVC* vc = nullptr;
};

TEST_F(ZuVCSheets, ASetRunsUpToTheFirstMissingSheet) {
    // The rows set what counts as a set: numbering starts at 0 and a gap ends it, so level_3 is
    // left out and a lone level_1 gives nothing. With a suffix set, the plain level_0.plist is not
    // taken.
    struct Case {
        const char* name;
        const char* suffix;
        Files bundled, downloaded;
        Files expected;  // "W:" marks the writable folder
    };
    const Case cases[] = {
        {"packaged",
         "",
         {"level_0.plist", "level_1.plist", "level_3.plist"},
         {},
         {"level_0.plist", "level_1.plist"}},
        {"high resolution",
         "-hd",
         {"level_0-hd.plist", "level_1-hd.plist", "level_0.plist"},
         {},
         {"level_0-hd.plist", "level_1-hd.plist"}},
        {"downloaded",
         "",
         {},
         {"level_0.plist", "level_1.plist"},
         {"W:level_0.plist", "W:level_1.plist"}},
        {"packaged first sheet keeps the bundle",
         "",
         {"level_0.plist"},
         {"level_0.plist"},
         {"level_0.plist"}},
        {"none", "", {"level_1.plist"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets fresh folders, so sheets written for one row cannot lengthen the set of
        // the next.
        TempDir packaged, downloads;
        eng::Files::get().setSearchPaths({packaged.path()});
        eng::Files::get().setWritableDir(downloads.path());
        // The content is no valid sheet, which is enough because only the presence of the files
        // decides the set.
        for (const auto& f : c.bundled) packaged.write(f, "x");
        for (const auto& f : c.downloaded) downloads.write(f, "x");
        // The suffix is a global, so each row sets it, the empty one included. The last row leaves
        // it empty for the tests that follow.
        gZuAssetFileSuffix = c.suffix;
        Files expected;
        for (const auto& e : c.expected) {
            // rfind with start 0 is a prefix test. Marked names lose their two characters and
            // become full paths in the writable folder, while packaged sheets are expected as bare
            // names.
            expected.push_back(e.rfind("W:", 0) == 0 ? downloads.file(e.substr(2)) : e);
        }
        EXPECT_EQ(vc->getSpriteSheetFiles("level_"), expected);
    }
}

TEST_F(ZuVCSheets, LoadedSheetsFeedTheAnimationsAndUnloadingTakesThemBack) {
    uitest::writePng(bundle, "level_0.png", 64, 64);
    uitest::writePng(bundle, "level_1.png", 64, 64);
    // The jump frames are split over both sheets, so the list has to run on from frame 1 in the
    // first sheet to frame 2 in the second.
    bundle.write("level_0.plist", sheet("level_0.png", {"ss_jump_0.png", "ss_jump_1.png"}));
    bundle.write("level_1.plist", sheet("level_1.png", {"ss_jump_2.png", "ss_jump_4.png"}));
    vc->loadSpriteSheet("level_");
    EXPECT_TRUE(eng::SpriteFrames::get().contains("ss_jump_4.png"));
    // Consecutive frames from 0: the gap at 3 ends the list.
    EXPECT_EQ(vc->getAnimationFiles("jump"),
              (Files{"ss_jump_0.png", "ss_jump_1.png", "ss_jump_2.png"}));
    // Unloading takes the same prefix as loading. No loose jump files exist, so once the sheet
    // frames are gone the list is empty.
    vc->unloadSpriteSheet("level_");
    EXPECT_FALSE(eng::SpriteFrames::get().contains("ss_jump_0.png"));
    EXPECT_TRUE(vc->getAnimationFiles("jump").empty());
}

TEST_F(ZuVCSheets, AnimationFramesFromLooseFiles) {
    for (const char* f :
         {"walk_0.png", "walk_1.png", "ss_run_0.png", "ss_run_1.png", "run_0.png"}) {
        uitest::writePng(bundle, f, 8, 8);
    }
    EXPECT_EQ(vc->getAnimationFiles("walk"), (Files{"walk_0.png", "walk_1.png"}));
    // Both run_0.png and the ss_ names exist, and the ss_ names win. For walk only plain names
    // exist, and those are used.
    EXPECT_EQ(vc->getAnimationFiles("run"), (Files{"ss_run_0.png", "ss_run_1.png"}));
    EXPECT_TRUE(vc->getAnimationFiles("fly").empty());
}

TEST_F(ZuVCSheets, FrameAnimationsRunAtFifteenFramesASecondTimesTheSpeed) {
    for (const char* f : {"walk_0.png", "walk_1.png", "walk_2.png", "cell_empty.png"}) {
        uitest::writePng(bundle, f, 8, 8);
    }
    const Files frames = vc->getAnimationFiles("walk");
    struct Case {
        float speed;
        float delay;
    };
    // The delay is 1 / (15 x speed), so speed 2 halves it to 1 / 30. Speed 0 counts as 1, which
    // avoids a division by zero.
    for (const Case& c : {Case{1, 1.0f / 15}, Case{2, 1.0f / 30}, Case{0, 1.0f / 15}}) {
        SCOPED_TRACE(c.speed);
        eng::Ref<eng::Action> action = vc->createActionFromFiles(frames, c.speed);
        auto* play = dynamic_cast<eng::PlayAnimation*>(action.get());
        ASSERT_NE(play, nullptr);
        EXPECT_FLOAT_EQ(play->animation()->delay(), c.delay);
        EXPECT_EQ(play->animation()->frames().size(), 3u);
    }

    // The flags are looping and keeping the last frame. With both off the animation ends on
    // cell_empty.png, which is why that file is written above. The scale is 16 / 8 = 2.
    eng::Ref<eng::Sprite> once = vc->createAnimationFromFiles(frames, {16, 16}, false, false);
    vc->addChild(once);
    EXPECT_FLOAT_EQ(once->scale(), 2);
    headless.advance(0.3);  // three frames and the empty picture: 4 / 15 s
    EXPECT_EQ(once->runningActionCount(), 0u);
    EXPECT_EQ(once->frame()->texture()->key().find("cell_empty.png") != std::string::npos, true);

    eng::Ref<eng::Sprite> kept = vc->createAnimationFromFiles(frames, {16, 16}, false, true);
    vc->addChild(kept);
    headless.advance(0.3);
    // When the last frame is kept no empty picture is added, so the run takes 3 / 15 = 0.2 s and
    // stays on walk_2.png.
    EXPECT_NE(kept->frame()->texture()->key().find("walk_2.png"), std::string::npos);

    eng::Ref<eng::Sprite> looping = vc->createAnimationFromFiles(frames, {16, 16}, true, true);
    vc->addChild(looping);
    // Two seconds are 30 frames, ten rounds of the three pictures, so an action still running
    // shows that it repeats.
    headless.advance(2);
    EXPECT_EQ(looping->runningActionCount(), 1u);
}

}  // namespace
