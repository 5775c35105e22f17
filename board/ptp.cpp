// Board geometry: the board origin and the two cell/point conversions.
#include "board/ptp.h"

namespace __vesk__ {

eng::Vec2 ptp_opos{};

eng::Vec2 ptp(const hPos& p) {
    return ptp_opos + eng::Vec2((p.x + 0.5f) * cellSize, (p.y + 0.5f) * cellSize);
}

namespace {
int32_t cellIndex(float d) {
    float q = d / cellSize;
    // Keep the conversion defined for absurd points (far off-screen or NaN touches).
    if (!(q > -1.0e6f)) q = -1.0e6f;
    if (q > 1.0e6f) q = 1.0e6f;
    int32_t i = static_cast<int32_t>(q); // truncates towards zero
    return d < 0.0f ? i - 1 : i;
}
} // namespace

hPos ptp(const eng::Vec2& v) {
    eng::Vec2 d = v - ptp_opos;
    return {cellIndex(d.x), cellIndex(d.y)};
}

} // namespace __vesk__
