#pragma once
// Decoding of the game's sound files into 16-bit PCM: RIFF WAV (8, 16, 24 and 32-bit
// integer or 32-bit float, mono or stereo) and Ogg Vorbis (mono or stereo). Packaged
// sounds can be replaced by downloaded packages, so the input is treated as untrusted:
// every failure is a false or null return with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::desktop {

struct Pcm {
    int channels = 0;              // 1 or 2
    int rate = 0;                  // frames per second
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// Longest sound decoded whole (effects): ten minutes at 48 kHz.
constexpr size_t kMaxDecodedFrames = 48000u * 600u;

// A sound read piece by piece (music).
class SoundStream {
public:
    virtual ~SoundStream() = default;
    // WAV or Ogg Vorbis, told apart by their signatures.
    static std::unique_ptr<SoundStream> open(std::vector<uint8_t> bytes,
                                             std::string* error = nullptr);

    int channels() const { return mChannels; }
    int rate() const { return mRate; }
    // Up to `frames` frames into `out` (frames × channels samples); 0 at the end, or when
    // the data turns out to be broken (logged once).
    virtual size_t read(int16_t* out, size_t frames) = 0;
    // Back to the first frame (looping music).
    virtual bool rewind() = 0;

protected:
    int mChannels = 0;
    int mRate = 0;
};

bool decodeWav(const uint8_t* data, size_t size, Pcm& out, std::string* error = nullptr);
// Decodes a whole sound, WAV or Ogg Vorbis.
bool decodeSound(std::vector<uint8_t> bytes, Pcm& out, std::string* error = nullptr);

// Encodes as 16-bit PCM WAV, or as Ogg Vorbis at a quality of -0.1 (smallest) to 1 (best);
// for the sounds our tools make and for tests.
bool encodeWav(const Pcm& pcm, std::vector<uint8_t>& out);
bool encodeOggVorbis(const Pcm& pcm, float quality, std::vector<uint8_t>& out);

}  // namespace eng::desktop
