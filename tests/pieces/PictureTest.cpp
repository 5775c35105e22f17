// The representative board as a picture: headless on the software renderer against the golden
// (written instead with QZ_UPDATE_GOLDEN=1), and the same board in a real window under Xvfb.
#include "engine/backend/SdlApp.h"
#include "engine/backend/SdlImageIO.h"
#include "engine/core/Director.h"
#include "engine/core/Image.h"
#include "engine/services/FileUtils.h"
#include "pieces/nodenode.h"
#include "qzos/ui/QZParticle.h"
#include "tests/pieces/BoardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const std::string golden = std::string(QZ_SOURCE_DIR) + "/tests/pieces/golden/board_software.png";

bool loadPng(const std::string& path, eng::Image& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return eng::sdlDecodeImage(bytes.data(), bytes.size(), out);
}

// Pixels that differ from the golden by more than `tolerance` in any channel.
size_t pixelsOver(const eng::Image& a, const eng::Image& b, int tolerance) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return size_t(-1);
    size_t over = 0;
    const size_t n = size_t(a.getWidth()) * size_t(a.getHeight());
    const uint8_t* p = a.getData();
    const uint8_t* q = b.getData();
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(p[i * 4 + c]) - int(q[i * 4 + c])));
        over += worst > tolerance;
    }
    return over;
}

// The headless picture is the golden; only it is written with QZ_UPDATE_GOLDEN=1.
void expectMatchesGolden(const eng::Image& actual, const char* what, bool mayWrite) {
    const char* update = std::getenv("QZ_UPDATE_GOLDEN");
    if (mayWrite && update && std::string(update) == "1") {
        ASSERT_TRUE(eng::savePng(actual, golden, false)) << golden;
        std::printf("golden written: %s\n", golden.c_str());
        return;
    }
    eng::Image want;
    ASSERT_TRUE(loadPng(golden, want)) << "no golden " << golden << " (run with QZ_UPDATE_GOLDEN=1 to make it)";
    size_t over = pixelsOver(actual, want, 8);
    // Particles are seeded, but a build with other float code may move a spark by a pixel.
    EXPECT_LE(over, 720u * 1280u / 200u) << what << ": " << over << " pixels differ";
    if (over > 720u * 1280u / 200u) eng::savePng(actual, std::string("board.") + what + ".actual.png", false);
}

TEST(BoardPicture, HeadlessMatchesGolden) {
    ::setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = "software";
    o.width = 720;
    o.height = 1280;
    eng::SdlApp app;
    ASSERT_TRUE(app.init(o));
    eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
    nodegame rec;
    nodedwon* dwon = nullptr;
    eng::Scene* scene = piecestest::createBoardPictureScene(rec, &dwon);
    nodenode::__nodemove__ = reinterpret_cast<nodemove*>(scene); // stands in for the play scene
    eng::Director::getInstance()->runWithScene(scene);
    app.step(piecestest::pictureFrames);
    EXPECT_GT(dwon->outlineSpriteCount(), 30u) << "the outline was drawn";
    EXPECT_NE(dwon->outlineTexture(), nullptr);
    eng::Image shot;
    ASSERT_TRUE(app.renderer()->readScreenPixels(shot));
    EXPECT_EQ(shot.getWidth(), 720);
    EXPECT_EQ(shot.getHeight(), 1280);
    nodenode::__nodemove__ = nullptr;
    expectMatchesGolden(shot, "headless", true);
    QZParticle::removeAllPrototypes();
    app.shutdown();
    eng::FileUtils::destroyInstance();
}

TEST(BoardPicture, SameBoardInAWindowUnderXvfb) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string out = std::string(QZ_BINARY_DIR) + "/tests/pieces/board-window-" + std::to_string(::getpid()) + ".png";
    std::filesystem::remove(out);
    // The leak checker is told about the one buffer the system's D-Bus library keeps.
    const std::string cmd = "env -u SDL_VIDEODRIVER QZ_RESOURCE_DIR='" QZ_BINARY_DIR "/res' LSAN_OPTIONS=suppressions='" QZ_SOURCE_DIR
                            "/tests/pieces/window/lsan.supp' xvfb-run -a -s '-screen 0 1280x1400x24 -nolisten tcp' '" +
                            std::string(QZ_BOARD_WINDOW) + "' '" + out + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    int status = ::pclose(p);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("VIDEO x11"), std::string::npos) << "not a real window: " << output;
    eng::Image shot;
    ASSERT_TRUE(loadPng(out, shot)) << out;
    expectMatchesGolden(shot, "window", false);
    std::filesystem::remove(out);
}

} // namespace
