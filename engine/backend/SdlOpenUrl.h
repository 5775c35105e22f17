// Opening an address in the system's web browser (SDL_OpenURL).
#pragma once

#include <string>

namespace eng {
// True when the system accepted the address.
bool sdlOpenUrl(const std::string& url);
}
