// Action base classes: binding to a target, interval stepping with exact completion, instants.
#include "engine/core/Action.h"

#include <algorithm>

namespace eng {

// Binds actions to a target and turns frame times into progress for update(). Starting an interval
// or instant again clears its done flag, so the same object can be replayed.
void Action::startWithTarget(Node* target) {
    m_originalTarget = target;
    m_target = target;
}

void Action::stop() { m_target = nullptr; }

bool ActionInterval::initWithDuration(float seconds) {
    m_duration = seconds > 0.0f ? seconds : 0.0f;
    m_elapsed = 0.0;
    m_done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0.0;
    m_done = false;
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    const double d = m_duration;
    // With a duration of 0 the tolerance alone makes this true, so the division below is never
    // reached with a zero divisor.
    const bool done = m_elapsed + timeTolerance(d) >= d;
    float t = done ? 1.0f : static_cast<float>(m_elapsed / d);
    t = std::clamp(t, 0.0f, 1.0f);
    m_done = done;
    update(t);
}

double ActionInterval::getOvershoot() const {
    if (!m_done) return 0.0;
    // Completion within the tolerance can leave elapsed just short of the duration; that counts as
    // 0, not as negative time.
    return std::max(0.0, m_elapsed - double(m_duration));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;
    update(1.0f);
}

} // namespace eng
