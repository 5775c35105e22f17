// Screen geometry: the visible screen, the design size and the gate table of the three design modes
// in both orientations, and how canvas positions map onto the screen.
#include "GeometryTestSupport.h"

using namespace eng;

namespace {

// One row of the table: the mode's setter, the number it should report, the window's orientation,
// and the expected design size, gate size and lower left corner of the gate.
struct GateCase {
    void (*set)();
    int mode;
    bool landscape;
    Size design, gate;
    Vec2 origin;
};

// In modes 0 and 1 the gate is centred in the design: (1280 − 960) / 2 = 160 and (1280 − 1080) / 2
// = 100. Mode 2 is centred in x alone, with (1280 − 1024) / 2 = 128 or (768 − 720) / 2 = 24, and
// its y origin is 0.
const GateCase kGateCases[] = {
    {qz_gateSetDesignSize1280x720_960, 0, true, {1280, 720}, {960, 720}, {160, 0}},
    {qz_gateSetDesignSize1280x720_960, 0, false, {720, 1280}, {720, 960}, {0, 160}},
    {qz_gateSetDesignSize1280x720_1080, 1, true, {1280, 720}, {1080, 720}, {100, 0}},
    {qz_gateSetDesignSize1280x720_1080, 1, false, {720, 1280}, {720, 1080}, {0, 100}},
    {qz_gateSetDesignSize1280x768, 2, true, {1280, 768}, {1024, 720}, {128, 0}},
    {qz_gateSetDesignSize1280x768, 2, false, {768, 1280}, {720, 1024}, {24, 0}},
};

} // namespace

TEST(GateTable, EveryModeAndOrientation)
{
    qzgeomtest::RecordingPlatform platform;
    for (const GateCase& c : kGateCases) {
        HeadlessDriver::Options o;
        o.frameSize = c.landscape ? Size{1280, 720} : Size{720, 1280};
        // Each row gets a new director with its own window. The setter must run after it, because
        // it applies the design size to the current view, and the orientation is read from that
        // window.
        HeadlessDriver driver(o);
        c.set();
        const std::string what = "mode " + std::to_string(c.mode) + (c.landscape ? " landscape" : " portrait");
        EXPECT_EQ(qz_gateGetDesignMode(), c.mode) << what;
        EXPECT_EQ(qz_frameIsLandscape(), c.landscape) << what;
        EXPECT_EQ(qz_gateDesignSize(), c.design) << what;
        EXPECT_EQ(qz_gateSize(), c.gate) << what;
        EXPECT_EQ(qz_gateOrigin(), c.origin) << what;
        // Setting the mode applied its design size with the no-border policy.
        GLView* view = driver.director().getOpenGLView();
        EXPECT_EQ(view->getDesignResolutionSize(), c.design) << what;
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::NO_BORDER) << what;
        EXPECT_EQ(qz_dsSize(), c.design) << what;
        EXPECT_EQ(qz_dsCenter(), Vec2(c.design.width / 2, c.design.height / 2)) << what;
    }
    // The design mode outlives the director, so it is put back to mode 0 for the tests that
    // follow.
    qz_gateSetDesignSize1280x720_960();
}

// The gate is read before each change as well as after it, so a value remembered from the first
// question would fail here.
TEST(GateTable, FollowsAModeChangeAfterItWasAskedFor)
{
    HeadlessDriver driver;
    qz_gateSetDesignSize1280x720_960();
    EXPECT_EQ(qz_gateSize(), Size(720, 960));
    EXPECT_EQ(qz_gateOrigin(), Vec2(0, 160));
    qz_gateSetDesignSize1280x768();
    EXPECT_EQ(qz_gateSize(), Size(720, 1024));
    EXPECT_EQ(qz_gateOrigin(), Vec2(24, 0));
    // The window turns: the gate turns with it.
    driver.director().getOpenGLView()->setFrameSize(1280, 768);
    // The window is now wider than high, so the gate swaps its sides to 1024 × 720 although no
    // setter was called again.
    EXPECT_EQ(qz_gateSize(), Size(1024, 720));
    qz_gateSetDesignSize1280x720_960();
}

TEST(VisibleScreen, FractionsOfTheVisibleAreaOnATallerWindow)
{
    // A 720 × 1440 window over the 720 × 1280 design without borders: the design is scaled by 1.125
    // and 40 units are cut off at the left and right.
    HeadlessDriver::Options o;
    o.frameSize = {720, 1440};
    HeadlessDriver driver(o);
    qz_gateSetDesignSize1280x720_960();
    EXPECT_EQ(qz_vsSize(), Size(640, 1280));
    EXPECT_EQ(qz_vsOrigin(), Vec2(40, 0));
    EXPECT_EQ(qz_vsRect(), Rect(40, 0, 640, 1280));
    // Positions are the visible origin plus a fraction of the visible size: 40 + 0.25 × 640 = 200
    // and 0.1 × 1280 = 128. Fractions outside 0 to 1 are not clamped, so −0.5 gives 40 − 320 =
    // −280.
    struct {
        float fx, fy;
        Vec2 at;
    } cases[] = {{0.5f, 0.5f, {360, 640}}, {0, 0, {40, 0}}, {1, 1, {680, 1280}}, {0.25f, 0.1f, {200, 128}},
                 {-0.5f, 1.5f, {-280, 1920}}};
    for (const auto& c : cases) {
        EXPECT_EQ(qz_vsAt(c.fx, c.fy), c.at) << c.fx << "," << c.fy;
        EXPECT_EQ(qz_vsAt(Vec2(c.fx, c.fy)), c.at);
        EXPECT_FLOAT_EQ(qz_vsX(c.fx), c.at.x);
        EXPECT_FLOAT_EQ(qz_vsY(c.fy), c.at.y);
    }
    EXPECT_FLOAT_EQ(qz_vsWidth(), 640);
    EXPECT_FLOAT_EQ(qz_vsHeight(), 1280);
    // Widths and heights are plain fractions of the visible size without the origin: 0.4 × 640 =
    // 256, where the position at 0.4 would be 296.
    EXPECT_FLOAT_EQ(qz_vsWidth(0.4f), 256);
    EXPECT_FLOAT_EQ(qz_vsHeight(0.25f), 320);
    EXPECT_EQ(qz_vsSize(0.5f, 2), Size(320, 2560));
    // Without an argument the position functions give the visible origin, which is fraction 0.
    EXPECT_FLOAT_EQ(qz_vsX(), 40);
    EXPECT_FLOAT_EQ(qz_vsY(), 0);
    // The design rectangle ignores the cut-off strips: it stays 720 × 1280 from (0, 0) whatever
    // the window shows.
    EXPECT_EQ(qz_dsSize(), Size(720, 1280));
    EXPECT_EQ(qz_dsOrigin(), Vec2(0, 0));
}

TEST(VisibleScreen, WindowAidsChangeNothingButTheTitle)
{
    HeadlessDriver driver;
    // A landscape window and a zoom are asked for, yet the window must stay 720 × 1280 and
    // unzoomed; the calls are accepted without effect.
    qz_frameSetLandscape(true, {1280, 720});
    qz_frameSetZoomFactor(0.5f);
    qz_frameSwitchZoom();
    qz_frameSetDestopCenter();
    EXPECT_FALSE(qz_frameIsZoom());
    EXPECT_FALSE(qz_frameIsLandscape());
    EXPECT_EQ(driver.director().getOpenGLView()->getFrameSize(), Size(720, 1280));
    // The title arrives in GBK and must reach the view as UTF-8.
    qz_frameSetTitle("\xD3\xCE\xCF\xB7");  // "游戏" in GBK
    EXPECT_EQ(driver.director().getOpenGLView()->getTitle(), "游戏");
}

namespace {

// One row of the mapping table: a label for the failure message, the window size, the mode's
// setter, the position on the canvas and the whole-number position expected on the screen.
struct MapCase {
    const char* what;
    Size frame;
    void (*set)();
    Vec2 canvas;
    Vec2 screen;
};

// Each axis maps as visible origin + (canvas − gate origin) × visible size / gate size, with the
// fraction dropped. In "tall window left", x = 40 + 100 × 640 / 720 = 128.89, so 128, and y = (400
// − 160) × 1280 / 960 = 320. In "mode 2 portrait", x = (384 − 24) × 768 / 720 = 384 and y = 512 ×
// 1280 / 1024 = 640.
const MapCase kMapCases[] = {
    // The gate's 720 × 960 window at (0, 160) fills the 720 × 1280 screen.
    {"portrait centre", {720, 1280}, qz_gateSetDesignSize1280x720_960, {360, 640}, {360, 640}},
    {"gate corner", {720, 1280}, qz_gateSetDesignSize1280x720_960, {0, 160}, {0, 0}},
    {"gate top", {720, 1280}, qz_gateSetDesignSize1280x720_960, {720, 1120}, {720, 1280}},
    // y = (840 − 160) × 1280 / 960 = 906.67: the fraction is dropped.
    {"element (260, 840)", {720, 1280}, qz_gateSetDesignSize1280x720_960, {260, 840}, {260, 906}},
    {"fraction of x", {720, 1280}, qz_gateSetDesignSize1280x720_960, {100.7f, 460}, {100, 400}},
    // Below the gate: truncation goes towards zero, not down.
    {"below the gate", {720, 1280}, qz_gateSetDesignSize1280x720_960, {10, 100.3f}, {10, -79}},
    // A taller window: 640 visible units from x = 40.
    {"tall window", {720, 1440}, qz_gateSetDesignSize1280x720_960, {360, 640}, {360, 640}},
    {"tall window left", {720, 1440}, qz_gateSetDesignSize1280x720_960, {100, 400}, {128, 320}},
    {"landscape mode 0", {1280, 720}, qz_gateSetDesignSize1280x720_960, {640, 360}, {640, 360}},
    {"mode 2 portrait", {768, 1280}, qz_gateSetDesignSize1280x768, {384, 512}, {384, 640}},
};

} // namespace

TEST(Png1Placement, CanvasPositionsMapThroughTheGate)
{
    qzgeomtest::RecordingPlatform platform;
    for (const MapCase& c : kMapCases) {
        HeadlessDriver::Options o;
        o.frameSize = c.frame;
        HeadlessDriver driver(o);
        c.set();
        // Each row uses the same name, and a record keeps its first value. Without this reset the
        // later rows would be measured with the first row's canvas position.
        qz_gateResetRecordsForTest();
        qz_gateAddPositionRecordOfPng1("x.png1", c.canvas);
        EXPECT_EQ(qz_gateGetPositionOfPng1InScreen("x.png1"), c.screen) << c.what;
    }
    qz_gateSetDesignSize1280x720_960();
    qz_gateResetRecordsForTest();
}

// Adding a record twice leaves the first value in place for positions, atlases and sizes alike, so
// walking the same resources again cannot change an answer.
TEST(Png1Placement, RecordsKeepTheFirstValueAndUnknownNamesGiveZero)
{
    qzgeomtest::RecordingPlatform platform;
    HeadlessDriver driver;
    qz_gateResetRecordsForTest();
    EXPECT_EQ(qz_positionOfPng1InPack("none.png1"), Vec2(0, 0));
    EXPECT_EQ(qz_gateGetPlistForPng1("none.png1"), "");
    qz_gateAddPositionRecordOfPng1("a.png1", {1, 2});
    qz_gateAddPositionRecordOfPng1("a.png1", {3, 4});
    qz_gateAddPlistRecordOfPng1("a.png1", "atlas/a.plist");
    qz_gateAddPlistRecordOfPng1("a.png1", "atlas/b.plist");
    qz_gateAddSizeRecordOfPng1("a.png1", {5, 6});
    qz_gateAddSizeRecordOfPng1("a.png1", {7, 8});
    EXPECT_EQ(qz_positionOfPng1InPack("a.png1"), Vec2(1, 2));
    EXPECT_EQ(qz_gateGetPlistForPng1("a.png1"), "atlas/a.plist");
    EXPECT_EQ(qz_gateGetSizeOfPng1("a.png1"), Size(5, 6));
    // Asking for an unknown position or atlas is silent. An unknown size also gives zero, but it
    // raises a message box that names the picture.
    EXPECT_TRUE(platform.boxes.empty());

    EXPECT_EQ(qz_gateGetSizeOfPng1("none.png1"), Size(0, 0));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0], "找不到大小|png1=none.png1");

    // Relative placement: the difference of the canvas positions, unscaled.
    qz_gateAddPositionRecordOfPng1("panel.png1", {360, 700});
    qz_gateAddPositionRecordOfPng1("button.png1", {300, 650});
    RefPtr<Node> panel = Node::create(), button = Node::create();
    panel->setPosition(100, 200);
    // The panel stands at (100, 200) and the button lies (300 − 360, 650 − 700) = (−60, −50) from
    // it, which gives (40, 150). The result is both returned and set on the button.
    EXPECT_EQ(qz_gatePositionRelateTo("panel.png1", panel.get(), "button.png1", button.get()), Vec2(40, 150));
    EXPECT_EQ(button->getPosition(), Vec2(40, 150));
    // Without a panel node the base is (0, 0), so the bare difference comes back; without a button
    // node the result is just returned.
    EXPECT_EQ(qz_gatePositionRelateTo("panel.png1", nullptr, "button.png1"), Vec2(-60, -50));
    qz_gateResetRecordsForTest();
}
