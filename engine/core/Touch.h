// One finger (or the mouse button) in progress: id and locations in design coordinates (y up).
#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"

namespace eng {

class Touch : public Ref {
public:
    Touch() = default;

    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_point; }
    Vec2 getPreviousLocation() const { return m_prevPoint; }
    Vec2 getStartLocation() const { return m_startPoint; }
    Vec2 getDelta() const { return m_point - m_prevPoint; }

    // Moves the touch: the current point becomes the previous one. The first call also sets the
    // start point (and the previous point equals the current one).
    void setTouchInfo(int id, float x, float y) {
        m_id = id;
        m_prevPoint = m_started ? m_point : Vec2{x, y};
        m_point = {x, y};
        if (!m_started) {
            m_startPoint = m_point;
            m_started = true;
        }
    }
    void setTouchInfo(int id, Vec2 p) { setTouchInfo(id, p.x, p.y); }

private:
    int m_id = 0;
    bool m_started = false;
    Vec2 m_point, m_prevPoint, m_startPoint;
};

} // namespace eng
