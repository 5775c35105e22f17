// A texture that nodes are drawn into (begin ... visitNode ... end), shown through its own sprite
// when the render texture itself is visited.
//
// Like a GL framebuffer texture, the texture holds its rows bottom-up: a sprite made from it shows
// the picture upside down unless flipped (the render texture's own sprite is flipped). Pictures
// read back (newImage, saveToFile) are upright.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <string>

namespace eng {

class RenderTexture : public Node {
public:
    // Size in units (one texel per unit). Autoreleased; null when the renderer cannot make a
    // target of that size.
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);

    // Redirects drawing into the texture until end(). The world rectangle (viewport origin,
    // width × height) maps onto the texture; the origin is (0, 0) unless set.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the whole texture at once (outside or inside begin/end).
    void clear(float r, float g, float b, float a);
    // Draws `node` (and its children) into the texture with its own transform as if it had no
    // parent. Only between begin and end.
    void visitNode(Node* node);
    bool isDrawing() const { return m_drawing; }

    void setViewportOrigin(const Vec2& origin) { m_viewportOrigin = origin; }
    const Vec2& getViewportOrigin() const { return m_viewportOrigin; }

    Sprite* getSprite() const { return m_sprite.get(); }
    Texture* getTexture() const { return m_texture.get(); }

    // The texture's picture, upright; null headless (no pixels there). Caller owns the reference
    // (autoreleased when `autorelease` is true).
    Image* newImage(bool autorelease = true) const;
    // Writes into the writable directory (a relative name) or to an absolute path; PNG, or JPEG
    // for names ending in .jpg. True when written.
    bool saveToFile(const std::string& fileName, bool isRGBA = true) const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    RenderTexture() = default;
    ~RenderTexture() override;

private:
    RefPtr<Texture> m_texture;
    RefPtr<Sprite> m_sprite;
    Vec2 m_viewportOrigin;
    int m_width = 0, m_height = 0;
    bool m_drawing = false;
    Renderer* m_renderer = nullptr;  // the one begin() redirected
};

} // namespace eng
