// The audio front end: resolves resource names and forwards to the installed backend.
#include "engine/services/AudioEngine.h"

#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"
#include "engine/services/SilentAudioBackend.h"

#include <algorithm>

namespace eng {

namespace {
// Owns the one audio engine, made on first request and dropped by destroyInstance(), after which
// the next request builds a fresh one. Sound names go through the file lookup first, and only
// names that resolve reach the backend; the remaining calls are mostly passed straight on. A
// backend is present from construction onwards, so the forwarding methods use it without a null
// check.
std::unique_ptr<AudioEngine> g_instance;
}

AudioEngine* AudioEngine::getInstance() {
    if (!g_instance) g_instance.reset(new AudioEngine());
    return g_instance.get();
}

void AudioEngine::destroyInstance() { g_instance.reset(); }

AudioEngine::AudioEngine() : m_backend(std::make_unique<SilentAudioBackend>()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (m_backend) {
        // The outgoing backend is silenced, and its music data released, while it is still owned
        // here; the assignment below destroys it.
        m_backend->stopAllEffects();
        m_backend->stopBackgroundMusic(true);
    }
    m_backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    // The engine, not the backend, remembers the music level, so a newly installed backend has to
    // be told it.
    m_backend->setBackgroundMusicVolume(m_musicVolume);
}

std::string AudioEngine::resolve(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) serviceLog("AUDIO: sound file %s not found", path.c_str());
    return full;
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::string full = resolve(path);
    // 0 is the "nothing started" id, which stopEffect() ignores, so callers may pass the result
    // back unchecked.
    if (full.empty()) return 0;
    // Out-of-range pan and gain are pulled to the nearest limit (a pan of 1.5 plays as 1), while
    // pitch goes to the backend as given.
    if (pan < -1.0f) pan = -1.0f;
    if (pan > 1.0f) pan = 1.0f;
    if (gain < 0.0f) gain = 0.0f;
    if (gain > 1.0f) gain = 1.0f;
    return m_backend->playEffect(full, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(unsigned id) {
    if (id != 0) m_backend->stopEffect(id);
}
void AudioEngine::stopAllEffects() { m_backend->stopAllEffects(); }
void AudioEngine::pauseAllEffects() { m_backend->pauseAllEffects(); }
void AudioEngine::resumeAllEffects() { m_backend->resumeAllEffects(); }

void AudioEngine::preloadEffect(const std::string& path) {
    std::string full = resolve(path);
    if (!full.empty()) m_backend->preloadEffect(full);
}

void AudioEngine::unloadEffect(const std::string& path) {
    // Looks the name up directly rather than through resolve(), so unloading a sound that cannot
    // be found logs nothing.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (!full.empty()) m_backend->unloadEffect(full);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string full = resolve(path);
    if (full.empty()) return;
    m_backend->playBackgroundMusic(full, loop);
}

void AudioEngine::pauseBackgroundMusic() { m_backend->pauseBackgroundMusic(); }
void AudioEngine::resumeBackgroundMusic() { m_backend->resumeBackgroundMusic(); }
void AudioEngine::stopBackgroundMusic(bool releaseData) { m_backend->stopBackgroundMusic(releaseData); }
bool AudioEngine::isBackgroundMusicPlaying() const { return m_backend->isBackgroundMusicPlaying(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Stored before it is forwarded, so that backgroundMusicVolume() and a later setBackend() see
    // the clamped level: 1.4 is kept as 1.
    m_musicVolume = std::clamp(volume, 0.0f, 1.0f);
    m_backend->setBackgroundMusicVolume(m_musicVolume);
}

} // namespace eng
