// The engine's test scene (see TestScene.h).
#include "host/TestScene.h"

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ClippingRectangleNode.h"
#include "engine/core/DrawNode.h"
#include "engine/core/Image.h"
#include "engine/core/Label.h"
#include "engine/core/LayerColor.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"

#include <cmath>

using namespace eng;

namespace demo {

namespace {

// A 64 × 64 checker of two colours with a white rim: shows tint, rotation and flips at a glance.
Texture* checkerTexture() {
    // The cache key makes the pixels a one-time cost: the first call builds and registers the
    // texture, and later calls, one per sprite in a row for instance, return that same texture. A
    // changed pattern therefore needs no change in the callers.
    const std::string key = "demo:checker";
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    Image img;
    img.initWithSize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The parity of the 16-pixel block column plus block row picks the shade: pixel (20,
            // 5) gives 1 + 0, odd, so light; pixel (5, 5) gives 0, so dark.
            Image::RGBA c = ((x / 16) + (y / 16)) % 2 ? Image::RGBA{230, 230, 230, 255} : Image::RGBA{90, 90, 90, 255};
            if (x < 3 || y < 3 || x > 60 || y > 60) c = {255, 255, 255, 255};
            // Set after the rim so that it also covers the rim's pixels in columns 41 to 63 of
            // rows 0 to 19. Without this one uneven corner a flip or a half turn would be hard to
            // tell.
            if (x > 40 && y < 20) c = {255, 60, 60, 255};  // a red corner: top right
            img.setPixel(x, y, c);
        }
    return TextureCache::getInstance()->addImage(&img, key);
}

// A soft white ball (alpha falls off towards the rim).
Texture* ballTexture() {
    const std::string key = "demo:ball";
    if (Texture* t = TextureCache::getInstance()->getTextureForKey(key)) return t;
    Image img;
    img.initWithSize(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // 31.5 is the middle of pixels 0 to 63, so r is about 0 at the centre, 1 at the middle
            // of an edge and about 1.41 in the corners.
            const float r = std::hypot(x - 31.5f, y - 31.5f) / 31.5f;
            // The test for r >= 1 must come first: in the corners 1 - r is negative, and a
            // negative base with the exponent 0.6 gives NaN. Halfway out, 0.5 to the power 0.6 is
            // about 0.66, an alpha of 168.
            const float a = r >= 1 ? 0.0f : std::pow(1.0f - r, 0.6f);
            // Falls from 255 at the centre to 195 at the rim. Even in the corners, where r * r is
            // 2, it is 135, so the cast to a byte cannot wrap.
            const uint8_t shade = uint8_t(255 - 60 * r * r);
            img.setPixel(x, y, {shade, shade, 255, uint8_t(std::lround(255 * a))});
        }
    return TextureCache::getInstance()->addImage(&img, key);
}

// The folder is joined to the file name as it stands, so dataDir must end with its separator. The
// label comes back without a parent: the caller adds it to a node or draws it by itself.
Label* bmLabel(const std::string& dataDir, const std::string& text, const Vec2& pos, const Color3B& color,
               TextHAlignment align = TextHAlignment::CENTER, int width = 0) {
    Label* l = Label::createWithBMFont(dataDir + "demo_font.fnt", text, align, width);
    l->setPosition(pos);
    l->setColor(color);
    return l;
}

// The copies stand in one line at y 1030, and each entry of the table after the first differs from
// the plain one in tint, turn, opacity, flip or scale.
void addSprites(Node* root) {
    // Tinted, rotated, flipped and faded copies of the checker.
    struct S {
        float x, rot;
        Color3B tint;
        uint8_t opacity;
        bool flipX;
        float scale;
    } row[] = {
        {70, 0, {255, 255, 255}, 255, false, 1.0f},  {170, 30, {255, 120, 120}, 255, false, 1.0f},
        {270, 45, {120, 255, 120}, 255, false, 1.2f}, {370, 90, {120, 160, 255}, 255, false, 1.0f},
        {470, 0, {255, 255, 255}, 128, false, 1.0f},  {570, -20, {255, 220, 80}, 255, true, 0.8f},
        {660, 0, {255, 255, 255}, 255, false, 0.6f},
    };
    for (const S& s : row) {
        Sprite* sp = Sprite::createWithTexture(checkerTexture());
        sp->setPosition(s.x, 1030);
        sp->setRotation(s.rot);
        sp->setColor(s.tint);
        sp->setOpacity(s.opacity);
        sp->setFlippedX(s.flipX);
        sp->setScale(s.scale);
        root->addChild(sp);
    }
    // A skewed one and a part of the texture (texture rectangle).
    Sprite* skew = Sprite::createWithTexture(checkerTexture());
    // The same point as the last copy of the row, so the skewed checker at scale 0.5 overlaps the
    // plain one at 0.6.
    skew->setPosition(660, 1030);
    skew->setSkewX(20);
    skew->setScale(0.5f);
    skew->setColor({255, 150, 255});
    root->addChild(skew);
    // Columns 32 to 63 and rows 0 to 31 of the checker: the quarter that holds the red corner.
    Sprite* part = Sprite::createWithTexture(checkerTexture(), Rect(32, 0, 32, 32));
    part->setPosition(660, 1080);
    root->addChild(part);
}

void addAtlasFrames(Node* root, const std::string& dataDir) {
    // Has to run before the lookups below, which find the frames by name in this shared cache.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dataDir + "demo_atlas.plist");
    const char* names[] = {"gem.png", "leaf.png", "arrow.png"};
    float x = 80;
    for (const char* n : names) {
        // The frame's box (its untrimmed size) behind it shows where trimming puts the picture.
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(n);
        // A missing frame is skipped before x moves on, so the remaining ones close up without a
        // gap.
        if (!f) continue;
        LayerColor* box = LayerColor::create(Color4B(255, 255, 255, 40), f->getOriginalSize().width,
                                             f->getOriginalSize().height);
        // A colour layer is placed by its lower left corner but a sprite by its centre, hence the
        // half sizes: a frame 60 wide at x 80 would get a box from 50 to 110.
        box->setPosition(x - f->getOriginalSize().width / 2, 860 - f->getOriginalSize().height / 2);
        root->addChild(box);
        Sprite* s = Sprite::createWithSpriteFrameName(n);
        s->setPosition(x, 860);
        root->addChild(s);
        x += 110;
    }
    // The rotated frame turned by the node as well, and flipped.
    Sprite* a = Sprite::createWithSpriteFrameName("arrow.png");
    // With the three frames above present x is now 410, so these extra sprites stand at 410, 510
    // and 610.
    if (a) {
        a->setPosition(x, 860);
        a->setRotation(45);
        root->addChild(a);
        Sprite* b = Sprite::createWithSpriteFrameName("arrow.png");
        b->setPosition(x + 100, 860);
        b->setFlippedY(true);
        b->setColor({160, 255, 255});
        root->addChild(b);
        Sprite* c = Sprite::createWithSpriteFrameName("leaf.png");
        c->setPosition(x + 200, 860);
        c->setFlippedX(true);
        root->addChild(c);
    }
}

void addClipping(Node* root, const std::string& dataDir) {
    // Two nested clipping rectangles: only their overlap shows the big rotated checker.
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 260, 170));
    outer->setPosition(30, 600);
    root->addChild(outer);
    // Fills the outer rectangle and is clipped by that one alone, so the part the inner rectangle
    // cuts away still shows as plain blue.
    LayerColor* frame = LayerColor::create(Color4B(40, 60, 90, 255), 260, 170);
    outer->addChild(frame);
    // Reaches past the outer rectangle on the right and below on purpose. In the shared
    // coordinates the overlap is x 60 to 260 and y 0 to 110, which is 90 to 290 and 600 to 710 in
    // the root.
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(60, -40, 300, 150));
    outer->addChild(inner);
    Sprite* big = Sprite::createWithTexture(checkerTexture());
    big->setScale(4.0f);
    big->setRotation(20);
    big->setPosition(130, 85);
    big->setColor({255, 230, 180});
    inner->addChild(big);
    // Placed on the inner rectangle's left edge, x 60, so that this edge cuts through the text.
    inner->addChild(bmLabel(dataDir, "Clipped text runs off", {60, 30}, {255, 255, 255}, TextHAlignment::LEFT));
}

void addRenderTexture(Node* root, const std::string& dataDir) {
    // Drawn into once at set-up, then shown through the render texture's own sprite.
    RenderTexture* rt = RenderTexture::create(260, 170);
    if (!rt) return;
    // What is to land in the texture must be visited between this call and end().
    rt->beginWithClear(0.15f, 0.1f, 0.25f, 1.0f);
    Sprite* s = Sprite::createWithTexture(ballTexture());
    // One sprite is moved, tinted and drawn five times, from (40, 60) to (220, 120), while red
    // falls from 255 to 95 and green rises from 120 to 220. It is never added to the scene.
    for (int i = 0; i < 5; ++i) {
        s->setPosition(40 + 45 * i, 60 + 15 * i);
        s->setColor({uint8_t(255 - 40 * i), uint8_t(120 + 25 * i), 200});
        rt->visitNode(s);
    }
    Label* l = bmLabel(dataDir, "render texture", {130, 140}, {255, 255, 160});
    rt->visitNode(l);
    rt->end();
    rt->setPosition(560, 685);
    root->addChild(rt);
    // A plain sprite of the same texture: upside down, as the target holds its rows bottom-up.
    Sprite* copy = Sprite::createWithTexture(rt->getTexture());
    copy->setScale(0.35f);
    copy->setPosition(380, 640);
    root->addChild(copy);
}

void addProgressAndShapes(Node* root) {
    Sprite* barSprite = Sprite::createWithTexture(checkerTexture());
    ProgressTimer* bar = ProgressTimer::create(barSprite);
    bar->setType(ProgressTimer::Type::BAR);
    // Midpoint x 0 with a change rate of x only makes the bar grow from its left edge at full
    // height. At 65 percent and three times the width, about 125 of its 192 units show.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(65);
    bar->setScaleX(3.0f);
    bar->setPosition(130, 510);
    bar->setColor({120, 255, 160});
    root->addChild(bar);
    ProgressTimer* radial = ProgressTimer::create(Sprite::createWithTexture(ballTexture()));
    radial->setType(ProgressTimer::Type::RADIAL);
    // 40 percent of the circle is a sweep of 144 degrees.
    radial->setPercentage(40);
    radial->setScale(1.5f);
    radial->setPosition(330, 510);
    root->addChild(radial);

    // The node stays at the origin, so the shapes' points are the root's own coordinates.
    DrawNode* d = DrawNode::create();
    // The corners must follow the outline in order; these run counter-clockwise round a convex
    // five-sided shape.
    const Vec2 star[5] = {{430, 470}, {520, 470}, {545, 530}, {475, 570}, {405, 530}};
    d->drawPolygon(star, 5, Color4F(1.0f, 0.6f, 0.1f, 1.0f), 3.0f, Color4F(1, 1, 1, 1));
    d->drawSegment({570, 460}, {690, 560}, 8, Color4F(0.3f, 0.8f, 1.0f, 1.0f));
    d->drawDot({630, 470}, 14, Color4F(1, 0.3f, 0.5f, 0.8f));
    d->drawCircle({630, 530}, 30, 0, 40, true, Color4F(1, 1, 1, 1));
    root->addChild(d);
}

void addParticlesAndOverlay(Node* root, const std::string& dataDir) {
    ParticleSystem* sparks = ParticleSystem::create(dataDir + "demo_sparks.plist");
    if (sparks) {
        // A fixed seed gives the same sparks on each run, so that saved pictures can be compared.
        sparks->setRandomSeed(1234);
        sparks->setPosition(180, 150);
        root->addChild(sparks, 1);
    }
    // A ring in radius mode, made in code.
    ParticleSystem* ring = ParticleSystem::createWithTotalParticles(80);
    // The pool of 80 just fits the settings below: 40 particles a second, each living 2 seconds.
    // Raise the rate or the life and the pool has to grow as well.
    ring->setRandomSeed(99);
    ring->setTexture(ballTexture());
    ring->setEmitterMode(ParticleSystem::Mode::RADIUS);
    ring->setDuration(ParticleSystem::DURATION_INFINITY);
    ring->setEmissionRate(40);
    ring->setLife(2.0f);
    // 180 degrees to either side spreads the starting angles over the full circle.
    ring->setAngleVar(180);
    ring->setStartRadius(20);
    ring->setEndRadius(90);
    // Over a life of 2 seconds a particle makes half a turn while its radius grows from 20 to 90,
    // so it moves outwards in a spiral.
    ring->setRotatePerSecond(90);
    ring->setStartSize(18);
    ring->setEndSize(4);
    ring->setStartColor(Color4F(0.4f, 1.0f, 0.6f, 1.0f));
    ring->setEndColor(Color4F(0.2f, 0.4f, 1.0f, 0.0f));
    ring->setBlendAdditive(true);
    // The centre of the overlay's round hole: the hole lies at y 150 in the target, and the
    // target's lower edge is shown at y 110. The hole's radius is 70, so particles near the end of
    // their path pass under the dark band.
    ring->setPosition(520, 260);
    root->addChild(ring, 1);

    // The overlay: darkened band with holes erased by the (zero, zero) blend function, drawn into a
    // render texture and shown through a flipped copy, the way the lesson levels do it.
    const int w = 720, h = 300;
    RenderTexture* rt = RenderTexture::create(w, h);
    if (!rt) return;
    rt->beginWithClear(0, 0, 0, 0);
    LayerColor* dark = LayerColor::create(Color4B(0, 0, 0, 191), float(w), float(h));
    rt->visitNode(dark);
    DrawNode* holes = DrawNode::create();
    // Both factors zero turn colour and alpha to 0 whatever the shapes' own colour is. The holes
    // must therefore be drawn after the band, or the band would cover them again.
    holes->setBlendFunc({BlendFunc::ZERO, BlendFunc::ZERO});
    holes->drawSolidRect({180 - 43, 150 - 43}, {180 + 43, 150 + 43}, Color4F(1, 1, 1, 1));
    holes->drawSolidCircle({520, 150}, 70, 0, 50, Color4F(1, 1, 1, 1));
    rt->visitNode(holes);
    rt->end();
    Sprite* overlay = Sprite::createWithTexture(rt->getTexture());
    // With the anchor on the top edge the negative scale folds the sprite upwards from its
    // position, so it covers y 110 to 410 and the bottom-up rows come out upright.
    overlay->setAnchorPoint({0, 1});
    overlay->setScaleY(-1);
    overlay->setPosition(0, 110);
    // Order 2 lies above the particles at 1 and the other pieces at 0, which is what lets the band
    // darken them.
    root->addChild(overlay, 2);
    // Keep the target alive with the scene (the sprite holds only the texture).
    overlay->setUserObject(rt);
}

} // namespace

Scene* createTestScene(const std::string& dataDir) {
    ParticleSystem::setDefaultRandomSeed(20240601);
    Scene* scene = Scene::create();
    LayerColor* bg = LayerColor::create(Color4B(28, 34, 52, 255));
    scene->addChild(bg, -10);
    // Holds the test pieces at the origin, so their positions read as scene coordinates.
    Node* root = Node::create();
    scene->addChild(root);

    root->addChild(bmLabel(dataDir, "Engine test scene", {360, 1220}, {255, 220, 90}));
    root->addChild(bmLabel(dataDir, "AVAT Type Wave: kerning", {360, 1180}, {200, 255, 200}));
    Label* ttf = Label::createWithSystemFont("System font \"Arial\" (falls back to DejaVu Sans)", "Arial", 22);
    ttf->setPosition(360, 1135);
    ttf->setTextColor({180, 220, 255, 255});
    root->addChild(ttf);
    // The width is fixed at 300 and the height of 0 leaves it to the number of lines.
    Label* wrapped = Label::createWithSystemFont("Wrapped and centred in a 300 unit box, right here.", "Arial", 18,
                                                 {300, 0}, TextHAlignment::CENTER);
    wrapped->setPosition(560, 940);
    root->addChild(wrapped);
    Label* bmWrapped = bmLabel(dataDir, "Right aligned, max width 260", {150, 940}, {255, 200, 255},
                               TextHAlignment::RIGHT, 260);
    // The text is wrapped at 260 before scaling, so its lines take up at most 182 units on screen.
    bmWrapped->setScale(0.7f);
    root->addChild(bmWrapped);

    addSprites(root);
    addAtlasFrames(root, dataDir);
    addClipping(root, dataDir);
    addRenderTexture(root, dataDir);
    addProgressAndShapes(root);
    addParticlesAndOverlay(root, dataDir);

    // One moving part so a window shows it running; deterministic for a fixed number of steps.
    Sprite* spinner = Sprite::createWithTexture(checkerTexture());
    spinner->setPosition(360, 420);
    spinner->setScale(0.5f);
    // One turn takes 2 seconds, which is 3 degrees a step at 60 Hz: after 30 steps it stands at 90
    // degrees, and after 120 it looks as at the start.
    spinner->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    root->addChild(spinner);
    return scene;
}

Scene* createPlainScene(const std::string& caption, unsigned char r, unsigned char g, unsigned char b) {
    Scene* scene = Scene::create();
    // Added before the caption, with the same order, so that the caption is drawn over it.
    scene->addChild(LayerColor::create(Color4B(r, g, b, 255)));
    Label* l = Label::createWithSystemFont(caption, "Arial", 48);
    l->setPosition(360, 640);
    scene->addChild(l);
    return scene;
}

} // namespace demo
