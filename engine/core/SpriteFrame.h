// One picture inside a texture: its rectangle (texture pixels), whether it is stored turned by 90°,
// and how it sits in the untrimmed original (offset of its centre, original size).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Renderer.h"
#include "engine/math/Vec2.h"

#include <string>

namespace eng {

class SpriteFrame : public Ref {
public:
    // From an image file (loaded through the texture cache) or a texture. `rect` is where the
    // picture lies in the texture; for a rotated frame its size is the upright size (the texture
    // holds it turned 90° clockwise, taking rect.height × rect.width texels). `offset` is the
    // centre of the trimmed picture relative to the centre of `originalSize` (y up).
    // Autoreleased; null when the texture cannot be loaded.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    Texture* getTexture() const { return m_texture.get(); }
    void setTexture(Texture* texture) { m_texture = texture; }
    const Rect& getRect() const { return m_rect; }
    void setRect(const Rect& rect) { m_rect = rect; }
    // The same values in pixels (content scale 1: design units are texture pixels).
    const Rect& getRectInPixels() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    void setRotated(bool rotated) { m_rotated = rotated; }
    const Vec2& getOffset() const { return m_offset; }
    void setOffset(const Vec2& offset) { m_offset = offset; }
    const Vec2& getOffsetInPixels() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    void setOriginalSize(const Size& size) { m_originalSize = size; }
    const Size& getOriginalSizeInPixels() const { return m_originalSize; }

    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;

    RefPtr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

} // namespace eng
