// A small touch script for demos and screen runners: "wait N; tap x y; drag x1 y1 x2 y2; shot file.png",
// steps separated by ";", coordinates in design units.
#pragma once

#include <string>

namespace eng {

class SdlApp;

// Plays the script's steps on the running director. A screenshot that fails sets `status` to 1.
// Returns false, with a message that starts with `category`, on a step it cannot read.
bool playTouchScript(SdlApp& app, const std::string& script, int& status, const char* category);

} // namespace eng
