// WAV parsing, the Ogg Vorbis stream over libvorbisfile, and whole-file decoding.
#include "platform/desktop/SoundFile.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

namespace eng::desktop {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxRate = 192000;

// The result is always false, so a caller can set the reason and leave in one statement. `error`
// may be null.
bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct WavFormat {
    uint16_t format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Reads the body of a "fmt " chunk; `size` bytes at `p` must be readable. On true, channels are 1
// or 2 and blockAlign is above zero and matches the sample size, which decodeWav() relies on when
// it divides by it and steps through the data.
bool readFormat(const uint8_t* p, uint32_t size, WavFormat& f, std::string* error) {
    if (size < 16) return fail(error, "the WAV format chunk is too short");
    f.format = le16(p);
    f.channels = le16(p + 2);
    // Capped before the cast, so a huge rate stays positive and fails the range check below
    // instead of turning negative.
    f.rate = static_cast<int>(std::min<uint32_t>(le32(p + 4), INT32_MAX));
    f.blockAlign = le16(p + 12);
    f.bits = le16(p + 14);
    // The extensible header names the real format in its sub-format GUID.
    if (f.format == kFormatExtensible) {
        if (size < 40) return fail(error, "the WAV extensible header is too short");
        // The first two bytes of the GUID, at offset 24, hold the ordinary format tag.
        f.format = le16(p + 24);
    }
    if (f.format != kFormatPcm && f.format != kFormatFloat) {
        return fail(error, "the WAV data is compressed (only PCM and float are played)");
    }
    if (f.channels < 1 || f.channels > 2) return fail(error, "the WAV file is not mono or stereo");
    if (f.rate < 1 || f.rate > kMaxRate) return fail(error, "the WAV sample rate is out of range");
    const bool intBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    if ((f.format == kFormatPcm && !intBits) || (f.format == kFormatFloat && f.bits != 32)) {
        return fail(error, "the WAV sample size is not supported");
    }
    // 16-bit stereo needs 2 * 16 / 8 = 4 bytes per frame. Padded layouts are turned away, because
    // the samples are read back to back.
    if (f.blockAlign != f.channels * f.bits / 8) return fail(error, "the WAV block size is wrong");
    return true;
}

// Brings one sample to 16 bits; `p` must have f.bits / 8 readable bytes.
int16_t toSample(const uint8_t* p, const WavFormat& f) {
    if (f.format == kFormatFloat) {
        float v = 0;
        const uint32_t bits = le32(p);
        std::memcpy(&v, &bits, sizeof v);
        // NaN has no place in the range and could not be rounded; infinity also becomes silence
        // rather than full scale.
        if (!std::isfinite(v)) return 0;
        v = std::clamp(v, -1.0f, 1.0f);
        return static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    switch (f.bits) {
        case 8:
            // 8-bit WAV is unsigned with silence at 128: 0 gives -32768, 128 gives 0 and 255 gives
            // 32512.
            return static_cast<int16_t>((p[0] - 128) * 256);
        case 16:
            return static_cast<int16_t>(le16(p));
        case 24:
            // Keeps the upper 16 bits and drops the low byte; the 32-bit case below drops two.
            return static_cast<int16_t>(le16(p + 1));
        default:
            return static_cast<int16_t>(le16(p + 2));
    }
}

// ---- streams ----

class PcmStream final : public SoundStream {
public:
    explicit PcmStream(Pcm pcm) : mPcm(std::move(pcm)) {
        mChannels = mPcm.channels;
        mRate = mPcm.rate;
    }
    size_t read(int16_t* out, size_t frames) override {
        // mAt does not pass the end, so the difference cannot wrap; at the end it is 0, which
        // tells the caller that the stream is over.
        const size_t n = std::min(frames, mPcm.frames() - mAt);
        const size_t c = static_cast<size_t>(mChannels);
        std::copy_n(mPcm.samples.data() + mAt * c, n * c, out);
        mAt += n;
        return n;
    }
    bool rewind() override {
        mAt = 0;
        return true;
    }

private:
    Pcm mPcm;
    size_t mAt = 0;
};

// libvorbisfile reading from memory.
class VorbisStream final : public SoundStream {
public:
    explicit VorbisStream(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    ~VorbisStream() override {
        // Only a file that opened needs clearing; after a failed ov_open_callbacks there is
        // nothing left to release.
        if (mOpen) ov_clear(&mFile);
    }

    bool open(std::string* error) {
        // There is no close callback, as the bytes belong to this object. `this` is handed over as
        // the data source, so the stream must keep its address once open.
        const ov_callbacks callbacks = {&VorbisStream::readCb, &VorbisStream::seekCb, nullptr,
                                        &VorbisStream::tellCb};
        if (ov_open_callbacks(this, &mFile, nullptr, 0, callbacks) != 0) {
            return fail(error, "not an Ogg Vorbis stream");
        }
        mOpen = true;
        const vorbis_info* info = ov_info(&mFile, -1);
        if (!info || info->channels < 1 || info->channels > 2) {
            return fail(error, "the Ogg Vorbis stream is not mono or stereo");
        }
        if (info->rate < 1 || info->rate > kMaxRate) {
            return fail(error, "the Ogg Vorbis sample rate is out of range");
        }
        mChannels = info->channels;
        mRate = static_cast<int>(info->rate);
        return true;
    }

    // Returns whole frames, fewer than asked only when the stream ends or breaks. ov_read may
    // deliver less than requested at a time, hence the loop.
    size_t read(int16_t* out, size_t frames) override {
        if (mBroken) return 0;
        const size_t frameBytes = static_cast<size_t>(mChannels) * sizeof(int16_t);
        char* dst = reinterpret_cast<char*>(out);
        size_t want = frames * frameBytes, got = 0;
        while (got < want) {
            int section = 0;
            const int ask = static_cast<int>(std::min<size_t>(want - got, 1 << 16));
            // Asks for little-endian, two bytes per sample, signed; `n` counts bytes, not frames.
            const long n = ov_read(&mFile, dst + got, ask, 0, 2, 1, &section);
            if (n == OV_HOLE) continue;  // a gap in the data: carry on after it
            if (n < 0) {
                log("Ogg Vorbis stream is broken (error %ld); it ends here", n);
                mBroken = true;
                break;
            }
            if (n == 0) break;
            // A chained stream may change its layout; the rest cannot be played as one.
            const vorbis_info* info = ov_info(&mFile, section);
            // `got` is not advanced, so this section's data is left out of the result while what
            // came before is kept.
            if (!info || info->channels != mChannels) {
                mBroken = true;
                break;
            }
            got += static_cast<size_t>(n);
        }
        return got / frameBytes;
    }

    bool rewind() override {
        if (!mOpen) return false;
        // Clears the broken mark, so the part before a break can be played again when the music
        // loops.
        mBroken = false;
        return ov_raw_seek(&mFile, 0) == 0;
    }

private:
    static size_t readCb(void* ptr, size_t size, size_t count, void* self) {
        auto* s = static_cast<VorbisStream*>(self);
        if (size == 0) return 0;
        // Like fread, whole items only, and 0 at the end. With 10 bytes left and a size of 4, two
        // items are copied.
        const size_t n = std::min(count, (s->mBytes.size() - s->mAt) / size);
        std::memcpy(ptr, s->mBytes.data() + s->mAt, n * size);
        s->mAt += n * size;
        return n;
    }
    static int seekCb(void* self, ogg_int64_t offset, int whence) {
        auto* s = static_cast<VorbisStream*>(self);
        const auto end = static_cast<ogg_int64_t>(s->mBytes.size());
        ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(s->mAt)
                           : whence == SEEK_END ? end
                                                : 0;
        const ogg_int64_t to = base + offset;
        // A refused seek leaves the position unchanged. The end itself is allowed, since
        // libvorbisfile seeks there to learn the length.
        if (to < 0 || to > end) return -1;
        s->mAt = static_cast<size_t>(to);
        return 0;
    }
    static long tellCb(void* self) {
        return static_cast<long>(static_cast<VorbisStream*>(self)->mAt);
    }

    std::vector<uint8_t> mBytes;
    size_t mAt = 0;
    OggVorbis_File mFile{};
    bool mOpen = false;
    bool mBroken = false;
};

bool isWav(const std::vector<uint8_t>& b) {
    return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}
bool isOgg(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}

}  // namespace

// Walks the RIFF chunks, skipping unknown ones, and converts the first data chunk. `out` is filled
// only after the checks have passed, so a failure leaves it empty.
bool decodeWav(const uint8_t* data, size_t size, Pcm& out, std::string* error) {
    out = Pcm{};
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return fail(error, "not a RIFF WAVE file");
    }
    WavFormat f;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        const size_t length = le32(chunk + 4);
        const size_t available = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length > available) return fail(error, "the WAV format chunk is cut short");
            if (!readFormat(chunk + 8, static_cast<uint32_t>(length), f, error)) return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail(error, "the WAV data comes before its format");
            // Recorders that could not seek back leave the length open: take what is there.
            const size_t bytes = std::min(length, available);
            // A partial frame at the end is dropped: 10 bytes at 4 per frame give 2 frames.
            const size_t frames = bytes / static_cast<size_t>(f.blockAlign);
            if (frames == 0) return fail(error, "the WAV file holds no samples");
            if (frames > kMaxDecodedFrames) return fail(error, "the WAV file is too long");
            const size_t sampleBytes = static_cast<size_t>(f.bits / 8);
            out.channels = f.channels;
            out.rate = f.rate;
            out.samples.resize(frames * static_cast<size_t>(f.channels));
            const uint8_t* p = chunk + 8;
            for (size_t i = 0; i < out.samples.size(); ++i, p += sampleBytes) {
                out.samples[i] = toSample(p, f);
            }
            return true;
        }
        // A skipped chunk that claims to run past the end leaves nothing further to find.
        if (length > available) break;
        // A length of 5 moves on by 8 + 5 + 1 = 14 bytes.
        at += 8 + length + (length & 1);  // chunks are padded to even sizes
    }
    return fail(error,
                haveFormat ? "the WAV file has no data chunk" : "the WAV file has no format");
}

// Picks the decoder by the leading bytes, not by the file name. Ogg Vorbis stays compressed and is
// decoded as it is read; WAV is converted whole up front.
std::unique_ptr<SoundStream> SoundStream::open(std::vector<uint8_t> bytes, std::string* error) {
    if (isOgg(bytes)) {
        auto stream = std::make_unique<VorbisStream>(std::move(bytes));
        if (!stream->open(error)) return nullptr;
        return stream;
    }
    if (!isWav(bytes)) {
        fail(error, "neither a WAV nor an Ogg Vorbis file");
        return nullptr;
    }
    Pcm pcm;
    if (!decodeWav(bytes.data(), bytes.size(), pcm, error)) return nullptr;
    return std::make_unique<PcmStream>(std::move(pcm));
}

bool decodeSound(std::vector<uint8_t> bytes, Pcm& out, std::string* error) {
    out = Pcm{};
    if (isWav(bytes)) return decodeWav(bytes.data(), bytes.size(), out, error);
    auto stream = SoundStream::open(std::move(bytes), error);
    if (!stream) return false;
    out.channels = stream->channels();
    out.rate = stream->rate();
    const size_t chunk = 4096;
    size_t frames = 0;
    for (;;) {
        // Grows by a chunk per round because the length is not known ahead. read() may fill less,
        // so the next round continues at the real frame count, and the resize after the loop cuts
        // off the unused rest.
        out.samples.resize((frames + chunk) * static_cast<size_t>(out.channels));
        const size_t n =
            stream->read(out.samples.data() + frames * static_cast<size_t>(out.channels), chunk);
        frames += n;
        if (n == 0) break;
        // Checked in the loop so that memory stays bounded: at most one chunk beyond the limit is
        // decoded.
        if (frames > kMaxDecodedFrames) {
            out = Pcm{};
            return fail(error, "the sound is too long to decode whole");
        }
    }
    out.samples.resize(frames * static_cast<size_t>(out.channels));
    if (frames == 0) {
        out = Pcm{};
        return fail(error, "the sound holds no samples");
    }
    return true;
}

}  // namespace eng::desktop
