// The test scene in a real window under Xvfb (the demo program the host runs): the window shows
// exactly the frame the program drew, mouse drags arrive as touches in design coordinates, a
// resized window letterboxes the design and maps input through the bars, and SIGTERM ends the
// program cleanly. Skipped when Xvfb or the X tools are not installed.
#include "RenderTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace eng;

namespace {

bool onPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
}

TEST(RealWindow, ShowsTheSceneTakesTouchesAndQuitsOnSigterm) {
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, imagemagick)";
    rt::TempDir dir("window");
    // The GL driver keeps some memory until exit; the leak checker is for this process, not the demo.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x1400x24 -nolisten tcp\" bash ") +
                            QZ_WINDOW_SCRIPT + " " + QZ_WINDOW_DEMO + " " + dir.path() + " > " + dir.file("xvfb.log") + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "xvfb-run failed; see " << dir.file("xvfb.log");
    ASSERT_FALSE(std::filesystem::exists(dir.file("error"))) << "the window never appeared";
    const auto status = linesOf(dir.file("status"));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "0") << "SIGTERM ends the program cleanly";

    Image app, window, resized;
    ASSERT_TRUE(rt::loadPng(dir.file("app.png"), app));
    ASSERT_TRUE(rt::loadPng(dir.file("window.png"), window));
    ASSERT_TRUE(rt::loadPng(dir.file("resized.png"), resized));
    // What the window shows is the frame the program drew. The window is drawn into directly and
    // the screenshot through a texture, which rounds a few glyph edges the other way.
    const rt::ImageDiff same = rt::compareImages(window, app, 40);
    EXPECT_LE(same.pixelsOver, same.pixels / 300) << "window and frame differ in " << same.pixelsOver << " pixels";
    EXPECT_LT(same.meanAbs, 1.0);
    // The same scene as the headless opengl golden: fixed steps make the same frame.
    rt::expectMatchesGolden(app, "scene_opengl.png", 3, 400);

    // Resized to 900 × 1000: the design is 563 × 1000 at x 168, black bars beside it.
    ASSERT_EQ(resized.getWidth(), 900);
    ASSERT_EQ(resized.getHeight(), 1000);
    for (int y : {10, 500, 990}) {
        for (int x : {5, 160, 740, 895}) {
            const auto p = resized.pixelAt(x, y);
            EXPECT_LT(p.r + p.g + p.b, 10) << "bar at " << x << "," << y;
        }
    }
    // Inside, the same picture, scaled.
    Image inner;
    inner.initWithSize(563, 1000);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 563; ++x) inner.setPixel(x, y, resized.pixelAt(168 + x, y));
    Image scaled;
    scaled.initWithSize(563, 1000);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 563; ++x) scaled.setPixel(x, y, app.pixelAt(x * 720 / 563, y * 1280 / 1000));
    EXPECT_LT(rt::compareImages(inner, scaled, 255).meanAbs, 12.0);

    const std::vector<std::string> want = {
        "began 0 100.0 1080.0", "moved 0 150.0 1020.0", "moved 0 300.0 880.0", "ended 0 300.0 880.0",
        "--- resized",
        // The press on the bar at x 50 gives nothing; x 450 is design (450 − 168) × 720 / 563.
        "began 0 360.6 640.0", "ended 0 360.6 640.0"};
    EXPECT_EQ(linesOf(dir.file("touch.log")), want);
}

} // namespace
