/*
 * Passes the game's music and effect requests to one current device and keeps the volumes that
 * outlive a change of device. Audio checks arguments first, dropping empty file names and clamping
 * volumes, so a device sees only usable values. mDevice is never null: it points at the built-in
 * recorder until setDevice swaps in another. The recorder makes no sound but tracks enough state
 * to answer isMusicPlaying. Names travel through Audio unresolved; findSoundFile is the separate
 * step that turns one into an existing path.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Ticker.h"

namespace eng {
namespace {

std::string withExtension(const std::string& file, const char* extension) {
    const size_t slash = file.find_last_of('/');
    const size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/tic" has no extension and becomes
    // "a.b/tic.ogg", while "a.b/tic.m4a" loses ".m4a" first.
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? file.substr(0, dot) : file) + extension;
}

}  // namespace

std::string findSoundFile(const std::string& file) {
    const Files& files = Files::get();
    // Order is priority: the name as given wins over the .ogg variant, and that over the .wav one.
    for (const std::string& name :
         {file, withExtension(file, ".ogg"), withExtension(file, ".wav")}) {
        const std::string path = files.fullPath(name);
        if (!path.empty() && files.exists(path)) return path;
    }
    return {};
}
namespace {

float clampVolume(float v) {
    // Every comparison with NaN is false, so the negated test catches it where `v <= 0` would let
    // it through.
    if (!(v > 0)) return 0;  // also NaN
    return std::min(v, 1.0f);
}

std::string volumeText(const char* what, float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %g", what, static_cast<double>(v));
    return buf;
}

}  // namespace

// ---- Recording device ----------------------------------------------------------------

void RecordingAudioDevice::playMusic(const std::string& file, bool loop) {
    mCalls.push_back("playMusic " + file + " loop=" + (loop ? "1" : "0"));
    mMusic = file;
    mLoop = loop;
    mPaused = false;
}

void RecordingAudioDevice::stopMusic() {
    mCalls.emplace_back("stopMusic");
    mMusic.clear();
    mPaused = false;
}

void RecordingAudioDevice::pauseMusic() {
    mCalls.emplace_back("pauseMusic");
    // Pausing with nothing loaded is logged but leaves the flag clear, so musicPaused() stays
    // false.
    if (!mMusic.empty()) mPaused = true;
}

void RecordingAudioDevice::resumeMusic() {
    mCalls.emplace_back("resumeMusic");
    mPaused = false;
}

bool RecordingAudioDevice::isMusicPlaying() const {
    return !mMusic.empty() && !mPaused;
}

int RecordingAudioDevice::playEffect(const std::string& file) {
    mCalls.push_back("playEffect " + file);
    // Ids count up from 1, which keeps 0 free to mean that nothing played.
    return mNextEffect++;
}

void RecordingAudioDevice::stopEffect(int id) {
    mCalls.push_back("stopEffect " + std::to_string(id));
}

void RecordingAudioDevice::setMusicVolume(float volume) {
    mCalls.push_back(volumeText("setMusicVolume", volume));
}

void RecordingAudioDevice::setEffectsVolume(float volume) {
    mCalls.push_back(volumeText("setEffectsVolume", volume));
}

void RecordingAudioDevice::preloadEffect(const std::string& file) {
    mCalls.push_back("preloadEffect " + file);
}

int RecordingAudioDevice::effectCount(const std::string& file) const {
    // Must match the line playEffect records exactly, since whole lines are compared.
    const std::string line = "playEffect " + file;
    return static_cast<int>(std::count(mCalls.begin(), mCalls.end(), line));
}

void RecordingAudioDevice::finishMusic() {
    if (!mLoop) mMusic.clear();
}

void RecordingAudioDevice::reset() {
    *this = RecordingAudioDevice();
}

// ---- Front ---------------------------------------------------------------------------

Audio& Audio::get() {
    static Audio audio;
    return audio;
}

void Audio::setDevice(AudioDevice* device) {
    AudioDevice* next = device ? device : &mRecorder;
    if (next == mDevice) return;
    // The old device is still called here, so it must be alive when its replacement is installed.
    if (mDevice->isMusicPlaying()) mDevice->stopMusic();
    mDevice = next;
    mDevice->setMusicVolume(mMusicVolume);
    mDevice->setEffectsVolume(mEffectsVolume);
    // Looks the singleton up on each tick, so updates reach whichever device is current then.
    ticker().addSystem("audio", [](float dt) { Audio::get().update(dt); });
}

void Audio::playMusic(const std::string& file, bool loop) {
    if (file.empty()) {
        log("Audio: playMusic without a file");
        return;
    }
    mDevice->playMusic(file, loop);
}

void Audio::stopMusic() {
    mDevice->stopMusic();
}
void Audio::pauseMusic() {
    mDevice->pauseMusic();
}
void Audio::resumeMusic() {
    mDevice->resumeMusic();
}
bool Audio::isMusicPlaying() const {
    return mDevice->isMusicPlaying();
}

int Audio::playEffect(const std::string& file) {
    if (file.empty()) {
        log("Audio: playEffect without a file");
        return 0;
    }
    return mDevice->playEffect(file);
}

void Audio::stopEffect(int id) {
    // Drops the 0 of a failed playEffect, so callers can pass its result on unchecked.
    if (id > 0) mDevice->stopEffect(id);
}

void Audio::setMusicVolume(float volume) {
    // Stores the clamped value, so 1.7 reads back as 1 and a device installed later receives 1
    // too.
    mMusicVolume = clampVolume(volume);
    mDevice->setMusicVolume(mMusicVolume);
}

void Audio::setEffectsVolume(float volume) {
    mEffectsVolume = clampVolume(volume);
    mDevice->setEffectsVolume(mEffectsVolume);
}

void Audio::preloadEffect(const std::string& file) {
    if (file.empty()) return;
    mDevice->preloadEffect(file);
}

void Audio::update(float dt) {
    mDevice->update(dt);
}

void Audio::reset() {
    if (mDevice != &mRecorder && mDevice->isMusicPlaying()) mDevice->stopMusic();
    mDevice = &mRecorder;
    // The volumes below are set directly, not through the setters, which would add lines to the
    // freshly emptied log.
    mRecorder.reset();
    mMusicVolume = 1;
    mEffectsVolume = 1;
}

}  // namespace eng
