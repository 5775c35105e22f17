// RenderTexture: a render target with begin/end, clearing, read-back and its own sprite.
#include "engine/core/RenderTexture.h"

#include "engine/core/Director.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

namespace eng {

// On success the creator's reference goes to the autorelease pool, so a caller that keeps the
// texture must retain it before the pool drains. On failure nobody else holds the object and it is
// deleted directly.
RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(width, height)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

RenderTexture::~RenderTexture() {
    // Closes a pass left open, since render targets nest like a stack and an unmatched begin would
    // leave later draws redirected.
    if (m_drawing && m_renderer) m_renderer->endRenderTarget();
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (!Node::init() || width <= 0 || height <= 0) return false;
    Renderer* r = Director::getInstance()->getRenderer();
    m_texture = r->createRenderTarget(width, height);
    if (!m_texture) {
        serviceLog("RENDER: cannot make a %d x %d render target\n", width, height);
        return false;
    }
    m_width = width;
    m_height = height;
    m_sprite = Sprite::createWithTexture(m_texture.get());
    // The target holds its rows bottom-up; its own sprite shows it upright. Its colours are
    // already multiplied by alpha (drawing over a transparent target leaves them so).
    m_sprite->setFlippedY(true);
    // Half-transparent red is stored as (0.5, 0, 0, 0.5); blending by source alpha would multiply
    // it again and show red at 0.25.
    m_sprite->setBlendFunc(BlendFunc::alphaPremultiplied());
    setContentSize({float(width), float(height)});
    // Start from transparent black rather than whatever the device left in new memory.
    clear(0, 0, 0, 0);
    return true;
}

void RenderTexture::begin() {
    // A second begin() does not nest: the pass stays as it was and the first end() closes it.
    if (m_drawing) return;
    m_renderer = Director::getInstance()->getRenderer();
    // The viewport is read only when a pass opens, so a new origin set during drawing waits for
    // the next one. With origin (100, 50) and a 200 x 100 texture, world x 100 to 300 and y 50 to
    // 150 fill the target.
    m_renderer->beginRenderTarget(m_texture.get(), Rect(m_viewportOrigin, Size(float(m_width), float(m_height))), false,
                                  Color4F(0, 0, 0, 0));
    m_drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Ends an open pass before starting the cleared one, so a single end() is still enough.
    if (m_drawing) end();
    m_renderer = Director::getInstance()->getRenderer();
    m_renderer->beginRenderTarget(m_texture.get(), Rect(m_viewportOrigin, Size(float(m_width), float(m_height))), true,
                                  Color4F(r, g, b, a));
    m_drawing = true;
}

void RenderTexture::end() {
    if (!m_drawing) return;
    m_renderer->endRenderTarget();
    m_drawing = false;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    // Read before beginWithClear() sets m_drawing. A caller already drawing gets a fresh pass left
    // open for its own end(); otherwise the pass is closed again here.
    const bool wasDrawing = m_drawing;
    beginWithClear(r, g, b, a);
    if (!wasDrawing) end();
}

void RenderTexture::visitNode(Node* node) {
    // The drawing check also covers m_renderer, which is null until the first pass begins.
    if (!node || !m_drawing) return;
    node->visit(*m_renderer, AffineTransform::identity(), 0);
}

Image* RenderTexture::newImage(bool autorelease) const {
    auto* img = new Image();
    if (!GraphicsDevice::current().readTexturePixels(m_texture.get(), *img)) {
        delete img;
        return nullptr;
    }
    img->flipVertically();
    // Without this the caller must release the image itself, as saveToFile() does.
    if (autorelease) img->autorelease();
    return img;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA) const {
    std::string path = FileUtils::isAbsolutePath(fileName) ? fileName : FileUtils::getInstance()->getWritablePath() + fileName;
    // Not autoreleased, so the release below drops the pixels at once instead of at the next pool
    // drain.
    Image* img = newImage(false);
    if (!img) {
        serviceLog("RENDER: %s: the render texture's pixels cannot be read\n", fileName.c_str());
        return false;
    }
    const bool ok = img->saveToFile(path, !isRGBA);
    img->release();
    return ok;
}

// Draws the sprite alone; children added to this node are not walked here. The sprite is not
// attached as a child, so this node's world transform is handed to it as its parent's.
void RenderTexture::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible() || !m_sprite) return;
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    m_sprite->visit(renderer, world, parentFlags);
}

} // namespace eng
