// ScreenRunner: the host's way into the meta screens — the title screen or the level map in a window,
// or headless for a number of frames with injected touches and screenshots.
//
//   linkgame --screen map|title|help [--headless] [--frames N] [--screenshot out.png]
//            [--script "tap x y; drag x1 y1 x2 y2; wait frames; shot file; ..."]
//
// --frames N stops after N fixed 60 Hz steps (after the script) and --screenshot saves that frame.
// Script points are design units, y up; presses in the first few frames are refused by the press
// guard, so a script starts with a short wait.
#pragma once

// Whether the command line holds "--screen".
bool wantsScreen(int argc, char** argv);
// Returns the exit status: 0; 1 when no renderer could start or a screenshot failed; 2 for a bad
// command line.
int runScreen(int argc, char** argv);
