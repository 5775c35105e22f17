// The audio backend used when there is no sound system: plays nothing, but hands out ids and keeps
// the state that the game can ask about, so that the game behaves the same with and without sound.
#pragma once

#include "engine/services/AudioEngine.h"

#include <set>
#include <string>

namespace eng {

class SilentAudioBackend : public AudioBackend {
public:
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
    void setBackgroundMusicVolume(float volume) override { m_musicVolume = volume; }
    float backgroundMusicVolume() const { return m_musicVolume; }

    // Looping effects count as active until stopped; one-shot effects have no length here, so
    // they are never active.
    bool isEffectActive(unsigned id) const { return m_looping.count(id) != 0; }
    bool isBackgroundMusicPaused() const { return m_musicPaused; }
    const std::string& backgroundMusicPath() const { return m_musicPath; }

private:
    unsigned m_nextId = 1;
    std::set<unsigned> m_looping;
    std::string m_musicPath;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1.0f;
};

} // namespace eng
