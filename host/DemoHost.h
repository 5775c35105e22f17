// The desktop host's demo mode: until the game's start-up exists, the host shows the engine's test
// scene (host/TestScene.cpp). Drag to move the marker, P for a page turn, S for a slide, Esc quits.
//
//   linkgame [--headless] [--renderer software|opengl|opengles2] [--size WxH] [--frames N]
//            [--screenshot out.png] [--hold] [--touch-log file]
//
// --frames N stops after N fixed 60 Hz steps (headless: as fast as possible); --screenshot saves
// the last frame; --hold keeps the window open on that frame until it is closed (for pictures of
// the real window); --touch-log appends every touch as "began|moved|ended id x y" in design units.
// Without a display the same runs headless.
#pragma once

#include <string>

namespace demo {

// Runs the demo with the program's arguments; fixtures are read from `dataDir` (ending in "/").
// Returns the exit status: 0, 1 when no renderer could start or a screenshot failed, 2 for a bad
// command line.
int runDemoHost(int argc, char** argv, const std::string& dataDir);

} // namespace demo
