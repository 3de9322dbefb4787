// The audio front: what the recording device shows headless tests, how music state
// follows play/pause/resume/stop, and how a backend's device takes over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"

namespace {

using eng::Audio;
using Calls = std::vector<std::string>;

// The audio front is one shared object, so whatever a test plays, sets or installs would carry
// over into the next. The tests compare the whole call list from its first entry, and so depend on
// reset() leaving an empty recording.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { Audio::get().reset(); }
    void TearDown() override { Audio::get().reset(); }
    // This refers to the recorder's live list, so calls made later show up through the same
    // reference.
    const Calls& calls() { return Audio::get().recorder().calls(); }
};

TEST_F(AudioTest, MusicStateFollowsTheCallsAndEveryCallIsRecorded) {
    Audio& a = Audio::get();
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic("music_main.m4a");
    EXPECT_TRUE(a.isMusicPlaying());
    a.pauseMusic();  // entering the background
    EXPECT_FALSE(a.isMusicPlaying());
    a.resumeMusic();
    EXPECT_TRUE(a.isMusicPlaying());
    // The second argument is the loop flag. The first playMusic call left it out and is recorded
    // as loop=1, so looping is the default.
    a.playMusic("music_game.m4a", false);  // replaces the map music
    EXPECT_EQ(a.recorder().musicFile(), "music_game.m4a");
    // finishMusic() plays the part of the track reaching its end. It is a control for the test and
    // leaves no entry in the call list.
    a.recorder().finishMusic();  // a track without looping ends by itself
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic("music_main.m4a", true);
    a.recorder().finishMusic();  // a looping one does not
    EXPECT_TRUE(a.isMusicPlaying());
    a.stopMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    // The state stays false, yet the call is still forwarded: "resumeMusic" is the last entry
    // expected below.
    a.resumeMusic();  // nothing to resume after a stop
    EXPECT_FALSE(a.isMusicPlaying());

    // The order counts as well as the content. Replacing a track shows as two playMusic entries
    // with no stopMusic between them.
    EXPECT_EQ(calls(), (Calls{"playMusic music_main.m4a loop=1", "pauseMusic", "resumeMusic",
                              "playMusic music_game.m4a loop=0", "playMusic music_main.m4a loop=1",
                              "stopMusic", "resumeMusic"}));
}

TEST_F(AudioTest, EffectsGetDistinctIdsAndBadArgumentsNeverReachTheDevice) {
    Audio& a = Audio::get();
    std::vector<std::string> logged;
    // The sink writes into the local `logged` by reference, so the previous sink has to be back in
    // place before this function returns.
    auto previous = eng::setLogSink([&](const std::string& line) { logged.push_back(line); });
    a.preloadEffect("sound_tic.m4a");
    const int tic = a.playEffect("sound_tic.m4a");
    const int tac = a.playEffect("sound_tac.m4a");
    // An id names one playing of a sound, not the file, so the same file played again must get a
    // new id.
    const int again = a.playEffect("sound_tic.m4a");
    // Valid ids are positive because 0 is what playEffect returns when it refuses a call, as with
    // the empty name below.
    EXPECT_GT(tic, 0);
    EXPECT_NE(tic, tac);
    EXPECT_NE(tic, again);
    a.stopEffect(tac);
    EXPECT_EQ(a.playEffect(""), 0);
    a.playMusic("");
    a.stopEffect(0);
    a.preloadEffect("");
    eng::setLogSink(previous);

    // Only plays count: sound_tic was preloaded once and played twice, which gives 2.
    EXPECT_EQ(a.recorder().effectCount("sound_tic.m4a"), 2);
    EXPECT_EQ(calls(), (Calls{"preloadEffect sound_tic.m4a", "playEffect sound_tic.m4a",
                              "playEffect sound_tac.m4a", "playEffect sound_tic.m4a",
                              "stopEffect " + std::to_string(tac)}));
    EXPECT_EQ(logged.size(), 2u);  // the two calls without a file
}

TEST_F(AudioTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        float in, want;
    };
    // NaN needs its own row because it compares false with every number, so a clamp built on plain
    // comparisons can let it through. It must come out as 0, while infinity is cut to 1 like any
    // large value.
    const Case cases[] = {{0.25f, 0.25f},
                          {-1, 0},
                          {2, 1},
                          {0, 0},
                          {1, 1},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Audio::get().setMusicVolume(c.in);
        Audio::get().setEffectsVolume(c.in);
        EXPECT_EQ(Audio::get().musicVolume(), c.want);
        EXPECT_EQ(Audio::get().effectsVolume(), c.want);
    }
    // The recorded text shows what the device was handed. The last case passes infinity, and the
    // final entry reads 1, so clamping happens before the call is forwarded.
    EXPECT_EQ(calls().front(), "setMusicVolume 0.25");
    EXPECT_EQ(calls().back(), "setEffectsVolume 1");
}

// A backend's device, counting what reaches it.
class CountingDevice : public eng::AudioDevice {
public:
    void playMusic(const std::string& file, bool) override { music = file; }
    void stopMusic() override {
        music.clear();
        ++stops;
    }
    void pauseMusic() override {}
    void resumeMusic() override {}
    // Playing is derived from the stored file name: playMusic fills it and stopMusic empties it,
    // while pausing changes nothing here.
    bool isMusicPlaying() const override { return !music.empty(); }
    // Counting before returning makes the first id 1, and `effects` doubles as the number of
    // plays.
    int playEffect(const std::string&) override { return ++effects; }
    void stopEffect(int) override {}
    void setMusicVolume(float v) override { musicVolume = v; }
    void setEffectsVolume(float v) override { effectsVolume = v; }
    void preloadEffect(const std::string&) override {}
    void update(float dt) override { updated += dt; }

    std::string music;
    int stops = 0, effects = 0;
    // Volumes start at -1, outside the clamped range, so a volume that was not handed over can't
    // pass for a real one.
    float musicVolume = -1, effectsVolume = -1, updated = 0;
};

TEST_F(AudioTest, AnInstalledDeviceTakesOverWithTheCurrentVolumes) {
    Audio& a = Audio::get();
    a.setMusicVolume(0.5f);
    a.setEffectsVolume(0.75f);
    a.playMusic("music_main.m4a");
    // Emptying the list here means that whatever it holds after the switch was caused by setDevice
    // itself.
    a.recorder().clearCalls();

    CountingDevice device;
    // The front works with this local object through a pointer, so the device must be taken out
    // again before the test ends.
    a.setDevice(&device);
    EXPECT_FALSE(a.recorder().isMusicPlaying());  // the old device fell silent
    EXPECT_EQ(a.recorder().calls(), Calls{"stopMusic"});
    EXPECT_EQ(device.musicVolume, 0.5f);
    EXPECT_EQ(device.effectsVolume, 0.75f);

    a.playMusic("music_game.m4a");
    EXPECT_TRUE(a.isMusicPlaying());
    // The 1 is CountingDevice's own first id, which shows that the front passes the device's
    // answer through.
    EXPECT_EQ(a.playEffect("sound_glace_cassee.m4a"), 1);
    a.update(0.25f);
    EXPECT_EQ(device.updated, 0.25f);
    EXPECT_EQ(a.recorder().calls(), Calls{"stopMusic"});  // nothing else went to it

    // Null brings the recorder back. The outgoing device is told to stop its music, just as the
    // recorder was when it was replaced.
    a.setDevice(nullptr);
    EXPECT_EQ(device.stops, 1);
    EXPECT_EQ(&a.device(), &a.recorder());
    a.playEffect("sound_tic.m4a");
    EXPECT_EQ(device.effects, 1);
    EXPECT_EQ(a.recorder().effectCount("sound_tic.m4a"), 1);
}

}  // namespace
