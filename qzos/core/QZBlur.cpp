// The blur of numbers.
#include "qzos/core/QZBlur.h"

#include "qzos/core/QZRand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Maps a number to a repeatable random one near its scaled value. Seeding from the input right
// before each draw makes the result independent of earlier calls.
float s_scale = 1.0f;
float s_spread = 0.0f;

QZRand& blurRand()
{
    static QZRand instance;
    return instance;
}

// Low 32 bits of the integer part of v (saturated to 64 bits first, so no conversion is undefined).
uint32_t seedOf(double v)
{
    double t = std::trunc(v);
    int64_t whole;
    if (!(t > -9.2e18))
        whole = INT64_MIN;
    else if (t > 9.2e18)
        whole = INT64_MAX;
    else
        whole = static_cast<int64_t>(t);
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

} // namespace

void qz_blurSetParams(float scale, float spread)
{
    s_scale = scale;
    s_spread = spread;
}

float qz_blurFloat(float x)
{
    if (s_scale == 1.0f && s_spread == 0.0f)
        return x;
    const float a = x * s_scale * (1.0f + s_spread);
    const float b = x * s_scale * (1.0f - s_spread);
    // A negative x swaps the ends: -10 with scale 1 and spread 0.5 gives a = -15 and b = -5.
    const float hi = std::max(a, b);
    const float lo = std::min(a, b);
    QZRand& r = blurRand();
    r.seed(seedOf(static_cast<double>(hi * 123456.0f)));
    return r.randFloat(lo, hi);
}

int qz_blurInt(int i)
{
    const float v = qz_blurFloat(static_cast<float>(i));
    // The negated test also catches NaN, so the final cast gets only values that int can hold.
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int>(v);
}
