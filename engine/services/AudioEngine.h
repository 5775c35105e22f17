// Sound effects and background music. The SDL_mixer backend registers itself at start-up; without
// it (headless tools, tests) a silent backend that keeps the bookkeeping is used. Never fails the game.
// Main thread only.
#pragma once

#include <memory>
#include <string>

namespace eng {

// What a sound backend does. Paths handed to it are full file paths (already resolved).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns an id for this start, never 0 (every start gets a new id, even when the device is
    // silent); 0 only when the file cannot be decoded.
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;       // unknown or finished ids are ignored
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;  // stops its playing starts first
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;  // restarts from the top
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    // releaseData: also drop the decoded track (otherwise it stays loaded for the next play).
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    // True from play until stop (or the end of a track that does not loop), paused included.
    virtual bool isBackgroundMusicPlaying() const = 0;
    // The music's level, 0 to 1, for this and later tracks (effects keep their own gain).
    // A backend without a music level ignores it.
    virtual void setBackgroundMusicVolume(float volume) { (void)volume; }
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();
    // Takes ownership; nullptr restores the silent backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return m_backend.get(); }

    // Paths are resource names resolved through FileUtils; returns the id of this start (never 0
    // for a started effect; 0 when the file is missing). Pan -1 (left) to 1 (right), gain 0 to 1.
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
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying() const;
    // Clamped to 0..1; kept for later tracks and for a backend installed later.
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return m_musicVolume; }

private:
    AudioEngine();
    std::string resolve(const std::string& path) const;
    std::unique_ptr<AudioBackend> m_backend;
    float m_musicVolume = 1.0f;
};

} // namespace eng
