// Writes the binary seeds of the picture and sound fuzzers with the game's own encoders:
// small PNG and JPEG pictures (baseline, progressive, grey-looking, with alpha) and short
// WAV and Ogg Vorbis tones, mono and stereo. Run by hand when the seeds should change:
//   fuzz_make_seeds tests/fuzz/corpus
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "platform/desktop/SoundFile.h"

namespace {

// True only when the file opened, every byte was written and the close succeeded. fopen creates no
// folders, so a path into a missing one gives false.
bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the condition so that the file is closed even after a short write;
    // it can also report an error from flushing buffered bytes.
    return std::fclose(f) == 0 && ok;
}

// Fills RGBA bytes row by row. Red climbs with x and green with y; grey copies red into both other
// colours.
eng::Image picture(int w, int h, bool grey, bool alpha) {
    eng::Image image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Scales the last column to exactly 255: at width 8, x = 1 gives 36 and x = 7 gives
            // 255. The max avoids dividing by zero for a side of one pixel.
            const auto r = static_cast<uint8_t>(x * 255 / std::max(w - 1, 1));
            const auto g = grey ? r : static_cast<uint8_t>(y * 255 / std::max(h - 1, 1));
            // The cast wraps modulo 256 once x + y reaches 16.
            const auto b = grey ? r : static_cast<uint8_t>((x + y) * 16);
            const auto a = alpha ? static_cast<uint8_t>((x * 37 + y * 11) % 256) : uint8_t{255};
            image.rgba.insert(image.rgba.end(), {r, g, b, a});
        }
    }
    return image;
}

// Samples are interleaved, one per channel for each frame; channel 0 sounds at 440 Hz and channel
// 1 at 550 Hz.
eng::desktop::Pcm tone(int channels, int rate, int frames) {
    eng::desktop::Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            pcm.samples.push_back(static_cast<int16_t>(
                12000 * std::sin(2 * M_PI * (440.0 + 110 * c) * i / rate)));
        }
    }
    return pcm;
}

// A RIFF WAV of another sample format than the encoder's 16 bits: 8-bit unsigned
// (format 1) or 32-bit float (format 3), mono.
std::vector<uint8_t> wavOf(const eng::desktop::Pcm& pcm, bool floating) {
    const uint16_t bits = floating ? 32 : 8;
    const uint32_t bytes = static_cast<uint32_t>(pcm.samples.size() * bits / 8);
    std::vector<uint8_t> out;
    // Copies exactly four characters without the terminator, hence the trailing space in "fmt ".
    auto text = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    // Shifting out the low byte first gives the little-endian order RIFF needs on any host.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    u32(36 + bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(floating ? 3 : 1);
    u16(static_cast<uint16_t>(pcm.channels));
    u32(static_cast<uint32_t>(pcm.rate));
    u32(static_cast<uint32_t>(pcm.rate * pcm.channels * bits / 8));
    u16(static_cast<uint16_t>(pcm.channels * bits / 8));
    u16(bits);
    text("data");
    u32(bytes);
    for (int16_t sample : pcm.samples) {
        if (floating) {
            const float f = sample / 32768.0f;
            uint32_t raw;
            std::memcpy(&raw, &f, sizeof raw);
            u32(raw);
        } else {
            // Eight-bit WAV is unsigned with silence at 128: a sample of 12000 becomes 46 + 128 =
            // 174.
            out.push_back(static_cast<uint8_t>((sample >> 8) + 128));
        }
    }
    return out;
}

}  // namespace

// The Image and Sound folders must already exist under the given one. A failed seed does not stop
// the later ones, because &= still evaluates its right side, while && skips saving what failed to
// encode.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    std::vector<uint8_t> bytes;
    ok &= eng::encodePng(picture(8, 6, false, true), bytes) && save(dir + "/Image/rgba.png", bytes);
    ok &= eng::encodePng(picture(3, 3, true, false), bytes) && save(dir + "/Image/grey.png", bytes);
    ok &= eng::encodeJpeg(picture(16, 9, false, false), 80, bytes) &&
          save(dir + "/Image/baseline.jpg", bytes);
    ok &= eng::encodeJpeg(picture(17, 8, true, false), 60, bytes, true) &&
          save(dir + "/Image/progressive.jpg", bytes);
    ok &= eng::desktop::encodeWav(tone(1, 8000, 400), bytes) &&
          save(dir + "/Sound/mono.wav", bytes);
    ok &= eng::desktop::encodeWav(tone(2, 11025, 300), bytes) &&
          save(dir + "/Sound/stereo.wav", bytes);
    ok &= save(dir + "/Sound/unsigned8.wav", wavOf(tone(1, 8000, 200), false));
    ok &= save(dir + "/Sound/float32.wav", wavOf(tone(1, 8000, 200), true));
    ok &= eng::desktop::encodeOggVorbis(tone(1, 8000, 2000), -0.1f, bytes) &&
          save(dir + "/Sound/mono.ogg", bytes);
    ok &= eng::desktop::encodeOggVorbis(tone(2, 11025, 2000), -0.1f, bytes) &&
          save(dir + "/Sound/stereo.ogg", bytes);
    if (!ok) std::fprintf(stderr, "a seed could not be made\n");
    return ok ? 0 : 1;
}
