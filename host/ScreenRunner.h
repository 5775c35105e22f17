// ScreenRunner: the host's way into one meta screen — the title screen, the level map or the help
// screen — in a window, or headless for a number of frames with injected touches and screenshots.
//
//   linkgame --screen map|title|help [shared options of HostLoop.h]
//
// Script points are design units, y up; presses in the first few frames are refused by the press
// guard, so a script starts with a short wait.
#pragma once

namespace host {

// Whether the command line holds "--screen".
bool wantsScreen(int argc, char** argv);
// Returns the exit status: 0; 1 when no renderer could start or a screenshot failed; 2 for a bad
// command line.
int runScreen(int argc, char** argv);

} // namespace host
