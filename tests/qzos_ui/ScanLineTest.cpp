// The measuring grid: one layer above everything of the running scene, shown, hidden and toggled
// (also by F2 in developer builds), and a touch on it logged as a qz_vsAt(...) call; the outlines
// of framework nodes.
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZLayer.h"
#include "qzos/ui/QZRectHint.h"
#include "qzos/ui/QZScanLine.h"
#include "qzos/ui/QZSprite.h"

#include <climits>

namespace {

using namespace uitest;

class ScanLineTest : public UiFixture {};

TEST_F(ScanLineTest, ShowHideAndSwitchKeepOneLayerOnTop)
{
    EXPECT_FALSE(qz_scanLineIsShowing());
    qz_scanLineShow();
    eng::Node* grid = scene->getChildByTag(QZ_SCAN_LINE_TAG);
    ASSERT_NE(grid, nullptr);
    // INT_MAX is the largest local order a node can have, so no sibling in the scene can be
    // ordered above the grid.
    EXPECT_EQ(grid->getLocalZOrder(), INT_MAX);
    EXPECT_TRUE(qz_scanLineIsShowing());
    qz_scanLineSwitch();
    EXPECT_FALSE(qz_scanLineIsShowing());
    EXPECT_FALSE(grid->isVisible());
    // This switch shows the grid again, and the show after it meets a grid that is already
    // visible. The count below proves that neither call adds a second layer.
    qz_scanLineSwitch();
    qz_scanLineShow();
    EXPECT_TRUE(grid->isVisible());
    size_t layers = 0;
    for (eng::Node* c : scene->getChildren()) layers += c->getTag() == QZ_SCAN_LINE_TAG;
    EXPECT_EQ(layers, 1u);
}

TEST_F(ScanLineTest, ATouchIsLoggedAsFractionsOfTheVisibleScreenAndPassesThrough)
{
    int below = 0;
    auto* layer = eng::Layer::create();
    scene->addChild(layer, 1);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](eng::Touch*, eng::Event*) { ++below; return true; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    qz_scanLineShow();
    driver->step();
    // On a screen 720 wide and 1280 high, 180 is a quarter of the width and 960 three quarters of
    // the height, hence 0.250 and 0.750 in the log.
    driver->tap({180, 960});
    ASSERT_FALSE(platform.logs.empty());
    EXPECT_NE(platform.logs.back().find("qz_vsAt(0.250f, 0.750f)"), std::string::npos) << platform.logs.back();
    // The counting layer has order 1, far below the grid, so its listener hears the tap only if
    // the grid does not swallow it.
    EXPECT_EQ(below, 1) << "the grid swallows nothing";
}

TEST_F(ScanLineTest, F2TogglesTheGridInDeveloperBuilds)
{
    qz_osSetDeveloperAids(true);
    qz_scanLineInstallKey();
    driver->key(eng::KeyCode::F2, true);
    // Only the press may toggle: the grid must still be showing after this release, and the next
    // press hides it.
    driver->key(eng::KeyCode::F2, false);
    EXPECT_TRUE(qz_scanLineIsShowing());
    driver->key(eng::KeyCode::F2, true);
    EXPECT_FALSE(qz_scanLineIsShowing());
    qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
}

} // namespace

namespace {

using namespace uitest;

class RectHintTest : public UiFixture {
protected:
    // Both switches outlive a test, so they go back to their defaults here, even when an assertion
    // ended the test early.
    void TearDown() override
    {
        QZRectHint::setGlobalEnabled(false);
        qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
        UiFixture::TearDown();
    }
    // Counts the draw calls of one frame holding a sprite and a layer, then removes both so that
    // the next call starts from the same scene and the counts can be compared.
    size_t drawsWith(bool aids, bool enabled)
    {
        qz_osSetDeveloperAids(aids);
        QZRectHint::setGlobalEnabled(enabled);
        QZSprite* s = QZSprite::createWithTexture(nullptr);
        s->setContentSize({40, 30});
        QZLayer* l = QZLayer::create();
        scene->addChild(s);
        scene->addChild(l);
        driver->step();
        const size_t n = driver->renderer().lastFrame().drawCalls;
        s->removeFromParent();
        l->removeFromParent();
        return n;
    }
};

// An outline is four bands: four draws per framework node, only with the aids on and switched on.
TEST_F(RectHintTest, OutlinesOnlyInDeveloperBuildsWhenSwitchedOn)
{
    const size_t plain = drawsWith(false, true);
    EXPECT_EQ(drawsWith(true, false), plain);
    // Two framework nodes with four bands each add 8 draws to the baseline.
    EXPECT_EQ(drawsWith(true, true), plain + 8);
    qz_osSetDeveloperAids(false);
    EXPECT_EQ(QZRectHint::create(QZRectHint::SPRITE, scene, "a.cpp", 3), nullptr) << "none on the phone";
    qz_osSetDeveloperAids(true);
    auto hint = QZRectHint::create(QZRectHint::MENU, scene, "a.cpp", 3);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getLine(), 3);
    // The last drawsWith call left the outlines on; they are switched off first so that the true
    // below can only come from F3.
    QZRectHint::setGlobalEnabled(false);
    qz_scanLineInstallKey();
    driver->key(eng::KeyCode::F3, true);
    EXPECT_TRUE(QZRectHint::isGlobalEnabled());
}

} // namespace
