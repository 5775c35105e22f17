// RGB and RGBA colours as bytes and as floats.
#pragma once

#include <cstdint>

namespace eng {

// Holds colours as bytes or as floats and converts between them: a Color3B widens implicitly to a
// Color4B, opaque by default, while going to Color4F must be explicit and toColor4B() leads back.
// Default values are white, and opaque where there is an alpha.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color4F(Color4B c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    // The alpha is already a float, so unlike the channels it is not divided by 255.
    constexpr explicit Color4F(Color3B c, float a_ = 1.0f) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(a_) {}
    // Exact float comparison: colours that round to the same bytes can still differ here.
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    // Rounded to the nearest byte, clamped.
    constexpr Color4B toColor4B() const { return {clampByte(r), clampByte(g), clampByte(b), clampByte(a)}; }

private:
    static constexpr uint8_t clampByte(float v) {
        // The added half makes the truncating cast round to nearest: 0.5 gives 128.0, so 128.
        float x = v * 255.0f + 0.5f;
        // Limits are tested before the cast, since converting an out-of-range float to uint8_t is
        // undefined.
        return x <= 0.0f ? 0 : x >= 255.0f ? 255 : static_cast<uint8_t>(x);
    }
};

} // namespace eng
