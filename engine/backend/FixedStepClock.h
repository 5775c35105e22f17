// Turns real time (whole milliseconds) into fixed simulation steps with a whole-number
// accumulator: acc += elapsed_ms × rate; a step per 1000 in acc. No rounding ever drifts, so
// exactly `rate` steps run per simulated second however the frames are cut.
#pragma once

#include <cstdint>

namespace eng {

class FixedStepClock {
public:
    // `rate`: steps per second; `maxStepsPerFrame`: a long stall (debugger, suspended window) runs
    // at most this many steps at once and the rest of the backlog is dropped.
    explicit FixedStepClock(uint32_t rate = 60, uint32_t maxStepsPerFrame = 5) : m_rate(rate), m_max(maxStepsPerFrame) {}

    // Steps to run now for `elapsedMs` milliseconds since the last call.
    uint32_t advance(uint64_t elapsedMs) {
        m_acc += elapsedMs * m_rate;
        uint32_t steps = 0;
        while (m_acc >= 1000 && steps < m_max) {
            m_acc -= 1000;
            ++steps;
        }
        if (m_acc >= 1000) {
            m_dropped += m_acc / 1000;
            m_acc %= 1000;
        }
        m_total += steps;
        return steps;
    }
    void reset() { m_acc = 0; }
    double stepSeconds() const { return 1.0 / double(m_rate); }
    uint32_t rate() const { return m_rate; }
    uint64_t totalSteps() const { return m_total; }
    uint64_t droppedSteps() const { return m_dropped; }
    // Thousandths of a step waiting in the accumulator (0..999).
    uint64_t pending() const { return m_acc; }

private:
    uint32_t m_rate;
    uint32_t m_max;
    uint64_t m_acc = 0;
    uint64_t m_total = 0;
    uint64_t m_dropped = 0;
};

} // namespace eng
