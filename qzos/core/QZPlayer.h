// The framework's audio player: every sound effect and background music of the game goes through it,
// gated by the game's two switches (effects on, music on), which it also watches every frame so that
// switching one off silences what is already playing.
#pragma once

#include <functional>
#include <string>

class QZPlayer {
public:
    // The key of the per-frame check on the director's scheduler.
    static constexpr const char* kCheckKey = "__qzplayer_key";

    // The process-wide player. The first call schedules checkUpdate every frame on the director's
    // scheduler (interval 0, not paused); later calls schedule nothing, unless the director was
    // replaced since (a fresh director's scheduler gets the check once as well).
    static QZPlayer* getInstance();
    // Unschedules the check and forgets the player with its switches (tests, shutdown).
    static void destroyInstance();

    // The game's switches. Until they are installed both answer false: nothing plays.
    void setSoundEnableFunc(std::function<bool()> func);
    void setMusicEnableFunc(std::function<bool()> func);
    // Asks the switch. An empty callable is a programming error: std::bad_function_call.
    bool isSoundEnable() const;
    bool isMusicEnable() const;

    // Plays `file` (a resource name) with pitch 1, pan 0 and gain 1 when effects are on; returns the
    // audio engine's id of this start, or 0 when effects are off (or the file is missing).
    unsigned playEffect(const std::string& file, bool loop = false);
    // The level the music plays at: well under the effects, which are made to stand out over it.
    static constexpr float kMusicGain = 0.6f;
    // Starts `file` as background music (from the top) at kMusicGain when music is on; otherwise nothing.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopEffect(unsigned id);
    void stopAllEffects();
    // Stops the background music and lets the audio engine release its data.
    void stopBackgroundMusic();
    // All effects first, then the music.
    void stopAllMusicAndEffects();

    // The per-frame check: silences effects or music whose switch went from on to off since the
    // last check (at the first check: whatever is off). Switching back on restarts nothing.
    void checkUpdate(float dt);

private:
    QZPlayer();
    void scheduleCheck();

    std::function<bool()> m_soundEnable;
    std::function<bool()> m_musicEnable;
    bool m_firstCheckDone = false;
    bool m_lastSound = false;
    bool m_lastMusic = false;
    bool m_scheduled = false;
};
