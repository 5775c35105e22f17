// The silent audio backend: ids and music state without a sound device.
#include "engine/services/SilentAudioBackend.h"

namespace eng {

// Answers audio calls by changing state alone. Starting an effect takes the next id, a looping one
// is remembered in a set until it is stopped, and the music calls only touch a path and two flags.
unsigned SilentAudioBackend::playEffect(const std::string&, bool loop, float, float, float) {
    unsigned id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;  // 0 means "not started"
    if (loop) m_looping.insert(id);
    return id;
}

void SilentAudioBackend::stopEffect(unsigned id) { m_looping.erase(id); }
void SilentAudioBackend::stopAllEffects() { m_looping.clear(); }
void SilentAudioBackend::pauseAllEffects() {}
void SilentAudioBackend::resumeAllEffects() {}
void SilentAudioBackend::preloadEffect(const std::string&) {}
void SilentAudioBackend::unloadEffect(const std::string&) {}

void SilentAudioBackend::playBackgroundMusic(const std::string& path, bool) {
    m_musicPath = path;
    m_musicPlaying = true;
    m_musicPaused = false;
}

void SilentAudioBackend::pauseBackgroundMusic() {
    // Pausing with no music playing is ignored, so the paused flag is only ever set together with
    // the playing flag.
    if (m_musicPlaying) m_musicPaused = true;
}

void SilentAudioBackend::resumeBackgroundMusic() { m_musicPaused = false; }

void SilentAudioBackend::stopBackgroundMusic(bool) {
    m_musicPlaying = false;
    m_musicPaused = false;
}

bool SilentAudioBackend::isBackgroundMusicPlaying() const { return m_musicPlaying; }

} // namespace eng
