// The window's view: frame size in pixels, design resolution with a fit policy, visible area,
// and conversion of window input to design coordinates.
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <string>

namespace eng {

// Values as the framework stores them (the no-border policy is 1).
enum class ResolutionPolicy : int {
    EXACT_FIT = 0,     // stretch both axes: all of the design area, distorted
    NO_BORDER = 1,     // uniform scale that fills the frame: parts of the design area cut off
    SHOW_ALL = 2,      // uniform scale that shows the whole design area: bars at two edges
    FIXED_HEIGHT = 3,  // design height kept, design width follows the frame's aspect
    FIXED_WIDTH = 4,   // design width kept, design height follows the frame's aspect
};

// Headless by default; a window backend subclasses it for the real window.
class GLView : public Ref {
public:
    static GLView* create(const std::string& title, const Size& frameSize = {720, 1280});

    const std::string& getTitle() const { return m_title; }
    virtual void setTitle(const std::string& title) { m_title = title; }

    // Window size in pixels.
    virtual void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    ResolutionPolicy getResolutionPolicy() const { return m_policy; }

    // The part of the design area that is on screen, in design coordinates.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const { return {getVisibleOrigin(), getVisibleSize()}; }
    // Pixels per design unit on each axis.
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Where the design area lands in the frame, pixels from the top-left corner.
    const Rect& getViewportRect() const { return m_viewport; }

    // Window pixels (origin top-left, y down) to design coordinates (y up) and back.
    Vec2 frameToDesign(const Vec2& pixel) const;
    Vec2 designToFrame(const Vec2& point) const;

    // Window input in pixels, forwarded to the director's event dispatcher in design coordinates.
    void handleTouchBegan(intptr_t id, float x, float y);
    void handleTouchMoved(intptr_t id, float x, float y);
    void handleTouchEnded(intptr_t id, float x, float y);
    void handleTouchCancelled(intptr_t id, float x, float y);

    // Screen density used to turn design units into physical distance (160 = one unit per point).
    static float getDPI() { return s_dpi; }
    static void setDPI(float dpi) { s_dpi = dpi; }

    virtual bool isOpenGLReady() const { return true; }
    virtual void end() {}

protected:
    GLView() = default;

private:
    void updateDesignResolution();

    std::string m_title;
    Size m_frameSize{720, 1280};
    Size m_designSize{720, 1280};
    ResolutionPolicy m_policy = ResolutionPolicy::SHOW_ALL;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    Rect m_viewport{0, 0, 720, 1280};
    static inline float s_dpi = 160.0f;
};

} // namespace eng
