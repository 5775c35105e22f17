// Window input to engine input: the left mouse button and fingers become touches in design
// coordinates (mouse = touch id 0, fingers 1, 2, ...), Esc the back key, minimise and restore the
// background and foreground events. A press outside the design area starts nothing; a drag that
// leaves it is clamped to its edge.
#pragma once

#include "engine/math/Vec2.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>

namespace eng {

class EventDispatcher;
class GLView;

class SdlInput {
public:
    // Where the design area lands in the window: `letterbox` in window pixels (output pixels of
    // the renderer); `pixelsPerPoint` converts event coordinates (points) to those pixels.
    struct Geometry {
        SDL_Rect letterbox{0, 0, 720, 1280};
        float pixelsPerPointX = 1, pixelsPerPointY = 1;
        int windowW = 720, windowH = 1280;  // points, for finger coordinates
    };

    explicit SdlInput(EventDispatcher* dispatcher = nullptr) : m_dispatcher(dispatcher) {}
    void setDispatcher(EventDispatcher* dispatcher) { m_dispatcher = dispatcher; }
    void setGeometry(const Geometry& g) { m_geometry = g; }
    const Geometry& geometry() const { return m_geometry; }
    // The visible design rectangle touches are limited to (design units).
    void setDesignArea(const Rect& visible, const Size& designSize) {
        m_visible = visible;
        m_designSize = designSize;
    }

    // Handles one event. Returns true when it asks the program to quit (window closed, SIGTERM).
    bool handle(const SDL_Event& e);

    // Window pixels (top-left origin) to design coordinates (y up); `inside` tells whether the
    // point lies in the visible design area.
    Vec2 windowToDesign(float px, float py, bool* inside = nullptr) const;
    Vec2 clampToArea(const Vec2& p) const;

    bool isMouseTouching() const { return m_mouseDown; }
    bool isMinimized() const { return m_minimized; }
    // Extra handler for keys the engine has no code for (e.g. F12 screenshots); optional.
    std::function<void(SDL_Keycode)> onKey;
    // The app leaves the screen (true: minimised, hidden) or comes back (false); called before the
    // lifecycle event goes to the dispatcher, the way the phone calls its application object first.
    std::function<void(bool background)> onBackground;

private:
    void sendBackground(bool background);

    EventDispatcher* m_dispatcher;
    Geometry m_geometry;
    Rect m_visible{0, 0, 720, 1280};
    Size m_designSize{720, 1280};
    bool m_mouseDown = false;
    bool m_minimized = false;
    std::map<SDL_FingerID, int> m_fingers;  // SDL finger -> engine touch id
    int m_nextFinger = 1;
};

} // namespace eng
