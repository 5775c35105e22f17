// Sprite: a textured, tinted quad from a texture rectangle or a sprite frame.
#include "engine/core/Sprite.h"

#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <utility>

namespace eng {

// Builds a textured quad and keeps its corners, texture coordinates and colour ready in m_quad.
// Each creator allocates a sprite, runs one init method and passes the outcome to finishCreate;
// the init methods funnel into the initWithTexture form that takes a rectangle and a rotation
// flag. Setters for texture, rectangle, frame and flips refresh the quad at once through
// updateQuad and, where the tint may be affected, updateColor. Drawing therefore computes nothing:
// it decides whether there is something to show and hands the stored quad to the renderer.
Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() = default;

Sprite* Sprite::finishCreate(Sprite* s, bool ok) {
    if (ok) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finishCreate(s, s->init());
}
Sprite* Sprite::create(const std::string& filename) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(filename));
}
Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithFile(filename, rect));
}
Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture));
}
Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture, rect, rotated));
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrame(frame));
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return finishCreate(s, s->initWithSpriteFrameName(name));
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::zero(), false); }

// A file that exists wins over a frame of the same name. Only when there is no such file is the
// frame cache asked, which may run its miss hook; if that fails too, addImage gets a last try and
// its null result makes the init fail.
bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (!FileUtils::getInstance()->isFileExist(filename))
        if (SpriteFrame* frame = frames->findSpriteFrame(filename)) return initWithSpriteFrame(frame);
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    if (!tex) return false;
    return initWithTexture(tex);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    if (!tex) return false;
    return initWithTexture(tex, rect, false);
}

bool Sprite::initWithTexture(Texture* texture) {
    Rect r;
    if (texture) r.size = texture->getContentSize();
    return initWithTexture(texture, r, false);
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    m_flippedX = m_flippedY = false;
    m_unflippedOffsetInPixels = {};
    m_hasRect = false;
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

// Two steps are needed: initWithTexture takes the trimmed rectangle's size as content size and a
// zero offset, then setSpriteFrame adds the trim data. A 40 x 30 picture cut from a 64 x 64
// original first gets content size 40 x 30, then 64 x 64.
bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    // This lookup does not run the frame miss hook, unlike the one in initWithFile, so the atlas
    // has to be loaded beforehand.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        serviceLog("SPRITE: no sprite frame named \"%s\"\n", name.c_str());
        return false;
    }
    if (!initWithSpriteFrame(frame)) return false;
    m_frameName = name;
    return true;
}

void Sprite::setTexture(Texture* texture) {
    m_texture = texture;
    // The default blend follows the alpha kind of each new texture until setBlendFunc is called;
    // after that the caller's choice survives texture changes.
    if (!m_blendSet)
        m_blend = texture && texture->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                              : BlendFunc::alphaNonPremultiplied();
    // Both branches end in updateQuad, because texture coordinates are fractions of the texture's
    // size and go stale when the texture changes, even if the rectangle stays.
    if (texture && !m_hasRect) setTextureRect(Rect({0, 0}, texture->getContentSize()));
    else updateQuad();
    // The tint depends on whether the texture has premultiplied alpha, and the updateQuad branch
    // above does not touch colours.
    updateColor();
}

void Sprite::setTexture(const std::string& filename) {
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    // A picture that cannot be loaded leaves the present texture in place.
    if (tex) setTexture(tex);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    m_hasRect = true;
    // The content size must be set before updateQuad, which reads it to centre the picture.
    setContentSize(untrimmedSize);
    updateQuad();
    updateColor();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The texture goes first: setTexture may still work with the old rectangle, and the
    // setTextureRect call below then replaces it with the frame's.
    if (frame->getTexture() != m_texture.get()) setTexture(frame->getTexture());
    // The offset has to be stored before setTextureRect, since the updateQuad inside that call
    // reads it.
    m_unflippedOffsetInPixels = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        serviceLog("SPRITE: no sprite frame named \"%s\"\n", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
    m_frameName = frameName;
}

// The current content size is passed as the frame's original size, so giving the result back to
// setSpriteFrame restores the same placement.
SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(m_texture.get(), m_rect, m_rectRotated, m_unflippedOffsetInPixels,
                                          getContentSize());
}

// Compares texture, rectangle and rotation; offset and original size take no part, so frames
// differing only in their trim data count as the same.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    const Rect& r = frame->getRect();
    return frame->getTexture() == m_texture.get() && r == m_rect && frame->isRotated() == m_rectRotated;
}

void Sprite::setFlippedX(bool flipped) {
    if (m_flippedX == flipped) return;
    m_flippedX = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (m_flippedY == flipped) return;
    m_flippedY = flipped;
    updateQuad();
}

void Sprite::updateQuad() {
    const Size& cs = getContentSize();
    Vec2 rel = m_unflippedOffsetInPixels;
    // A flip mirrors the trim offset too, so the transparent margins change sides together with
    // the picture.
    if (m_flippedX) rel.x = -rel.x;
    if (m_flippedY) rel.y = -rel.y;
    // Turns the offset between centres into a lower-left corner. With content 64 x 64, rectangle
    // 40 x 30 and offset (5, -3) the corner is (5 + 12, -3 + 17) = (17, 14); flipped in x it is
    // (-5 + 12, 14) = (7, 14), which equals the former right margin.
    m_offsetPosition = {rel.x + (cs.width - m_rect.size.width) / 2.0f, rel.y + (cs.height - m_rect.size.height) / 2.0f};

    const float x1 = m_offsetPosition.x, y1 = m_offsetPosition.y;
    const float x2 = x1 + m_rect.size.width, y2 = y1 + m_rect.size.height;
    m_quad[0].position = {x1, y1};
    m_quad[1].position = {x2, y1};
    m_quad[2].position = {x1, y2};
    m_quad[3].position = {x2, y2};

    // A size of 1 replaces a missing texture or a non-positive dimension, so the divisions below
    // stay defined.
    float w = 1, h = 1;
    if (m_texture) {
        w = float(m_texture->getPixelsWide());
        h = float(m_texture->getPixelsHigh());
        if (w <= 0) w = 1;
        if (h <= 0) h = 1;
    }
    if (m_rectRotated) {
        // Stored turned 90° clockwise: the picture's bottom edge runs down the region's left column.
        float left = m_rect.origin.x / w, right = (m_rect.origin.x + m_rect.size.height) / w;
        // Width and height trade places in the texture. An upright 40 x 30 picture at (10, 20) in
        // a 100 x 200 texture spans u from 0.1 to 0.4 (30 texels) and v from 0.1 to 0.3 (40
        // texels).
        float top = m_rect.origin.y / h, bottom = (m_rect.origin.y + m_rect.size.width) / h;
        // The picture's horizontal axis runs along the texture's vertical one here, so an x flip
        // swaps top and bottom and a y flip swaps left and right.
        if (m_flippedX) std::swap(top, bottom);
        if (m_flippedY) std::swap(left, right);
        m_quad[0].uv = {left, top};
        m_quad[1].uv = {left, bottom};
        m_quad[2].uv = {right, top};
        m_quad[3].uv = {right, bottom};
    } else {
        float left = m_rect.origin.x / w, right = (m_rect.origin.x + m_rect.size.width) / w;
        float top = m_rect.origin.y / h, bottom = (m_rect.origin.y + m_rect.size.height) / h;
        if (m_flippedX) std::swap(left, right);
        if (m_flippedY) std::swap(top, bottom);
        // Texture rows count downwards while node space has y up, so the two lower corners take
        // the larger v.
        m_quad[0].uv = {left, bottom};
        m_quad[1].uv = {right, bottom};
        m_quad[2].uv = {left, top};
        m_quad[3].uv = {right, top};
    }
}

void Sprite::updateColor() {
    const Color3B& c = getDisplayedColor();
    const uint8_t a = getDisplayedOpacity();
    Color4B col(c.r, c.g, c.b, a);
    // Premultiplied texels already carry their alpha, so the tint must be scaled by opacity as
    // well: red 200 at opacity 128 becomes 200 * 128 / 255 = 100.
    if (m_texture && m_texture->hasPremultipliedAlpha()) {
        col.r = uint8_t(c.r * a / 255);
        col.g = uint8_t(c.g * a / 255);
        col.b = uint8_t(c.b * a / 255);
    }
    // The four corners share one colour, which is why draw can test the alpha of corner 0 alone.
    for (Vertex& v : m_quad) v.color = col;
}

void Sprite::getQuad(Vertex out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = m_quad[i];
}

void Sprite::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
    if (m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    // Fully transparent under ordinary blending draws nothing; other blend functions (erase) may
    // still change the target.
    if (m_quad[0].color.a == 0 && m_blend.src == BlendFunc::SRC_ALPHA) return;
    renderer.drawNodeQuad(m_texture.get(), m_quad, t, m_blend);
}

} // namespace eng
