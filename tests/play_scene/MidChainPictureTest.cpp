// A chain held mid-drag as a picture: five greens through a column clearer, the finger still down,
// drawn headless on the software renderer and compared with its golden (QZ_UPDATE_GOLDEN=1 writes it).
#include "tests/engine_render/RenderTestSupport.h"
#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/play_scene/SoftwarePicture.h"

#include "engine/backend/SdlApp.h"
#include "engine/backend/SdlImageIO.h"
#include "engine/core/EventDispatcher.h"
#include "play/nodemove_replay.h"
#include "qzos/ui/QZParticle.h"

#include <cstdio>

namespace {

using namespace playtest;

const std::string golden = std::string(QZ_SOURCE_DIR) + "/tests/play_scene/golden/midchain_software.png";

// One green row through the middle with a column clearer at (2, 4); no other green on the board,
// so the only chain is the row. The clearer's prop moves on with the chain's head, so the preview
// is the row plus the head's column 4.
const char* const kBoard =
    "1 3 4 5 1 3 4\n"
    "3 4 5 1 3 4 5\n"
    "4 5 1 3 4 5 1\n"
    "5 1 3 4 5 1 3\n"
    "2 2 2h 2 2 3 4\n"
    "1 3 4 5 1 3 4\n"
    "3 4 5 1 3 4 5\n"
    "4 5 1 3 4 5 1\n"
    "5 1 3 4 5 1 3\n";

TEST(MidChainPicture, AHeldChainShowsItsCopiesLineAndClearSet) {
    eng::SdlApp app;
    ASSERT_TRUE(playtest::startSoftwarePicture(app));

    // Level 21: long chains make special pieces, so the held row also previews a row clearer.
    nodemove* scene =
        runSettledScene(app, levelSource("moves 20\ncolours yellow green red cyan magenta\ngoal green 30", kBoard), 20);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(nodemove_drive::settled(*scene)) << "the board never settled";
    ASSERT_EQ(scene->game.cell({2, 4}).saga.node->type.bits & pieceBits::hide, pieceBits::hide);

    // Began and four moves, one cell per frame; never ended.
    const std::vector<hPos> chain = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    d->handleTouchBegan(0, __vesk__::ptp(chain.front()));
    app.step(1);
    for (size_t i = 1; i < chain.size(); ++i) {
        d->handleTouchMoved(0, __vesk__::ptp(chain[i]));
        app.step(1);
    }
    app.step(30);  // the copies' selected look and the preview fades have finished

    EXPECT_TRUE(scene->isTouch);
    EXPECT_FALSE(scene->isRemove) << "nothing is cleared while the finger is down";
    EXPECT_EQ(scene->linePos, chain);
    // The row of five and the rest of the head's column.
    EXPECT_EQ(scene->tsPos.size(), 13u);
    for (int r = 0; r < 9; ++r) EXPECT_TRUE(scene->tsPos.count({4, r})) << "row " << r << " of column 4";
    EXPECT_TRUE(scene->propNode->isVisible()) << "the row clearer the chain would leave is previewed";

    // Pieces, overlays and the bar come from two atlases, the level's number from its font: the
    // whole screen is a few texture runs.
    EXPECT_LE(app.renderer()->lastFrameStats().geometryCalls, 13u);

    eng::Image shot;
    ASSERT_TRUE(app.renderer()->readScreenPixels(shot));
    ASSERT_EQ(shot.getWidth(), 720);
    ASSERT_EQ(shot.getHeight(), 1280);
    const char* update = std::getenv("QZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(eng::savePng(shot, golden, false)) << golden;
        std::printf("golden written: %s\n", golden.c_str());
    } else {
        eng::Image want;
        ASSERT_TRUE(rt::loadPng(golden, want)) << "no golden " << golden << " (run with QZ_UPDATE_GOLDEN=1 to make it)";
        const rt::ImageDiff diff = rt::compareImages(shot, want, 8);
        // The board's animations are seeded; another build's float code may still move an edge by a pixel.
        EXPECT_LE(diff.pixelsOver, diff.pixels / 200) << diff.pixelsOver << " pixels differ, worst channel " << diff.maxChannel;
        if (diff.pixelsOver > diff.pixels / 200) eng::savePng(shot, "midchain.actual.png", false);
    }

    d->handleTouchCancelled(0, __vesk__::ptp(chain.back()));
    app.step(1);
    endSoftwarePicture(app);
}

} // namespace
