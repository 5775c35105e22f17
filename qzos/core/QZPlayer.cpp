// The framework's audio player: switch-gated effects and music on the engine's audio engine.
#include "qzos/core/QZPlayer.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/AudioEngine.h"

#include <memory>

namespace {

std::unique_ptr<QZPlayer> g_player;

eng::AudioEngine* audio()
{
    return eng::AudioEngine::getInstance();
}

} // namespace

// Both switches start as callables that answer false, not as empty functions, so asking them
// before the game installs its own does not throw.
QZPlayer::QZPlayer()
    : m_soundEnable([] { return false; })
    , m_musicEnable([] { return false; })
{
}

QZPlayer* QZPlayer::getInstance()
{
    if (!g_player)
        g_player.reset(new QZPlayer());
    g_player->scheduleCheck();
    return g_player.get();
}

void QZPlayer::destroyInstance()
{
    if (!g_player)
        return;
    // The scheduled lambda holds a raw pointer to the player, so it has to leave the scheduler
    // before the player is deleted.
    if (eng::Director::hasInstance())
        eng::Director::getInstance()->getScheduler()->unschedule(kCheckKey, g_player.get());
    g_player.reset();
}

void QZPlayer::scheduleCheck()
{
    // One check per director: the flag answers the common case without a lookup; the lookup only
    // matters when the director (and with it the scheduler) was made anew.
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    if (m_scheduled && scheduler->isScheduled(kCheckKey, this))
        return;
    // The player and kCheckKey together identify the entry; destroyInstance passes the same pair
    // to remove it.
    scheduler->schedule([this](float dt) { checkUpdate(dt); }, this, 0.0f, false, kCheckKey);
    m_scheduled = true;
}

void QZPlayer::setSoundEnableFunc(std::function<bool()> func)
{
    m_soundEnable = std::move(func);
}

void QZPlayer::setMusicEnableFunc(std::function<bool()> func)
{
    // The next check compares the new function's answer with the last one of the old function, so
    // swapping an "on" function for an "off" one also stops the music.
    m_musicEnable = std::move(func);
}

bool QZPlayer::isSoundEnable() const
{
    return m_soundEnable();
}

bool QZPlayer::isMusicEnable() const
{
    return m_musicEnable();
}

unsigned QZPlayer::playEffect(const std::string& file, bool loop)
{
    if (!isSoundEnable())
        return 0;
    return audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void QZPlayer::playBackgroundMusic(const std::string& file, bool loop)
{
    if (!isMusicEnable())
        return;
    // Set before the start, so that the track does not begin at another level.
    audio()->setBackgroundMusicVolume(kMusicGain);
    audio()->playBackgroundMusic(file, loop);
}

void QZPlayer::stopEffect(unsigned id)
{
    audio()->stopEffect(id);
}

void QZPlayer::stopAllEffects()
{
    audio()->stopAllEffects();
}

void QZPlayer::stopBackgroundMusic()
{
    audio()->stopBackgroundMusic(true);
}

void QZPlayer::stopAllMusicAndEffects()
{
    stopAllEffects();
    stopBackgroundMusic();
}

void QZPlayer::checkUpdate(float)
{
    const bool sound = isSoundEnable();
    const bool music = isMusicEnable();
    // At the first check there is no earlier answer, and the initial false values could not show a
    // change from on to off, so whatever is off is stopped outright.
    if (!m_firstCheckDone) {
        if (!sound)
            stopAllEffects();
        if (!music)
            stopBackgroundMusic();
        m_firstCheckDone = true;
    } else {
        // On then off stops once; off then off does nothing more, so the engine is not told to
        // stop again each frame.
        if (m_lastSound && !sound)
            stopAllEffects();
        if (m_lastMusic && !music)
            stopBackgroundMusic();
    }
    // The answers taken at the top are stored, not asked for again: a switch that changed in
    // between would otherwise lose its change from on to off.
    m_lastSound = sound;
    m_lastMusic = music;
}
