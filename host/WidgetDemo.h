// The widget demo: a screen that shows the framework's controls working together — image buttons
// with their press animation and number labels laid out from "qzfont.ini", a scrolling list of level
// buttons, a page view, a dimmer dialog, the tip screen, the loading scene and slide transitions
// that pops play in reverse. It runs in a window (or headless) on the game's resources.
//
//   linkgame --demo widgets [shared options of HostLoop.h]
//
// With --frames and --hold the window stays open and working after the frames. Script points are
// design units, y up; presses in the first few frames are refused by the press guard, so a script
// starts with a short wait.
#pragma once

#include <string>

class QZScene;

namespace WidgetDemo {

// Whether the command line asks for this demo: "--demo widgets" as its first two arguments.
bool wanted(int argc, char** argv);
// Runs the demo with the arguments from `first` on (the options above); returns the exit status
// (0; 1 when no renderer could start or a screenshot failed; 2 for a bad command line).
int run(int argc, char** argv, int first = 3);

// The demo's screens (autoreleased); the framework state they need is prepared by run().
QZScene* createScene();
QZScene* createSecondScene();

// The third screen: a tiled map (demo-data/meadow.tmx) with a walking skeleton (demo-data/buddy.json)
// on it; the "Wave" button makes it wave and changes its skin. `dataDir` holds the files ("":
// the folder beside the program).
QZScene* createAnimationScene(const std::string& dataDir = "");

} // namespace WidgetDemo
