// A textured rectangle: a whole texture, a part of it, or a sprite frame (trimmed and rotated
// atlas pictures included), tinted by its displayed colour and opacity, optionally flipped.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/SpriteFrame.h"

#include <string>

namespace eng {

class Sprite : public Node {
public:
    // All creators return an autoreleased sprite, or null when the picture cannot be found
    // (an empty sprite from create()).
    static Sprite* create();
    // An image file through the texture cache; when the cache has no such file but a sprite
    // frame of that name exists, the frame is used.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture* texture);
    virtual bool initWithTexture(Texture* texture, const Rect& rect);
    virtual bool initWithTexture(Texture* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    // ---- picture --------------------------------------------------------------------------
    // Keeps the texture rectangle; a sprite without a rectangle takes the whole texture.
    virtual void setTexture(Texture* texture);
    void setTexture(const std::string& filename);
    Texture* getTexture() const { return m_texture.get(); }
    // The part of the texture shown (texture pixels); the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    // `untrimmedSize` becomes the content size; the picture is centred in it.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Takes texture, rectangle, rotation, offset and original size of the frame.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    // A new frame describing what the sprite shows now (autoreleased).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;
    // Lower-left corner of the picture inside the content rectangle (trim offset).
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }

    // ---- look -------------------------------------------------------------------------------
    // Mirrors the picture inside its rectangle (the node's transform is unchanged).
    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return m_flippedX; }
    bool isFlippedY() const { return m_flippedY; }
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; m_blendSet = true; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

    // The four corners (bottom-left, bottom-right, top-left, top-right) in node space with their
    // texture coordinates and colour, as drawn.
    void getQuad(Vertex out[4]) const;

protected:
    Sprite();
    ~Sprite() override;
    void updateColor() override;
    // Autoreleases `s` when `ok`, else deletes it and gives null.
    static Sprite* finishCreate(Sprite* s, bool ok);
    // Recomputes corners and texture coordinates after any change of rectangle, flip or size.
    void updateQuad();

    // What draw reads, together: picture, corners, blend.
    RefPtr<Texture> m_texture;
    Vertex m_quad[4];  // node space
    BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();
    Rect m_rect;
    bool m_rectRotated = false;
    bool m_hasRect = false;
    Vec2 m_unflippedOffsetInPixels;  // trim offset of the frame (centre offset, y up)
    Vec2 m_offsetPosition;
    bool m_flippedX = false, m_flippedY = false;
    bool m_blendSet = false;
    std::string m_frameName;
};

} // namespace eng
