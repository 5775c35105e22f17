// The system browser through SDL.
#include "engine/backend/SdlOpenUrl.h"

#include <SDL.h>

#include <cstdio>

namespace eng {

// Hands addresses to the system browser, logging failures to stderr, and reads the Ctrl key.
bool sdlOpenUrl(const std::string& url)
{
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    std::fprintf(stderr, "BROWSER: %s could not be opened: %s\n", url.c_str(), SDL_GetError());
    return false;
}

bool sdlIsCtrlDown()
{
    // Updates the modifier state read below.
    SDL_PumpEvents();
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

} // namespace eng
