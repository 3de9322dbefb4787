// Any bytes as a WAV or Ogg Vorbis sound, decoded whole (effects) and streamed (music,
// read, rewound and read again): no crash, no hang, and what decodes has one or two
// channels, a rate and whole frames.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "platform/desktop/SoundFile.h"

namespace sound = eng::desktop;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::vector<uint8_t> bytes(data, data + size);
    sound::Pcm pcm;
    if (sound::decodeSound(bytes, pcm)) {
        if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0 ||
            pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0 ||
            pcm.frames() > sound::kMaxDecodedFrames) {
            std::abort();
        }
    }
    std::unique_ptr<sound::SoundStream> stream = sound::SoundStream::open(bytes);
    if (!stream) return 0;
    if (stream->channels() < 1 || stream->channels() > 2) std::abort();
    std::vector<int16_t> buffer(4096 * 2);
    for (int pass = 0; pass < 2; ++pass) {
        // Bounded, so a stream that never ends cannot hang the run.
        for (int piece = 0; piece < 64 && stream->read(buffer.data(), 4096) > 0; ++piece) {
        }
        if (!stream->rewind()) break;
    }
    return 0;
}
