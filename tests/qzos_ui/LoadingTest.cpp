// The loading scene: one task per frame, the bar's percentages, the frame on which the next scene
// arrives, and rebuilding through the clone callback.
#include "UiTestSupport.h"

#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLoading.h"

#include <string>
#include <vector>

namespace {

using uitest::UiFixture;

// Steps the driver frame by frame through a loading scene and watches the bar, the tasks and the
// running scene. Tasks write their number into ran, and the factory from nextFactory counts in
// built how often the next scene was made. Comparing both after a step shows on which frame the
// work was done and when the scene changed.
class QZLoadingTest : public UiFixture {
protected:
    // Searches direct children and returns the first loading layer, or null if there is none.
    QZLoading* layerOf(eng::Scene* s)
    {
        for (eng::Node* c : s->getChildren())
            if (auto* l = dynamic_cast<QZLoading*>(c)) return l;
        return nullptr;
    }
    QZScene::CloneCallback nextFactory()
    {
        // The callback holds the fixture's pointer, so it must not be called after the test ends.
        // Every call makes a new scene.
        return [this] {
            ++built;
            QZScene* s = QZScene::create();
            s->setSceneName("Next");
            return s;
        };
    }
    std::string runningName()
    {
        auto* s = dynamic_cast<QZScene*>(driver->director().getRunningScene());
        // A running scene that is not a QZScene, or none at all, gives "?", which matches no
        // expected name.
        return s ? s->getSceneName() : "?";
    }
    std::vector<int> ran;
    int built = 0;
};

TEST_F(QZLoadingTest, ThreeTasksFillTheBarOnThreeFramesAndTheNextSceneComesOnTheFourth)
{
    QZLoading::Tasks tasks;
    // The index is captured by value, so a task records its own number and not the loop's last
    // one.
    for (int i = 0; i < 3; ++i) tasks.push_back([this, i] { ran.push_back(i); });
    QZScene* loading = QZLoading::createScene(tasks, nextFactory());
    ASSERT_NE(loading, nullptr);
    EXPECT_STREQ(loading->getSceneName(), "QZLoading");
    driver->runScene(loading);
    QZLoading* layer = layerOf(loading);
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->getProgressBar()->getPercentage(), 0);
    const float expected[] = {100.0f / 3, 200.0f / 3, 100.0f};
    for (int f = 0; f < 3; ++f) {
        driver->step();
        EXPECT_EQ(ran.size(), size_t(f + 1));
        EXPECT_FLOAT_EQ(layer->getProgressBar()->getPercentage(), expected[f]);
        EXPECT_EQ(runningName(), "QZLoading");
    }
    // The full bar gets a frame of its own: the factory is not called until the step after the
    // last task.
    EXPECT_EQ(built, 0);
    driver->step();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(runningName(), "Next");
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(QZLoadingTest, WithoutTasksTheNextSceneComesOnTheFirstFrame)
{
    driver->runScene(QZLoading::createScene({}, nextFactory()));
    EXPECT_EQ(runningName(), "QZLoading");
    driver->step();
    EXPECT_EQ(runningName(), "Next");
}

TEST_F(QZLoadingTest, CloneRunsTheSameTasksTowardsTheSameScene)
{
    QZScene* first = QZLoading::createScene({[this] { ran.push_back(7); }}, nextFactory());
    QZScene* again = first->cloneScene();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->getSceneName(), "QZLoading");
    driver->runScene(again);
    // One step for the single task and one for the scene change. The 7 appears once, so cloning by
    // itself runs no task.
    driver->step(2);
    EXPECT_EQ(ran, std::vector<int>{7});
    EXPECT_EQ(runningName(), "Next");
}

TEST_F(QZLoadingTest, TheNextSceneKeepsTheLoadingSceneTransition)
{
    QZScene* loading = QZLoading::createScene({}, nextFactory());
    // The factory sets no transition, so the value found on the next scene can come only from the
    // loading scene.
    loading->setTransition(QZScene::PAGE_FORWARD);
    driver->runScene(loading);
    driver->step();
    auto* next = dynamic_cast<QZScene*>(driver->director().getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getTransition(), QZScene::PAGE_FORWARD);
}

TEST_F(QZLoadingTest, BarRestsOnTheBottomEdgeAcrossTheVisibleWidth)
{
    QZScene* loading = QZLoading::createScene({}, nextFactory());
    QZLoading* layer = layerOf(loading);
    for (eng::Node* n : {static_cast<eng::Node*>(layer->getBarBackground()), static_cast<eng::Node*>(layer->getProgressBar())}) {
        // The bar is 16 high and placed by its centre, so 8 above the visible bottom puts its
        // lower side on the edge.
        EXPECT_EQ(n->getPosition(), eng::Vec2(qz_vsX(0.5f), qz_vsY() + 8));
        // The picture is 128 wide; for a visible width of 720 the scale is 5.625.
        EXPECT_FLOAT_EQ(n->getScaleX(), qz_vsWidth() / 128);
    }
    EXPECT_EQ(layer->getBarBackground()->getContentSize(), eng::Size(128, 16));
    EXPECT_EQ(layer->getProgressBar()->getType(), eng::ProgressTimer::Type::BAR);
    // With the midpoint at the left and a change rate of 0 in y, the bar grows from left to right
    // at full height.
    EXPECT_EQ(layer->getProgressBar()->getMidpoint(), eng::Vec2(0, 0));
    EXPECT_EQ(layer->getProgressBar()->getBarChangeRate(), eng::Vec2(1, 0));
}

} // namespace
