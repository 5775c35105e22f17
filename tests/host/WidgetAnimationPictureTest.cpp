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

    // The framework's screenshot of the same frame at half size: the frame the screen shows (not
    // the scene drawn again), upright, each pixel the rounded-up mean of its 2 x 2 block.
    eng::Image screen;
    ASSERT_TRUE(app.renderer()->readScreenPixels(screen));
    eng::Image* half = qz_snapShootImage(true, false);
    ASSERT_EQ(half->getWidth(), 360);
    ASSERT_EQ(half->getHeight(), 640);
    size_t differ = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) {
            const auto a = screen.pixelAt(2 * x, 2 * y), b = screen.pixelAt(2 * x + 1, 2 * y);
            const auto c = screen.pixelAt(2 * x, 2 * y + 1), d = screen.pixelAt(2 * x + 1, 2 * y + 1);
            const auto h = half->pixelAt(x, y);
            auto avg = [](int p, int q, int r, int s) { return (p + q + r + s + 2) >> 2; };
            if (h.r != avg(a.r, b.r, c.r, d.r) || h.g != avg(a.g, b.g, c.g, d.g) || h.b != avg(a.b, b.b, c.b, d.b)) ++differ;
        }
    EXPECT_EQ(differ, 0u) << differ << " pixels of the half-size screenshot are not the shown frame's";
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
