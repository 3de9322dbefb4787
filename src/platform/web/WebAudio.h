#pragma once
// Sound in the browser through Web Audio: each file is read from the asset search path
// (findSoundFile) and decoded by the browser once;
// effects play as one-shot sources, the music as one source that loops or ends. The page
// may sound only after the player's first touch or click: until then everything is
// scheduled on a suspended context and nothing is heard. Main thread only.
#include <string>

#include "engine/Audio.h"

namespace eng::web {

class WebAudioDevice final : public AudioDevice {
public:
    WebAudioDevice();
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    void install();
    void uninstall();
    // A touch, click or key press happened: the browser now lets the page sound.
    void unlock();
    // The page was hidden (true) or shown again (false).
    void suspend(bool hidden);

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

private:
    // Hands the file's bytes to the page once; false when the file is missing.
    bool load(const std::string& path);

    bool mInstalled = false;
    bool mUnlocked = false;
    int mNextEffect = 1;
};

}  // namespace eng::web
