// A layer that fills its content rectangle with one colour and opacity.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Renderer.h"

namespace eng {

// Keeps only a blend mode of its own; colour, opacity and size live in the Node base, so the
// ordinary setters also change the fill.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    // Passes the window size to the sized overload; as that one is virtual, an override of it also
    // serves init().
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    LayerColor();

private:
    // Fits draw, which passes the colour without multiplying it by alpha.
    BlendFunc m_blendFunc = BlendFunc::alphaNonPremultiplied();
};

} // namespace eng
