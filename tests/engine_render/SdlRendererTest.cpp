// The SDL renderer on the software renderer, by its pixels: blend modes (the erase included),
// the clip stack, render targets (bottom-up rows, read back upright), tints, rotated atlas frames,
// particles sampled nearest, and textures outliving their renderer.
#include "RenderTestSupport.h"

#include "engine/core/ClippingRectangleNode.h"
#include "engine/core/DrawNode.h"
#include "engine/core/LayerColor.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/services/FileUtils.h"

using namespace eng;

namespace {

TEST(SdlBlendModes, EachBlendFunctionHasItsMode) {
    using F = BlendFunc;
    const SDL_BlendMode eraseCustom = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
    const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
        SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    struct Case {
        BlendFunc blend;
        bool custom;
        SDL_BlendMode mode;
        bool replace, approximate;
    } cases[] = {
        {F::alphaNonPremultiplied(), false, SDL_BLENDMODE_BLEND, false, false},
        {F::alphaNonPremultiplied(), true, SDL_BLENDMODE_BLEND, false, false},
        {F::additive(), false, SDL_BLENDMODE_ADD, false, false},
        {F::disable(), true, SDL_BLENDMODE_NONE, false, false},
        {{F::DST_COLOR, F::ZERO}, false, SDL_BLENDMODE_MOD, false, false},
        {{F::ZERO, F::ZERO}, true, eraseCustom, false, false},
        {{F::ZERO, F::ZERO}, false, SDL_BLENDMODE_NONE, true, false},
        {F::alphaPremultiplied(), true, premultiplied, false, false},
        {F::alphaPremultiplied(), false, SDL_BLENDMODE_BLEND, false, true},
        {{F::ONE, F::ONE}, false, SDL_BLENDMODE_ADD, false, true},
    };
    for (const Case& c : cases) {
        const SdlBlend b = sdlBlendFor(c.blend, c.custom);
        EXPECT_EQ(b.mode, c.mode) << int(c.blend.src) << "," << int(c.blend.dst) << " custom " << c.custom;
        EXPECT_EQ(b.eraseByReplace, c.replace) << int(c.blend.src) << "," << int(c.blend.dst);
        EXPECT_EQ(b.approximate, c.approximate) << int(c.blend.src) << "," << int(c.blend.dst);
    }
}

TEST(SdlQuads, PixelExactWhenTheTextureRegionLandsOnWholePixelsAtItsOwnSize) {
    // Corners bottom-left, bottom-right, top-left, top-right (pixels, row 0 at the top) of a
    // 64 x 32 texture region; the texture is 128 x 64.
    struct Case {
        const char* what;
        float x0, y0, x1, y1;      // left, bottom, right, top
        float u0, v0, u1, v1;      // at bottom-left and at top-right
        bool exact;
    } cases[] = {
        {"own size on whole pixels", 10, 42, 74, 10, 0, 0.5f, 0.5f, 0, true},
        {"mirrored", 74, 42, 10, 10, 0, 0.5f, 0.5f, 0, true},
        {"half a pixel off", 10.5f, 42, 74.5f, 10, 0, 0.5f, 0.5f, 0, false},
        {"one pixel wider", 10, 42, 75, 10, 0, 0.5f, 0.5f, 0, false},
        {"region off the texel grid", 10, 42, 74, 10, 0.25f / 128, 0.5f, 0.5f + 0.25f / 128, 0, false},
    };
    for (const Case& c : cases) {
        SDL_Vertex q[4] = {};
        q[0].position = {c.x0, c.y0}, q[0].tex_coord = {c.u0, c.v0};
        q[1].position = {c.x1, c.y0}, q[1].tex_coord = {c.u1, c.v0};
        q[2].position = {c.x0, c.y1}, q[2].tex_coord = {c.u0, c.v1};
        q[3].position = {c.x1, c.y1}, q[3].tex_coord = {c.u1, c.v1};
        EXPECT_EQ(isPixelExactQuad(q, 128, 64), c.exact) << c.what;
    }
    // Turned by a few degrees: no longer axis-aligned.
    SDL_Vertex turned[4] = {};
    turned[0].position = {10, 42}, turned[1].position = {74, 44}, turned[2].position = {8, 10}, turned[3].position = {72, 12};
    turned[1].tex_coord = {0.5f, 0}, turned[3].tex_coord = {0.5f, 0.5f}, turned[2].tex_coord = {0, 0.5f};
    EXPECT_FALSE(isPixelExactQuad(turned, 128, 64));
}

class SoftwareRenderer : public ::testing::Test {
protected:
    rt::SdlRuntime sdl{"software", 200, 200};
    void SetUp() override {
        ASSERT_TRUE(sdl.ok());
        scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(0, 0, 80, 255)));
        Director::getInstance()->runWithScene(scene);
    }
    Image::RGBA pixel(int x, int y) {
        Image img;
        if (!sdl.screen(img)) return {1, 2, 3, 4};
        return img.pixelAt(x, y);
    }
    // A white picture of the given size.
    Texture* white(int w, int h) {
        Image img;
        img.initWithSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, {255, 255, 255, 255});
        return TextureCache::getInstance()->addImage(&img, "white" + std::to_string(w) + "x" + std::to_string(h));
    }
    static bool same(Image::RGBA a, Image::RGBA b, int tol = 1) {
        // The software renderer's integer blending may leave the screen's alpha a little short.
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
               std::abs(a.a - b.a) <= tol + 2;
    }
    Scene* scene = nullptr;
};

#define EXPECT_PIXEL(x, y, ...)                                                                                     \
    do {                                                                                                            \
        const Image::RGBA got_ = pixel(x, y), want_ = __VA_ARGS__;                                                  \
        EXPECT_TRUE(same(got_, want_)) << "pixel (" << (x) << ", " << (y) << ") is " << int(got_.r) << " "          \
                                       << int(got_.g) << " " << int(got_.b) << " " << int(got_.a) << ", want "      \
                                       << int(want_.r) << " " << int(want_.g) << " " << int(want_.b) << " "         \
                                       << int(want_.a);                                                             \
    } while (0)

TEST_F(SoftwareRenderer, SpritesAreTintedAndPlacedYUp) {
    Sprite* s = Sprite::createWithTexture(white(40, 20));
    s->setAnchorPoint({0, 0});
    s->setPosition(10, 10);
    s->setColor({255, 0, 0});
    scene->addChild(s);
    Sprite* half = Sprite::createWithTexture(white(40, 20));
    half->setAnchorPoint({0, 0});
    half->setPosition(100, 100);
    half->setOpacity(128);
    scene->addChild(half);
    sdl.app().step(1);
    // Design y is up: the sprite at y 10..30 shows in rows 170..189 of the picture.
    EXPECT_PIXEL(20, 180, {255, 0, 0, 255});
    EXPECT_PIXEL(20, 165, {0, 0, 80, 255});
    EXPECT_PIXEL(60, 180, {0, 0, 80, 255});
    // Half opacity over the background.
    EXPECT_PIXEL(110, 90, {128, 128, 167, 255});
}

TEST_F(SoftwareRenderer, ClipRectanglesNest) {
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 120, 120));
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(60, 60, 120, 120));
    scene->addChild(outer);
    outer->addChild(inner);
    Sprite* s = Sprite::createWithTexture(white(200, 200));
    s->setAnchorPoint({0, 0});
    inner->addChild(s);
    Sprite* after = Sprite::createWithTexture(white(10, 10));
    after->setAnchorPoint({0, 0});
    after->setPosition(180, 180);
    scene->addChild(after);
    sdl.app().step(1);
    // Only the overlap (60..120 both ways) is white; rows count from the top.
    EXPECT_PIXEL(90, 110, {255, 255, 255, 255});
    EXPECT_PIXEL(30, 110, {0, 0, 80, 255});
    EXPECT_PIXEL(90, 70, {0, 0, 80, 255});
    EXPECT_PIXEL(150, 150, {0, 0, 80, 255});
    // Drawing after the clipping nodes is not clipped.
    EXPECT_PIXEL(185, 15, {255, 255, 255, 255});
}

TEST_F(SoftwareRenderer, RenderTargetsHoldRowsBottomUpAndReadBackUpright) {
    RenderTexture* rtex = RenderTexture::create(64, 64);
    ASSERT_TRUE(rtex);
    rtex->beginWithClear(0, 0, 0, 0);
    LayerColor* lower = LayerColor::create(Color4B(255, 0, 0, 255), 64, 16);  // y 0..16: the bottom
    rtex->visitNode(lower);
    rtex->end();
    Image raw;
    ASSERT_TRUE(GraphicsDevice::current().readTexturePixels(rtex->getTexture(), raw));
    EXPECT_EQ(raw.pixelAt(5, 5).r, 255) << "stored bottom row first";
    EXPECT_EQ(raw.pixelAt(5, 60).a, 0);
    Image* upright = rtex->newImage();
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->pixelAt(5, 60).r, 255);
    EXPECT_EQ(upright->pixelAt(5, 5).a, 0);
    // Its own sprite shows it upright; a plain sprite of the texture upside down.
    rtex->setPosition(50, 100);
    scene->addChild(rtex);
    Sprite* plain = Sprite::createWithTexture(rtex->getTexture());
    plain->setPosition(150, 100);
    scene->addChild(plain);
    sdl.app().step(1);
    EXPECT_PIXEL(50, 125, {255, 0, 0, 255});  // lower part of the render texture
    EXPECT_PIXEL(50, 75, {0, 0, 80, 255});
    EXPECT_PIXEL(150, 75, {255, 0, 0, 255});  // upside down: red on top
    EXPECT_PIXEL(150, 125, {0, 0, 80, 255});
}

TEST_F(SoftwareRenderer, EraseCutsTransparentHolesAsOnGL) {
    RenderTexture* rtex = RenderTexture::create(100, 100);
    ASSERT_TRUE(rtex);
    rtex->beginWithClear(0, 0, 0, 0);
    rtex->visitNode(LayerColor::create(Color4B(0, 0, 0, 191), 100, 100));
    DrawNode* holes = DrawNode::create();
    holes->setBlendFunc({BlendFunc::ZERO, BlendFunc::ZERO});
    holes->drawSolidRect({10, 10}, {40, 40}, Color4F(1, 1, 1, 1));
    holes->drawSolidCircle({70, 70}, 20, 0, 50, Color4F(1, 1, 1, 0.2f));  // the colour does not matter
    rtex->visitNode(holes);
    // A textured sprite with the erase blend clears its whole rectangle too.
    Sprite* s = Sprite::createWithTexture(white(10, 10));
    s->setBlendFunc({BlendFunc::ZERO, BlendFunc::ZERO});
    s->setPosition(80, 15);
    rtex->visitNode(s);
    rtex->end();
    Image* img = rtex->newImage();
    ASSERT_TRUE(img);
    auto at = [&](int x, int y) { return img->pixelAt(x, 99 - y); };  // design y up
    EXPECT_EQ(at(25, 25).a, 0);
    EXPECT_EQ(at(70, 70).a, 0);
    EXPECT_EQ(at(80, 15).a, 0);
    EXPECT_NEAR(at(5, 5).a, 191, 1);
    EXPECT_NEAR(at(50, 50).a, 191, 1);
    EXPECT_NEAR(at(70, 95).a, 191, 1);
    EXPECT_EQ(at(50, 50).r, 0);
    // Shown over a bright scene through its own sprite: holes show the scene unchanged.
    scene->addChild(LayerColor::create(Color4B(200, 200, 200, 255)));
    rtex->setPosition(50, 50);
    scene->addChild(rtex);
    sdl.app().step(1);
    EXPECT_PIXEL(25, 175, {200, 200, 200, 255});
    EXPECT_PIXEL(50, 150, {50, 50, 50, 255});
}

TEST_F(SoftwareRenderer, RotatedFramesKeepTheirShape) {
    // Vertical stripes: red on the left half, white on the right, stored turned clockwise.
    Image img;
    img.initWithSize(20, 40);  // the stored picture: 20 wide, 40 high = upright 40 × 20 turned
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixel(x, y, y < 20 ? Image::RGBA{255, 0, 0, 255} : Image::RGBA{255, 255, 255, 255});
    Texture* t = TextureCache::getInstance()->addImage(&img, "turned");
    // Upright the picture is 40 wide and 20 high; its left half is the stored top half.
    SpriteFrame* f = SpriteFrame::createWithTexture(t, Rect(0, 0, 40, 20), true, Vec2::zero(), Size(40, 20));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    s->setPosition(100, 100);
    scene->addChild(s);
    sdl.app().step(1);
    EXPECT_PIXEL(85, 100, {255, 0, 0, 255});
    EXPECT_PIXEL(115, 100, {255, 255, 255, 255});
    EXPECT_PIXEL(100, 85, {0, 0, 80, 255});  // 20 high, not 40
    EXPECT_TRUE(isTurnedQuad([&] {
        static Vertex q[4];
        s->getQuad(q);
        return q;
    }()));
}

TEST_F(SoftwareRenderer, RenderTexturesSaveToFiles) {
    rt::TempDir dir("rtsave");
    RenderTexture* rtex = RenderTexture::create(40, 30);
    ASSERT_TRUE(rtex);
    rtex->beginWithClear(0, 1, 0, 1);
    rtex->visitNode(LayerColor::create(Color4B(255, 0, 0, 255), 40, 10));  // the bottom third red
    rtex->end();
    ASSERT_TRUE(rtex->saveToFile(dir.file("shot.png")));
    ASSERT_TRUE(rtex->saveToFile(dir.file("shot.jpg")));
    Image png;
    ASSERT_TRUE(rt::loadPng(dir.file("shot.png"), png));
    EXPECT_EQ(png.getWidth(), 40);
    EXPECT_EQ(png.getHeight(), 30);
    EXPECT_EQ(png.pixelAt(20, 28).r, 255) << "upright: red at the bottom";
    EXPECT_EQ(png.pixelAt(20, 2).g, 255);
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile(dir.file("shot.jpg")));
    EXPECT_GT(jpg.pixelAt(20, 28).r, 200);
    // A relative name goes to the writable folder.
    FileUtils::getInstance()->setWritablePath(dir.path());
    EXPECT_TRUE(rtex->saveToFile("relative.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("relative.png")));
    EXPECT_FALSE(rtex->saveToFile(dir.file("no/such/dir/x.png")));
    FileUtils::destroyInstance();  // back to the default folders for the tests after this one
}

TEST_F(SoftwareRenderer, FramesCanBeReadAtAnyTime) {
    sdl.app().step(1);
    Image a, b;
    ASSERT_TRUE(sdl.screen(a));
    ASSERT_TRUE(sdl.screen(b));
    EXPECT_EQ(a.pixels(), b.pixels());
    EXPECT_EQ(a.getWidth(), 200);
    EXPECT_EQ(a.pixelAt(100, 100).b, 80);
    EXPECT_EQ(a.pixelAt(100, 100).a, 255);
}

TEST_F(SoftwareRenderer, BatchesMergeDrawsOfOneTextureAndBlend) {
    Texture* t = white(8, 8);
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(float(4 * i), 50);
        s->setRotation(float(i));
        scene->addChild(s);
    }
    sdl.app().step(1);
    const auto& st = sdl.renderer().frameStats();
    // Background layer, then one batch of fifty sprites.
    EXPECT_EQ(st.drawRequests, 51u);
    EXPECT_EQ(st.geometryCalls, 2u);
    EXPECT_EQ(st.triangles, 102u);
}

// One quad of a picture over a world rectangle, drawn added to what is below, as a particle or as
// a picture.
class QuadNode : public Node {
public:
    static QuadNode* create(Texture* texture, const Rect& r, bool particle) {
        auto* n = new QuadNode();
        n->init();
        n->m_texture = texture, n->m_rect = r, n->m_particle = particle;
        n->autorelease();
        return n;
    }
    void draw(Renderer& renderer, const AffineTransform&, uint32_t) override {
        const Color4B c(255, 255, 255, 255);
        const Vertex q[4] = {{{m_rect.minX(), m_rect.minY()}, c, {0, 1}}, {{m_rect.maxX(), m_rect.minY()}, c, {1, 1}},
                             {{m_rect.minX(), m_rect.maxY()}, c, {0, 0}}, {{m_rect.maxX(), m_rect.maxY()}, c, {1, 0}}};
        if (m_particle) renderer.drawParticleQuads(m_texture, q, 1, Renderer::kQuadIndices, BlendFunc::additive());
        else renderer.drawQuad(m_texture, q, BlendFunc::additive());
    }

private:
    Texture* m_texture = nullptr;
    Rect m_rect;
    bool m_particle = false;
};

TEST_F(SoftwareRenderer, ParticlesAreSampledNearestPicturesFiltered) {
    // Two texels, red and green, stretched over 40 x 20 pixels: sampled nearest, the red half is
    // red to the seam; filtered, it turns towards green well before it. The picture after the
    // particle, of the same texture, is filtered again.
    Image img;
    img.initWithSize(2, 1);
    img.setPixel(0, 0, {255, 0, 0, 255});
    img.setPixel(1, 0, {0, 255, 0, 255});
    Texture* t = TextureCache::getInstance()->addImage(&img, "red-green");
    scene->addChild(QuadNode::create(t, Rect(20, 100, 40, 20), true));
    scene->addChild(QuadNode::create(t, Rect(120, 100, 40, 20), false));
    sdl.app().step(1);
    // Rows 80..99 show design y 100..120; column 35 is 15 pixels into the red half.
    EXPECT_PIXEL(35, 90, {255, 0, 80, 255});
    const Image::RGBA filtered = pixel(135, 90);
    EXPECT_LT(filtered.r, 230);
    EXPECT_GT(filtered.g, 30);
}

// Draws quads already placed in world space through the renderer's general quad path.
struct WorldQuads : Node {
    struct Quad {
        Texture* texture;
        Vertex corners[4];
        BlendFunc blend;
    };
    std::vector<Quad> quads;
    void draw(Renderer& r, const AffineTransform&, uint32_t) override {
        for (const Quad& q : quads) r.drawQuad(q.texture, q.corners, q.blend);
    }
};

TEST_F(SoftwareRenderer, SpriteQuadsPlacedInOnePassDrawAsTheGeneralPath) {
    // A picture whose colour and alpha change across it (texture coordinates show) and that is
    // not opaque (opaque pictures take the general path anyway).
    Image img;
    img.initWithSize(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            img.setPixel(x, y, {uint8_t(x * 10), uint8_t(255 - y * 12), uint8_t((x * y) % 256), uint8_t(120 + x * 5)});
    Texture* t = TextureCache::getInstance()->addImage(&img, "gradient");
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 24; ++i) {
        Sprite* s = Sprite::createWithTexture(t, Rect(float(i % 4), float(i % 3), 20, 13));
        s->setPosition(float(20 + (i * 37) % 160), float(20 + (i * 53) % 160));
        s->setRotation(float(i * 17));
        s->setScale(0.5f + float(i % 5) * 0.4f, 0.7f + float(i % 3) * 0.3f);
        s->setColor({uint8_t(255 - i * 7), uint8_t(100 + i * 5), 255});
        s->setOpacity(uint8_t(255 - i * 6));
        s->setFlippedX(i % 4 == 1);
        s->setFlippedY(i % 5 == 2);
        scene->addChild(s);
        sprites.push_back(s);
    }
    sdl.app().step(1);
    Image placed;
    ASSERT_TRUE(sdl.screen(placed));
    EXPECT_GE(sdl.renderer().frameStats().drawRequests, 25u);

    // The same quads, placed beforehand and drawn through the general path.
    auto* world = new WorldQuads();
    world->autorelease();
    for (Sprite* s : sprites) {
        WorldQuads::Quad q{t, {}, s->getBlendFunc()};
        s->getQuad(q.corners);
        for (Vertex& v : q.corners) v.position = s->getLastWorldTransform().apply(v.position);
        world->quads.push_back(q);
        s->removeFromParent();
    }
    scene->addChild(world);
    sdl.app().step(1);
    Image general;
    ASSERT_TRUE(sdl.screen(general));
    const rt::ImageDiff d = rt::compareImages(placed, general, 0);
    EXPECT_EQ(d.pixelsOver, 0u) << "largest difference " << d.maxChannel;
    // The sprites drew something: a good part of the picture is not the bare background.
    int drawn = 0;
    for (int y = 0; y < placed.getHeight(); ++y)
        for (int x = 0; x < placed.getWidth(); ++x) drawn += !same(placed.pixelAt(x, y), {0, 0, 80, 255}, 0);
    EXPECT_GT(drawn, 2000);
}

// Quads given in world space, drawn through one of the renderer's three ways in: a drawQuad call
// each, one drawTriangles call, or one call as particles.
struct QuadList : Node {
    enum class Way { Quads, Triangles, Particles };
    Way way = Way::Quads;
    Texture* texture = nullptr;
    std::vector<Vertex> corners;  // four a quad
    void draw(Renderer& r, const AffineTransform&, uint32_t) override {
        const BlendFunc blend = BlendFunc::alphaNonPremultiplied();
        const size_t quads = corners.size() / 4;
        std::vector<uint16_t> idx;
        for (size_t q = 0; q < quads; ++q)
            for (uint16_t k : Renderer::kQuadIndices) idx.push_back(uint16_t(q * 4 + k));
        if (way == Way::Quads)
            for (size_t q = 0; q < quads; ++q) r.drawQuad(texture, &corners[q * 4], blend);
        else if (way == Way::Triangles)
            r.drawTriangles(texture, corners.data(), corners.size(), idx.data(), idx.size(), blend);
        else
            r.drawParticleQuads(texture, corners.data(), quads, idx.data(), blend);
    }
};

TEST_F(SoftwareRenderer, QuadsTrianglesAndParticlesPlaceTheirVerticesAlike) {
    // Upright quads at the picture's own size on whole pixels (where sampling nearest, as
    // particles are, and filtering give the same texels), tinted, translucent, mirrored and
    // overlapping.
    Image img;
    img.initWithSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.setPixel(x, y, {uint8_t(x * 16), uint8_t(255 - y * 16), uint8_t(x * y), uint8_t(100 + x * 9)});
    Texture* t = TextureCache::getInstance()->addImage(&img, "quad-runs");
    auto quad = [](std::vector<Vertex>& out, float x, float y, Color4B c, bool mirrored) {
        const float u0 = mirrored ? 1.0f : 0.0f, u1 = 1.0f - u0;
        const Vertex q[4] = {{{x, y}, c, {u0, 1}}, {{x + 16, y}, c, {u1, 1}}, {{x, y + 16}, c, {u0, 0}},
                             {{x + 16, y + 16}, c, {u1, 0}}};
        out.insert(out.end(), q, q + 4);
    };
    std::vector<Vertex> corners;
    for (int i = 0; i < 8; ++i)
        quad(corners, float(10 + i * 21), float(20 + (i % 3) * 40), Color4B(uint8_t(255 - i * 20), 200, uint8_t(i * 30), uint8_t(255 - i * 15)),
             i % 2 == 1);
    quad(corners, 18, 28, Color4B(255, 255, 255, 255), false);  // over the first
    Image pictures[3];
    const QuadList::Way ways[3] = {QuadList::Way::Quads, QuadList::Way::Triangles, QuadList::Way::Particles};
    for (int w = 0; w < 3; ++w) {
        auto* list = new QuadList();
        list->autorelease();
        list->way = ways[w];
        list->texture = t;
        list->corners = corners;
        scene->addChild(list);
        sdl.app().step(1);
        ASSERT_TRUE(sdl.screen(pictures[w]));
        list->removeFromParent();
    }
    for (int w = 1; w < 3; ++w) {
        const rt::ImageDiff d = rt::compareImages(pictures[0], pictures[w], 0);
        EXPECT_EQ(d.pixelsOver, 0u) << "way " << w << ": largest difference " << d.maxChannel;
    }
    // Drawn where the quads are, tinted (rows count from the top): the third quad spans x 52..68, y 100..116: its texel (15, 0), (240, 255, 0, 235), shows in
    // column 67, row 84, tinted by (215, 200, 60, 225) and blended over (0, 0, 80).
    for (const Image& p : pictures) {
        const Image::RGBA texel = p.pixelAt(67, 84);
        EXPECT_NEAR(texel.r, 164, 3);
        EXPECT_NEAR(texel.g, 162, 3);
        EXPECT_NEAR(texel.b, 15, 3);
        EXPECT_EQ(p.pixelAt(140, 45).b, 80);
    }
}

TEST(SdlTextures, OutliveTheirRenderer) {
    RefPtr<Texture> kept;
    {
        rt::SdlRuntime sdl("software", 64, 64);
        ASSERT_TRUE(sdl.ok());
        Image img;
        img.initWithSize(4, 4);
        kept = GraphicsDevice::current().createTexture(img);
        ASSERT_TRUE(kept);
        EXPECT_EQ(GraphicsDevice::current().name(), "software");
    }
    // The renderer is gone: the texture still answers and releases cleanly.
    EXPECT_EQ(kept->getPixelsWide(), 4);
    EXPECT_TRUE(GraphicsDevice::isHeadless());
    kept = nullptr;
}

} // namespace
