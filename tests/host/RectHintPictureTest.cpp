// The developer outlines as the software renderer draws them: a small scene with a framework node of
// each kind, outlines switched on, every band of every outline in its kind's colour at the node's
// place; switched off, the same pixels show the background again. The picture is kept beside the
// test's build folder ("rect_hints_software.png") for a look.
#include "engine/backend/SdlApp.h"
#include "engine/backend/SdlImageIO.h"
#include "engine/core/Director.h"
#include "engine/core/Image.h"
#include "engine/core/LayerColor.h"
#include "engine/services/FileUtils.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/ui/QZArmature.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZLayer.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZRectHint.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSkeleton.h"
#include "qzos/ui/QZSprite.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Opaque, and the base that overBackground() mixes onto, so a change here moves the expected
// outline colours with it.
const eng::Color4B kBackground{30, 30, 40, 255};

// The outline colour drawn over the background (alpha not premultiplied).
eng::Color4B overBackground(const eng::Color4B& c)
{
    // Ordinary source-over blending, rounded to the nearest step. With alpha 128, a channel of 255
    // over 30 gives 30 + 225 * 128 / 255 = 142.9, so 143; alpha 255 gives the top colour and alpha
    // 0 the background.
    auto mix = [&](uint8_t top, uint8_t under) { return uint8_t(std::lround(under + (top - under) * (c.a / 255.0))); };
    return {mix(c.r, kBackground.r), mix(c.g, kBackground.g), mix(c.b, kBackground.b), 255};
}

// Each of the three colour channels must be within the tolerance by itself; alpha is not compared.
// With the default of 12, a channel of 42 matches 30 and 43 does not.
bool near(const eng::Image::RGBA& p, const eng::Color4B& c, int tolerance = 12)
{
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

// One expected outline. `world` is a copy taken when the entry is made, so a node must have its
// final size and position before it is listed.
struct Outlined {
    const char* what;
    QZRectHint::Kind kind;
    eng::Rect world;  // where the outline goes
    bool empty;       // nothing of its own is drawn inside
};

TEST(RectHintPicture, EachKindsOutlineSitsOnItsNode)
{
    setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/host/save", 1);
    // Drops an instance an earlier test in this process may have left, so the search paths set
    // below go to a new one.
    eng::FileUtils::destroyInstance();
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = "software";
    // The scene is laid out in a space of this size, one world unit to a pixel; the sampling below
    // converts no scale.
    o.width = 720;
    o.height = 1280;
    eng::SdlApp app;
    ASSERT_TRUE(app.init(o));
    eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
    qz_gateResetRecordsForTest();
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    qz_setNewestSceneForMenu(nullptr);
    qz_osSetDeveloperAids(true);

    QZScene* scene = QZScene::create();
    // Added before the nodes so that it lies beneath them, and a spot where nothing else is drawn
    // shows kBackground.
    scene->addChild(eng::LayerColor::create(kBackground));
    std::vector<Outlined> outlined;

    // Without a texture the sprite has a size but no picture, so its inside can be tested for
    // plain background.
    QZSprite* sprite = QZSprite::createWithTexture(nullptr);
    sprite->setContentSize({120, 80});
    sprite->setPosition(160, 1100);
    scene->addChild(sprite);
    outlined.push_back({"sprite", QZRectHint::SPRITE, sprite->getBoundingBox(), true});

    QZLayer* layer = QZLayer::create();
    layer->setContentSize({140, 90});
    layer->setPosition(420, 1040);
    scene->addChild(layer);
    outlined.push_back({"layer", QZRectHint::LAYER, layer->getBoundingBox(), true});

    QZMenu* menu = QZMenu::createWithBMFont("fonts/e-64.fnt", "PLAY");
    menu->setPosition(200, 860);
    scene->addChild(menu);
    // The glyphs may cover the sampled points inside a menu or label, so these entries are not
    // marked empty.
    outlined.push_back({"menu", QZRectHint::MENU, menu->getBoundingBox(), false});

    QZLabel* label = QZLabel::createWithBMFont("fonts/e-64.fnt", "1234");
    label->setPosition(520, 860);
    scene->addChild(label);
    outlined.push_back({"label", QZRectHint::LABEL, label->getBoundingBox(), false});

    QZScrollView* view = QZScrollView::create({300, 200});
    view->setPosition(60, 520);
    view->setInnerContentSize({300, 600});
    scene->addChild(view);
    // The rectangle is written out because the outline belongs to the 300 x 200 window, not to the
    // content 600 high: its top edge is expected at 520 + 200 = 720.
    outlined.push_back({"scroll view", QZRectHint::SCROLL_VIEW, eng::Rect({60, 520}, {300, 200}), true});

    QZArmature* armature = QZArmature::create();
    armature->setContentSize({100, 100});
    armature->setPosition(560, 620);
    scene->addChild(armature);
    outlined.push_back({"armature", QZRectHint::ARMATURE, armature->getBoundingBox(), true});

    const std::string demo = std::string(QZ_SOURCE_DIR) + "/host/demo/";
    QZSkeleton* skeleton = QZSkeleton::create(demo + "buddy.json", demo + "buddy.plist");
    ASSERT_TRUE(skeleton->isLoaded());
    skeleton->setPosition(360, 160);
    scene->addChild(skeleton);

    eng::Director::getInstance()->runWithScene(scene);
    QZRectHint::setGlobalEnabled(true);
    app.step(2);
    // The skeleton's outline follows its pose, so its box is read after the frames have run. No
    // step may come between this and the reading of the screen, or the pose could move away from
    // the box.
    const eng::Rect pose = skeleton->getPoseBounds();
    ASSERT_GT(pose.size.width, 10);
    // Pose bounds are relative to the skeleton. It hangs directly from the scene, unscaled, so
    // adding its position gives world coordinates.
    outlined.push_back({"skeleton", QZRectHint::SKELETON,
                        eng::Rect(pose.origin + skeleton->getPosition(), pose.size), false});

    eng::Image on, off;
    ASSERT_TRUE(app.renderer()->readScreenPixels(on));
    ASSERT_EQ(on.getWidth(), 720);
    ASSERT_EQ(on.getHeight(), 1280);
    eng::savePng(on, QZ_BINARY_DIR "/tests/host/rect_hints_software.png", false);
    QZRectHint::setGlobalEnabled(false);
    // The switch shows in the next drawn frame, so one step is needed before the second picture is
    // read.
    app.step(1);
    ASSERT_TRUE(app.renderer()->readScreenPixels(off));

    // The pixel whose square holds the world point (x, y); rows run down from the top.
    auto at = [](const eng::Image& img, float x, float y) {
        // World y runs up and image rows run down: in a picture 1280 high, y = 719 is row 1280 - 1
        // - 719 = 560.
        return img.pixelAt(int(std::floor(x)), img.getHeight() - 1 - int(std::floor(y)));
    };
    for (const Outlined& n : outlined) {
        SCOPED_TRACE(n.what);
        const eng::Color4B want = overBackground(QZRectHint::colourOf(n.kind));
        const float x = n.world.origin.x, y = n.world.origin.y, w = n.world.size.width, h = n.world.size.height;
        const float mx = x + w / 2, my = y + h / 2;
        // The middle of each band (two units wide along the edge), a few units past it outside.
        const struct {
            const char* band;
            // (bx, by) lies in the band, (ox, oy) outside the node. For the scroll view, x = 60
            // and w = 300, the left pair is at 61 and 56 and the right pair at 359 and 364, all at
            // y = 620.
            float bx, by, ox, oy;
        } bands[] = {
            {"left", x + 1, my, x - 4, my},
            {"right", x + w - 1, my, x + w + 4, my},
            {"bottom", mx, y + 1, mx, y - 4},
            {"top", mx, y + h - 1, mx, y + h + 4},
        };
        for (const auto& b : bands) {
            const auto p = at(on, b.bx, b.by);
            EXPECT_TRUE(near(p, want)) << b.band << " band at (" << b.bx << ", " << b.by << "): " << int(p.r) << ", "
                                       << int(p.g) << ", " << int(p.b) << " instead of " << int(want.r) << ", "
                                       << int(want.g) << ", " << int(want.b);
            EXPECT_FALSE(near(at(on, b.ox, b.oy), want)) << b.band << ": the outline is wider than its node";
            // Only an empty node must show background once its outline is off; the others may have
            // their own drawing there. The tolerance falls to 2 because no blending is involved.
            if (n.empty) {
                EXPECT_TRUE(near(at(off, b.bx, b.by), kBackground, 2)) << b.band << ": still drawn when off";
            }
        }
        if (n.empty) {
            EXPECT_TRUE(near(at(on, mx, my), kBackground, 2)) << "an outline, not a filled box";
        }
    }
    QZRectHint::setGlobalEnabled(false);
    // The setting outlives this test, so it goes back to what the kind of build calls for.
    qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
    app.shutdown();
}

} // namespace
