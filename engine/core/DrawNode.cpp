// DrawNode: shapes stored as node-space triangles and drawn untextured.
#include "engine/core/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
// Segments of the round caps and dots: enough that a 40-unit disc looks round.
unsigned segmentsFor(float radius) { return std::max(8u, std::min(64u, unsigned(radius * 1.5f))); }
} // namespace

DrawNode* DrawNode::create() {
    auto* d = new DrawNode();
    d->init();
    d->autorelease();
    return d;
}

// The one place that stores vertices. Three go in per triangle, so the list length stays a
// multiple of 3, which draw() relies on when it splits the list. The texture coordinates are zero
// because no texture is bound.
void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color) {
    m_vertices.push_back({a, color, {0, 0}});
    m_vertices.push_back({b, color, {0, 0}});
    m_vertices.push_back({c, color, {0, 0}});
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    drawSolidCircle(pos, radius, 0, segmentsFor(radius), color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    const Color4B c = color.toColor4B();
    Vec2 d = to - from;
    float len = d.length();
    // Equal end points have no direction, and the division by len would fail; the segment is then
    // just the round ends.
    if (len > 0) {
        // The perpendicular of the direction, scaled to the radius. From (0,0) to (10,0) with
        // radius 2, n is (0,2), so the body spans y from -2 to 2.
        Vec2 n = Vec2{-d.y, d.x} * (radius / len);
        addTriangle(from + n, from - n, to + n, c);
        addTriangle(to + n, from - n, to - n, c);
    }
    // Round ends: half discs would meet the body exactly, whole discs are simpler and overlap
    // only where the colour is the same.
    drawSolidCircle(from, radius, 0, segmentsFor(radius), color);
    drawSolidCircle(to, radius, 0, segmentsFor(radius), color);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Color4B c = color.toColor4B();
    Vec2 d = destination - origin;
    float len = d.length();
    // A line without length draws nothing, unlike drawSegment(), which still leaves a dot.
    if (len <= 0) return;
    // Half a unit to each side gives the one-unit thickness, measured in node space, so the node's
    // scale also scales the line.
    Vec2 n = Vec2{-d.y, d.x} * (0.5f / len);
    addTriangle(origin + n, origin - n, destination + n, c);
    addTriangle(destination + n, origin - n, destination - n, c);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 p[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    drawPoly(p, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 p[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    drawSolidPoly(p, 4, color);
}

// Fills with a fan from the first vertex, which covers the shape correctly only when it is convex,
// then adds two triangles per edge for the border. Two points give no fill but still get a border.
void DrawNode::drawPolygon(const Vec2* v, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!v || count < 2) return;
    const Color4B fill = fillColor.toColor4B();
    // A fully transparent fill adds nothing when the source is multiplied by its alpha, so its
    // triangles are saved. With another source factor the colour may still count, and the fill is
    // kept. The test uses the blend set at this moment, not the one set by draw time.
    if (fill.a > 0 || m_blend.src != BlendFunc::SRC_ALPHA)
        for (int i = 1; i + 1 < count; ++i) addTriangle(v[0], v[i], v[i + 1], fill);
    if (borderWidth <= 0) return;
    // Border: a band outside the outline, its corners mitred along the bisector.
    const Color4B bc = borderColor.toColor4B();
    float area = 0;
    // Twice the signed area; only its sign matters, and it tells the winding. Either winding
    // therefore gets its border on the outside.
    for (int i = 0; i < count; ++i) area += v[i].cross(v[(i + 1) % count]);
    const float outward = area >= 0 ? 1.0f : -1.0f;  // counter-clockwise polygons grow to the right of travel
    std::vector<Vec2> outer(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec2 prev = v[(i + count - 1) % count], cur = v[i], next = v[(i + 1) % count];
        Vec2 e1 = (cur - prev).normalized(), e2 = (next - cur).normalized();
        Vec2 n1{e1.y * outward, -e1.x * outward}, n2{e2.y * outward, -e2.x * outward};
        Vec2 bis = (n1 + n2).normalized();
        float cosHalf = bis.dot(n1);
        // Dividing by the cosine of the half angle keeps the band borderWidth thick along both
        // edges. At a square's corner the cosine is 0.707, so width 2 moves the corner 2.83 along
        // the bisector, or 2 in x and 2 in y. Sharp corners are capped at five widths so that the
        // spike stays short.
        float k = cosHalf > 0.2f ? borderWidth / cosHalf : borderWidth * 5.0f;
        outer[size_t(i)] = cur + bis * k;
    }
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        addTriangle(v[i], outer[size_t(i)], v[j], bc);
        addTriangle(v[j], outer[size_t(i)], outer[size_t(j)], bc);
    }
}

void DrawNode::drawSolidPoly(const Vec2* vertices, unsigned count, const Color4F& color) {
    // A border width of 0 makes drawPolygon() stop after the fill, so the border colour passed
    // here is never used.
    drawPolygon(vertices, int(count), color, 0, color);
}

void DrawNode::drawPoly(const Vec2* vertices, unsigned count, bool closePolygon, const Color4F& color) {
    if (!vertices || count < 2) return;
    for (unsigned i = 0; i + 1 < count; ++i) drawLine(vertices[i], vertices[i + 1], color);
    // With two points the closing line would cover the first one again, and a translucent colour
    // would show twice as strong there.
    if (closePolygon && count > 2) drawLine(vertices[count - 1], vertices[0], color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    addTriangle(p1, p2, p3, color.toColor4B());
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color) {
    // Fewer than three segments enclose no area, and zero would divide by zero in the step.
    if (segments < 3) segments = 3;
    const Color4B c = color.toColor4B();
    const float step = 2 * kPi / float(segments);
    Vec2 prev = center + Vec2{std::cos(angle) * radius * scaleX, std::sin(angle) * radius * scaleY};
    for (unsigned i = 1; i <= segments; ++i) {
        float a = angle + step * float(i);
        Vec2 p = center + Vec2{std::cos(a) * radius * scaleX, std::sin(a) * radius * scaleY};
        // Each slice reuses the previous rim point, so neighbouring slices share an edge exactly.
        // The loop runs through i == segments to close the ring.
        addTriangle(center, prev, p, c);
        prev = p;
    }
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    if (segments < 3) segments = 3;
    const float step = 2 * kPi / float(segments);
    std::vector<Vec2> pts;
    for (unsigned i = 0; i < segments; ++i) {
        float a = angle + step * float(i);
        pts.push_back(center + Vec2{std::cos(a) * radius * scaleX, std::sin(a) * radius * scaleY});
    }
    drawPoly(pts.data(), unsigned(pts.size()), true, color);
    // pts[0] lies at `angle`, so this radius shows how the circle is turned.
    if (drawLineToCenter) drawLine(center, pts[0], color);
}

void DrawNode::clear() { m_vertices.clear(); }

// Vertices are transformed on the CPU into the scratch buffers, leaving the stored node-space
// triangles untouched for the next frame. The buffers are members so that their memory is reused
// between frames.
void DrawNode::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
    if (m_vertices.empty()) return;
    // At most 65535 vertices per call (16-bit indices): split long lists on triangle boundaries.
    const size_t chunk = 65535 / 3 * 3;
    for (size_t start = 0; start < m_vertices.size(); start += chunk) {
        const size_t n = std::min(chunk, m_vertices.size() - start);
        m_world.resize(n);
        m_indices.resize(n);
        for (size_t i = 0; i < n; ++i) {
            m_world[i] = m_vertices[start + i];
            m_world[i].position = t.apply(m_world[i].position);
            // Indices restart at 0 in each chunk. 90000 vertices go out as calls of 65535 and
            // 24465, and the highest index is 65534, which fits 16 bits.
            m_indices[i] = uint16_t(i);
        }
        renderer.drawTriangles(nullptr, m_world.data(), n, m_indices.data(), n, m_blend);
    }
}

} // namespace eng
