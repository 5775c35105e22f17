// The measuring grid: one layer above everything of the running scene, shown, hidden and toggled
// (also by F2 in developer builds), and a touch on it logged as a qz_vsAt(...) call.
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZScanLine.h"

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
    EXPECT_EQ(grid->getLocalZOrder(), INT_MAX);
    EXPECT_TRUE(qz_scanLineIsShowing());
    qz_scanLineSwitch();
    EXPECT_FALSE(qz_scanLineIsShowing());
    EXPECT_FALSE(grid->isVisible());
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
    driver->tap({180, 960});
    ASSERT_FALSE(platform.logs.empty());
    EXPECT_NE(platform.logs.back().find("qz_vsAt(0.250f, 0.750f)"), std::string::npos) << platform.logs.back();
    EXPECT_EQ(below, 1) << "the grid swallows nothing";
}

TEST_F(ScanLineTest, F2TogglesTheGridInDeveloperBuilds)
{
    qz_osSetDeveloperAids(true);
    qz_scanLineInstallKey();
    driver->key(eng::KeyCode::F2, true);
    driver->key(eng::KeyCode::F2, false);
    EXPECT_TRUE(qz_scanLineIsShowing());
    driver->key(eng::KeyCode::F2, true);
    EXPECT_FALSE(qz_scanLineIsShowing());
    qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
}

} // namespace
