// The game's start-up on the desktop, shared by every way into the program: the window (or none),
// the sound device, the application shell; and the end: the save written, the devices released.
#pragma once

#include "host/HostLoop.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The game's name, for the window title.
const char* gameTitle();

// Starts the app with `o`, installs the SDL audio backend (silent where no device exists) and
// routes the window's lifecycle to the application shell. False when no renderer could start.
bool startApp(eng::SdlApp& app, const HostOptions& o);
// startApp, then the shell's start-up without its first scene (the caller runs its own).
bool startGame(eng::SdlApp& app, const HostOptions& o);
// startApp, then the shell's whole launch: the title screen first.
bool launchGame(eng::SdlApp& app, const HostOptions& o);
// The pictures of the screen shown first, decoded on worker threads from now on, while the window
// opens: call it before startApp. `files` names them; the resource records it may ask for are
// walked here first.
void prefetchFirstScreen(std::vector<std::string> (*files)());
// The same seed gives the same game: the board's generator, the framework's numbers, the particles
// and the timer's coin all start from it.
void seedAll(uint32_t seed);
// Writes the save data now, silences and releases the sound device and shuts the app down.
void endGame(eng::SdlApp& app);

} // namespace host
