/*
 * Plays streamed music and short effects through OpenAL. One source is fed from a rotating set of
 * buffers for music, and a fixed pool of sources, the voices, plays effects whose decoded samples
 * stay cached by name. Starting music fills the buffers and starts the source; after that,
 * update() must keep coming to take back played buffers, refill them from the stream and notice
 * the end. The OpenAL objects and playback flags live in State, whose destructor also cleans up
 * after an opening that failed halfway.
 */
#include "platform/desktop/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/desktop/SoundFile.h"

namespace eng::desktop {
namespace {

// With kSecondsPerBuffer this sets how late update() may come: 4 buffers of 0.25 s hold at most
// one second of sound before the source runs dry.
constexpr int kMusicBuffers = 4;
constexpr int kVoices = 24;
constexpr double kSecondsPerBuffer = 0.25;

ALenum formatOf(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Sounds play flat, in the middle: a 2D game has no listener to place them around.
void makeFlat(ALuint source) {
    // Relative to the listener at offset zero means exactly at the listener, and a rolloff of 0
    // takes distance out of the volume.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
}

// The sound libraries print every backend they try and fail on a machine without sound
// (build machines, headless runs); that is expected, and the game says it once itself.
class QuietErrors {
public:
    // Points file descriptor 2 at /dev/null, which also silences libraries that write past stdio.
    // This holds for the whole process, so keep the object's life short. Flushing first sends text
    // already buffered to the real stderr.
    QuietErrors() {
        std::fflush(stderr);
        mSaved = dup(STDERR_FILENO);
        const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Without a saved copy there would be no way back, so stderr is then left as it is.
        if (mSaved >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietErrors() {
        if (mSaved < 0) return;
        // Flushed while still redirected, so that text buffered in the meantime is dropped with
        // the rest.
        std::fflush(stderr);
        dup2(mSaved, STDERR_FILENO);
        close(mSaved);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int mSaved = -1;
};

}  // namespace

struct OpenAlDevice::State {
    struct Voice {
        ALuint source = 0;
        int id = 0;  // 0 when free
        // Value of `plays` when the voice was started: an order number rather than a time,
        // compared to find the oldest.
        uint64_t started = 0;
    };
    struct Effect {
        ALuint buffer = 0;  // 0: the file is missing or undecodable (logged once)
    };

    // Order matters: AL calls act on the current context, a buffer cannot be deleted while a
    // source still uses it, and the context has to go before its device. Sources are therefore
    // stopped and deleted first, then the buffers.
    ~State() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& v : voices) {
                alSourceStop(v.source);
                alDeleteSources(1, &v.source);
            }
            if (music) {
                alSourceStop(music);
                alSourcei(music, AL_BUFFER, 0);
                alDeleteSources(1, &music);
                alDeleteBuffers(kMusicBuffers, buffers);
            }
            for (auto& [name, effect] : effects) {
                if (effect.buffer) alDeleteBuffers(1, &effect.buffer);
            }
            // A context must not be current when it is destroyed.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Expects `device` to be open. On false the caller just drops the State, whose destructor
    // releases what was made.
    bool start(const ALCint* attributes) {
        context = alcCreateContext(device, attributes);
        if (!context || !alcMakeContextCurrent(context)) return false;
        // Clears any older error, so that the single check after the generating calls speaks for
        // those calls alone.
        alGetError();
        alGenSources(1, &music);
        alGenBuffers(kMusicBuffers, buffers);
        voices.resize(kVoices);
        for (auto& v : voices) alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) return false;
        makeFlat(music);
        for (auto& v : voices) makeFlat(v.source);
        return true;
    }

    ALint sourceState(ALuint source) const {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    // Fills one music buffer; false when the music has nothing more to give.
    bool fill(ALuint buffer) {
        // Counted in frames, one sample per channel: 44100 Hz gives 11025 frames, which is 22050
        // samples in stereo.
        const size_t want = static_cast<size_t>(stream->rate() * kSecondsPerBuffer);
        scratch.resize(want * static_cast<size_t>(stream->channels()));
        size_t got = 0;
        bool rewound = false;
        // Reads may come up short, so it goes on until the buffer is full, across the loop point
        // if need be. A looping music of 4410 frames fills 11025 as 4410 + 4410 + 2205, with two
        // rewinds, so even a very short loop has no silence in it.
        while (got < want) {
            const size_t n = stream->read(
                scratch.data() + got * static_cast<size_t>(stream->channels()), want - got);
            got += n;
            if (n > 0) {
                rewound = false;
                continue;
            }
            // An empty stream must not spin: one rewind without data ends it.
            if (!loop || rewound || !stream->rewind()) {
                streamEnded = true;
                break;
            }
            rewound = true;
            ++restarts;
        }
        // An end met after some data still queues the shorter buffer; false comes only when there
        // was nothing at all. 26460 frames without looping give buffers of 11025, 11025 and 4410,
        // and the fourth call returns false.
        if (got == 0) return false;
        // OpenAL copies the samples, so `scratch` can be overwritten by the next fill.
        alBufferData(
            buffer, formatOf(stream->channels()), scratch.data(),
            static_cast<ALsizei>(got * static_cast<size_t>(stream->channels()) * sizeof(int16_t)),
            stream->rate());
        alSourceQueueBuffers(music, 1, &buffer);
        ++queued;
        return true;
    }

    // Stopping comes first because a source that plays or is paused refuses a change of its
    // buffer. Setting buffer 0 then empties the whole queue, played or not, which leaves all the
    // music buffers free to be filled again. The counters `queued` and `restarts` are kept until
    // the next playMusic().
    void clearMusic() {
        alSourceStop(music);
        alSourcei(music, AL_BUFFER, 0);
        stream.reset();
        paused = false;
        streamEnded = false;
    }

    ALuint effectBuffer(const std::string& file) {
        if (auto it = effects.find(file); it != effects.end()) return it->second.buffer;
        // The entry is made before loading, with buffer 0, so a failure is remembered too: later
        // calls return 0 at once without reading the file or logging again. The key is the name
        // asked for, not the resolved path.
        Effect& effect = effects[file];
        const std::string path = OpenAlDevice::resolve(file);
        std::vector<uint8_t> bytes;
        if (path.empty() || !Files::get().readAll(path, bytes)) {
            log("Audio: no sound file for \"%s\"; it plays nothing", file.c_str());
            return 0;
        }
        Pcm pcm;
        std::string why;
        if (!decodeSound(std::move(bytes), pcm, &why)) {
            log("Audio: \"%s\" cannot be played: %s", path.c_str(), why.c_str());
            return 0;
        }
        // Drops errors left by earlier calls, which would otherwise be blamed on this file below.
        alGetError();
        alGenBuffers(1, &effect.buffer);
        alBufferData(effect.buffer, formatOf(pcm.channels), pcm.samples.data(),
                     static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.rate);
        if (alGetError() != AL_NO_ERROR) {
            log("Audio: \"%s\" could not be loaded into the sound device", path.c_str());
            alDeleteBuffers(1, &effect.buffer);
            effect.buffer = 0;
        }
        return effect.buffer;
    }

    // A voice whose sound has run out keeps its id, so the source is asked as well. With all 24
    // voices playing, the one with the lowest `started` is returned and the caller cuts it off.
    Voice& freeVoice() {
        for (auto& v : voices) {
            if (v.id == 0 || sourceState(v.source) != AL_PLAYING) return v;
        }
        // All busy: the oldest effect gives way.
        return *std::min_element(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) {
            return a.started < b.started;
        });
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool isLoopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    bool installed = false;

    ALuint music = 0;
    ALuint buffers[kMusicBuffers] = {};
    std::unique_ptr<SoundStream> stream;
    std::vector<int16_t> scratch;
    bool loop = false;
    bool paused = false;
    // The stream has no more to give, though up to a second of queued sound may still be playing.
    bool streamEnded = false;
    // A running total since playMusic(), not the present length of the queue, which is asked of
    // OpenAL where it is needed.
    int queued = 0;
    int restarts = 0;
    float musicVolume = 1;

    std::vector<Voice> voices;
    std::unordered_map<std::string, Effect> effects;
    float effectsVolume = 1;
    int nextId = 1;
    uint64_t plays = 0;
};

OpenAlDevice::OpenAlDevice(std::unique_ptr<State> state) : mState(std::move(state)) {}

std::unique_ptr<OpenAlDevice> OpenAlDevice::open(const std::string& deviceName) {
    auto state = std::make_unique<State>();
    {
        // Limited to this block so that stderr works again before a failure is logged.
        const QuietErrors quiet;
        state->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!state->device) {
        log("Audio: no sound output%s%s; the game plays silently",
            deviceName.empty() ? "" : " named ", deviceName.c_str());
        return nullptr;
    }
    if (!state->start(nullptr)) {
        log("Audio: the sound output could not be set up; the game plays silently");
        return nullptr;
    }
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(state)));
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openLoopback(int sampleRate) {
    // The loopback functions belong to an extension and are looked up at run time instead of being
    // linked.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto state = std::make_unique<State>();
    state->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !state->renderSamples) return nullptr;
    state->device = openLoop(nullptr);
    if (!state->device) return nullptr;
    state->isLoopback = true;
    // Key and value pairs ended by a 0. Stereo and 16-bit fix the layout that render() writes.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    if (!state->start(attributes)) return nullptr;
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(std::move(state)));
}

OpenAlDevice::~OpenAlDevice() {
    // Runs before mState is destroyed, so the engine is not left with a pointer to a device that
    // is gone.
    uninstall();
}

void OpenAlDevice::install() {
    Audio::get().setDevice(this);
    mState->installed = true;
}

void OpenAlDevice::uninstall() {
    if (!mState->installed) return;
    mState->installed = false;
    // Another device may have been set since install(); that one stays in place.
    if (&Audio::get().device() == this) Audio::get().setDevice(nullptr);
}

std::string OpenAlDevice::resolve(const std::string& file) {
    return findSoundFile(file);
}

// ---- music ----

void OpenAlDevice::playMusic(const std::string& file, bool loop) {
    State& s = *mState;
    // The old music ends even when the new file turns out to be missing or unplayable.
    s.clearMusic();
    s.queued = 0;
    s.restarts = 0;
    const std::string path = resolve(file);
    std::vector<uint8_t> bytes;
    if (path.empty() || !Files::get().readAll(path, bytes)) {
        log("Audio: no music file for \"%s\"; no music plays", file.c_str());
        return;
    }
    std::string why;
    s.stream = SoundStream::open(std::move(bytes), &why);
    if (!s.stream) {
        log("Audio: music \"%s\" cannot be played: %s", path.c_str(), why.c_str());
        return;
    }
    // Has to be set before the first fill, which may already reach the end of a short music.
    s.loop = loop;
    for (ALuint buffer : s.buffers) {
        if (!s.fill(buffer)) break;
    }
    if (s.queued == 0) {
        log("Audio: music \"%s\" holds no sound", path.c_str());
        s.stream.reset();
        return;
    }
    alSourcef(s.music, AL_GAIN, s.musicVolume);
    alSourcePlay(s.music);
}

void OpenAlDevice::stopMusic() {
    mState->clearMusic();
}

void OpenAlDevice::pauseMusic() {
    State& s = *mState;
    if (!s.stream || s.paused) return;
    alSourcePause(s.music);
    s.paused = true;
}

void OpenAlDevice::resumeMusic() {
    State& s = *mState;
    if (!s.stream || !s.paused) return;
    s.paused = false;
    alSourcePlay(s.music);
}

bool OpenAlDevice::isMusicPlaying() const {
    const State& s = *mState;
    if (!s.stream || s.paused) return false;
    // While the stream has more, the music counts as playing even if the source has run dry for a
    // moment, since update() will start it again.
    if (!s.streamEnded) return true;
    ALint queuedNow = 0;
    alGetSourcei(s.music, AL_BUFFERS_QUEUED, &queuedNow);
    return s.sourceState(s.music) == AL_PLAYING && queuedNow > 0;
}

void OpenAlDevice::update(float dt) {
    (void)dt;
    State& s = *mState;
    if (!s.stream || s.paused) return;
    ALint processed = 0;
    alGetSourcei(s.music, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(s.music, 1, &buffer);
        // Once the stream has ended, played buffers are taken off without being replaced, so the
        // queue drains to zero.
        if (!s.streamEnded) s.fill(buffer);
    }
    ALint queuedNow = 0;
    alGetSourcei(s.music, AL_BUFFERS_QUEUED, &queuedNow);
    // A frame that came too late lets the queue run dry; the source then stops and has
    // to be started again once it has data.
    if (queuedNow > 0 && s.sourceState(s.music) != AL_PLAYING) alSourcePlay(s.music);
    // Only now has the last queued sound been heard, so the stream can be let go.
    if (queuedNow == 0 && s.streamEnded) s.clearMusic();
}

void OpenAlDevice::setMusicVolume(float volume) {
    mState->musicVolume = volume;
    alSourcef(mState->music, AL_GAIN, volume);
}

// ---- effects ----

int OpenAlDevice::playEffect(const std::string& file) {
    State& s = *mState;
    const ALuint buffer = s.effectBuffer(file);
    if (!buffer) return 0;
    State::Voice& v = s.freeVoice();
    // A voice taken from a running effect must be stopped before it accepts another buffer.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(v.source, AL_GAIN, s.effectsVolume);
    alSourcePlay(v.source);
    v.id = s.nextId++;
    if (s.nextId <= 0) s.nextId = 1;
    v.started = ++s.plays;
    return v.id;
}

void OpenAlDevice::stopEffect(int id) {
    for (auto& v : mState->voices) {
        // A reused voice carries a new id, so an old id cannot stop the effect that took its
        // place.
        if (v.id != id) continue;
        alSourceStop(v.source);
        v.id = 0;
    }
}

void OpenAlDevice::setEffectsVolume(float volume) {
    mState->effectsVolume = volume;
    // Reaches effects already sounding too; later ones get the stored value when they start.
    for (auto& v : mState->voices) alSourcef(v.source, AL_GAIN, volume);
}

void OpenAlDevice::preloadEffect(const std::string& file) {
    // Loads and caches the sound, so the first playEffect() needs no file access or decoding.
    mState->effectBuffer(file);
}

// ---- tests ----

bool OpenAlDevice::render(int16_t* out, int frames) {
    // `out` needs room for 2 * frames samples, as the mix is stereo: 512 frames take 1024.
    if (!mState->isLoopback || frames <= 0) return false;
    mState->renderSamples(mState->device, out, frames);
    return true;
}

int OpenAlDevice::musicBuffersQueued() const {
    return mState->queued;
}
int OpenAlDevice::musicRestarts() const {
    return mState->restarts;
}
int OpenAlDevice::effectsPlaying() const {
    int n = 0;
    for (const auto& v : mState->voices) {
        // The id alone would also count effects that have finished, because only stopEffect() sets
        // it back to 0.
        n += v.id != 0 && mState->sourceState(v.source) == AL_PLAYING;
    }
    return n;
}

}  // namespace eng::desktop
