// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "engine/math/Vec2.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Maps points, vectors and rectangles through a 2D matrix with an offset, held as six floats. The
// factories build simple transforms, concat chains them in the order they are applied, and
// inverted gives the way back. Methods return new values and leave the object unchanged; a
// default-constructed one is the identity.
struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a; t.b = b; t.c = c; t.d = d; t.tx = tx; t.ty = ty;
        return t;
    }
    static constexpr AffineTransform translation(float x, float y) { return make(1, 0, 0, 1, x, y); }
    static constexpr AffineTransform scale(float sx, float sy) { return make(sx, 0, 0, sy, 0, 0); }
    // Counter-clockwise rotation by the angle in radians (mathematical sense; y up).
    static AffineTransform rotation(float radians) {
        float s = std::sin(radians), co = std::cos(radians);
        // A quarter turn has co = 0 and s = 1, taking (1, 0) to (0, 1).
        return make(co, s, -s, co, 0, 0);
    }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, as directions and distances do not change when the origin moves.
    constexpr Vec2 applyToVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // (this * other): apply `this` first, then `other` — i.e. other ∘ this.
    constexpr AffineTransform concat(const AffineTransform& o) const {
        // Order matters: translation(10, 0) then scale(2, 2) gives tx = 20, the other way round tx
        // = 10.
        return make(a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
                    tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty);
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A flattened transform, such as a scale of 0, has no inverse; the caller gets the
        // identity with no sign of it.
        if (det == 0.0f) return identity();
        float id = 1.0f / det;
        // For scale 2 and tx = 10, det is 4 and the result has scale 0.5 and tx = -5.
        return make(d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id);
    }
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, since under rotation any of them can be the extreme one.
        // The result is the upright box around them: a unit square turned by 45 degrees gives
        // sides of about 1.414.
        Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                     apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const AffineTransform& o) const {
        // Exact comparison, so transforms that differ by rounding are unequal.
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

} // namespace eng
