#pragma once
// Background music and sound effects. The game talks to `Audio::get()`; a backend
// installs the device that makes the sound (the desktop backend an OpenAL one). Until
// then, and on the headless backend, a recording device keeps a log of every call, so
// tests can assert what was played. Main thread only.
//
// File names are passed to the device as the game gives them ("music_main.m4a"); the
// device resolves them through the asset search path.
#include <string>
#include <vector>

namespace eng {

// The asset a sound name stands for, through the asset search path: the name as given,
// else with ".ogg", else with ".wav" in place of its extension; "" when none is shipped.
// (The game names ".m4a" files; the packaged sounds are Ogg Vorbis or WAV.)
std::string findSoundFile(const std::string& file);

// Implemented by a backend. Audio forwards every call after checking its arguments:
// volumes arrive clamped to 0..1 and file names are never empty.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts `file` from its beginning, replacing any music playing.
    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Music started, not stopped, not paused, and (without looping) not yet ended.
    virtual bool isMusicPlaying() const = 0;
    // Plays an effect once; returns an id (> 0) for stopEffect, 0 when it cannot play.
    virtual int playEffect(const std::string& file) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // Loads an effect ahead of its first use, so playing it does not stall a frame.
    virtual void preloadEffect(const std::string& file) = 0;
    // Once per frame (streaming music, reclaiming finished effects).
    virtual void update(float dt) { (void)dt; }
};

// The default device: plays nothing and records every call as one line, e.g.
// "playMusic music_main.m4a loop=1", "stopMusic", "pauseMusic", "resumeMusic",
// "playEffect sound_tic.m4a", "stopEffect 3", "setMusicVolume 0.5",
// "setEffectsVolume 1", "preloadEffect sound_tac.m4a".
class RecordingAudioDevice : public AudioDevice {
public:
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

    const std::vector<std::string>& calls() const { return mCalls; }
    void clearCalls() { mCalls.clear(); }
    // How often `file` was played as an effect since the last clearCalls().
    int effectCount(const std::string& file) const;
    const std::string& musicFile() const { return mMusic; }
    bool musicLoops() const { return mLoop; }
    bool musicPaused() const { return mPaused; }
    // Tests: a music played without looping reaches its end.
    void finishMusic();
    // Forgets calls and state.
    void reset();

private:
    std::vector<std::string> mCalls;
    std::string mMusic;  // "" when no music is playing or paused
    bool mLoop = false;
    bool mPaused = false;
    int mNextEffect = 1;
};

class Audio {
public:
    static Audio& get();

    // Installs a backend's device (the caller keeps ownership and uninstalls it before
    // destroying it); nullptr restores the recording device. Music on the old device
    // stops; the new one receives the current volumes.
    void setDevice(AudioDevice* device);
    AudioDevice& device() { return *mDevice; }
    // The default device, whether installed or not.
    RecordingAudioDevice& recorder() { return mRecorder; }

    void playMusic(const std::string& file, bool loop = true);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying() const;
    // 0 when nothing played (no file).
    int playEffect(const std::string& file);
    void stopEffect(int id);
    void setMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float musicVolume() const { return mMusicVolume; }
    float effectsVolume() const { return mEffectsVolume; }
    void preloadEffect(const std::string& file);

    // Called by the ticker once a device is installed.
    void update(float dt);
    // Tests: the recording device again, emptied, full volumes.
    void reset();

private:
    Audio() = default;

    RecordingAudioDevice mRecorder;
    AudioDevice* mDevice = &mRecorder;
    float mMusicVolume = 1;
    float mEffectsVolume = 1;
};

}  // namespace eng
