#pragma once
// The engine's audio device over OpenAL Soft. Effects are decoded whole once and kept;
// music is streamed: four buffers of a quarter second each are queued and refilled by
// update(), which the engine's ticker calls every frame, and a looping music rewinds its
// stream when it reaches the end, so the loop restarts without a gap.
//
// The game names its sounds ".m4a"; the asset set ships Ogg Vorbis or WAV files of the
// same base name, and the first of "name", "base.ogg", "base.wav" found in the asset
// search path is played. A missing or undecodable file is logged once and plays nothing.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Audio.h"

namespace eng::desktop {

class OpenAlDevice final : public AudioDevice {
public:
    // The named output ("" = the system's default); nullptr (logged) when there is none.
    static std::unique_ptr<OpenAlDevice> open(const std::string& deviceName = "");
    // An output that mixes into memory on demand (render()) instead of a sound card, for
    // tests; nullptr when the OpenAL library lacks loopback devices.
    static std::unique_ptr<OpenAlDevice> openLoopback(int sampleRate = 44100);
    ~OpenAlDevice() override;
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    // Makes it (or stops it being) the engine's audio device.
    void install();
    void uninstall();

    void playMusic(const std::string& file, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;
    int playEffect(const std::string& file) override;
    void stopEffect(int id) override;
    void setMusicVolume(float volume) override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& file) override;
    void update(float dt) override;

    // Loopback devices only: mixes the next `frames` stereo frames of 16-bit samples.
    bool render(int16_t* out, int frames);
    // Music buffers queued since the last playMusic, and how often a looping music went
    // back to its start.
    int musicBuffersQueued() const;
    int musicRestarts() const;
    // Effects sounding now.
    int effectsPlaying() const;
    // The asset file a sound name plays ("" when none is shipped).
    static std::string resolve(const std::string& file);

    struct State;

private:
    explicit OpenAlDevice(std::unique_ptr<State> state);
    std::unique_ptr<State> mState;
};

}  // namespace eng::desktop
