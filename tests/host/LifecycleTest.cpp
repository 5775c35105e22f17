// Leaving the screen and coming back, through the real SDL event path into the application shell
// and the framework's hooks: in the background the director and the music stand still; on return
// they go on — the music only with the sound switch on — and no effect is started by either.
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/services/UserDefault.h"
#include "host/GameStart.h"
#include "meta/shared/PageData.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

void windowEvent(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

struct LifeCase {
    bool soundOn;
};

TEST(Lifecycle, BackgroundPausesAndForegroundResumesMusicOnlyWithSoundOn)
{
    setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const LifeCase c : {LifeCase{true}, LifeCase{false}}) {
        SCOPED_TRACE(c.soundOn ? "sound on" : "sound off");
        const fs::path dir = fs::path(QZ_BINARY_DIR "/tests/host/lifecycle") / (c.soundOn ? "on" : "off");
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath((dir / "UserDefault.store").string());
        PageData::destroyInstance();
        PageData::getInstance()->soundOn = c.soundOn ? 1 : 0;

        eng::SdlApp app;
        host::HostOptions o;
        o.app.headless = true;
        ASSERT_TRUE(host::launchGame(app, o));
        app.step(30);
        eng::Director* d = eng::Director::getInstance();
        EXPECT_EQ(Mix_PlayingMusic() != 0, c.soundOn) << "the title's music";
        EXPECT_EQ(Mix_PausedMusic(), 0);

        windowEvent(SDL_WINDOWEVENT_MINIMIZED);
        app.step(1);
        EXPECT_TRUE(d->isPaused());
        if (c.soundOn) {
            EXPECT_EQ(Mix_PausedMusic(), 1);
        }
        const uint64_t frames = d->getTotalFrames();
        app.step(5);  // drawing goes on, the game does not
        EXPECT_TRUE(d->isPaused());

        windowEvent(SDL_WINDOWEVENT_RESTORED);
        app.step(1);
        EXPECT_FALSE(d->isPaused());
        EXPECT_GT(d->getTotalFrames(), frames);
        EXPECT_EQ(Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0, c.soundOn) << "music after the return";
        EXPECT_EQ(Mix_Playing(-1), 0) << "an effect was started";
        host::endGame(app);
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
    }
    eng::UserDefault::setStorePath("");
}

} // namespace
