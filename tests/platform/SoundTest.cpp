// Sound decoding and the OpenAL device, heard through OpenAL's loopback output: the mix
// is rendered into memory, so no sound card is needed and the results are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/desktop/OpenAlDevice.h"
#include "platform/desktop/SoundFile.h"
#include "support/TempDir.h"

namespace test {
namespace {

using eng::desktop::decodeSound;
using eng::desktop::decodeWav;
using eng::desktop::OpenAlDevice;
using eng::desktop::Pcm;

// Checks the sound decoders with hand-built byte streams, then the OpenAL device by the loudness
// of what it mixes into memory. The decoding half feeds generated WAV and Ogg Vorbis bytes to the
// decoders and compares the resulting Pcm, or expects a refusal with a reason. The device half
// writes generated tones into a temporary directory, plays them through eng::Audio by name, and
// measures each mixed step. A file has to be written before it is played, and time passes for the
// device only while a test listens.
constexpr int kRate = 22050;

// A sine peaking at 12000, so its RMS is about 12000 / 1.414 = 8485; the device tests take above
// 1000 as heard and below 1 as silent. At 441 Hz one period is exactly 50 frames at kRate. The
// second channel is the first one negated, so the two differ and would cancel out if they were
// mixed down to one.
Pcm tone(double seconds, int channels = 1, double hz = 441.0) {
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = kRate;
    const auto frames = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(12000.0 * std::sin(2 * M_PI * hz * i / kRate));
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(c == 0 ? v : static_cast<int16_t>(-v));
    }
    return pcm;
}

// Built from iterators, not from a C string, so zero bytes inside the file data are kept.
std::string bytesOf(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

// ---- WAV ----

// A RIFF file around one format and data chunk, for the decoding table.
std::vector<uint8_t> riff(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                          const std::vector<uint8_t>& data, uint16_t blockAlign = 0) {
    std::vector<uint8_t> out;
    // WAV numbers are little-endian: the low byte goes first, and put32 writes the low half before
    // the high half.
    const auto put16 = [&](uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
    const auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    const auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // Zero asks for the block size that fits the format, such as 2 * 16 / 8 = 4 for 16-bit stereo;
    // any other value is written as given, which lets a case declare one that does not fit.
    if (blockAlign == 0) blockAlign = static_cast<uint16_t>(channels * bits / 8);
    tag("RIFF");
    put32(static_cast<uint32_t>(4 + 8 + 16 + 8 + 4 + data.size()));
    tag("WAVE");
    tag("LIST");  // a chunk the decoder must step over
    put32(3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd length, padded
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    put32(rate * blockAlign);
    put16(blockAlign);
    put16(bits);
    tag("data");
    put32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// One readable file and what it must decode to, with the samples of all channels interleaved. The
// rate has no field because the test expects 8000, so each case has to be built with that rate.
struct WavCase {
    const char* name;
    std::vector<uint8_t> file;
    int channels;
    std::vector<int16_t> samples;
};

class WavDecoding : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDecoding, SamplesComeOutAsSixteenBits) {
    const WavCase& c = GetParam();
    Pcm pcm;
    std::string why;
    ASSERT_TRUE(decodeWav(c.file.data(), c.file.size(), pcm, &why)) << why;
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, 8000);
    EXPECT_EQ(pcm.samples, c.samples);
}

// The bytes of each float in the host's own order, which is the order WAV wants on a little-endian
// machine.
std::vector<uint8_t> floats(std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// How the expected values come about: 8-bit samples are unsigned around 128, so 255 gives (255 -
// 128) * 256 = 32512. Wider integers keep their top 16 bits, so the bytes AA 34 12 are 0x1234AA
// and give 0x1234. Floats are clamped to -1..1 and scaled by 32767: 0.5 gives 16383.5, rounded to
// 16384, and -2 gives -32767.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavDecoding,
    ::testing::Values(
        WavCase{"EightBitMono", riff(1, 1, 8000, 8, {0, 128, 255}), 1, {-32768, 0, 32512}},
        WavCase{"SixteenBitStereo", riff(1, 2, 8000, 16, {0x01, 0x00, 0xFF, 0xFF}), 2, {1, -1}},
        WavCase{"TwentyFourBit", riff(1, 1, 8000, 24, {0xAA, 0x34, 0x12}), 1, {0x1234}},
        WavCase{"ThirtyTwoBit", riff(1, 1, 8000, 32, {0, 0, 0x00, 0x80}), 1, {-32768}},
        WavCase{"FloatClamped", riff(3, 1, 8000, 32, floats({0.5f, -2.0f})), 1, {16384, -32767}},
        // Declared longer than the file: what is there plays.
        WavCase{"DataLengthOpen",
                [] {
                    auto f = riff(1, 1, 8000, 16, {0x10, 0x00, 0x20, 0x00});
                    // The data is the last four bytes and its length field the four before them,
                    // so size - 8 is that field's lowest byte. Setting the two low bytes declares
                    // 65535 bytes where 4 follow.
                    f[f.size() - 8] = 0xFF, f[f.size() - 7] = 0xFF;
                    return f;
                }(),
                1,
                {16, 32}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadWav {
    const char* name;
    std::vector<uint8_t> file;
};

class BrokenWav : public ::testing::TestWithParam<BadWav> {};

// A refusal has to leave a reason for the caller and no samples behind.
TEST_P(BrokenWav, IsRefusedWithAReason) {
    const BadWav& c = GetParam();
    Pcm pcm;
    std::string why;
    EXPECT_FALSE(decodeWav(c.file.data(), c.file.size(), pcm, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(pcm.samples.empty());
}

// Takes the file by value, so the shortened copy is independent of the argument. `keep` should be
// below the file's size, as resize would otherwise append zeros.
std::vector<uint8_t> cut(std::vector<uint8_t> f, size_t keep) {
    f.resize(keep);
    return f;
}

// The cut positions follow from the layout in riff(): the "fmt " tag starts at byte 24, its length
// at 28, its body at 32, and the "data" tag at 48. Keeping 30 bytes ends inside the format chunk's
// length; keeping 48 leaves a complete format with nothing after it. WrongBlockSize declares 3
// where 16-bit stereo needs 4.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWav,
    ::testing::Values(BadWav{"Empty", {}},
                      BadWav{"NotRiff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
                      BadWav{"Compressed", riff(2, 1, 8000, 4, {1, 2, 3, 4})},
                      BadWav{"ThreeChannels", riff(1, 3, 8000, 16, {0, 0, 0, 0, 0, 0})},
                      BadWav{"RateZero", riff(1, 1, 0, 16, {0, 0})},
                      BadWav{"TwelveBits", riff(1, 1, 8000, 12, {0, 0})},
                      BadWav{"WrongBlockSize", riff(1, 2, 8000, 16, {0, 0, 0, 0}, 3)},
                      BadWav{"NoSamples", riff(1, 1, 8000, 16, {})},
                      BadWav{"CutInTheFormat", cut(riff(1, 1, 8000, 16, {0, 0}), 30)},
                      BadWav{"NoDataChunk", cut(riff(1, 1, 8000, 16, {0, 0}), 48)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Ogg Vorbis ----

TEST(OggVorbis, RoundTripKeepsLayoutLengthAndLoudness) {
    const Pcm source = tone(0.5, 2);
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(eng::desktop::encodeOggVorbis(source, 0.4f, ogg));
    ASSERT_EQ(bytesOf(ogg).substr(0, 4), "OggS");
    Pcm pcm;
    std::string why;
    ASSERT_TRUE(decodeSound(ogg, pcm, &why)) << why;
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.rate, kRate);
    EXPECT_EQ(pcm.frames(), source.frames());
    double a = 0, b = 0;
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        a += double(source.samples[i]) * source.samples[i];
        b += double(pcm.samples[i]) * pcm.samples[i];
    }
    // Vorbis is lossy, so samples are not compared one by one. Both sums run over the same number
    // of samples, so the root of their ratio is the ratio of the two RMS values, allowed to be 10
    // % off.
    EXPECT_NEAR(std::sqrt(b / a), 1.0, 0.1);
}

TEST(OggVorbis, DamagedStreamsNeverCrash) {
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(eng::desktop::encodeOggVorbis(tone(0.3), 0.2f, ogg));
    // Cut at every few hundred bytes, and garbled in the middle: each must either decode
    // to something or fail with a reason.
    for (size_t keep = 4; keep < ogg.size(); keep += 301) {
        Pcm pcm;
        std::string why;
        const bool ok =
            decodeSound(std::vector<uint8_t>(ogg.begin(), ogg.begin() + keep), pcm, &why);
        EXPECT_TRUE(ok || !why.empty()) << "cut at " << keep;
    }
    std::vector<uint8_t> garbled = ogg;
    // Changes every seventh byte of the middle third and leaves the start of the stream intact.
    // XOR with a nonzero value is certain to alter the byte.
    for (size_t i = garbled.size() / 3; i < garbled.size() * 2 / 3; i += 7) garbled[i] ^= 0x5A;
    Pcm pcm;
    // Either outcome is accepted here, so the result is not looked at; what must hold is the limit
    // on decoded frames.
    decodeSound(garbled, pcm);
    EXPECT_LE(pcm.frames(), eng::desktop::kMaxDecodedFrames);
}

// ---- the OpenAL device ----

class OpenAl : public ::testing::Test {
protected:
    // The temporary directory is the only search path, so a test can find just the files it has
    // shipped itself. Without loopback support the skip returns before anything is installed.
    void SetUp() override {
        device = OpenAlDevice::openLoopback(kRate);
        if (!device) GTEST_SKIP() << "this OpenAL library has no loopback output";
        eng::Files::get().reset();
        eng::Files::get().setSearchPaths({dir.path()});
        device->install();
    }
    // Also runs after a skip in SetUp, when `device` is null and resetting it does nothing.
    void TearDown() override {
        device.reset();
        eng::Files::get().reset();
        eng::Audio::get().reset();
    }

    // Encodes the tone and writes it under `name`. The `ogg` flag alone picks the encoder; the
    // name plays no part in that.
    void ship(const std::string& name, const Pcm& pcm, bool ogg = false) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ogg ? eng::desktop::encodeOggVorbis(pcm, 0.3f, bytes)
                        : eng::desktop::encodeWav(pcm, bytes));
        ASSERT_TRUE(dir.write(name, bytesOf(bytes)));
    }

    // Mixes `seconds` of output in frame-sized steps, running the device's update
    // between them as the ticker would; the loudness (RMS) of each step.
    std::vector<double> listen(double seconds) {
        // 22050 / 60 is cut to 367 whole frames, so the buffer holds 734 samples, left and right
        // interleaved. The RMS is taken over both channels together. One step spans more than
        // seven periods of the tone, which keeps the levels of a steady tone close to each other.
        const int step = kRate / 60;
        std::vector<double> levels;
        std::vector<int16_t> buffer(static_cast<size_t>(step) * 2);
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            device->update(1.0f / 60);
            device->render(buffer.data(), step);
            double sum = 0;
            for (int16_t s : buffer) sum += double(s) * s;
            levels.push_back(std::sqrt(sum / buffer.size()));
        }
        return levels;
    }

    TempDir dir;
    std::unique_ptr<OpenAlDevice> device;
};

// The caller asks for an .m4a name while only a .wav exists, so the sound is heard only if the
// lookup tries other extensions. Listening for 0.3 s goes well past the 0.1 s tone, so the last
// step must be silent.
TEST_F(OpenAl, EffectNamedM4aPlaysTheShippedFileOnceThenFallsSilent) {
    ship("sound_tic.wav", tone(0.1));
    const int id = eng::Audio::get().playEffect("sound_tic.m4a");
    EXPECT_GT(id, 0);
    EXPECT_EQ(device->effectsPlaying(), 1);
    const std::vector<double> levels = listen(0.3);
    EXPECT_GT(levels[1], 1000);
    EXPECT_LT(levels.back(), 1);
    EXPECT_EQ(device->effectsPlaying(), 0);
}

TEST_F(OpenAl, OggEffectPlaysAndStopEffectSilencesIt) {
    ship("sound_boom.ogg", tone(1.0));
    const int id = eng::Audio::get().playEffect("sound_boom.m4a");
    ASSERT_GT(id, 0);
    EXPECT_GT(listen(0.1).back(), 1000);
    eng::Audio::get().stopEffect(id);
    EXPECT_LT(listen(0.05).back(), 1);
}

// Two seconds hold more than six passes of the 0.3 s track, hence at least five restarts. Each
// step after the first must be loud, so a silent step at a restart fails the test.
TEST_F(OpenAl, LoopingMusicRestartsWithoutAGap) {
    ship("music_main.wav", tone(0.3, 2));
    eng::Audio::get().playMusic("music_main.m4a", true);
    const std::vector<double> levels = listen(2.0);
    EXPECT_TRUE(eng::Audio::get().isMusicPlaying());
    EXPECT_GE(device->musicRestarts(), 5);
    EXPECT_GT(device->musicBuffersQueued(), 4) << "buffers are refilled as they play";
    for (size_t i = 1; i < levels.size(); ++i) ASSERT_GT(levels[i], 1000) << "step " << i;
}

// No one stops the music: the 0.4 s track must run out by itself, and the rest of the 1.2 s leaves
// time to notice it.
TEST_F(OpenAl, MusicWithoutLoopEndsAndStopsPlaying) {
    ship("music_end.ogg", tone(0.4), true);
    eng::Audio::get().playMusic("music_end.m4a", false);
    EXPECT_TRUE(eng::Audio::get().isMusicPlaying());
    const std::vector<double> levels = listen(1.2);
    EXPECT_GT(levels[2], 1000);
    EXPECT_LT(levels.back(), 1);
    EXPECT_FALSE(eng::Audio::get().isMusicPlaying());
    EXPECT_EQ(device->musicRestarts(), 0);
}

TEST_F(OpenAl, PausedMusicIsSilentUntilResumed) {
    ship("music_main.wav", tone(0.5, 2));
    eng::Audio::get().playMusic("music_main.m4a", true);
    listen(0.1);
    eng::Audio::get().pauseMusic();
    EXPECT_FALSE(eng::Audio::get().isMusicPlaying());
    // The pause lasts twice the length of the 0.5 s track, so a stream that kept advancing would
    // have passed its end.
    EXPECT_LT(listen(1.0).back(), 1) << "a paused stream does not run dry or restart";
    eng::Audio::get().resumeMusic();
    EXPECT_TRUE(eng::Audio::get().isMusicPlaying());
    EXPECT_GT(listen(0.1).back(), 1000);
}

// The measurements together take less than the 1 s track, so its loop point does not fall into
// them.
TEST_F(OpenAl, VolumesScaleWhatIsHeard) {
    ship("music_main.wav", tone(1.0));
    eng::Audio::get().playMusic("music_main.m4a", true);
    const double full = listen(0.1).back();
    eng::Audio::get().setMusicVolume(0.5f);
    const double half = listen(0.1).back();
    EXPECT_NEAR(half / full, 0.5, 0.05);
    eng::Audio::get().setMusicVolume(0);
    EXPECT_LT(listen(0.1).back(), 1);

    // Music is still at volume 0, so anything heard now would come from the effect. The effect
    // lasts longer than the listening, so the silence cannot be its end.
    ship("sound_tic.wav", tone(1.0));
    eng::Audio::get().setEffectsVolume(0);
    eng::Audio::get().playEffect("sound_tic.m4a");
    EXPECT_LT(listen(0.1).back(), 1);
}

TEST_F(OpenAl, MissingOrBrokenFilesPlayNothingAndAreLoggedOnce) {
    std::vector<std::string> lines;
    auto old = eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    ASSERT_TRUE(dir.write("sound_bad.wav", "RIFF....WAVEjunk"));
    EXPECT_EQ(eng::Audio::get().playEffect("sound_none.m4a"), 0);
    EXPECT_EQ(eng::Audio::get().playEffect("sound_none.m4a"), 0);
    EXPECT_EQ(eng::Audio::get().playEffect("sound_bad.m4a"), 0);
    eng::Audio::get().playMusic("music_none.m4a", true);
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the
    // installed sink refers to the local `lines`.
    eng::setLogSink(old);
    EXPECT_FALSE(eng::Audio::get().isMusicPlaying());
    EXPECT_LT(listen(0.1).back(), 1);
    // Four failed plays give three lines, because the second request for sound_none.m4a is not
    // logged again. For the broken file the line names the .wav that was found, not the .m4a asked
    // for.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("sound_none.m4a"), std::string::npos);
    EXPECT_NE(lines[1].find("sound_bad.wav"), std::string::npos);
    EXPECT_NE(lines[2].find("music_none.m4a"), std::string::npos);
}

// No output is rendered between the starts, so none of the 1 s effects can have ended by itself.
// Each of the 40 starts still gets an id, counted from 1, while only 24 effects remain playing.
TEST_F(OpenAl, ManyEffectsAtOnceTakeOverTheOldest) {
    ship("sound_tic.wav", tone(1.0));
    int last = 0;
    for (int i = 0; i < 40; ++i) last = eng::Audio::get().playEffect("sound_tic.m4a");
    EXPECT_EQ(last, 40);
    EXPECT_EQ(device->effectsPlaying(), 24);
}

// An unknown output name must give null, not some other output in its place.
TEST(OpenAlOutput, NamedOutputThatIsNotThereGivesNoDevice) {
    EXPECT_EQ(OpenAlDevice::open("Morselmaw test: no such output"), nullptr);
}

}  // namespace
}  // namespace test
