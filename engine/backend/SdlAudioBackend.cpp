// SDL2_mixer audio: device opening with the dummy fallback, effect channels with ids, one music track.
#include "engine/backend/SdlAudioBackend.h"

#include "engine/services/ServiceLog.h"
#include "engine/services/SilentAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

namespace eng {

struct SdlAudioBackend::State {
    bool open = false;            // a device (possibly the dummy one) is open
    bool sdlAudioInit = false;    // we hold one reference on SDL's audio subsystem
    std::string driver;
    SilentAudioBackend silent;    // stands in when no device could be opened at all

    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::set<std::string> failed;  // files that did not decode: logged once
    unsigned nextId = 1;
    std::vector<unsigned> channelIds = std::vector<unsigned>(kChannels, 0);  // id of each channel's start
    // Chunk last started on each channel. It stays set after the effect ends or is stopped, and
    // unloadEffect uses it to find the channels that may still read a chunk.
    std::vector<Mix_Chunk*> channelChunks = std::vector<Mix_Chunk*>(kChannels, nullptr);

    Mix_Music* music = nullptr;
    std::string musicPath;
    bool musicStarted = false;

    bool openDevice();
    void closeDevice();
    Mix_Chunk* chunkFor(const std::string& path);
    int channelOf(unsigned id) const;
    int freeChannel();
};

// On failure the reference on the audio subsystem is given back. SDL picks its driver when the
// subsystem starts, so the constructor's second attempt could not switch to the dummy driver if
// the first one had stayed up.
bool SdlAudioBackend::State::openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdlAudioInit = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInit = false;
        return false;
    }
    open = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "";
    Mix_AllocateChannels(kChannels);
    return true;
}

// Frees chunks and music while the mixer is still open, and drops the subsystem reference last
// because the mixer runs on top of it. Both flags are cleared, so a second call does nothing.
void SdlAudioBackend::State::closeDevice() {
    if (open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, chunk] : chunks) Mix_FreeChunk(chunk);
        chunks.clear();
        if (music) Mix_FreeMusic(music);
        music = nullptr;
        Mix_CloseAudio();
        Mix_Quit();
        open = false;
    }
    if (sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioInit = false;
}

// Returns the cached chunk or decodes the file on the spot, which delays the first playEffect of a
// sound that was not preloaded. After a failure the next call tries the file again, but only the
// first failure is logged.
Mix_Chunk* SdlAudioBackend::State::chunkFor(const std::string& path) {
    if (auto it = chunks.find(path); it != chunks.end()) return it->second;
    // wav, ogg and mp3 alike. The stream is closed here: with freesrc set, SDL_mixer 2.6 leaks it
    // for some undecodable files.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        if (failed.insert(path).second) serviceLog("AUDIO: %s cannot be decoded: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    chunks.emplace(path, chunk);
    return chunk;
}

int SdlAudioBackend::State::channelOf(unsigned id) const {
    // Unused and stopped channels hold 0, so without this check id 0 would match one of them.
    if (id == 0) return -1;
    for (int c = 0; c < kChannels; ++c)
        if (channelIds[c] == id) return c;
    return -1;
}

int SdlAudioBackend::State::freeChannel() {
    int oldest = 0;
    for (int c = 0; c < kChannels; ++c) {
        if (!Mix_Playing(c)) return c;  // paused channels count as playing and are kept
        // Ids count up from 1, so the smallest belongs to the earliest start: with 40, 7 and 12 on
        // busy channels, the one holding 7 is taken.
        if (channelIds[c] < channelIds[oldest]) oldest = c;
    }
    Mix_HaltChannel(oldest);  // all busy: the oldest start gives way
    return oldest;
}

SdlAudioBackend::SdlAudioBackend() : m_state(std::make_unique<State>()) {
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // WAV needs no decoder; a missing one shows when loading
    if (!m_state->openDevice()) {
        serviceLog("AUDIO: no sound device (%s); using the silent dummy driver", SDL_GetError());
        // The environment variable would win over an ordinary hint.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!m_state->openDevice()) serviceLog("AUDIO: even the dummy driver failed (%s); sound is off", SDL_GetError());
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // a later backend tries the real device again
    }
}

SdlAudioBackend::~SdlAudioBackend() { m_state->closeDevice(); }

void SdlAudioBackend::install() { AudioEngine::getInstance()->setBackend(std::make_unique<SdlAudioBackend>()); }

const std::string& SdlAudioBackend::driverName() const { return m_state->driver; }

// With an open device, returns the id of this start, or 0 when the file cannot be decoded or
// played.
unsigned SdlAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    State& s = *m_state;
    if (!s.open) return s.silent.playEffect(path, loop, pitch, pan, gain);
    Mix_Chunk* chunk = s.chunkFor(path);
    if (!chunk) return 0;
    const int c = s.freeChannel();
    Mix_Volume(c, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    // Linear pan: the far side falls to silence at ±1, the near side stays at full level.
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Pan 0.5 gives left 255 × 0.5 + 0.5 = 128 and right 255; pan -1 gives left 255 and right 0.
    const Uint8 left = static_cast<Uint8>(255.0f * (pan > 0.0f ? 1.0f - pan : 1.0f) + 0.5f);
    const Uint8 right = static_cast<Uint8>(255.0f * (pan < 0.0f ? 1.0f + pan : 1.0f) + 0.5f);
    Mix_SetPanning(c, left, right);  // 255/255 removes the effect
    // Volume and panning are set beforehand, so the sound starts with them. The count here means
    // extra repeats: 0 plays once, -1 repeats without end.
    if (Mix_PlayChannel(c, chunk, loop ? -1 : 0) < 0) {
        serviceLog("AUDIO: %s cannot be played: %s", path.c_str(), Mix_GetError());
        return 0;
    }
    const unsigned id = s.nextId++;
    // After the largest unsigned value the counter wraps to 0, which stands for no effect, so it
    // moves on to 1.
    if (s.nextId == 0) s.nextId = 1;
    s.channelIds[c] = id;
    s.channelChunks[c] = chunk;
    return id;
}

void SdlAudioBackend::stopEffect(unsigned id) {
    State& s = *m_state;
    if (!s.open) return s.silent.stopEffect(id);
    const int c = s.channelOf(id);
    if (c < 0) return;
    Mix_HaltChannel(c);
    s.channelIds[c] = 0;
}

bool SdlAudioBackend::isEffectPlaying(unsigned id) const {
    const State& s = *m_state;
    if (!s.open) return s.silent.isEffectActive(id);
    const int c = s.channelOf(id);
    // An effect that ended by itself still has its id on the channel, so the mixer must be asked
    // as well.
    return c >= 0 && Mix_Playing(c);
}

void SdlAudioBackend::stopAllEffects() {
    State& s = *m_state;
    if (!s.open) return s.silent.stopAllEffects();
    Mix_HaltChannel(-1);
    std::fill(s.channelIds.begin(), s.channelIds.end(), 0u);
}

void SdlAudioBackend::pauseAllEffects() {
    if (m_state->open) Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    if (m_state->open) Mix_Resume(-1);
}

void SdlAudioBackend::preloadEffect(const std::string& path) {
    if (m_state->open) m_state->chunkFor(path);
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
    State& s = *m_state;
    auto it = s.chunks.find(path);
    if (!s.open || it == s.chunks.end()) return;
    // One chunk can be playing on several channels at once, so the search does not stop at the
    // first match.
    for (int c = 0; c < kChannels; ++c) {
        if (s.channelChunks[c] == it->second) {
            Mix_HaltChannel(c);  // a chunk must not be freed while a channel plays it
            s.channelChunks[c] = nullptr;
            s.channelIds[c] = 0;
        }
    }
    Mix_FreeChunk(it->second);
    s.chunks.erase(it);
}

void SdlAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    State& s = *m_state;
    if (!s.open) return s.silent.playBackgroundMusic(path, loop);
    Mix_HaltMusic();
    s.musicStarted = false;
    // The same path keeps its loaded track and just restarts; another path frees the old track
    // before loading.
    if (s.music && s.musicPath != path) {
        Mix_FreeMusic(s.music);
        s.music = nullptr;
    }
    if (!s.music) {
        s.music = Mix_LoadMUS(path.c_str());
        if (!s.music) {
            serviceLog("AUDIO: music %s cannot be decoded: %s", path.c_str(), Mix_GetError());
            return;
        }
        s.musicPath = path;
    }
    // Unlike the effect call, this one takes the number of plays, so 1 means once.
    if (Mix_PlayMusic(s.music, loop ? -1 : 1) != 0) {
        serviceLog("AUDIO: music %s cannot be played: %s", path.c_str(), Mix_GetError());
        return;
    }
    s.musicStarted = true;
}

void SdlAudioBackend::setBackgroundMusicVolume(float volume) {
    m_state->silent.setBackgroundMusicVolume(volume);
    if (m_state->open) Mix_VolumeMusic(int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::pauseBackgroundMusic() {
    if (!m_state->open) return m_state->silent.pauseBackgroundMusic();
    Mix_PauseMusic();
}

void SdlAudioBackend::resumeBackgroundMusic() {
    if (!m_state->open) return m_state->silent.resumeBackgroundMusic();
    Mix_ResumeMusic();
}

void SdlAudioBackend::stopBackgroundMusic(bool releaseData) {
    State& s = *m_state;
    if (!s.open) return s.silent.stopBackgroundMusic(releaseData);
    Mix_HaltMusic();
    s.musicStarted = false;
    if (releaseData && s.music) {
        Mix_FreeMusic(s.music);
        s.music = nullptr;
        s.musicPath.clear();
    }
}

bool SdlAudioBackend::isBackgroundMusicPlaying() const {
    const State& s = *m_state;
    if (!s.open) return s.silent.isBackgroundMusicPlaying();
    // A track played once leaves musicStarted set when it runs out, so the mixer has the last
    // word.
    return s.musicStarted && (Mix_PlayingMusic() || Mix_PausedMusic());
}

} // namespace eng
