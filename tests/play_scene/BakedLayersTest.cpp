// The level's unchanging layers (background, cell tiles, board outline) drawn once into one
// picture: the frame with that picture is the frame without it, pixel for pixel; the booster's
// dark cover brings the layers back; headless nothing is baked.
#include "tests/engine_render/RenderTestSupport.h"
#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/play_scene/SoftwarePicture.h"

#include "engine/backend/SdlApp.h"
#include "engine/core/LayerColor.h"
#include "pieces/nodebuild.h"
#include "pieces/nodedwon.h"
#include "play/nodebake.h"

namespace {

using namespace playtest;

// Holes, bridges and ice, so the outline turns inner and outer corners and the tiles are of both
// kinds, with ice drawn between the tiles and the outline.
const char* const kTiles = ". o o o o o .\n"
                           "o o o o o o o\n"
                           "o o = = = o o\n"
                           "o o o o o o o\n"
                           "o o o . o o o\n"
                           "o o o o o o o\n"
                           "o o o o o o o\n"
                           ". o o o o o .\n"
                           ". . o o o . .\n";
const char* const kPieces = ". 3 4 5 1 3 .\n"
                            "3 4 5 1 3 4 5\n"
                            "4 5 . . . 5 1\n"
                            "5 1 3 4 5 1 3\n"
                            "2 2 2 . 2 3 4\n"
                            "1 3 4 5 1 3 4\n"
                            "3 4 5 1 3 4 5\n"
                            ". 5 1 3 4 5 .\n"
                            ". . 3 4 5 . .\n";
const char* const kIce = "ice\n"
                         ". . . . . . .\n"
                         ". . . . . . .\n"
                         ". . . . . . .\n"
                         "I1 I2 . . . I2 I1\n"
                         ". . . . . . .\n"
                         ". . . . . . .\n"
                         ". . . . . . .\n"
                         ". . . . . . .\n"
                         ". . . . . . .\n";

std::string source() {
    return levelSource("moves 20\ncolours yellow green red cyan magenta\ngoal green 30", kPieces, kTiles) + "\n" + kIce;
}

// What the layers show on their own: every tile of the board node, the background, the outline.
size_t visibleLayers(nodemove& scene) {
    size_t n = scene.background->isVisible() ? 1 : 0;
    for (eng::Node* child : scene.boardNode->getChildren())
        if (child->getLocalZOrder() == layerZ::tile && child->isVisible()) ++n;
    if (scene.dwon->outlineTexture() && scene.dwon->outlineTexture()->isVisible()) ++n;
    return n;
}

size_t tileCount(nodemove& scene) {
    size_t n = 0;
    for (eng::Node* child : scene.boardNode->getChildren())
        if (child->getLocalZOrder() == layerZ::tile) ++n;
    return n;
}

// The current state drawn again, and how many of its pixels differ from `want`.
size_t differs(eng::SdlApp& app, const eng::Image& want) {
    app.redraw();
    eng::Image img;
    EXPECT_TRUE(app.renderer()->readScreenPixels(img));
    const rt::ImageDiff d = rt::compareImages(img, want, 0);
    return d.pixelsOver;
}

void shot(eng::SdlApp& app, eng::Image& out) {
    app.redraw();
    ASSERT_TRUE(app.renderer()->readScreenPixels(out));
}

TEST(BakedLayers, TheBakedFrameIsTheFrameOfTheLayersAndTheCoverBringsThemBack) {
    eng::SdlApp app;
    ASSERT_TRUE(startSoftwarePicture(app));
    nodemove* scene = runSettledScene(app, source(), 20);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(nodemove_drive::settled(*scene));
    ASSERT_NE(scene->bake, nullptr);
    // 51 playable tiles and 3 bridges.
    ASSERT_EQ(tileCount(*scene), 54u);

    ASSERT_TRUE(scene->bake->isBaked()) << "the layers are baked once the board is built";
    EXPECT_EQ(visibleLayers(*scene), 0u) << "the baked layers are hidden";
    eng::Image baked;
    shot(app, baked);

    // The same state drawn by the layers themselves.
    scene->bake->release();
    EXPECT_EQ(visibleLayers(*scene), 56u);
    EXPECT_EQ(differs(app, baked), 0u);

    // Baked again on request, in the frame after next.
    scene->bake->request(2);
    app.redraw();
    EXPECT_FALSE(scene->bake->isBaked());
    EXPECT_EQ(visibleLayers(*scene), 56u);
    EXPECT_EQ(differs(app, baked), 0u);
    EXPECT_TRUE(scene->bake->isBaked());

    // The booster's cover darkens the background but not the board: the layers draw again.
    scene->propMenu->setVisible(true);
    eng::Image covered;
    shot(app, covered);
    EXPECT_EQ(visibleLayers(*scene), 56u);
    scene->bake->release();
    EXPECT_EQ(differs(app, covered), 0u);
    // Baked while covered, the picture waits for the cover to go.
    scene->bake->request(1);
    EXPECT_EQ(differs(app, covered), 0u);
    EXPECT_TRUE(scene->bake->isBaked());
    EXPECT_EQ(visibleLayers(*scene), 56u);
    scene->propMenu->setVisible(false);
    EXPECT_EQ(differs(app, baked), 0u);
    EXPECT_EQ(visibleLayers(*scene), 0u);

    endSoftwarePicture(app);
}

class BakedLayersHeadless : public PlaySceneTest {};

TEST_F(BakedLayersHeadless, NothingIsBakedWithoutAWindow) {
    start(source());
    untilSettled();
    ASSERT_NE(scene->bake, nullptr);
    EXPECT_FALSE(scene->bake->isBaked());
    EXPECT_FALSE(scene->bake->isPending()) << "the request was met by leaving the layers as they are";
    EXPECT_EQ(visibleLayers(*scene), 56u);
}

} // namespace
