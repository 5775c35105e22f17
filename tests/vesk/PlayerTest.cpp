// The framework's audio player: silent until the game's switches are installed, what it hands to the
// audio engine, the per-frame watch that silences a switch turned off (and restarts nothing when it
// is turned on), and that the watch is scheduled once.
#include "VeskFixture.h"

#include "engine/core/Scheduler.h"

#include <functional>

namespace {

using vesktest::VeskTest;

using QZPlayerTest = VeskTest;

TEST_F(QZPlayerTest, NothingPlaysBeforeTheSwitchesAreInstalled) {
    // A new player has no switches yet, and a switch that was never installed reads as off.
    QZPlayer::destroyInstance();
    QZPlayer* p = QZPlayer::getInstance();
    EXPECT_FALSE(p->isSoundEnable());
    EXPECT_FALSE(p->isMusicEnable());
    EXPECT_EQ(p->playEffect("music/ice.mp3"), 0u);
    p->playBackgroundMusic("music/bg.mp3");
    EXPECT_FALSE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // An empty log shows that the refused requests never reached the audio engine.
    EXPECT_TRUE(audio->take().empty());
}

TEST_F(QZPlayerTest, PlaysEffectsWithPitchOnePanZeroGainOneAndTheMusicUnderThem) {
    QZPlayer* p = QZPlayer::getInstance();
    unsigned id = p->playEffect("music/ice.mp3");
    unsigned looped = p->playEffect("music/move.wav", true);
    EXPECT_NE(id, 0u);
    EXPECT_NE(looped, id);
    EXPECT_EQ(p->playEffect("music/missing.wav"), 0u) << "a missing file starts nothing";
    p->playBackgroundMusic("music/bg.mp3", false);
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), QZPlayer::kMusicGain) << "the music plays under the effects";
    p->stopEffect(id);
    // The ids come from the player's own return values, and the missing file leaves no line at
    // all. Taking the log also empties it, so the next comparison starts afresh.
    EXPECT_EQ(audio->take(), (std::vector<std::string>{
                                 "effect music/ice.mp3 loop=0 pitch=1 pan=0 gain=1 -> " + std::to_string(id),
                                 "effect music/move.wav loop=1 pitch=1 pan=0 gain=1 -> " + std::to_string(looped),
                                 "music music/bg.mp3 loop=0",
                                 "stop " + std::to_string(id),
                             }));
    p->stopAllMusicAndEffects();
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"stopAll", "musicStop release=1"}));
}

TEST_F(QZPlayerTest, MusicTurnedOffStopsWithinAFrameAndTurnedOnStaysSilent) {
    QZPlayer* p = QZPlayer::getInstance();
    // One frame passes with the switches on, so the stop below comes from a change and not from
    // the first check, which silences whatever is off.
    step();
    p->playBackgroundMusic("music/bg.mp3");
    step(3);
    audio->take();
    musicSwitch = false;
    step();
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"musicStop release=1"}));
    EXPECT_FALSE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    // The switch is still off during these frames; a check that acted on the state instead of the
    // change would log a stop in each of them.
    step(5);
    EXPECT_TRUE(audio->take().empty()) << "stopped once, on the change";
    musicSwitch = true;
    step(5);
    EXPECT_TRUE(audio->take().empty()) << "turning music on restarts nothing";
    EXPECT_FALSE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    p->playBackgroundMusic("music/bg.mp3");
    EXPECT_TRUE(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(QZPlayerTest, EffectsTurnedOffAreStoppedOnce) {
    QZPlayer* p = QZPlayer::getInstance();
    step();
    p->playEffect("music/move.wav", true);
    audio->take();
    soundSwitch = false;
    // Three frames give a single stopAll, and no musicStop because the music switch stays on.
    step(3);
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"stopAll"}));
    soundSwitch = true;
    step(2);
    EXPECT_TRUE(audio->take().empty());
}

TEST_F(QZPlayerTest, TheFirstCheckSilencesWhateverIsOff) {
    soundSwitch = false;
    musicSwitch = false;
    // A new player has made no check yet. Nothing is playing here, and still both stops are
    // expected, so the first check does not depend on a sound having been started.
    QZPlayer::destroyInstance();
    QZPlayer* p = QZPlayer::getInstance();
    // The function reads the fixture's member at each call, so a test can flip the switch later
    // without installing it again.
    p->setSoundEnableFunc([this] { return soundSwitch; });
    p->setMusicEnableFunc([this] { return musicSwitch; });
    step();
    EXPECT_EQ(audio->take(), (std::vector<std::string>{"stopAll", "musicStop release=1"}));
    step();
    EXPECT_TRUE(audio->take().empty());
}

TEST_F(QZPlayerTest, ManyGetInstanceCallsScheduleTheCheckOnce) {
    int soundAsked = 0, musicAsked = 0;
    QZPlayer* p = QZPlayer::getInstance();
    // The comma expression counts the question and then answers that sound is on.
    p->setSoundEnableFunc([&soundAsked] { return ++soundAsked, true; });
    p->setMusicEnableFunc([&musicAsked] { return ++musicAsked, true; });
    for (int i = 0; i < 5; ++i) EXPECT_EQ(QZPlayer::getInstance(), p);
    EXPECT_TRUE(driver->director().getScheduler()->isScheduled(QZPlayer::kCheckKey, p));
    step(3);
    // One question per frame makes 3; a check scheduled twice would ask 6 times.
    EXPECT_EQ(soundAsked, 3);
    EXPECT_EQ(musicAsked, 3);
}

TEST_F(QZPlayerTest, ANewDirectorGetsTheCheckToo) {
    QZPlayer* p = QZPlayer::getInstance();
    // The old director goes before the new one is built; assigning directly would construct the
    // second while the first still exists. The player outlives both steps, as the unchanged
    // pointer shows.
    driver.reset();
    driver = std::make_unique<eng::HeadlessDriver>();
    EXPECT_EQ(QZPlayer::getInstance(), p);
    EXPECT_TRUE(driver->director().getScheduler()->isScheduled(QZPlayer::kCheckKey, p));
}

TEST_F(QZPlayerTest, AnEmptySwitchIsAProgrammingError) {
    QZPlayer* p = QZPlayer::getInstance();
    // A null function becomes an empty std::function, which throws when called, unlike a switch
    // that was never installed, which answers false.
    p->setSoundEnableFunc(nullptr);
    EXPECT_THROW(p->isSoundEnable(), std::bad_function_call);
    EXPECT_THROW(p->playEffect("music/ice.mp3"), std::bad_function_call);
    // The per-frame check asks this switch too, so a working one is put back before the test ends.
    p->setSoundEnableFunc([] { return true; });
}

} // namespace
