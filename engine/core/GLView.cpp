// Design resolution and fit policies; window pixels to design coordinates.
#include "engine/core/GLView.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Fits a design area into the window's frame and converts points between the two. Changing the
// frame size, design size or policy recomputes the scales and the viewport, which the visible area
// and both conversions then read. Touches arrive in window pixels, pass through frameToDesign()
// and go on to the director's event dispatcher.
GLView* GLView::create(const std::string& title, const Size& frameSize) {
    auto* v = new GLView();
    v->m_title = title;
    v->m_frameSize = frameSize;
    v->m_designSize = frameSize;
    v->updateDesignResolution();
    v->autorelease();
    return v;
}

void GLView::setFrameSize(float width, float height) {
    m_frameSize = {width, height};
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0.0f || height <= 0.0f) return;
    m_designSize = {width, height};
    m_policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // With an empty frame the last scales and viewport stay in force, so the conversions never
    // divide by zero.
    if (m_frameSize.width <= 0 || m_frameSize.height <= 0 || m_designSize.width <= 0 || m_designSize.height <= 0)
        return;
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
    switch (m_policy) {
    // Frame 720 × 1280, design 640 × 960: the ratios are 1.125 and 1.333. NO_BORDER takes 1.333
    // and overflows sideways; SHOW_ALL takes 1.125 and leaves bars of 100 pixels above and below.
    case ResolutionPolicy::NO_BORDER: m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY); break;
    case ResolutionPolicy::SHOW_ALL: m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY); break;
    case ResolutionPolicy::FIXED_HEIGHT:
        m_scaleX = m_scaleY;
        // Overwrites the requested width; the kept height alone drives the next update, so
        // repeated resizes do not drift. Rounding up lets the area cover the frame's full width.
        m_designSize.width = std::ceil(m_frameSize.width / m_scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        m_scaleY = m_scaleX;
        m_designSize.height = std::ceil(m_frameSize.height / m_scaleY);
        break;
    case ResolutionPolicy::EXACT_FIT: break;
    }
    const float w = m_designSize.width * m_scaleX, h = m_designSize.height * m_scaleY;
    // Centred; the origin is negative on an axis where the design area overflows the frame.
    m_viewport = {(m_frameSize.width - w) / 2.0f, (m_frameSize.height - h) / 2.0f, w, h};
}

Size GLView::getVisibleSize() const {
    if (m_policy == ResolutionPolicy::NO_BORDER)
        return {m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY};
    return m_designSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (m_policy == ResolutionPolicy::NO_BORDER) {
        // In the 640 × 960 example 540 units of width are visible, so the origin is x = (640 -
        // 540) / 2 = 50.
        Size v = getVisibleSize();
        return {(m_designSize.width - v.width) / 2.0f, (m_designSize.height - v.height) / 2.0f};
    }
    return {};
}

Vec2 GLView::frameToDesign(const Vec2& pixel) const {
    // Measuring up from the viewport's bottom edge flips the y axis. Pixels in the bars give
    // points outside the design area; they are not clamped.
    return {(pixel.x - m_viewport.origin.x) / m_scaleX,
            (m_viewport.origin.y + m_viewport.size.height - pixel.y) / m_scaleY};
}

Vec2 GLView::designToFrame(const Vec2& point) const {
    return {point.x * m_scaleX + m_viewport.origin.x,
            m_viewport.origin.y + m_viewport.size.height - point.y * m_scaleY};
}

void GLView::handleTouchBegan(intptr_t id, float x, float y) {
    Director::getInstance()->getEventDispatcher()->handleTouchBegan(int(id), frameToDesign({x, y}));
}

void GLView::handleTouchMoved(intptr_t id, float x, float y) {
    Director::getInstance()->getEventDispatcher()->handleTouchMoved(int(id), frameToDesign({x, y}));
}

void GLView::handleTouchEnded(intptr_t id, float x, float y) {
    Director::getInstance()->getEventDispatcher()->handleTouchEnded(int(id), frameToDesign({x, y}));
}

void GLView::handleTouchCancelled(intptr_t id, float x, float y) {
    Director::getInstance()->getEventDispatcher()->handleTouchCancelled(int(id), frameToDesign({x, y}));
}

} // namespace eng
