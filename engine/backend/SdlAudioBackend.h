// Sound through SDL2_mixer: effects (wav, mp3, ogg) with an id per start, gain and pan, stop one or
// all, pause and resume; one looping background track. Without a sound device it switches to SDL's
// "dummy" audio driver, and if even that fails it stays silent: it never fails the game.
#pragma once

#include "engine/services/AudioEngine.h"

#include <memory>
#include <string>

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    // Opens the audio device (44.1 kHz stereo, 16-bit) on SDL's chosen driver, falling back to
    // "dummy". Main thread only.
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Creates the backend and hands it to the AudioEngine singleton.
    static void install();

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk", ...); "" when silent.
    const std::string& driverName() const;
    static constexpr int kChannels = 32;  // effects playing at once; the oldest gives way

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic(bool releaseData) override;
    bool isBackgroundMusicPlaying() const override;
    void setBackgroundMusicVolume(float volume) override;

    // True while the effect of this start is audible or paused (false once it ended or was stopped).
    bool isEffectPlaying(unsigned id) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace eng
