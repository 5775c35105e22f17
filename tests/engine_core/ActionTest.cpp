// Actions: exact timing across frame cuts, containers, eases, reverse/clone, manager safety.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace eng;

namespace {

// A running scene with one node on it; frames are stepped by hand.
struct ActionFixture : ::testing::Test {
    // The scene has to be running, because actions of a node that is not on a running stage wait.
    // The RefPtrs keep both objects alive if a test takes them out of the tree.
    ActionFixture() {
        scene = Scene::create();
        node = Node::create();
        scene->addChild(node.get());
        driver.runScene(scene.get());
    }
    // Declared first, the driver exists before the constructor creates any node and is destroyed
    // after the scene and node references are gone.
    HeadlessDriver driver;
    RefPtr<Scene> scene;
    RefPtr<Node> node;
};

} // namespace

// ---- timing ----------------------------------------------------------------------------------

struct CutCase {
    const char* what;
    std::vector<float> frames;
    int callFrame;  // 1-based frame in which the call runs
};

// ActionFixture already derives from ::testing::Test, so only the parameter interface is added
// here; TestWithParam would bring in a second Test base.
class ActionTiming : public ActionFixture, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ActionTiming, CallAfterMoveAndDelayRunsWhenHalfASecondIsReached) {
    const CutCase& c = GetParam();
    // Zero means the call never ran, as frames are counted from 1.
    int calledIn = 0;
    int frame = 0;
    // The call is due at 0.3 + 0.2 = 0.5 s. The lambda holds references, so it records the frame
    // that is current when it runs, not when it is created.
    node->runAction(Sequence::create(MoveBy::create(0.3f, {30, 0}), DelayTime::create(0.2f),
                                     CallFunc::create([&] { calledIn = frame; })));
    for (float dt : c.frames) {
        ++frame;
        driver.stepDt(dt);
    }
    EXPECT_EQ(calledIn, c.callFrame) << c.what;
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f) << c.what;
    // Most rows go on for a frame or more after the call, so this also shows that a finished
    // sequence is removed and moves nothing further.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.what;
}

// Sums of floats rarely hit 0.5 exactly: thirty sixtieths must still count as half a second in
// frame 30, not 31. The last row limits that tolerance, as 0.499 s must not be enough. In the
// uneven row 0.29 + 0.02 + 0.18 = 0.49, so the fourth frame with its 0.01 brings the call.
INSTANTIATE_TEST_SUITE_P(
    Cuts, ActionTiming,
    ::testing::Values(CutCase{"five tenths", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, 5},
                      CutCase{"sixtieths", std::vector<float>(31, 1.0f / 60.0f), 30},
                      CutCase{"two quarters", {0.25f, 0.25f, 0.25f}, 2},
                      CutCase{"one long frame", {0.5f}, 1},
                      CutCase{"overshooting fifths", {0.2f, 0.2f, 0.2f}, 3},
                      CutCase{"uneven", {0.29f, 0.02f, 0.18f, 0.01f, 0.01f}, 4},
                      CutCase{"just short then over", {0.499f, 0.002f}, 2}));

using ActionSteps = ActionFixture;

TEST_F(ActionSteps, PositionsFollowElapsedTimeNotFrameCount) {
    // After 0.1 of 0.3 s the move is a third done, at 10; another 0.05 s makes it half, at 15,
    // although both were one frame.
    node->runAction(MoveBy::create(0.3f, {30, 0}));
    driver.stepDt(0.1f);
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-4);
    driver.stepDt(0.05f);
    EXPECT_NEAR(node->getPositionX(), 15.0f, 1e-4);
    driver.stepDt(1.0f);  // far past the end: clamped
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
}

TEST_F(ActionSteps, OneLongFrameFinishesSeveralStepsInOrderAndHandsOnTheRest) {
    std::vector<std::string> calls;
    node->runAction(Sequence::create(MoveTo::create(0.3f, {30, 0}), CallFunc::create([&] { calls.push_back("a"); }),
                                     DelayTime::create(0.2f), CallFunc::create([&] {
                                         calls.push_back("b");
                                         // The move must already stand on its exact target when a
                                         // later call runs, even though all of it happens within
                                         // one frame.
                                         EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
                                     }),
                                     MoveBy::create(0.1f, {10, 0})));
    // The 0.55 s are used up in turn: 0.3 for the move, 0.2 for the delay, and the 0.05 left over
    // is half of the last move, so 30 + 5 = 35.
    driver.stepDt(0.55f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_NEAR(node->getPositionX(), 35.0f, 1e-3);  // 0.05 s into the last move
    driver.stepDt(0.05f);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionSteps, RepeatForeverCarriesTheRestOfEachLapIntoTheNext) {
    int laps = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] { ++laps; }))));
    // Two laps take 0.2 s and the remaining 0.05 s is half of the third, hence 25. If each lap
    // dropped its remainder, the four frames together would fall short of the 10 laps that fit
    // into 1 s.
    driver.stepDt(0.25f);
    EXPECT_EQ(laps, 2);
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-3);
    for (int i = 0; i < 3; ++i) driver.stepDt(0.25f);
    EXPECT_EQ(laps, 10);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionSteps, RepeatAndSpawnAndInstantsInsideContainers) {
    int calls = 0;
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.1f, {0, 10}), CallFunc::create([&] { ++calls; })), 3));
    // One and a half laps: the call at the end of the second lap must wait for the next frame,
    // which then finishes laps two and three.
    driver.stepDt(0.15f);
    EXPECT_EQ(calls, 1);
    driver.stepDt(0.15f);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionY(), 30.0f, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A spawn lasts as long as its longest child. At 0.2 s the scaling is complete while the
    // rotation is only halfway, at 45, and the instant Hide has already taken effect.
    Spawn* spawn = Spawn::create(ScaleTo::create(0.2f, 2.0f), RotateBy::create(0.4f, 90.0f), Hide::create());
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.4f);
    node->runAction(spawn);
    driver.stepDt(0.2f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_NEAR(node->getRotation(), 45.0f, 1e-4);
    driver.stepDt(0.2f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // Repeat of an instant runs it n times at once.
    calls = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    driver.stepDt(0.01f);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionSteps, ActionStartedDuringAFrameFirstStepsInTheNextFrame) {
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         other->runAction(MoveBy::create(0.2f, {20, 0}));
                                     })));
    // The other node must not receive this frame's time, or the result would depend on the order
    // in which nodes are stepped. From the next frame on, 0.1 of 0.2 s moves it to 10.
    driver.stepDt(0.1f);  // the call runs at the end of this frame's time
    EXPECT_FLOAT_EQ(other->getPositionX(), 0.0f);
    driver.stepDt(0.1f);
    EXPECT_NEAR(other->getPositionX(), 10.0f, 1e-4);
    // Also from a per-frame update that runs before the actions of the same frame.
    other->schedule([&](float) {
        // The update takes itself off the schedule while it is running, so the move is started
        // only once.
        other->unschedule("start");
        other->runAction(MoveBy::create(0.1f, {0, 10}));
    }, "start");
    driver.stepDt(0.1f);  // the update runs and starts the move; the move waits
    EXPECT_FLOAT_EQ(other->getPositionY(), 0.0f);
    driver.stepDt(0.05f);
    EXPECT_NEAR(other->getPositionY(), 5.0f, 1e-4);
}

TEST_F(ActionSteps, PropertyActionsEndExactlyOnTheirTargets) {
    node->setOpacity(0);
    node->setRotation(350.0f);
    node->runAction(Spawn::create({FadeTo::create(0.3f, 200), TintTo::create(0.3f, 10, 20, 30),
                                   RotateTo::create(0.3f, 10.0f), SkewTo::create(0.3f, 15.0f, -5.0f),
                                   JumpTo::create(0.3f, {50, 0}, 40.0f, 2), ScaleTo::create(0.3f, 0.5f, 3.0f)}));
    driver.stepDt(0.15f);
    // The rotation takes the short way: 350 -> 360 (not back through 180).
    EXPECT_NEAR(node->getRotation(), 360.0f, 1e-3);
    // Two hops in 0.3 s take 0.15 s each, so at half time the node is back on the ground.
    EXPECT_NEAR(node->getPositionY(), 0.0f, 1e-3);  // between two hops
    driver.stepDt(0.15f);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    // The short way from 350 to 10 is +20. The result stays at 370 and is not brought back into
    // the range below 360.
    EXPECT_FLOAT_EQ(node->getRotation(), 370.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 15.0f);
    EXPECT_FLOAT_EQ(node->getSkewY(), -5.0f);
    EXPECT_EQ(node->getPosition(), Vec2(50, 0));
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
}

// Each MoveBy has to add its own progress to the current position. If each wrote its start plus
// its offset, the last one stepped would wipe out the others; here x must collect 10 + 5.
TEST_F(ActionSteps, ConcurrentMoveBysAddUp) {
    node->runAction(MoveBy::create(0.2f, {10, 0}));
    node->runAction(MoveBy::create(0.2f, {0, 20}));
    node->runAction(MoveBy::create(0.1f, {5, 0}));
    driver.stepDt(0.2f);
    EXPECT_NEAR(node->getPositionX(), 15.0f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 20.0f, 1e-4);
}

// ---- eases ------------------------------------------------------------------------------------

struct EaseCase {
    const char* name;
    float (*f)(float);
    float at25, at50, at75;
};

// The table stores plain function pointers with one argument, so curves that take a rate or period
// are wrapped with that value fixed.
float easeIn2(float t) { return tween::easeIn(t, 2.0f); }
float easeOut2(float t) { return tween::easeOut(t, 2.0f); }
float easeInOut2(float t) { return tween::easeInOut(t, 2.0f); }
float elasticOut(float t) { return tween::elasticEaseOut(t, 0.3f); }
float elasticIn(float t) { return tween::elasticEaseIn(t, 0.3f); }

class Eases : public ::testing::TestWithParam<EaseCase> {};

TEST_P(Eases, PureCurvesWithFixedEnds) {
    const EaseCase& c = GetParam();
    // The ends must be exact, because an eased action is expected to land right on its target.
    EXPECT_FLOAT_EQ(c.f(0.0f), 0.0f) << c.name;
    EXPECT_FLOAT_EQ(c.f(1.0f), 1.0f) << c.name;
    EXPECT_NEAR(c.f(0.25f), c.at25, 1e-4) << c.name;
    EXPECT_NEAR(c.f(0.5f), c.at50, 1e-4) << c.name;
    EXPECT_NEAR(c.f(0.75f), c.at75, 1e-4) << c.name;
    EXPECT_EQ(c.f(0.3f), c.f(0.3f)) << c.name;  // no hidden state
}

INSTANTIATE_TEST_SUITE_P(
    Curves, Eases,
    ::testing::Values(
        EaseCase{"in2", easeIn2, 0.0625f, 0.25f, 0.5625f},
        EaseCase{"out2", easeOut2, 0.5f, 0.707107f, 0.866025f},
        EaseCase{"inOut2", easeInOut2, 0.125f, 0.5f, 0.875f},
        EaseCase{"sineIn", tween::sineEaseIn, 0.0761205f, 0.292893f, 0.617317f},
        EaseCase{"sineOut", tween::sineEaseOut, 0.382683f, 0.707107f, 0.92388f},
        EaseCase{"sineInOut", tween::sineEaseInOut, 0.146447f, 0.5f, 0.853553f},
        // (t-1)^2 ((s+1)(t-1) + s) + 1 with s = 1.70158
        EaseCase{"backOut", tween::backEaseOut, 0.8174097f, 1.0876975f, 1.0641366f},
        EaseCase{"backIn", tween::backEaseIn, -0.0641366f, -0.0876975f, 0.1825903f},
        // 2^(-10t) sin((t - p/4) 2 pi / p) + 1 with p = 0.3
        EaseCase{"elasticOut", elasticOut, 0.9116117f, 1.015625f, 1.0055243f},
        EaseCase{"elasticIn", elasticIn, -0.0055243f, -0.015625f, 0.0883883f},
        EaseCase{"bounceOut", tween::bounceEaseOut, 0.4726563f, 0.765625f, 0.9726563f},
        EaseCase{"expoInOut", tween::expoEaseInOut, 0.0151515f, 0.5f, 0.9848485f}));

using EasedActions = ActionFixture;

TEST_F(EasedActions, EaseRemapsProgressAndNestsAndOvershoots) {
    node->runAction(EaseIn::create(MoveBy::create(1.0f, {100, 0}), 2.0f));
    driver.stepDt(0.5f);
    // Half the time squared is 0.25, so the node has covered 25 of 100.
    EXPECT_NEAR(node->getPositionX(), 25.0f, 1e-3);
    driver.stepDt(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);

    // Elastic-out under ease-in 1.6: passes its target, settles exactly on it.
    node->setScale(0.0f);
    // The outer ease bends the progress first and the inner one receives the result. Progress
    // above 1 must reach the scaling unclamped, or the peak would stop at 1. The 48 frames of a
    // sixtieth make up the 0.8 s.
    node->runAction(EaseIn::create(EaseElasticOut::create(ScaleTo::create(0.8f, 1.0f)), 1.6f));
    float peak = 0.0f;
    for (int i = 0; i < 48; ++i) {
        driver.stepDt(1.0f / 60.0f);
        peak = std::max(peak, node->getScale());
    }
    EXPECT_GT(peak, 1.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);

    // Back-out drop: overshoots below the end point, then lands on it.
    node->setPosition(0, 300);
    // At half time back-out stands at about 1.0877, which puts the node at 300 * (1 - 1.0877),
    // roughly -26, so the drop goes below 0 before it settles.
    node->runAction(EaseBackOut::create(MoveTo::create(0.5f, {0, 0})));
    float lowest = 300.0f;
    for (int i = 0; i < 30; ++i) {
        driver.stepDt(1.0f / 60.0f);
        lowest = std::min(lowest, node->getPositionY());
    }
    EXPECT_LT(lowest, 0.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.0f);
}

TEST_F(EasedActions, EasedSequenceStillRunsEveryStepOnce) {
    int calls = 0;
    node->runAction(EaseSineInOut::create(
        Sequence::create(MoveBy::create(0.2f, {10, 0}), CallFunc::create([&] { ++calls; }), MoveBy::create(0.2f, {10, 0}))));
    // The action needs 24 frames for its 0.4 s; the six extra ones would show a call that runs
    // again after the end.
    for (int i = 0; i < 30; ++i) driver.stepDt(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->getPositionX(), 20.0f, 1e-3);
}

// ---- reverse and clone ---------------------------------------------------------------------------

using ActionReverse = ActionFixture;

TEST_F(ActionReverse, ReversesUndoAndToActionsHaveNone) {
    // Starting away from the origin shows that the way back leads to the start values and not
    // simply to zero.
    node->setPosition(5, 5);
    auto* forward = Sequence::create(MoveBy::create(0.1f, {10, 0}), ScaleBy::create(0.1f, 2.0f),
                                     RotateBy::create(0.1f, 30.0f), JumpBy::create(0.1f, {0, 7}, 5.0f, 1),
                                     SkewBy::create(0.1f, 10.0f, 0.0f), TintBy::create(0.1f, -55, 0, 0));
    // The reverse is built before the forward part has run, so it can rely only on the stored
    // offsets and not on any start state. Six steps of 0.1 s there and back fill the 1.2 s of the
    // single frame below.
    node->runAction(Sequence::create(forward, forward->reverse()));
    driver.stepDt(1.2f);
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5.0f, 1e-4);
    // Scaling by 2 is undone by a factor of one half, not by subtracting; the tint likewise goes
    // from 255 to 200 and back.
    EXPECT_NEAR(node->getScale(), 1.0f, 1e-6);
    EXPECT_NEAR(node->getRotation(), 0.0f, 1e-4);
    EXPECT_NEAR(node->getSkewX(), 0.0f, 1e-4);
    EXPECT_EQ(node->getColor(), Color3B::white());

    // A "to" action knows only its target and not where it began, so it has no reverse and answers
    // null. One such step is enough to make a whole sequence irreversible, so callers have to
    // check the result.
    EXPECT_EQ(MoveTo::create(1, {0, 0})->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1, 2)->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveBy::create(1, {1, 1}), RotateTo::create(1, 5))->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<FadeOut*>(FadeIn::create(1)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<EaseBackIn*>(EaseBackOut::create(MoveBy::create(1, {1, 0}))->reverse()), nullptr);
    // An ease with a rate is reversed through the reciprocal: 4 becomes 1 / 4 = 0.25.
    auto* easeIn = EaseIn::create(MoveBy::create(1, {1, 0}), 4.0f)->reverse();
    EXPECT_FLOAT_EQ(easeIn->getRate(), 0.25f);
}

TEST_F(ActionReverse, CloneRunsIndependentlyFromItsStart) {
    auto* move = MoveBy::create(0.2f, {10, 0});
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(move);
    driver.stepDt(0.1f);
    // The copy is made halfway through the original but carries no progress over: 0.1 s later the
    // original is at 10 and the copy at 5.
    other->runAction(move->clone());
    driver.stepDt(0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_NEAR(other->getPositionX(), 5.0f, 1e-4);
}

// ---- manager -------------------------------------------------------------------------------------

using ActionManagerSafety = ActionFixture;

TEST_F(ActionManagerSafety, RemoveSelfInsideASequenceStopsTheRest) {
    // The reference keeps the node alive after its removal, so the test can still look at it.
    RefPtr<Node> victim = Node::create();
    scene->addChild(victim.get());
    int after = 0;
    victim->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                       CallFunc::create([&] { ++after; })));
    // One frame covers the delay with 0.1 s to spare, so the sequence would reach the call in this
    // same step if the removal did not stop it.
    driver.stepDt(0.2f);
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(victim->getNumberOfRunningActions(), 0u);
    // A removed node that only its actions kept alive is freed cleanly (checked by ASan/LSan).
    Node* lone = Node::create();
    scene->addChild(lone);
    lone->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create()));
    driver.stepDt(0.1f);
    // The lone node may be gone by now, so its pointer is not touched and the scene's children are
    // counted instead.
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // only `node`
}

TEST_F(ActionManagerSafety, StoppingFromInsideACallAndByTag) {
    int first = 0, second = 0;
    Action* seq = Sequence::create(CallFunc::create([&] {
                                       ++first;
                                       // The sequence is removed while one of its own steps is
                                       // running. It has to last until the call returns, and must
                                       // then not go on to the next step.
                                       node->stopAllActions();
                                   }),
                                   CallFunc::create([&] { ++second; }));
    node->runAction(seq);
    // A second, endless action shows that the stop reaches everything on the node and not just the
    // sequence that called it.
    Action* tagged = node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
    tagged->setTag(42);
    driver.stepDt(0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    Action* a = node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360.0f)));
    a->setTag(7);
    node->runAction(MoveBy::create(1.0f, {1, 0}))->setTag(7);
    // With two actions under one tag, the lookup gives the one added first.
    EXPECT_EQ(node->getActionByTag(7), a);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // This stops a single action even if several share the tag; the other one is left for
    // stopAllActionsByTag.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

TEST_F(ActionManagerSafety, ActionsOfANodeOffStageWaitUntilItEnters) {
    RefPtr<Node> off = Node::create();
    off->runAction(MoveBy::create(0.1f, {10, 0}));
    // Time that passes off stage is not saved up: after entering, the move needs its full 0.1 s.
    driver.stepDt(0.1f);
    EXPECT_FLOAT_EQ(off->getPositionX(), 0.0f);
    scene->addChild(off.get());
    driver.stepDt(0.1f);
    EXPECT_FLOAT_EQ(off->getPositionX(), 10.0f);
    // Leaving the stage pauses, coming back resumes where it was.
    off->runAction(MoveBy::create(0.2f, {10, 0}));
    driver.stepDt(0.1f);
    // False keeps the node's actions, and the reference held by the test keeps the node itself
    // alive without a parent.
    off->removeFromParentAndCleanup(false);
    // The move began at 10 and was half done at 15. These 0.5 s must not count, so the remaining
    // 0.1 s on stage brings it to 20.
    driver.stepDt(0.5f);
    EXPECT_NEAR(off->getPositionX(), 15.0f, 1e-4);
    scene->addChild(off.get());
    driver.stepDt(0.1f);
    EXPECT_NEAR(off->getPositionX(), 20.0f, 1e-4);
}
