// nodepoints: the points pop-up, drawn once into a shared picture.
#include "pieces/nodepoints.h"

#include "engine/core/Director.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/core/Label.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "pieces/PieceArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>

using namespace eng;

namespace {

// Transparent texels round the text, so that a grown picture fades out at its edges as the
// glyphs themselves do.
constexpr int kPad = 2;
// Pictures kept for reuse; older ones go (a level shows a few dozen different numbers at most).
constexpr size_t kKept = 32;
// Sub-pixel places told apart: an eighth of a pixel.
constexpr float kPhaseSteps = 8.0f;

struct Baked {
    std::string key;
    Vec2 origin;  // where the pop-up's origin lies in the picture, texels from its lower left
};

std::deque<Baked>& kept() {
    static std::deque<Baked> k;
    return k;
}

// Texels drawn over a transparent target hold their colour multiplied by alpha: divided out
// again, the picture blends like the labels it was drawn from.
void unpremultiply(Image& image) {
    uint8_t* p = image.getData();
    for (size_t i = 0; i + 3 < image.getDataLen(); i += 4) {
        const unsigned a = p[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) p[i + c] = uint8_t(std::min(255u, (p[i + c] * 255u + a / 2) / a));
    }
}

// The picture of `text` with the pop-up's origin at `phase` of a pixel, drawn now.
Texture* bake(const std::string& text, const Vec2& phase, const std::string& key, Vec2& origin) {
    Node* source = Node::create();
    nodepoints::addLabels(source, text);
    // The glyphs' own boxes: a glyph may reach beyond its label's box.
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (Node* c : source->getChildren()) {
        auto* label = dynamic_cast<Label*>(c);
        if (!label) continue;
        const AffineTransform t = label->getNodeToParentTransform();
        for (const Label::Glyph& g : label->getGlyphs()) {
            for (const Vec2 corner : {g.rect.origin, Vec2{g.rect.maxX(), g.rect.maxY()}}) {
                const Vec2 p = t.apply(corner);
                if (!any) x0 = x1 = p.x, y0 = y1 = p.y;
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
                any = true;
            }
        }
    }
    if (!any) return nullptr;
    // Whole texels from the pop-up's place on screen: drawn at its own size the picture covers
    // the pixels the labels would.
    const float ix = std::floor(phase.x + x0) - kPad, iy = std::floor(phase.y + y0) - kPad;
    const int w = int(std::ceil(phase.x + x1) + kPad - ix), h = int(std::ceil(phase.y + y1) + kPad - iy);
    RenderTexture* target = RenderTexture::create(w, h);
    if (!target) return nullptr;
    origin = {phase.x - ix, phase.y - iy};
    // A target keeps its rows bottom-up and the screen top-down; drawn upside down into the
    // target, the labels are cut to whole pixels as on screen, and its rows read out in order are
    // the picture upright.
    source->setScaleY(-1.0f);
    source->setPosition(origin.x, float(h) - origin.y);
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(source);
    target->end();
    Image image;
    if (!GraphicsDevice::current().readTexturePixels(target->getTexture(), image)) return nullptr;
    unpremultiply(image);
    return TextureCache::getInstance()->addImage(&image, key);
}

} // namespace

namespace nodepoints {

void addLabels(Node* to, const std::string& text) {
    for (const Vec2 d : {Vec2{-2.5f, -2.5f}, Vec2{2.5f, -2.5f}, Vec2{-2.5f, 2.5f}, Vec2{2.5f, 2.5f}}) {
        Label* rim = pieceart::smallLabel(text);
        rim->setAnchorPoint({0.5f, -0.5f});
        rim->setPosition(d);
        rim->setColor({40, 16, 64});
        to->addChild(rim, 0);
    }
    Label* label = pieceart::smallLabel(text);
    label->setAnchorPoint({0.5f, -0.5f});
    label->setColor({255, 236, 90});
    to->addChild(label, 1);
}

Node* create(int points, const Node* parent, const Vec2& position) {
    const std::string text = std::to_string(points);
    Node* pop = Node::create();
    pop->setCascadeOpacityEnabled(true);
    pop->setPosition(position);
    Texture* texture = nullptr;
    Vec2 origin;
    // Drawn into a picture only where it will be seen (not headless, nor with drawing off).
    if (!GraphicsDevice::isHeadless() && Director::getInstance()->isDrawing()) {
        const Vec2 world = parent ? parent->getNodeToWorldTransform().apply(position) : position;
        const Vec2 phase{std::round((world.x - std::floor(world.x)) * kPhaseSteps) / kPhaseSteps,
                         std::round((world.y - std::floor(world.y)) * kPhaseSteps) / kPhaseSteps};
        char key[64];
        std::snprintf(key, sizeof key, "points %s at %.3f,%.3f", text.c_str(), phase.x, phase.y);
        auto& k = kept();
        auto at = std::find_if(k.begin(), k.end(), [&](const Baked& b) { return b.key == key; });
        if (at != k.end()) {
            texture = TextureCache::getInstance()->getTextureForKey(key);
            origin = at->origin;
            if (!texture) k.erase(at);  // the cache went with its device: drawn again below
        }
        if (!texture && (texture = bake(text, phase, key, origin))) {
            k.push_back({key, origin});
            while (k.size() > kKept) {
                TextureCache::getInstance()->removeTextureForKey(k.front().key);
                k.pop_front();
            }
        }
    }
    if (!texture) {
        // No picture to draw into and read back: the labels themselves.
        addLabels(pop, text);
        return pop;
    }
    Sprite* picture = Sprite::createWithTexture(texture);
    picture->setAnchorPoint({0, 0});
    picture->setPosition(-origin);
    pop->addChild(picture);
    return pop;
}

} // namespace nodepoints
