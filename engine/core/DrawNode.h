// Immediate shapes kept until cleared: dots, segments with round ends, lines, filled polygons with
// an optional border, rectangles and circles. Stored as triangles in node space.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"

#include <vector>

namespace eng {

class DrawNode : public Node {
public:
    static DrawNode* create();

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A thick segment with round ends; `radius` is half its thickness.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // One unit thick.
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Convex polygon filled as a fan; a border of `borderWidth` units is drawn outside the
    // outline when it is above 0.
    void drawPolygon(const Vec2* vertices, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidPoly(const Vec2* vertices, unsigned count, const Color4F& color);
    void drawPoly(const Vec2* vertices, unsigned count, bool closePolygon, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // `angle` (radians) turns the first segment; scale factors stretch it into an ellipse.
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color) {
        drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
    }
    // The outline, one unit thick; with `drawLineToCenter` a radius marks the angle.
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned segments, bool drawLineToCenter,
                    const Color4F& color) {
        drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
    }
    void clear();

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

    // Node-space triangles (three vertices each) as stored.
    const std::vector<Vertex>& getTriangles() const { return m_vertices; }

protected:
    DrawNode() = default;
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4B& color);

private:
    std::vector<Vertex> m_vertices;
    mutable std::vector<Vertex> m_world;
    mutable std::vector<uint16_t> m_indices;
    BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();
};

} // namespace eng
