// Sound effects and background music. The SDL_mixer backend registers itself at start-up; without
// it (headless tools, tests) a silent backend that keeps the bookkeeping is used. Never fails the game.
#pragma once

#include <memory>
#include <string>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();
    // Takes ownership; nullptr restores the silent backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return m_backend.get(); }

    // Paths are resource names resolved through FileUtils; returns the id of this start (never 0
    // for a started effect; 0 when the file is missing).
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

private:
    AudioEngine();
    std::unique_ptr<AudioBackend> m_backend;
};

} // namespace eng
