// The one run loop of the desktop host and the options every way into the program shares:
//
//   --headless             no window, even when a display is there
//   --frames N             stop after N fixed 60 Hz steps (headless: as fast as possible)
//   --screenshot F         save the last frame as PNG (after the frames, or when the window closes)
//   --script "..."         injected touches first: "tap x y; drag x1 y1 x2 y2; wait N; shot F"
//   --renderer R           software, opengl or opengles2
//   --size WxH             the window (or headless picture) size
//   --hold                 after --frames, keep the window open until it is closed
//
// File names on the command line are taken relative to the folder the program was started from.
// Closing the window, SIGTERM and SIGINT end every loop within a frame; the caller then saves.
#pragma once

#include "engine/backend/SdlApp.h"

#include <string>

namespace host {

struct HostOptions {
    eng::SdlAppOptions app;
    long frames = -1;        // -1: real time until the window closes
    std::string screenshot;  // absolute
    std::string script;
    bool hold = false;
    // With --hold: the last frame stays as it is (redrawn on resize) instead of running on.
    bool holdFrozen = false;
};

enum class OptionResult { taken, unknown, bad };

// Reads the shared option at argv[i] (advancing i over its value). `who` starts the messages.
OptionResult parseHostOption(int argc, char** argv, int& i, HostOptions& o, const char* who);
// A file name given on the command line, made absolute against the current folder.
std::string callerPath(const std::string& name);

// Runs the loop on a started app whose director has its first scene: the script, then either
// `frames` steps (with --hold: on until the window closes) or real time until quit; the screenshot
// last. Returns 0, 1 when a screenshot failed, 2 for a script it cannot read.
int runHostLoop(eng::SdlApp& app, const HostOptions& o, const char* who);

} // namespace host
