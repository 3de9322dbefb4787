// Web Audio playback: the page holds the decoded sounds and the playing sources; this
// side reads the files and keeps the ids.
#include "platform/web/WebAudio.h"

#include <emscripten.h>

#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"

namespace eng::web {
namespace {

// Everything lives in one object on the page. Sounds are decoded asynchronously; a sound
// asked for before it is ready plays when it is (an effect only if it is still fresh, so
// a late one does not sound out of step).
EM_JS(void, web_audio_init, (), {
    if (window.morselmawAudio) return;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) {
        // With null here the other functions on the page do nothing: web_audio_has() answers 1, so
        // load() succeeds without reading a file and the game runs silent.
        window.morselmawAudio = null;
        return;
    }
    const ctx = new Ctx();
    // Silent until the player's first touch, whatever the browser would allow.
    ctx.suspend();
    const a = {
        ctx : ctx,
        music : ctx.createGain(),
        effects : ctx.createGain(),
        buffers : new Map(),   // path -> AudioBuffer
        pending : new Map(),   // path -> Promise
        sources : new Map(),   // effect id -> source
        song : null,           // {path, loop, source, startedAt, offset, paused, ended}
    };
    a.music.connect(ctx.destination);
    a.effects.connect(ctx.destination);
    a.decode = function(path, bytes) {
        if (a.buffers.has(path) || a.pending.has(path)) return;
        const p = ctx.decodeAudioData(bytes.buffer).then(function(buffer) {
            a.buffers.set(path, buffer);
            a.pending.delete(path);
            return buffer;
        }, function(e) {
            // A failed path is forgotten, so the next load() reads and decodes it again. Resolving
            // to null makes whenReady() skip the sounds that were waiting for it.
            a.pending.delete(path);
            console.warn("morselmaw: the sound " + path + " cannot be decoded: " + e);
            return null;
        });
        a.pending.set(path, p);
    };
    a.whenReady = function(path, fn) {
        if (a.buffers.has(path)) { fn(a.buffers.get(path), true); return; }
        const p = a.pending.get(path);
        if (p) p.then(function(b) { if (b) fn(b, false); });
    };
    a.startSong = function(song, offset) {
        const buffer = a.buffers.get(song.path);
        if (!buffer) return;
        const s = ctx.createBufferSource();
        s.buffer = buffer;
        s.loop = song.loop;
        s.connect(a.music);
        s.onended = function() {
            if (a.song === song && song.source === s && !song.loop && !song.paused) song.ended = true;
        };
        // offset is the total time played, not a place in the sound, and a loop can carry it past
        // the end. A 30 s loop paused after 70 s resumes at 10 s; startedAt is set 70 s back, so a
        // pause 5 s later yields 75.
        s.start(0, offset % buffer.duration);
        song.source = s;
        song.startedAt = ctx.currentTime - offset;
    };
    a.stopSong = function() {
        const song = a.song;
        a.song = null;
        if (song && song.source) {
            song.source.onended = null;
            try { song.source.stop(); } catch (e) {}
        }
    };
    window.morselmawAudio = a;
});

EM_JS(int, web_audio_has, (const char* path), {
    const a = window.morselmawAudio;
    if (!a) return 1;  // no Web Audio: nothing to load either
    const p = UTF8ToString(path);
    return a.buffers.has(p) || a.pending.has(p) ? 1 : 0;
});

// slice() copies the bytes out of the program's memory: load() frees its vector on return, while
// decoding goes on afterwards, and decodeAudioData() takes over the whole buffer it is given.
EM_JS(void, web_audio_decode, (const char* path, const uint8_t* bytes, int length), {
    const a = window.morselmawAudio;
    if (!a) return;
    a.decode(UTF8ToString(path), HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, web_audio_resume, (), {
    const a = window.morselmawAudio;
    if (a && a.ctx.state === "suspended") a.ctx.resume();
});

EM_JS(void, web_audio_suspend, (), {
    const a = window.morselmawAudio;
    if (a && a.ctx.state === "running") a.ctx.suspend();
});

EM_JS(void, web_audio_play_music, (const char* path, int loop), {
    const a = window.morselmawAudio;
    if (!a) return;
    a.stopSong();
    const song = {path : UTF8ToString(path), loop : !!loop, source : null, startedAt : 0,
                  offset : 0, paused : false, ended : false};
    a.song = song;
    a.whenReady(song.path, function() {
        // The player may have changed, paused or resumed the song during decoding. A song paused
        // before it was ready is started by resume; if resume came before the buffer did, it
        // started nothing and this call does it.
        if (a.song === song && !song.paused && !song.source) a.startSong(song, 0);
    });
});

EM_JS(void, web_audio_stop_music, (), {
    const a = window.morselmawAudio;
    if (a) a.stopSong();
});

EM_JS(void, web_audio_pause_music, (), {
    const a = window.morselmawAudio;
    const song = a && a.song;
    if (!song || song.paused) return;
    song.paused = true;
    if (song.source) {
        song.offset = a.ctx.currentTime - song.startedAt;
        song.source.onended = null;
        try { song.source.stop(); } catch (e) {}
        song.source = null;
    }
});

EM_JS(void, web_audio_resume_music, (), {
    const a = window.morselmawAudio;
    const song = a && a.song;
    if (!song || !song.paused) return;
    song.paused = false;
    if (!song.ended) a.startSong(song, song.offset);
});

// A song counts as playing from the moment it is asked for, also while it is still being decoded.
EM_JS(int, web_audio_music_playing, (), {
    const a = window.morselmawAudio;
    const song = a && a.song;
    return song && !song.paused && !song.ended ? 1 : 0;
});

EM_JS(void, web_audio_play_effect, (int id, const char* path), {
    const a = window.morselmawAudio;
    if (!a) return;
    const asked = a.ctx.currentTime;
    a.whenReady(UTF8ToString(path), function(buffer, atOnce) {
        // The context's clock is used, which stands still while suspended. An effect asked for at
        // 2.0 s and ready at 2.2 s plays; ready at 2.3 s it is dropped.
        if (!atOnce && a.ctx.currentTime - asked > 0.25) return;
        const s = a.ctx.createBufferSource();
        s.buffer = buffer;
        s.connect(a.effects);
        // A source removes itself when it ends, so stopping an old id finds nothing and returns.
        s.onended = function() { a.sources.delete(id); };
        a.sources.set(id, s);
        s.start();
    });
});

EM_JS(void, web_audio_stop_effect, (int id), {
    const a = window.morselmawAudio;
    const s = a && a.sources.get(id);
    if (!s) return;
    a.sources.delete(id);
    try { s.stop(); } catch (e) {}
});

// The gains sit between the sources and the output, so a new volume reaches sounds already
// playing.
EM_JS(void, web_audio_volume, (int music, double volume), {
    const a = window.morselmawAudio;
    if (a) (music ? a.music : a.effects).gain.value = volume;
});

}  // namespace

WebAudioDevice::WebAudioDevice() {
    web_audio_init();
}

// The page's object and its decoded buffers stay behind, and web_audio_init() of a later device
// takes them up again.
WebAudioDevice::~WebAudioDevice() {
    uninstall();
    web_audio_stop_music();
}

void WebAudioDevice::install() {
    if (mInstalled) return;
    mInstalled = true;
    Audio::get().setDevice(this);
}

void WebAudioDevice::uninstall() {
    if (!mInstalled) return;
    mInstalled = false;
    if (&Audio::get().device() == this) Audio::get().setDevice(nullptr);
}

void WebAudioDevice::unlock() {
    if (mUnlocked) return;
    mUnlocked = true;
    web_audio_resume();
}

// Coming back resumes sound just if unlock() has already run, so a page hidden and shown before
// the first touch stays silent.
void WebAudioDevice::suspend(bool hidden) {
    if (hidden) {
        web_audio_suspend();
    } else if (mUnlocked) {
        web_audio_resume();
    }
}

// True means the page has the sound, is decoding it or has no Web Audio; it does not promise that
// the decoding works. False means the file could not be read.
bool WebAudioDevice::load(const std::string& path) {
    if (web_audio_has(path.c_str())) return true;
    std::vector<uint8_t> bytes;
    if (!Files::get().readAll(path, bytes)) return false;
    web_audio_decode(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

void WebAudioDevice::playMusic(const std::string& file, bool loop) {
    const std::string path = findSoundFile(file);
    if (path.empty() || !load(path)) {
        log("WebAudio: no music \"%s\"", file.c_str());
        // A song that cannot be loaded still ends the previous one, as a successful call would.
        web_audio_stop_music();
        return;
    }
    web_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudioDevice::stopMusic() {
    web_audio_stop_music();
}

void WebAudioDevice::pauseMusic() {
    web_audio_pause_music();
}

void WebAudioDevice::resumeMusic() {
    web_audio_resume_music();
}

bool WebAudioDevice::isMusicPlaying() const {
    return web_audio_music_playing() != 0;
}

int WebAudioDevice::playEffect(const std::string& file) {
    const std::string path = findSoundFile(file);
    // 0 tells the caller that no sound was asked for; a file that later fails to decode has an id
    // all the same.
    if (path.empty() || !load(path)) return 0;
    const int id = mNextEffect++;
    web_audio_play_effect(id, path.c_str());
    return id;
}

void WebAudioDevice::stopEffect(int id) {
    web_audio_stop_effect(id);
}

void WebAudioDevice::setMusicVolume(float volume) {
    web_audio_volume(1, static_cast<double>(volume));
}

void WebAudioDevice::setEffectsVolume(float volume) {
    web_audio_volume(0, static_cast<double>(volume));
}

void WebAudioDevice::preloadEffect(const std::string& file) {
    const std::string path = findSoundFile(file);
    // Decoding starts now, so a later playEffect() can start at once instead of risking the 0.25 s
    // limit. A file that cannot be read is passed over without a message.
    if (!path.empty()) load(path);
}

}  // namespace eng::web
