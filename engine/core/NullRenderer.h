// Headless renderer: draws nothing, counts the calls so tests can see what a frame asked for.
#pragma once

#include "engine/core/Renderer.h"

#include <vector>

namespace eng {

class NullRenderer : public Renderer {
public:
    struct Counters {
        size_t frames = 0;
        size_t drawCalls = 0;
        size_t triangles = 0;
        size_t clipPushes = 0;
        size_t renderTargetBegins = 0;
    };

    void beginFrame(const Color4F& clearColor) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const uint16_t* indices, size_t indexCount, BlendFunc blend) override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    RefPtr<Texture> createRenderTarget(int pixelsWide, int pixelsHigh) override;
    void beginRenderTarget(Texture* target, const Rect& viewport, bool clear, const Color4F& clearColor) override;
    void endRenderTarget() override;

    // Counts of the last frame (reset by beginFrame) and since construction.
    const Counters& lastFrame() const { return m_frame; }
    const Counters& total() const { return m_total; }
    size_t clipDepth() const { return m_clipDepth; }
    size_t renderTargetDepth() const { return m_targetDepth; }

private:
    Counters m_frame, m_total;
    size_t m_clipDepth = 0;
    size_t m_targetDepth = 0;
};

} // namespace eng
