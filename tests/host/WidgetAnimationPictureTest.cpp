// The widget demo's animation screen as pictures: the tiled map with the skeleton walking on it,
// then waving in its blue skin, drawn headless on the software renderer at fixed steps and
// compared with their goldens (QZ_UPDATE_GOLDEN=1 writes them); the framework's half-size
// screenshot of the same frame.
#include "engine/backend/SdlApp.h"
#include "engine/backend/SdlImageIO.h"
#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "host/WidgetDemo.h"
#include "qzos/android/QZSnapShoot.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/ui/QZSkeleton.h"
#include "qzos/ui/QZSprite.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

const std::string kGoldenDir = std::string(QZ_SOURCE_DIR) + "/tests/host/golden/";

// Pixels whose channels differ by more than `tolerance`.
size_t differing(const eng::Image& a, const eng::Image& b, int tolerance)
{
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.getDataLen(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(int(a.getData()[i + k]) - int(b.getData()[i + k])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

void expectGolden(eng::SdlApp& app, const std::string& name)
{
    eng::Image shot;
    ASSERT_TRUE(app.renderer()->readScreenPixels(shot));
    const std::string path = kGoldenDir + name;
    const char* update = std::getenv("QZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(eng::savePng(shot, path, false)) << path;
        std::printf("golden written: %s\n", path.c_str());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), {});
    eng::Image want;
    ASSERT_TRUE(!png.empty() && eng::sdlDecodeImage(png.data(), png.size(), want))
        << "no golden " << path << " (run with QZ_UPDATE_GOLDEN=1 to make it)";
    ASSERT_EQ(shot.getWidth(), want.getWidth());
    ASSERT_EQ(shot.getHeight(), want.getHeight());
    const size_t over = differing(shot, want, 8);
    EXPECT_LE(over, size_t(shot.getWidth()) * shot.getHeight() / 200) << over << " pixels differ from " << name;
    if (over > size_t(shot.getWidth()) * shot.getHeight() / 200) eng::savePng(shot, name + ".actual.png", false);
}

TEST(WidgetAnimationPicture, TheMapAndTheWalkingThenWavingSkeleton)
{
    setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/host/save", 1);
    eng::FileUtils::destroyInstance();
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = "software";
    o.width = 720;
    o.height = 1280;
    eng::SdlApp app;
    ASSERT_TRUE(app.init(o));
    eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
    qz_gateResetRecordsForTest();
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    qz_setNewestSceneForMenu(nullptr);

    QZScene* scene = WidgetDemo::createAnimationScene(std::string(QZ_SOURCE_DIR) + "/host/demo/");
    eng::Director::getInstance()->runWithScene(scene);
    app.step(1);
    QZSkeleton* buddy = nullptr;
    for (eng::Node* screen : scene->getChildren())
        for (eng::Node* n : screen->getChildren())
            if (auto* s = dynamic_cast<QZSkeleton*>(n)) buddy = s;
    ASSERT_NE(buddy, nullptr);
    ASSERT_TRUE(buddy->isLoaded());
    app.step(22);  // a quarter into the walk: hips up, legs apart
    expectGolden(app, "widget_animation_walk_software.png");

    // The framework's screenshot of the same frame at half size: upright, and block by block the
    // same picture (the scene is drawn again into a target, so edges may move by a pixel: compare
    // the means of 8 x 8 blocks with those of the screen's 16 x 16 blocks).
    eng::Image screen;
    ASSERT_TRUE(app.renderer()->readScreenPixels(screen));
    eng::Image* half = qz_snapShootImage(true, false);
    ASSERT_EQ(half->getWidth(), 360);
    ASSERT_EQ(half->getHeight(), 640);
    auto mean = [](const eng::Image& img, int x0, int y0, int n, int channel) {
        int sum = 0;
        for (int y = y0; y < y0 + n; ++y)
            for (int x = x0; x < x0 + n; ++x) {
                const auto p = img.pixelAt(x, y);
                sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
            }
        return sum / (n * n);
    };
    size_t far = 0, blocks = 0;
    for (int by = 0; by < 640 / 8; ++by)
        for (int bx = 0; bx < 360 / 8; ++bx, ++blocks)
            for (int c = 0; c < 3; ++c)
                if (std::abs(mean(*half, bx * 8, by * 8, 8, c) - mean(screen, bx * 16, by * 16, 16, c)) > 12) {
                    ++far;
                    break;
                }
    EXPECT_LE(far, blocks / 50) << far << " of " << blocks << " blocks of the half-size screenshot differ";
    QZSprite* sprite = qz_snapShootSprite(true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->getScale(), 2) << "spans the visible width";

    buddy->setAnimation(1, "wave", false, true);
    buddy->setSkin("blue");
    app.step(18);
    expectGolden(app, "widget_animation_wave_software.png");
    app.shutdown();
}

} // namespace
