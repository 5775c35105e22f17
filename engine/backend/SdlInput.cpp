// SdlInput: mouse, finger, key and window events to touches, keys and the lifecycle events.
#include "engine/backend/SdlInput.h"

#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"

#include <algorithm>

namespace eng {

// Translates SDL events, passed one at a time to handle, into touches, keys, wheel and lifecycle
// events for the dispatcher. Positions go from window points to pixels, then through
// windowToDesign to design coordinates. A press must lie in the visible area to begin a touch;
// later positions are clamped to that area. m_mouseDown and m_fingers remember which touches have
// begun, so moves and releases without a beginning are ignored. m_minimized pairs each background
// notice with one foreground notice.
Vec2 SdlInput::windowToDesign(float px, float py, bool* inside) const {
    const SDL_Rect& lb = m_geometry.letterbox;
    // An empty letterbox gives fraction 0 instead of a division by zero.
    const float fx = lb.w > 0 ? (px - float(lb.x)) / float(lb.w) : 0.0f;
    const float fy = lb.h > 0 ? (py - float(lb.y)) / float(lb.h) : 0.0f;
    // Flips y and does not clamp: with the default geometry, pixel (360, 320) gives fractions 0.5
    // and 0.25, so (360, 960). Points on the bars fall outside the design range.
    const Vec2 p{fx * m_designSize.width, (1.0f - fy) * m_designSize.height};
    if (inside) *inside = m_visible.containsPoint(p);
    return p;
}

Vec2 SdlInput::clampToArea(const Vec2& p) const {
    return {std::clamp(p.x, m_visible.minX(), m_visible.maxX()), std::clamp(p.y, m_visible.minY(), m_visible.maxY())};
}

// Touches are cancelled and forgotten before onBackground and the event go out, so a release
// arriving later finds nothing to end. Without a dispatcher onBackground is not called either.
void SdlInput::sendBackground(bool background) {
    if (!m_dispatcher) return;
    if (background) {
        m_dispatcher->cancelAllTouches();
        m_mouseDown = false;
        m_fingers.clear();
    }
    if (onBackground) onBackground(background);
    m_dispatcher->dispatchCustomEvent(background ? EVENT_COME_TO_BACKGROUND : EVENT_COME_TO_FOREGROUND);
}

namespace {
// NONE keeps a key from the dispatcher; handle still offers its SDL code to onKey.
KeyCode keyCodeFor(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::BACK;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::ENTER;
    case SDLK_SPACE: return KeyCode::SPACE;
    case SDLK_MENU: return KeyCode::MENU;
    case SDLK_LEFT: return KeyCode::LEFT_ARROW;
    case SDLK_RIGHT: return KeyCode::RIGHT_ARROW;
    case SDLK_UP: return KeyCode::UP_ARROW;
    case SDLK_DOWN: return KeyCode::DOWN_ARROW;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F2: return KeyCode::F2;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_F4: return KeyCode::F4;
    case SDLK_F5: return KeyCode::F5;
    default: return KeyCode::NONE;
    }
}
} // namespace

// True means quit; false says nothing about whether the event was used. Mouse positions are scaled
// first: at 2 pixels per point, x = 100 becomes pixel 200.
bool SdlInput::handle(const SDL_Event& e) {
    const float ppx = m_geometry.pixelsPerPointX, ppy = m_geometry.pixelsPerPointY;
    switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_MOUSEBUTTONDOWN: {
        // SDL can also report a finger as a mouse with this id; skipping it keeps one finger from
        // starting two touches.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        if (m_mouseDown) break;
        bool inside = false;
        Vec2 p = windowToDesign(float(e.button.x) * ppx, float(e.button.y) * ppy, &inside);
        if (!inside) break;  // a press on the bars beside the design area
        m_mouseDown = true;
        if (m_dispatcher) m_dispatcher->handleTouchBegan(0, p);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (!m_mouseDown || e.motion.which == SDL_TOUCH_MOUSEID) break;
        Vec2 p = clampToArea(windowToDesign(float(e.motion.x) * ppx, float(e.motion.y) * ppy));
        if (m_dispatcher) m_dispatcher->handleTouchMoved(0, p);
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
        m_mouseDown = false;
        Vec2 p = clampToArea(windowToDesign(float(e.button.x) * ppx, float(e.button.y) * ppy));
        if (m_dispatcher) m_dispatcher->handleTouchEnded(0, p);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID || !m_dispatcher) break;
        bool inside = false;
        const Vec2 p = windowToDesign(float(e.wheel.mouseX) * ppx, float(e.wheel.mouseY) * ppy, &inside);
        if (!inside) break;
        // SDL marks reversed scrolling as flipped; negating restores the usual sign, so a flipped
        // preciseY of 1.5 is sent as -1.5.
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        MouseWheel w{p, flip * e.wheel.preciseX, flip * e.wheel.preciseY};
        // w is a local, so a listener that needs the values later must copy them.
        m_dispatcher->dispatchCustomEvent(EVENT_MOUSE_WHEEL, &w);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Normalised to the window: to window pixels first.
        const float px = e.tfinger.x * float(m_geometry.windowW) * ppx, py = e.tfinger.y * float(m_geometry.windowH) * ppy;
        auto it = m_fingers.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            bool inside = false;
            Vec2 p = windowToDesign(px, py, &inside);
            if (!inside || it != m_fingers.end()) break;
            // Ids grow while any finger is down: if finger 1 lifts and returns while 2 stays, it
            // becomes 3, so no live id is reused.
            const int id = m_nextFinger++;
            m_fingers[e.tfinger.fingerId] = id;
            if (m_dispatcher) m_dispatcher->handleTouchBegan(id, p);
        } else if (it != m_fingers.end()) {
            Vec2 p = clampToArea(windowToDesign(px, py));
            // Copied first, because the erase below invalidates the iterator.
            const int id = it->second;
            if (e.type == SDL_FINGERUP) {
                m_fingers.erase(it);
                if (m_fingers.empty()) m_nextFinger = 1;
                if (m_dispatcher) m_dispatcher->handleTouchEnded(id, p);
            } else if (m_dispatcher) {
                m_dispatcher->handleTouchMoved(id, p);
            }
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool pressed = e.type == SDL_KEYDOWN;
        // A held key counts as one press; its repeats reach neither the dispatcher nor onKey.
        if (pressed && e.key.repeat) break;
        const KeyCode k = keyCodeFor(e.key.keysym.sym);
        if (k != KeyCode::NONE && m_dispatcher) m_dispatcher->handleKey(k, pressed);
        // Runs for keys the dispatcher has just received as well, but not on release.
        if (pressed && onKey) onKey(e.key.keysym.sym);
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            // One minimise may bring both events, and the application events below share this
            // flag; only the first to arrive sends the notice.
            if (!m_minimized) {
                m_minimized = true;
                sendBackground(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (m_minimized) {
                m_minimized = false;
                sendBackground(false);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A drag whose button is released outside the window would never end.
            if (m_mouseDown && m_dispatcher) m_dispatcher->cancelAllTouches();
            // With the flag cleared, a late button release is ignored and the next press starts a
            // new touch.
            m_mouseDown = false;
            break;
        case SDL_WINDOWEVENT_CLOSE: return true;
        default: break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        if (!m_minimized) {
            m_minimized = true;
            sendBackground(true);
        }
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (m_minimized) {
            m_minimized = false;
            sendBackground(false);
        }
        break;
    default: break;
    }
    return false;
}

} // namespace eng
