// Small system services for the desktop host: opening an address in the web browser (SDL_OpenURL)
// and the state of the Ctrl key.
#pragma once

#include <string>

namespace eng {
// True when the system accepted the address.
bool sdlOpenUrl(const std::string& url);
// True while either Ctrl key is held (as SDL last saw the keyboard).
bool sdlIsCtrlDown();
}
