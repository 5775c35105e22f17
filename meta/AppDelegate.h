// The application shell: what the engine calls when the app has launched, when it leaves the screen
// and when it comes back. Launch brings up the framework, hands the audio player its two switches
// from the save data, starts the game's helper singletons and runs the title screen.
#pragma once

#include "meta/PlatformServices.h"

// The game's display title: the window's title and the app name it gives the framework.
inline constexpr const char* kGameTitle = GAME_NAME;

// The game's fixed settings for the framework (app name, store links, ad identifiers): the
// settings callback, run once on the first use of a setting.
void qz_callback();

class AppDelegate {
public:
    // The start-up sequence; the title screen is the first scene. True when it runs.
    bool applicationDidFinishLaunching();
    // The frame loop stops and the background music pauses.
    void applicationDidEnterBackground();
    // The frame loop goes on; the music resumes only when the sound switch (save byte 1) is on.
    void applicationWillEnterForeground();
};

// The start-up sequence up to the first scene (every step but running the title screen): for the
// host's ways in that open another screen first.
void appStartUp();
