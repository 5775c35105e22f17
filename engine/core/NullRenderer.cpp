// Headless renderer that counts draw requests.
#include "engine/core/NullRenderer.h"

#include <cassert>

namespace eng {

namespace {
// A render target that holds nothing but its size.
class NullTexture : public Texture {
public:
    NullTexture(int w, int h) : m_w(w), m_h(h) {}
    int getPixelsWide() const override { return m_w; }
    int getPixelsHigh() const override { return m_h; }

private:
    int m_w, m_h;
};
} // namespace

// Only the per-frame counts restart, so lastFrame() keeps a frame's numbers until the next one
// begins. The clip and target depths carry over, which leaves an unclosed push visible in
// clipDepth() afterwards.
void NullRenderer::beginFrame(const Color4F&) {
    m_frame = {};
    ++m_frame.frames;
    ++m_total.frames;
}

void NullRenderer::drawTriangles(Texture*, const Vertex*, size_t, const uint16_t*, size_t indexCount, BlendFunc) {
    ++m_frame.drawCalls;
    ++m_total.drawCalls;
    // Integer division counts whole triangles only: 7 indices add 2.
    m_frame.triangles += indexCount / 3;
    m_total.triangles += indexCount / 3;
}

void NullRenderer::pushClipRect(const Rect&) {
    ++m_clipDepth;
    ++m_frame.clipPushes;
    ++m_total.clipPushes;
}

void NullRenderer::popClipRect() {
    assert(m_clipDepth > 0 && "popClipRect without push");
    // Where NDEBUG removes the assert, this test still keeps the unsigned depth from wrapping
    // below zero.
    if (m_clipDepth > 0) --m_clipDepth;
}

RefPtr<Texture> NullRenderer::createRenderTarget(int pixelsWide, int pixelsHigh) {
    return RefPtr<Texture>(new NullTexture(pixelsWide, pixelsHigh), false);
}

void NullRenderer::beginRenderTarget(Texture*, const Rect&, bool, const Color4F&) {
    // Nested targets raise the depth further and endRenderTarget lowers it again, while the two
    // begin counters only grow.
    ++m_targetDepth;
    ++m_frame.renderTargetBegins;
    ++m_total.renderTargetBegins;
}

void NullRenderer::endRenderTarget() {
    assert(m_targetDepth > 0 && "endRenderTarget without begin");
    if (m_targetDepth > 0) --m_targetDepth;
}

} // namespace eng
