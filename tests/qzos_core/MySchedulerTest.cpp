// The framework's scheduler: a frame above 0.2 s advances actions and timers by 1/60 s, shorter
// frames by their own length; the director's actions keep running on it.
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "qzos/core/MyScheduler.h"

#include <gtest/gtest.h>

namespace {

struct FrameCase {
    float frame;     // seconds of the frame
    float advanced;  // seconds the actions move on
};

TEST(MyScheduler, LongFramesAdvanceByOneFrameOnly)
{
    const FrameCase cases[] = {{0.5f, 1.0f / 60}, {0.1f, 0.1f}, {0.2f, 0.2f}, {0.21f, 1.0f / 60}, {30.0f, 1.0f / 60}};
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.frame);
        {
            eng::HeadlessDriver driver;
            MyScheduler::installOnDirector();
            eng::Scene* scene = eng::Scene::create();
            eng::Node* node = eng::Node::create();
            scene->addChild(node);
            driver.runScene(scene);
            // 100 units per second for 10 s.
            node->runAction(eng::MoveBy::create(10.0f, {1000, 0}));
            int timer = 0;
            float ticked = 0;
            eng::Director::getInstance()->getScheduler()->scheduleUpdate(&timer, 0, false, [&](float dt) { ticked += dt; });
            driver.stepDt(0.0f);
            const float x0 = node->getPositionX();
            ticked = 0;
            driver.stepDt(c.frame);
            EXPECT_NEAR(node->getPositionX() - x0, 100 * c.advanced, 1e-3);
            EXPECT_NEAR(ticked, c.advanced, 1e-6);
            eng::Director::getInstance()->getScheduler()->unscheduleAllForTarget(&timer);
        }
        eng::Director::destroyInstance();
    }
}

} // namespace
