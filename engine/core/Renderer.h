// Drawing interface of the engine: textured triangle batches, clipping, render targets.
// The window backend implements it; NullRenderer (headless) only counts what it is asked to draw.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <cstddef>
#include <cstdint>

namespace eng {

// A texture owned by the renderer that made it. Sizes in pixels.
class Texture : public Ref {
public:
    virtual int getPixelsWide() const = 0;
    virtual int getPixelsHigh() const = 0;
    // Texels hold colour already multiplied by alpha.
    virtual bool hasPremultipliedAlpha() const { return false; }
    Size getContentSize() const { return {float(getPixelsWide()), float(getPixelsHigh())}; }
};

// One vertex of a triangle batch: world position (design units, y up), colour, texture coordinate
// (0..1, v = 0 at the top row of the image).
struct Vertex {
    Vec2 position;
    Color4B color;
    Vec2 uv;
};

struct BlendFunc {
    enum Factor : uint8_t {
        ZERO,
        ONE,
        SRC_COLOR,
        ONE_MINUS_SRC_COLOR,
        SRC_ALPHA,
        ONE_MINUS_SRC_ALPHA,
        DST_COLOR,
        ONE_MINUS_DST_COLOR,
        DST_ALPHA,
        ONE_MINUS_DST_ALPHA,
    };
    Factor src = SRC_ALPHA;
    Factor dst = ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static constexpr BlendFunc alphaNonPremultiplied() { return {SRC_ALPHA, ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc alphaPremultiplied() { return {ONE, ONE_MINUS_SRC_ALPHA}; }
    static constexpr BlendFunc additive() { return {SRC_ALPHA, ONE}; }
    static constexpr BlendFunc disable() { return {ONE, ZERO}; }
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Frame bracket; the director calls these around the scene walk.
    virtual void beginFrame(const Color4F& clearColor) {}
    virtual void endFrame() {}

    // Draws an indexed triangle list. `texture` may be null (solid colour from the vertices).
    // Vertices are in world (design) coordinates; the renderer maps them to pixels.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                               const uint16_t* indices, size_t indexCount, BlendFunc blend) = 0;

    // One quad given as its four corners bottom-left, bottom-right, top-left, top-right (two
    // triangles 0-1-2 and 3-2-1). Renderers may take it on a path of their own.
    static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 3, 2, 1};
    virtual void drawQuad(Texture* texture, const Vertex quad[4], BlendFunc blend) {
        drawTriangles(texture, quad, 4, kQuadIndices, 6, blend);
    }
    // The same quad given in node space with its node-to-world transform (a sprite's draw):
    // renderers may place, map and batch it in one pass. Draws exactly what drawQuad draws with
    // the corners transformed first.
    virtual void drawNodeQuad(Texture* texture, const Vertex quad[4], const AffineTransform& transform,
                              BlendFunc blend) {
        Vertex q[4];
        for (int i = 0; i < 4; ++i) {
            q[i] = quad[i];
            q[i].position = transform.apply(quad[i].position);
        }
        drawQuad(texture, q, blend);
    }

    // Particles: `quadCount` quads of four corners each (as drawQuad's, over `indices`, six a
    // quad), each upright on screen and of one colour. Small soft pictures, mostly drawn smaller
    // than their texture, look the same sampled nearest, which a CPU rasteriser fills without
    // filtering: renderers may draw them so.
    virtual void drawParticleQuads(Texture* texture, const Vertex* vertices, size_t quadCount, const uint16_t* indices,
                                   BlendFunc blend) {
        drawTriangles(texture, vertices, quadCount * 4, indices, quadCount * 6, blend);
    }

    // Clipping: the drawable area is the intersection of every rectangle on the stack
    // (world coordinates). Pops must match pushes.
    virtual void pushClipRect(const Rect& worldRect) = 0;
    virtual void popClipRect() = 0;

    // Render targets: a texture that later draws can be redirected into. Returns null when the
    // backend cannot make one.
    virtual RefPtr<Texture> createRenderTarget(int pixelsWide, int pixelsHigh) = 0;
    // Until the matching end, draws go into `target`; `viewport` is the world rectangle that maps
    // onto the whole target. Nest like a stack.
    virtual void beginRenderTarget(Texture* target, const Rect& viewport, bool clear, const Color4F& clearColor) = 0;
    virtual void endRenderTarget() = 0;
};

} // namespace eng
