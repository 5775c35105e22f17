// SpriteFrame: a picture inside a texture.
#include "engine/core/SpriteFrame.h"

#include "engine/core/TextureCache.h"

namespace eng {

// Makes autoreleased frames that tie a rectangle to a texture. The short forms assume an
// unrotated, untrimmed picture, with zero offset and the rectangle's size as original size, and
// the file forms fetch the texture from the texture cache first. The long createWithTexture is
// where they and clone end up and where the fields are filled.
SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::zero(), rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    Texture* tex = TextureCache::getInstance()->addImage(filename);
    // Nothing has been allocated yet, so a failed load needs no cleanup.
    if (!tex) return nullptr;
    return createWithTexture(tex, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::zero(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* f = new SpriteFrame();
    f->m_texture = texture;
    f->m_rect = rect;
    f->m_rotated = rotated;
    f->m_offset = offset;
    f->m_originalSize = originalSize;
    f->autorelease();
    return f;
}

// The copy shares the texture but has its own rectangle, rotation, offset and size, so setters on
// one do not affect the other.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(m_texture.get(), m_rect, m_rotated, m_offset, m_originalSize);
}

} // namespace eng
