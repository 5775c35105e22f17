// Pictures in and out: PNG through SDL2_image both ways, JPEG at quality 90 through libjpeg, sizes
// from file headers (what headless runs rely on), and failures that are reported.
#include "RenderTestSupport.h"

#include "engine/backend/SdlImageIO.h"
#include "engine/core/Director.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/services/MainThreadQueue.h"

#include <fstream>

using namespace eng;

namespace {

// A picture with every kind of pixel: a colour ramp, transparency and an opaque block.
void pattern(Image& img, int w, int h) {
    img.initWithSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), 90, uint8_t(x < w / 2 ? 255 : 128)});
}

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(PictureFiles, PngKeepsEveryByte) {
    rt::TempDir dir("png");
    Image img;
    pattern(img, 37, 21);
    ASSERT_TRUE(savePng(img, dir.file("a.png"), false));
    Image back;
    ASSERT_TRUE(rt::loadPng(dir.file("a.png"), back));
    EXPECT_EQ(back.getWidth(), 37);
    EXPECT_EQ(back.getHeight(), 21);
    EXPECT_EQ(back.pixels(), img.pixels());
    // Without alpha the colours stay and everything is opaque.
    ASSERT_TRUE(savePng(img, dir.file("rgb.png"), true));
    ASSERT_TRUE(rt::loadPng(dir.file("rgb.png"), back));
    EXPECT_EQ(back.pixelAt(30, 3).a, 255);
    EXPECT_EQ(back.pixelAt(30, 3).r, img.pixelAt(30, 3).r);
}

TEST(PictureFiles, JpegAtQualityNinety) {
    rt::TempDir dir("jpeg");
    Image img;
    pattern(img, 64, 48);
    ASSERT_TRUE(saveJpeg(img, dir.file("a.jpg"), 90));
    const std::vector<uint8_t> bytes = bytesOf(dir.file("a.jpg"));
    ASSERT_GT(bytes.size(), 100u);
    int w = 0, h = 0;
    ASSERT_TRUE(readImageSize(bytes.data(), bytes.size(), w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    Image back;
    ASSERT_TRUE(sdlDecodeImage(bytes.data(), bytes.size(), back));
    // Lossy, but close at quality 90; alpha is gone.
    double sum = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            sum += std::abs(back.pixelAt(x, y).r - img.pixelAt(x, y).r) + std::abs(back.pixelAt(x, y).g - img.pixelAt(x, y).g);
            EXPECT_EQ(back.pixelAt(x, y).a, 255);
        }
    EXPECT_LT(sum / (64 * 48 * 2), 3.0);
    // A lower quality gives a smaller file: the setting is honoured.
    ASSERT_TRUE(saveJpeg(img, dir.file("low.jpg"), 20));
    EXPECT_LT(bytesOf(dir.file("low.jpg")).size(), bytes.size());
}

TEST(PictureFiles, FailuresAreReported) {
    Image img;
    pattern(img, 8, 8);
    EXPECT_FALSE(saveJpeg(img, "/nonexistent-dir/x.jpg"));
    EXPECT_FALSE(savePng(img, "/nonexistent-dir/x.png", false));
    Image empty;
    EXPECT_FALSE(savePng(empty, "x.png", false));
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Image out;
    EXPECT_FALSE(sdlDecodeImage(junk, sizeof junk, out));
    EXPECT_TRUE(out.isEmpty());
    int w = 0, h = 0;
    EXPECT_FALSE(readImageSize(junk, sizeof junk, w, h));
    // Through the image's own call: unknown extensions are refused.
    rt::SdlRuntime sdl("software", 16, 16);
    EXPECT_FALSE(img.saveToFile("picture.bmp"));
}

TEST(PictureFiles, SavingGoesThroughTheDevice) {
    rt::TempDir dir("device");
    Image img;
    pattern(img, 10, 10);
    {
        // Headless there is no encoder: nothing is written and the call says so.
        EXPECT_TRUE(GraphicsDevice::isHeadless());
        EXPECT_FALSE(img.saveToFile(dir.file("headless.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("headless.png")));
    }
    rt::SdlRuntime sdl("software", 16, 16);
    ASSERT_TRUE(sdl.ok());
    EXPECT_TRUE(img.saveToFile(dir.file("b.png")));
    EXPECT_TRUE(img.saveToFile(dir.file("b.JPG")));
    Image back;
    ASSERT_TRUE(back.initWithImageFile(dir.file("b.png")));
    EXPECT_EQ(back.pixels(), img.pixels());
    ASSERT_TRUE(back.initWithImageFile(dir.file("b.JPG")));
    EXPECT_EQ(back.getWidth(), 10);
}

TEST(PictureFiles, PrefetchedPicturesAreDecodedAheadAndTakenOnce) {
    rt::TempDir dir("prefetch");
    Image img;
    pattern(img, 12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            Image::RGBA p = img.pixelAt(x, y);
            p.a = 255;
            img.setPixel(x, y, p);
        }
    ASSERT_TRUE(savePng(img, dir.file("a.png"), false));
    ASSERT_TRUE(savePng(img, dir.file("b.png"), false));
    {
        // Headless decoding reads only sizes: nothing to do ahead.
        TextureCache::getInstance()->prefetch({dir.file("a.png")});
        EXPECT_EQ(TextureCache::getInstance()->getPrefetchedCount(), 0u);
        TextureCache::destroyInstance();
    }
    rt::SdlRuntime sdl("software", 16, 16);
    ASSERT_TRUE(sdl.ok());
    TextureCache* cache = TextureCache::getInstance();
    cache->prefetch({dir.file("a.png"), dir.file("missing.png"), dir.file("a.png")});
    cache->waitForPrefetches();
    EXPECT_EQ(cache->getPrefetchedCount(), 1u) << "the missing file is passed over, the repeat too";
    Texture* a = cache->addImage(dir.file("a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->getPrefetchedCount(), 0u) << "taken by its first use";
    EXPECT_EQ(cache->addImage(dir.file("a.png")), a);
    cache->prefetch({dir.file("a.png")});
    EXPECT_EQ(cache->getPrefetchedCount(), 0u) << "already a texture";
    // Asked for at once: the use waits for the decode under way.
    cache->prefetch({dir.file("b.png")});
    Texture* b = cache->addImage(dir.file("b.png"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPixelsWide(), 12);
    EXPECT_EQ(b->getPixelsHigh(), 8);
    // Left alone, the main thread's next tick makes the texture.
    ASSERT_TRUE(savePng(img, dir.file("c.png"), false));
    cache->prefetch({dir.file("c.png")});
    cache->waitForPrefetches();
    EXPECT_EQ(cache->getTextureForKey(dir.file("c.png")), nullptr);
    for (auto& f : MainThreadQueue::take()) f();
    EXPECT_NE(cache->getTextureForKey(dir.file("c.png")), nullptr);
    EXPECT_EQ(cache->getPrefetchedCount(), 0u);
    // Drawn, the prefetched picture shows every pixel of the file.
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(b);
    s->setAnchorPoint({0, 1});
    s->setPosition(0, 16);
    scene->addChild(s);
    Director::getInstance()->runWithScene(scene);
    sdl.app().step(1);
    Image shot;
    ASSERT_TRUE(sdl.screen(shot));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const Image::RGBA got = shot.pixelAt(x, y), want = img.pixelAt(x, y);
            ASSERT_EQ(got.r, want.r) << x << "," << y;
            ASSERT_EQ(got.g, want.g) << x << "," << y;
            ASSERT_EQ(got.b, want.b) << x << "," << y;
        }
}

TEST(PictureFiles, PicturesPrefetchedBeforeTheDeviceAreItsTextures) {
    // Start-up: pictures decoded by the platform's decoder while the window opens, before any
    // device is current; the device that comes takes them, pixel for pixel.
    rt::TempDir dir("prefetch-early");
    Image img;
    pattern(img, 12, 8);
    const std::vector<std::string> files = {dir.file("a.png"), dir.file("b.png"), dir.file("c.png"), dir.file("d.png")};
    for (const std::string& f : files) ASSERT_TRUE(savePng(img, f, false));
    TextureCache::destroyInstance();
    ASSERT_TRUE(GraphicsDevice::isHeadless());
    TextureCache* cache = TextureCache::getInstance();
    cache->prefetch(files, &sdlDecodeImage);
    cache->waitForPrefetches();
    EXPECT_EQ(cache->getPrefetchedCount(), files.size()) << "every one decoded, with no device yet";
    // A tick before the device exists leaves them for it.
    for (auto& f : MainThreadQueue::take()) f();
    EXPECT_EQ(cache->getPrefetchedCount(), files.size());

    rt::SdlRuntime sdl("software", 16, 16);
    ASSERT_TRUE(sdl.ok());
    ASSERT_EQ(TextureCache::getInstance(), cache);
    Texture* a = cache->addImage(files[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->getPrefetchedCount(), files.size() - 1) << "taken by its use";
    // The others become textures at the next tick that has a device.
    for (const std::string& f : files) {
        cache->makePrefetchedTexture(f);
        EXPECT_NE(cache->getTextureForKey(f), nullptr) << f;
    }
    EXPECT_EQ(cache->getPrefetchedCount(), 0u);
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(cache->getTextureForKey(files[3]));
    s->setAnchorPoint({0, 1});
    s->setPosition(0, 16);
    scene->addChild(s);
    Director::getInstance()->runWithScene(scene);
    sdl.app().step(1);
    Image shot;
    ASSERT_TRUE(sdl.screen(shot));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            if (img.pixelAt(x, y).a == 255) {
                const Image::RGBA got = shot.pixelAt(x, y), want = img.pixelAt(x, y);
                ASSERT_EQ(got.r, want.r) << x << "," << y;
                ASSERT_EQ(got.g, want.g) << x << "," << y;
                ASSERT_EQ(got.b, want.b) << x << "," << y;
            }
}

TEST(PictureFiles, HeadlessPicturesKeepTheirSize) {
    // What a headless run gets for a picture file: its size, transparent.
    const std::vector<uint8_t> bytes = bytesOf(rt::dataDir() + "demo_atlas.png");
    Image img;
    ASSERT_TRUE(img.initWithImageData(bytes.data(), bytes.size()));
    EXPECT_EQ(img.getWidth(), 128);
    EXPECT_EQ(img.getHeight(), 128);
    EXPECT_EQ(img.pixelAt(10, 10).a, 0);
}

} // namespace
