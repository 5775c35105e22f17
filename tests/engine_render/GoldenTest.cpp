// Pictures compared with goldens per renderer: the test scene, a page turn half way, and the
// slides. Software renders in this process; opengl (Mesa, offscreen) in a child process, because
// the GL driver leaves a few allocations behind that the leak checker would report. Goldens are
// written instead of compared with QZ_UPDATE_GOLDEN=1.
#include "RenderTestSupport.h"

#include "engine/backend/SdlImageIO.h"
#include "engine/core/LayerColor.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/core/TransitionScene.h"
#include "host/TestScene.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace eng;

namespace {

constexpr int kSceneFrames = 60;

// What a picture shows; runs inside an SdlRuntime and leaves the frame on screen.
using Setup = std::function<void(rt::SdlRuntime&)>;

void sceneSetup(rt::SdlRuntime& sdl) {
    Director::getInstance()->runWithScene(demo::createTestScene(rt::dataDir()));
    sdl.app().step(kSceneFrames);
}

// Half way through a forward page turn from one plain page to another.
void pageTurnSetup(rt::SdlRuntime& sdl, float at) {
    Director* d = Director::getInstance();
    d->runWithScene(demo::createPlainScene("Page one", 40, 90, 160));
    sdl.app().step(2);
    d->replaceScene(TransitionPageTurn::create(1.0f, demo::createPlainScene("Page two", 230, 140, 40), false));
    // The transition starts in the next step and then advances 1/60 s a step.
    sdl.app().step(2 + int(at * 60.0f + 0.5f));
}

enum class Outcome { OK, NO_RENDERER, FAILED };

// Renders in this process (software) or in a child process (GL drivers).
Outcome render(const std::string& renderer, const Setup& setup, Image& out) {
    if (renderer == "software") {
        rt::SdlRuntime sdl("software");
        if (!sdl.ok()) return Outcome::FAILED;
        setup(sdl);
        return sdl.screen(out) ? Outcome::OK : Outcome::FAILED;
    }
    rt::TempDir dir("gl");
    const std::string file = dir.file("frame.png");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int status = 1;
        {
            rt::SdlRuntime sdl(renderer);
            if (!sdl.ok() || sdl.renderer().name() != renderer) _exit(77);
            setup(sdl);
            Image img;
            if (sdl.screen(img) && savePng(img, file, false)) status = 0;
        }
        std::fflush(nullptr);
        _exit(status);  // without the exit-time leak report: the GL driver's modules keep memory
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Outcome::FAILED;
    if (WEXITSTATUS(status) == 77) return Outcome::NO_RENDERER;
    if (WEXITSTATUS(status) != 0) return Outcome::FAILED;
    return rt::loadPng(file, out) ? Outcome::OK : Outcome::FAILED;
}

#define RENDER_OR_SKIP(renderer, setup, img)                                                             \
    do {                                                                                                 \
        const Outcome o_ = render(renderer, setup, img);                                                 \
        if (o_ == Outcome::NO_RENDERER) GTEST_SKIP() << "no " << renderer << " renderer on this machine"; \
        ASSERT_EQ(o_, Outcome::OK) << "rendering on " << renderer << " failed";                           \
    } while (0)

TEST(SceneGolden, Software) {
    Image img;
    RENDER_OR_SKIP("software", sceneSetup, img);
    ASSERT_EQ(img.getWidth(), 720);
    ASSERT_EQ(img.getHeight(), 1280);
    rt::expectMatchesGolden(img, "scene_software.png", 3, 200);
}

TEST(SceneGoldenGL, OpenGL) {
    Image img;
    RENDER_OR_SKIP("opengl", sceneSetup, img);
    rt::expectMatchesGolden(img, "scene_opengl.png", 3, 400);
}

TEST(SceneGoldenGL, RenderersDrawTheSamePicture) {
    // Renderers round differently (and the software one samples without filtering), so they are
    // compared loosely: the same picture, nearly everywhere within a few levels.
    Image gl, sw;
    RENDER_OR_SKIP("opengl", sceneSetup, gl);
    RENDER_OR_SKIP("software", sceneSetup, sw);
    const rt::ImageDiff d = rt::compareImages(gl, sw, 48);
    EXPECT_LT(d.meanAbs, 2.0);
    // Edges of glyphs and of magnified pictures differ most (filtered on GL, not in software).
    EXPECT_LT(d.pixelsOver, d.pixels * 3 / 100) << d.pixelsOver << " pixels differ a lot";
    // The overlay's holes in particular: inside the square hole and outside it.
    for (auto [x, y] : {std::pair{180, 1020}, std::pair{60, 1020}, std::pair{520, 1020}, std::pair{360, 1100}}) {
        const auto a = gl.pixelAt(x, y), b = sw.pixelAt(x, y);
        EXPECT_NEAR(a.r, b.r, 6) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 6) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 6) << x << "," << y;
    }
}

// A one-pixel checker of black and white, 16 x 16, shown three times over grey: on whole pixels at
// its own size (top left at 20, 20 and 100, 20 mirrored), half a pixel off (200, 20) and doubled
// (20, 100); rows counted from the top.
void checkerSetup(rt::SdlRuntime& sdl) {
    Image img;
    img.initWithSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            img.setPixel(x, y, {v, v, v, 255});
        }
    Texture* t = TextureCache::getInstance()->addImage(&img, "checker");
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255)));
    const float top = 1280.0f;
    auto place = [&](float x, float y, float scale, bool mirrored) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 1});
        s->setPosition(x, top - y);
        s->setScale(scale);
        s->setFlippedX(mirrored);
        scene->addChild(s);
    };
    place(20, 20, 1, false);
    place(100, 20, 1, true);
    place(200.5f, 20, 1, false);
    place(20, 100, 2, false);
    Director::getInstance()->runWithScene(scene);
    sdl.app().step(2);
}

TEST(PixelExactPicturesGL, AtTheirOwnSizeKeepEveryTexelAndFilterOtherwise) {
    Image img;
    RENDER_OR_SKIP("opengl", checkerSetup, img);
    // On whole pixels at its own size every texel comes out as it is (mirrored: the other phase
    // of a 16-wide checker is the same picture shifted by one, so the parity flips).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int want = (x + y) % 2 ? 255 : 0;
            ASSERT_EQ(img.pixelAt(20 + x, 20 + y).r, want) << x << "," << y;
            ASSERT_EQ(img.pixelAt(100 + x, 20 + y).r, 255 - want) << "mirrored " << x << "," << y;
        }
    // Half a pixel off, each pixel is the mean of two texels: filtered, not snapped.
    for (int x = 2; x < 14; ++x) EXPECT_NEAR(img.pixelAt(200 + x, 28).r, 128, 3) << x;
    // Doubled, filtering blends neighbours: grey levels between black and white appear.
    int between = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int v = img.pixelAt(20 + x, 100 + y).r;
            between += v > 20 && v < 235;
        }
    EXPECT_GT(between, 200);
}

// Two render targets over grey, shown at their own size on whole pixels: one cleared transparent
// with two white squares drawn in (one across the corner of four of the renderer's cells of
// what was drawn), one cleared half-transparent red. Top left corners at (50, 50) and (300, 50);
// the first again at (50, 200), turned half round.
void targetSetup(rt::SdlRuntime& sdl) {
    Image img;
    img.initWithSize(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.setPixel(x, y, {255, 255, 255, 255});
    Texture* white = TextureCache::getInstance()->addImage(&img, "white10");
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255)));
    auto square = [&](float x, float y) {
        Sprite* s = Sprite::createWithTexture(white);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        return s;
    };
    RenderTexture* sparse = RenderTexture::create(100, 100);
    sparse->beginWithClear(0, 0, 0, 0);
    sparse->visitNode(square(5, 85));   // target rows from the bottom: 5..15 from its top
    sparse->visitNode(square(43, 43));  // 43..53 both ways: four cells of 16
    sparse->end();
    sparse->setPosition(100, 1280 - 100);
    scene->addChild(sparse);
    // The same picture turned upside down and mirrored (negative scales), below it.
    Sprite* turned = Sprite::createWithTexture(sparse->getTexture());
    turned->setFlippedY(true);
    turned->setScaleX(-1);
    turned->setScaleY(-1);
    turned->setPosition(100, 1280 - 250);
    scene->addChild(turned);
    RenderTexture* tinted = RenderTexture::create(40, 40);
    tinted->beginWithClear(1, 0, 0, 0.5f);
    tinted->end();
    tinted->setPosition(320, 1280 - 70);
    scene->addChild(tinted);
    Director::getInstance()->runWithScene(scene);
    sdl.app().step(2);
}

TEST(PixelExactPicturesGL, RenderTargetsShowWhatWasDrawnIntoThemAndNothingElse) {
    Image img;
    RENDER_OR_SKIP("opengl", targetSetup, img);
    auto inSquare = [](int x, int y, int x0, int y0) { return x >= x0 && x < x0 + 10 && y >= y0 && y < y0 + 10; };
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool lit = inSquare(x, y, 5, 5) || inSquare(x, y, 43, 47);
            const auto p = img.pixelAt(50 + x, 50 + y);
            ASSERT_EQ(p.r, lit ? 255 : 128) << x << "," << y;
            ASSERT_EQ(p.g, lit ? 255 : 128) << x << "," << y;
            const auto t = img.pixelAt(50 + 99 - x, 200 + 99 - y);
            ASSERT_EQ(t.r, lit ? 255 : 128) << "turned " << x << "," << y;
        }
    // The translucent clear shows everywhere on the other target, over the grey (a target's
    // picture counts as premultiplied: red 255 + 128 / 2 is full red).
    for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 39}, std::pair{20, 5}}) {
        const auto p = img.pixelAt(300 + x, 50 + y);
        EXPECT_EQ(p.r, 255) << x << "," << y;
        EXPECT_NEAR(p.g, 64, 3) << x << "," << y;
    }
    EXPECT_EQ(img.pixelAt(299, 50).r, 128);
    EXPECT_EQ(img.pixelAt(340, 50).r, 128);
}

// Pictures with a transparent margin round a patterned middle, over a pattern of their own (so
// that a texel off shows): at their own size on whole pixels, moved by a fraction and magnified,
// mirrored and shrunk, added, cut from a sheet by a frame, and one wholly transparent.
void marginSetup(rt::SdlRuntime& sdl, bool narrows) {
    sdl.renderer().setNarrowsToVisible(narrows);
    Image sheet;
    sheet.initWithSize(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Visible from column 12 to 43 and row 8 to 31, softer at its edges.
            const bool in = x >= 12 && x <= 43 && y >= 8 && y <= 31;
            const bool edge = x == 12 || x == 43 || y == 8 || y == 31;
            const uint8_t a = in ? (edge ? 90 : 255) : 0;
            sheet.setPixel(x, y, {uint8_t(x * 4), uint8_t(y * 5), uint8_t((x + y) % 2 ? 230 : 20), a});
        }
    Texture* t = TextureCache::getInstance()->addImage(&sheet, "margins");
    Image clear;
    clear.initWithSize(20, 20);
    Texture* none = TextureCache::getInstance()->addImage(&clear, "transparent");
    Scene* scene = Scene::create();
    for (int band = 0; band < 8; ++band) {
        LayerColor* l = LayerColor::create(Color4B(uint8_t(30 * band), 90, uint8_t(200 - 20 * band), 255), 200, 25);
        l->setPosition(0, float(band * 25));
        scene->addChild(l);
    }
    auto place = [&](Texture* tex, float x, float y, float sx, float sy) {
        Sprite* s = Sprite::createWithTexture(tex);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        s->setScale(sx, sy);
        scene->addChild(s);
        return s;
    };
    place(t, 4, 140, 1, 1);
    place(t, 70.37f, 120.6f, 1.55f, 1.3f);
    place(t, 10.2f, 10.7f, -0.7f, 0.8f)->setPositionX(60.2f);
    place(t, 120, 10, 1, 1)->setBlendFunc(BlendFunc::additive());
    Sprite* framed = Sprite::createWithTexture(t, Rect(8, 4, 20, 30));
    framed->setAnchorPoint({0, 0});
    framed->setPosition(150.5f, 60);
    framed->setScale(1.25f);
    scene->addChild(framed);
    place(none, 100, 70, 1.5f, 1.5f);
    Director::getInstance()->runWithScene(scene);
    sdl.app().step(2);
    if (narrows && sdl.renderer().frameStats().trimmedQuads < 5) {
        std::fprintf(stderr, "only %zu quads narrowed\n", sdl.renderer().frameStats().trimmedQuads);
        _exit(3);
    }
}

TEST(NarrowedQuadsGL, DrawTheSamePictureAsTheWholeQuads) {
    Image whole, narrowed;
    RENDER_OR_SKIP("opengl", [](rt::SdlRuntime& s) { marginSetup(s, false); }, whole);
    RENDER_OR_SKIP("opengl", [](rt::SdlRuntime& s) { marginSetup(s, true); }, narrowed);
    // Filtered quads interpolate from other corners: a level of rounding apart at most.
    const rt::ImageDiff d = rt::compareImages(whole, narrowed, 1);
    EXPECT_EQ(d.pixelsOver, 0u) << "largest difference " << d.maxChannel;
    EXPECT_LT(rt::compareImages(whole, narrowed, 0).pixelsOver, 100u);
    // At its own size on whole pixels nothing moves by a level.
    for (int y = 1280 - 140 - 48; y < 1280 - 140; ++y)
        for (int x = 4; x < 4 + 64; ++x) {
            const auto a = whole.pixelAt(x, y), b = narrowed.pixelAt(x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
    // The pictures did show: the one at its own size has its middle where it was placed.
    const auto p = narrowed.pixelAt(4 + 20, 1280 - 140 - 48 + 15);
    EXPECT_EQ(p.r, 80);
    EXPECT_EQ(p.g, 75);
}

TEST(TransitionPictures, PageTurnHalfWay) {
    Image img;
    RENDER_OR_SKIP("software", [](rt::SdlRuntime& s) { pageTurnSetup(s, 0.5f); }, img);
    rt::expectMatchesGolden(img, "pageturn_software.png", 3, 200);
    // Both pages show: the first one's blue and the second one's orange.
    EXPECT_EQ(img.pixelAt(40, 640).b, 160) << "the page still lies flat near its bound edge";
    EXPECT_EQ(img.pixelAt(700, 1260).r, 230) << "the lower free corner has uncovered the next page";
}

TEST(TransitionPicturesGL, PageTurnHalfWay) {
    Image img;
    RENDER_OR_SKIP("opengl", [](rt::SdlRuntime& s) { pageTurnSetup(s, 0.5f); }, img);
    rt::expectMatchesGolden(img, "pageturn_opengl.png", 3, 400);
}

TEST(TransitionPictures, PageTurnStartsAndEndsOnThePlainPages) {
    Image start, end;
    RENDER_OR_SKIP("software", [](rt::SdlRuntime& s) { pageTurnSetup(s, 0.0f); }, start);
    RENDER_OR_SKIP("software", [](rt::SdlRuntime& s) { pageTurnSetup(s, 1.2f); }, end);
    const auto p0 = start.pixelAt(700, 1260), p1 = end.pixelAt(40, 10);
    EXPECT_NEAR(p0.b, 160, 3) << "not curled yet";
    EXPECT_NEAR(p0.r, 40, 3);
    EXPECT_EQ(p1.r, 230) << "fully turned";
    EXPECT_EQ(end.pixelAt(700, 1260).r, 230);
}

TEST(TransitionPictures, SlidesMoveBothScenesExactly) {
    rt::SdlRuntime sdl("software");
    ASSERT_TRUE(sdl.ok());
    Director* d = Director::getInstance();
    d->runWithScene(demo::createPlainScene("", 0, 0, 255));
    sdl.app().step(2);
    Scene* in = demo::createPlainScene("", 255, 0, 0);
    auto* slide = TransitionSlideIn::create(1.0f, in, TransitionSlideIn::Edge::RIGHT);
    d->replaceScene(slide);
    sdl.app().step(2);
    for (int k = 0; k < 5; ++k) {
        sdl.app().step(9);
        const float progress = slide->getProgress();
        ASSERT_GT(progress, 0.0f);
        ASSERT_LT(progress, 1.0f);
        // Eased out with rate 2: x = width × (1 − √progress).
        const float x = in->getPositionX();
        EXPECT_NEAR(x, 720.0f * (1.0f - std::sqrt(progress)), 0.01f);
        Image img;
        ASSERT_TRUE(sdl.screen(img));
        const int edge = int(std::lround(x));
        // The outgoing scene ends where the incoming one begins: no gap, no overlap.
        for (int y : {100, 640, 1200}) {
            EXPECT_EQ(img.pixelAt(edge - 2, y).b, 255) << "frame " << k << " x " << x;
            EXPECT_EQ(img.pixelAt(edge + 1, y).r, 255) << "frame " << k << " x " << x;
        }
    }
}

} // namespace
