// LayerColor: a layer filled with one colour and opacity.
#include "engine/core/LayerColor.h"

#include "engine/core/Director.h"

namespace eng {

// Draws the content rectangle as one quad without a texture. The create and init variants all end
// in the initWithColor that takes a size; draw later reads the displayed colour and opacity, which
// Node derives from the values set there.
LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() {
    auto* l = new LayerColor();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

// Fully transparent black: draw returns early until the opacity is raised.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Must come before setContentSize below, because the base init sets the window size and would
    // overwrite the given one.
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    // Alpha becomes the node's opacity, so a parent's cascade applies: 128 under a cascading
    // parent displayed at 128 gives 128 * 128 / 255 = 64.
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::changeWidth(float w) { setContentSize({w, getContentSize().height}); }
void LayerColor::changeHeight(float h) { setContentSize({getContentSize().width, h}); }
void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize({w, h}); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, uint32_t) {
    const uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0) return;
    const Size& s = getContentSize();
    const Color3B& c = getDisplayedColor();
    const Color4B col(c.r, c.g, c.b, alpha);
    // Corners run lower left, lower right, upper left, upper right, already moved by the transform
    // that visit composed. The v coordinate is 1 at the bottom and 0 at the top.
    Vertex quad[4] = {
        {transform.apply({0, 0}), col, {0, 1}},
        {transform.apply({s.width, 0}), col, {1, 1}},
        {transform.apply({0, s.height}), col, {0, 0}},
        {transform.apply({s.width, s.height}), col, {1, 0}},
    };
    renderer.drawQuad(nullptr, quad, m_blendFunc);
}

} // namespace eng
