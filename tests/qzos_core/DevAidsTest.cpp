// The developer aids: the JSON writer's nesting and separators, bilinear and stepped resampling,
// cutting, JPEG writing, the timing probes and the self-test counter, and the developer switches.
#include "tests/qzos_core/TestSupport.h"

#include "qzos/core/QZDebug.h"
#include "qzos/core/QZDevAids.h"
#include "qzos/core/QZImage.h"
#include "qzos/core/QZSimpleJsoWriter.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace qztest;

TEST(JsoWriter, NestsObjectsAndArraysWithTwoBlanksPerLevel)
{
    // The root object is open from the start. The calls ending in P write a named member and
    // belong inside an object; those ending in A write an unnamed element and belong inside an
    // array.
    QZSimpleJsoWriter w;
    w.addNumberP("n", 3.5);
    w.addStringP("s", "a\"b");  // written as given
    w.addArrayP("list");
    w.addNumberA(1);
    w.addObjectA();
    w.addBoolP("yes", true);
    w.addNullP("none");
    w.endObject();
    w.addArrayA();
    w.endArray();
    w.endArray();
    w.addBoolP("no", false);
    // Only the root is still open here, so this writes the final brace. An empty object or array
    // keeps its closing bracket on a line of its own.
    w.finishAll();
    EXPECT_EQ(w.getJsonString(), "{\n"
                                 "  \"n\": 3.5,\n"
                                 "  \"s\": \"a\"b\",\n"
                                 "  \"list\": [\n"
                                 "    1,\n"
                                 "    {\n"
                                 "      \"yes\": true,\n"
                                 "      \"none\": null\n"
                                 "    },\n"
                                 "    [\n"
                                 "    ]\n"
                                 "  ],\n"
                                 "  \"no\": false\n"
                                 "}");
    w.finishAll();  // nothing open any more: nothing written
    EXPECT_EQ(w.getJsonString().back(), '}');
    QZSimpleJsoWriter empty;
    empty.finishAll();
    EXPECT_EQ(empty.getJsonString(), "{\n}");
}

// The colours are read row by row, three per pixel, so the list must hold at least 3 * w * h
// values or the iterator runs past its end. Alpha is set to 10 so that a scaled image with alpha
// 255 proves the scaler wrote it itself.
eng::Image* image(int w, int h, std::initializer_list<uint8_t> rgb)
{
    eng::Image* img = eng::Image::create();
    img->initWithSize(w, h);
    auto it = rgb.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t r = *it++, g = *it++, b = *it++;
            img->setPixel(x, y, {r, g, b, 10});
        }
    return img;
}

TEST(ImageScale, BilinearWeightsClampAtTheEdgesAndRoundHalfUp)
{
    // 2 × 1 source: red 0 and 100. Four target columns sit at source positions -0.25, 0.25, 0.75,
    // 1.25: the first clamps to index 0 weight 0, the last to index w - 2 weight 1.
    eng::Image* src = image(2, 1, {0, 0, 0, 100, 51, 255});
    eng::Image* out = qz_imageScale_linear(src, {4, 1});
    ASSERT_EQ(out->getWidth(), 4);
    // Column 1 sits at (1 + 0.5) * 2 / 4 - 0.5 = 0.25, so red is 0.25 * 100 = 25 and green is 0.25
    // * 51 = 12.75, which rounds to 13.
    const int red[] = {0, 25, 75, 100};
    const int green[] = {0, 13, 38, 51};  // 12.75 -> 13, 38.25 -> 38
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(out->pixelAt(c, 0).r, red[c]) << c;
        EXPECT_EQ(out->pixelAt(c, 0).g, green[c]) << c;
        EXPECT_EQ(out->pixelAt(c, 0).a, 255) << "alpha is opaque";
    }
    // A target or source without area gives an empty image, not a null pointer.
    EXPECT_TRUE(qz_imageScale_linear(src, {0, 3})->isEmpty());
    EXPECT_TRUE(qz_imageScale_linear(eng::Image::create(), {3, 3})->isEmpty());
    // A source one pixel wide or high.
    eng::Image* dot = qz_imageScale_linear(image(1, 1, {9, 8, 7}), {3, 2});
    EXPECT_EQ(dot->pixelAt(2, 1).r, 9);
}

TEST(ImageScale, StepsOfAtMostOnePointSevenUntilTheTarget)
{
    // Each axis moves by a factor of 1.7, cut to a whole number, and stops at its own target. 1000
    // goes to 588, 345, 202 and 118; the next step would be 69, so it ends at 100. An axis that
    // arrives first waits for the other, and equal sizes need no step.
    struct Case {
        int w, h, tw, th;
        std::vector<std::pair<int, int>> steps;
    } cases[] = {
        {1000, 100, 100, 100, {{588, 100}, {345, 100}, {202, 100}, {118, 100}, {100, 100}}},
        {100, 100, 300, 50, {{170, 58}, {289, 50}, {300, 50}}},
        {64, 64, 64, 64, {}},
        {10, 10, 17, 5, {{17, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz_imageScaleSteps(c.w, c.h, c.tw, c.th), c.steps) << c.w << "x" << c.h;
    eng::Image* big = eng::Image::create();
    big->initWithSize(100, 100);
    eng::Image* out = qz_imageScale(big, {300, 50});
    EXPECT_EQ(out->getWidth(), 300);
    EXPECT_EQ(out->getHeight(), 50);
    EXPECT_NE(qz_imageScale(big, {100, 100}), big) << "a copy even when nothing changes";
}

TEST(ImageCut, CopiesTheRectangleClippedToTheImage)
{
    eng::Image* src = image(3, 2, {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 5, 0, 0, 6, 0, 0});
    // The rectangle asks for columns 1 to 5 but the image ends at column 2, so two columns remain:
    // reds 2 and 3 above 5 and 6.
    eng::Image* cut = qz_imageCut(src, {1, 0, 5, 2});
    ASSERT_EQ(cut->getWidth(), 2);
    ASSERT_EQ(cut->getHeight(), 2);
    EXPECT_EQ(cut->pixelAt(0, 0).r, 2);
    EXPECT_EQ(cut->pixelAt(1, 1).r, 6);
    // A rectangle entirely outside the image gives an empty image.
    EXPECT_TRUE(qz_imageCut(src, {5, 5, 2, 2})->isEmpty());
    EXPECT_EQ(qz_imageCutAndScale(src, {0, 0, 2, 2}, {4, 4})->getWidth(), 4);
}

TEST(ImageSave, WritesABaselineJpegAndSkipsAFileThatCannotBeOpened)
{
    qztest::TempDir dir;
    RecordingPlatform platform;
    eng::Image* img = image(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9});
    ASSERT_TRUE(qz_imageSaveToFile(img, dir.file("a.jpg")));
    const std::string bytes = dir.read("a.jpg");
    ASSERT_GT(bytes.size(), 4u);
    // A JPEG starts with the marker FF D8, and FF C0 introduces a baseline frame; a progressive
    // one would use FF C2.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
    EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos) << "baseline frame";
    eng::Image* back = eng::Image::create();
    ASSERT_TRUE(back->initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(back->getWidth(), 2);
    // Missing directories are not created, so the open fails; the call reports false and leaves a
    // log line.
    EXPECT_FALSE(qz_imageSaveToFile(img, dir.file("no/such/dir/b.jpg")));
    ASSERT_FALSE(platform.logs.empty());
    EXPECT_NE(platform.logs.back().find("cannot be opened"), std::string::npos);
    EXPECT_TRUE(qz_imageToJpg(img).empty());
}

TEST(DevAids, ProbesLogOnlyWhileTheAidsAreOnAndTheCounterReportsFailures)
{
    RecordingPlatform platform;
    // The probes and the test counter keep their state between calls, so it is cleared first;
    // otherwise the run counts below would depend on earlier tests.
    __qz_devAidsReset();
    qz_osSetDeveloperAids(false);
    __qz_timeDebugSmallStep("x.cpp", 1);
    EXPECT_TRUE(platform.logs.empty());
    qz_osSetDeveloperAids(true);
    __qz_timeDebugReset("x.cpp", 2);
    __qz_timeDebugBigStep("x.cpp", 3);
    __qz_timeDebugSmallStep("x.cpp", 4);
    __qz_timeDebugClose(true);
    __qz_timeDebugSmallStep("x.cpp", 5);
    // The three lines come from the reset, the big step and the small step. The close itself
    // writes nothing, and it silences the later probe although the aids are still on.
    ASSERT_EQ(platform.logs.size(), 3u);
    EXPECT_NE(platform.logs[0].find("x.cpp(2)"), std::string::npos);
    EXPECT_NE(platform.logs[0].find("全局清零：全长 0.00 毫秒"), std::string::npos) << platform.logs[0];
    EXPECT_NE(platform.logs[1].find("大步长清零：全长 "), std::string::npos);
    EXPECT_NE(platform.logs[2].find("运行时间：全长 "), std::string::npos);

    platform.logs.clear();
    __QZ_TEST_ASSERT("t.cpp", 7, "f", true);
    EXPECT_EQ(__QZ_TEST_RESULT(), "断言结果★  RUN 1, PASS 1, ★★完美通过★★  ★\n");
    EXPECT_TRUE(platform.boxes.empty());
    __QZ_TEST_ASSERT("t.cpp", 9, "g", false);
    __QZ_TEST_ASSERT("t.cpp", 10, "h", false);
    EXPECT_EQ(platform.logs[1], "t.cpp(9): g() 测试出错 ■, ■test 2, pass 1■\n");
    // The error count is runs minus passes, here 3 - 1 = 2.
    EXPECT_EQ(__QZ_TEST_RESULT(), "断言结果★  RUN 3, PASS 1, ★★发现错误 2 个★\n");
    // The box belongs to a run with failures: the report on the all-passed run above opened none.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].title, "测试没有通过");
    EXPECT_EQ(platform.boxes[0].text, "断言结果★  RUN 3, PASS 1, ★★发现错误");
    __qz_devAidsReset();
    qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
}

TEST(DevAids, CtrlAtStartIsAskedOnceAndKept)
{
    int asked = 0;
    bool down = true;
    // The query captures local variables by reference, so it must be removed before this test
    // returns.
    qz_osSetCtrlDownQuery([&] { ++asked; return down; });
    qz_osSetDeveloperAids(true);
    EXPECT_TRUE(qz_dbgIsBootupWithCtrl());
    down = false;
    EXPECT_TRUE(qz_dbgIsBootupWithCtrl());
    // The count is checked before qz_osIsCtrlDown, which reads the present key state instead of
    // the kept answer and so returns false while the start-up answer stays true.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(qz_osIsCtrlDown());
    EXPECT_FALSE(qz_dbgIsSystemFontEnabled());
    qz_osSetCtrlDownQuery(nullptr);
    qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
}

} // namespace
