// The game's start-up on the desktop, shared by every way into the program: the window (or none),
// the game's resources and singletons; and the end: the save written, the devices released.
#pragma once

#include "host/HostLoop.h"

namespace host {

// Starts the app with `o` and the game's start-up on it. False when no renderer could start.
bool startGame(eng::SdlApp& app, const HostOptions& o);
// Writes the save data now and shuts the app down.
void endGame(eng::SdlApp& app);

} // namespace host
