// Writing sounds: 16-bit PCM WAV and Ogg Vorbis through libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

#include "platform/desktop/SoundFile.h"

namespace eng::desktop {
namespace {

// Little-endian, as RIFF wants; bits above the low 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

bool usable(const Pcm& pcm) {
    return (pcm.channels == 1 || pcm.channels == 2) && pcm.rate > 0 && pcm.frames() > 0;
}

// Every libvorbis and libogg object of one encoding, released together.
struct VorbisEncoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool infoReady = false, dspReady = false;

    // Releases in reverse order of setup, since the analysis state refers to `info`. The flags
    // keep it from clearing what start() did not reach; the comment needs none because it begins
    // zeroed.
    ~VorbisEncoder() {
        if (dspReady) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        if (infoReady) vorbis_info_clear(&info);
    }

    bool start(const Pcm& pcm, float quality) {
        vorbis_info_init(&info);
        infoReady = true;
        vorbis_comment_init(&comment);
        if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) return false;
        if (vorbis_analysis_init(&dsp, &info) != 0) return false;
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, 0x4d6d);
        dspReady = true;
        return true;
    }

    // Copies at once: the page points into memory of the Ogg stream, which later calls may reuse.
    void append(const ogg_page& page, std::vector<uint8_t>& out) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }

    // Writes the three Vorbis header packets, which a decoder needs before any audio. Flushing
    // forces out an unfilled page, so the audio packets start on a fresh one.
    void headers(std::vector<uint8_t>& out) {
        ogg_packet id, comments, code;
        vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &code);
        ogg_stream_packetin(&stream, &id);
        ogg_stream_packetin(&stream, &comments);
        ogg_stream_packetin(&stream, &code);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) append(page, out);
    }

    // Moves whatever the analysis has ready into pages.
    void drain(std::vector<uint8_t>& out) {
        ogg_packet packet;
        ogg_page page;
        // Samples become blocks, blocks become packets, packets become pages. Each loop runs until
        // its stage has nothing ready, and a part-filled page stays in the Ogg stream for a later
        // call.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(page, out);
            }
        }
    }

    void finish(std::vector<uint8_t>& out) {
        // Writing zero frames marks the end of the sound, which lets libvorbis release its last
        // blocks and flag the final packet. The flush then writes the page that drain() left
        // unfilled.
        vorbis_analysis_wrote(&dsp, 0);
        drain(out);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) append(page, out);
    }
};

}  // namespace

bool encodeWav(const Pcm& pcm, std::vector<uint8_t>& out) {
    out.clear();
    if (!usable(pcm)) return false;
    const auto bytes = static_cast<uint32_t>(pcm.samples.size() * sizeof(int16_t));
    const auto channels = static_cast<uint32_t>(pcm.channels);
    putTag(out, "RIFF");
    // Size of all that follows this field: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header, plus the samples.
    put32(out, 36 + bytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, channels);
    put32(out, static_cast<uint32_t>(pcm.rate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400. The field after it is the
    // size of one frame, here 4.
    put32(out, static_cast<uint32_t>(pcm.rate) * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, bytes);
    for (int16_t s : pcm.samples) put16(out, static_cast<uint16_t>(s));
    return true;
}

bool encodeOggVorbis(const Pcm& pcm, float quality, std::vector<uint8_t>& out) {
    out.clear();
    if (!usable(pcm)) return false;
    VorbisEncoder enc;
    if (!enc.start(pcm, std::clamp(quality, -0.1f, 1.0f))) return false;
    enc.headers(out);
    const size_t frames = pcm.frames(), chunk = 1024;
    const auto channels = static_cast<size_t>(pcm.channels);
    // Feeds the encoder in small pieces and drains after each, so it need not buffer the whole
    // sound. 2500 frames go in as 1024, 1024 and 452.
    for (size_t at = 0; at < frames; at += chunk) {
        const size_t n = std::min(chunk, frames - at);
        float** planes = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
        for (size_t f = 0; f < n; ++f) {
            for (size_t c = 0; c < channels; ++c) {
                // From interleaved to one plane per channel, scaled to [-1, 1): in stereo, frame 3
                // of the right channel is sample 7.
                planes[c][f] = pcm.samples[(at + f) * channels + c] / 32768.0f;
            }
        }
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
        enc.drain(out);
    }
    enc.finish(out);
    return true;
}

}  // namespace eng::desktop
