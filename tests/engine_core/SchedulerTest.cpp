// Scheduler: update order by priority, keyed timers, changes during a tick, pause, main-thread queue.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace eng;

namespace {

struct SchedulerFixture : ::testing::Test {
    Scheduler& s() { return *sched; }
    RefPtr<Scheduler> sched{new Scheduler(), false};
    std::vector<std::string> log;
    // Only the addresses matter, as the identity under which callbacks are scheduled; the values
    // are not read.
    int a = 0, b = 0, c = 0, d = 0;  // distinct target addresses
};

} // namespace

using SchedulerOrder = SchedulerFixture;

TEST_F(SchedulerOrder, UpdatesByPriorityThenKeyedThenSystem) {
    s().scheduleUpdate(&a, 5, false, [&](float) { log.push_back("p5"); });
    s().scheduleUpdate(&b, Scheduler::PRIORITY_SYSTEM, false, [&](float) { log.push_back("system"); });
    // Scheduled before "p0" and "lowest" but called after both: keyed callbacks wait until the
    // updates with non-system priorities are done. Target c has a keyed callback and an update at
    // once, and the two do not replace each other.
    s().schedule([&](float) { log.push_back("keyed"); }, &c, 0.0f, false, "k");
    s().scheduleUpdate(&c, 0, false, [&](float) { log.push_back("p0"); });
    s().scheduleUpdate(&d, Scheduler::PRIORITY_NON_SYSTEM_MIN, false, [&](float) { log.push_back("lowest"); });
    int e = 0;
    // Equal priority to "p0", so arrival decides and this one runs second.
    s().scheduleUpdate(&e, 0, false, [&](float) { log.push_back("p0 second"); });
    s().update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"lowest", "p0", "p0 second", "p5", "keyed", "system"}));
}

TEST_F(SchedulerOrder, DirectorFrameRunsClockThenUpdatesThenActions) {
    HeadlessDriver driver;
    RefPtr<Scene> scene = Scene::create();
    driver.runScene(scene.get());
    Node* n = Node::create();
    scene->addChild(n);
    // The delay is short enough to end within the single step below, so the call that follows it
    // in the sequence runs in that same frame.
    n->runAction(Sequence::create(DelayTime::create(0.001f), CallFunc::create([&] { log.push_back("action"); })));
    n->schedule([&](float) { log.push_back("update"); }, "u");
    driver.director().getScheduler()->scheduleUpdate(&a, Scheduler::PRIORITY_NON_SYSTEM_MIN, false,
                                                      [&](float) { log.push_back("clock"); });
    driver.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"clock", "update", "action"}));
    // The target is a plain int, not a node whose clean-up would unschedule it, so the test
    // removes the callback itself while a and log still exist.
    driver.director().getScheduler()->unscheduleAllForTarget(&a);
}

using SchedulerTimers = SchedulerFixture;

TEST_F(SchedulerTimers, IntervalRepeatAndDelayCountExactly) {
    std::vector<float> calls;
    // First call after 0.25 s, then every 0.1 s, two repeats: at 0.25, 0.35, 0.45.
    s().schedule([&](float dt) { calls.push_back(dt); }, &a, 0.1f, 2, 0.25f, false, "t");
    s().update(0.2f);
    EXPECT_TRUE(calls.empty());
    s().update(0.1f);  // 0.3: the delayed first call
    ASSERT_EQ(calls.size(), 1u);
    // The callback receives the delay that was due, 0.25, not the 0.3 that has passed. The
    // remaining 0.05 counts towards the first repeat.
    EXPECT_FLOAT_EQ(calls[0], 0.25f);
    s().update(0.2f);  // 0.5: catches up both repeats in one frame
    // 0.05 + 0.2 = 0.25 covers two intervals of 0.1. That makes one first call plus two repeats,
    // after which the timer removes itself.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_FALSE(s().isScheduled("t", &a));
    s().update(1.0f);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SchedulerTimers, IntervalsFireOnTheFrameThatReachesThemWithFloatFrames) {
    int calls = 0;
    s().schedule([&](float) { ++calls; }, &a, 0.5f, false, "half");
    // 29 frames reach about 0.483 s and must not fire. The 30th reaches 0.5 only up to float
    // rounding, so the timer must not wait another frame when the sum falls slightly short. The
    // five steps of 0.1 below test the same for the second interval.
    for (int i = 0; i < 29; ++i) s().update(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    s().update(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
    for (int i = 0; i < 5; ++i) s().update(0.1f);
    EXPECT_EQ(calls, 2);
}

TEST_F(SchedulerTimers, OnceWithoutDelayRunsInTheNextTickOnly) {
    int calls = 0;
    // A delay of 0 does not mean a call from inside scheduleOnce; the callback waits for the next
    // update and is gone after it.
    s().scheduleOnce([&](float) { ++calls; }, &a, 0.0f, "once");
    s().update(0.016f);
    s().update(0.016f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(s().isScheduled("once", &a));
}

TEST_F(SchedulerTimers, RescheduleAKeyRestartsItAndPerFrameCallbacksGetTheFrameTime) {
    std::vector<float> got;
    s().schedule([&](float) { got.push_back(-1); }, &a, 1.0f, false, "k");
    s().update(0.9f);
    // The same key and target replace both callback and interval. Had the old timer survived with
    // its 0.9 s, the next 0.2 s would take it past 1.0 and log -1.
    s().schedule([&](float dt) { got.push_back(dt); }, &a, 0.0f, false, "k");
    s().update(0.2f);
    EXPECT_EQ(got, (std::vector<float>{0.2f}));
    s().setTimeScale(0.5f);
    s().update(0.2f);
    // The time scale applies before callbacks see the frame time: 0.2 * 0.5 = 0.1. Halving a float
    // is exact here, so plain equality works.
    EXPECT_EQ(got.back(), 0.1f);
}

using SchedulerChanges = SchedulerFixture;

TEST_F(SchedulerChanges, AddedDuringATickRunsFromTheNextOne) {
    s().scheduleUpdate(&a, 0, false, [&](float) {
        log.push_back("a");
        // The checks keep the second tick from scheduling these again. Priority -10 puts "b" ahead
        // of "a", but only from the second tick on.
        if (!s().isUpdateScheduled(&b)) s().scheduleUpdate(&b, -10, false, [&](float) { log.push_back("b"); });
        if (!s().isScheduled("k", &c)) s().schedule([&](float) { log.push_back("k"); }, &c, 0.0f, false, "k");
    });
    s().update(0.1f);
    // The keyed callbacks have their turn after the updates, so "k" could still have run in this
    // tick; it must wait all the same.
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    s().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "k"}));
}

TEST_F(SchedulerChanges, RemovedDuringATickStopsAtOnce) {
    s().scheduleUpdate(&a, 0, false, [&](float) {
        log.push_back("a");
        // Both of these targets are due later in this same tick, so removal has to take effect
        // before their turn and not just from the next tick.
        s().unscheduleUpdate(&b);
        s().unschedule("k", &c);
        s().unscheduleUpdate(&a);  // itself, mid-call
    });
    s().scheduleUpdate(&b, 1, false, [&](float) { log.push_back("b"); });
    s().schedule([&](float) { log.push_back("k"); }, &c, 0.0f, false, "k");
    s().update(0.1f);
    s().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_FALSE(s().isUpdateScheduled(&a));
}

TEST_F(SchedulerChanges, ACallbackMayUnscheduleEverythingOfItsTarget) {
    int calls = 0;
    s().schedule([&](float) {
        ++calls;
        // Both "x" and "y" belong to a, and "x" runs first, so "y" is dropped before its turn and
        // the count stays at 1.
        s().unscheduleAllForTarget(&a);
    }, &a, 0.0f, false, "x");
    s().schedule([&](float) { ++calls; }, &a, 0.0f, false, "y");
    s().update(0.1f);
    s().update(0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerChanges, UnschedulingBetweenTicksLetsGoAtOnceAndKeepsTheOthersInOrder) {
    // Many targets come and go between two ticks (a node replaced on every touch): each goes at
    // once — its callbacks destroyed, its pause forgotten — and the rest keep their order.
    auto token = std::make_shared<int>(0);
    s().scheduleUpdate(&a, 0, false, [&](float) { log.push_back("a"); });
    // Capturing token by value gives each of b's two callbacks a copy, so the use count tells
    // whether the scheduler still holds them.
    s().scheduleUpdate(&b, 0, false, [&, token](float) { log.push_back("b"); });
    s().schedule([&, token](float) { log.push_back("kb"); }, &b, 0.0f, false, "k");
    s().scheduleUpdate(&c, 0, false, [&](float) { log.push_back("c"); });
    s().schedule([&](float) { log.push_back("kd"); }, &d, 0.0f, false, "k");
    s().pauseTarget(&b);
    // One for the local variable and one for each of b's two callbacks.
    EXPECT_EQ(token.use_count(), 3);
    s().unscheduleAllForTarget(&b);
    EXPECT_EQ(token.use_count(), 1) << "the callbacks are gone before the next tick";
    EXPECT_FALSE(s().isUpdateScheduled(&b));
    EXPECT_FALSE(s().isScheduled("k", &b));
    EXPECT_FALSE(s().isTargetPaused(&b)) << "nothing of b is left";
    // The same address scheduled anew starts unpaused, after the others.
    s().scheduleUpdate(&b, 0, false, [&](float) { log.push_back("b2"); });
    s().unschedule("k", &d);
    s().unscheduleUpdate(&a);
    // Once removed, the address can be scheduled again at another priority: -1 puts it before c,
    // while "b2" arrived after c at priority 0.
    s().scheduleUpdate(&a, -1, false, [&](float) { log.push_back("a2"); });
    s().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "c", "b2"}));
    // Each round adds and removes the same target with no tick in between. The tick below must
    // show no "d" and the same order as before.
    for (int i = 0; i < 3000; ++i) {
        s().scheduleUpdate(&d, 5, false, [&](float) { log.push_back("d"); });
        s().unscheduleAllForTarget(&d);
    }
    log.clear();
    s().update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "c", "b2"}));
}

TEST_F(SchedulerChanges, PausedTargetsKeepTheirTime) {
    int calls = 0;
    s().schedule([&](float) { ++calls; }, &a, 0.5f, false, "t");
    s().update(0.4f);
    s().pauseTarget(&a);
    EXPECT_TRUE(s().isTargetPaused(&a));
    // The 5 s that pass during the pause are not counted. The timer keeps its earlier 0.4 s, so
    // the 0.1 s after resuming brings it to 0.5 and it fires once.
    s().update(5.0f);
    EXPECT_EQ(calls, 0);
    s().resumeTarget(&a);
    s().update(0.1f);
    EXPECT_EQ(calls, 1);
    // Pausing a target with nothing scheduled leaves no trace.
    s().pauseTarget(&b);
    EXPECT_FALSE(s().isTargetPaused(&b));
    auto paused = s().pauseAllTargets();
    // Only a has something scheduled, so it is the only target returned. Handing the same list to
    // resumeTargets undoes the pause.
    EXPECT_EQ(paused.size(), 1u);
    s().resumeTargets(paused);
    EXPECT_FALSE(s().isTargetPaused(&a));
}

TEST_F(SchedulerChanges, NodeCallbacksFollowTheNodeOnStage) {
    HeadlessDriver driver;
    RefPtr<Scene> scene = Scene::create();
    driver.runScene(scene.get());
    RefPtr<Node> n = Node::create();
    int ticks = 0;
    // Scheduling is allowed before the node is on stage; the callback stays idle until the node
    // joins the running scene.
    n->schedule([&](float) { ++ticks; }, "count");
    driver.step(2);
    EXPECT_EQ(ticks, 0);  // not running yet
    scene->addChild(n.get());
    driver.step(2);
    EXPECT_EQ(ticks, 2);
    // The RefPtr keeps the node alive after the scene lets go, so it can still be asked about its
    // callback.
    n->removeFromParentAndCleanup(true);  // clean-up unschedules
    EXPECT_FALSE(n->isScheduled("count"));
    // A node that removes itself from inside its own update is kept alive through the call.
    struct SelfRemover : Node {
        void update(float) override { removeFromParent(); }
    };
    auto* r = new SelfRemover();
    r->autorelease();
    scene->addChild(r);
    r->scheduleUpdate();
    // The first step calls update, which takes the node out of the scene; the other two run with
    // it gone.
    driver.step(3);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(SchedulerMainThread, QueuedFromOtherThreadsRunAtTheNextTickInOrder) {
    RefPtr<Scheduler> s(new Scheduler(), false);
    std::vector<int> got;
    std::thread t1([&] {
        // The queue is reached through a static call, with no scheduler named. The index is
        // captured by value, since the loop variable has moved on when the callback runs. The
        // vector is written only from update, on the thread that calls it, so it needs no lock.
        for (int i = 0; i < 100; ++i) Scheduler::runOnMainThread([&got, i] { got.push_back(i); });
    });
    // Joining first makes sure that all 100 callbacks are queued before the checks, so an empty
    // vector means they are waiting for a tick.
    t1.join();
    EXPECT_TRUE(got.empty());
    s->update(0.016f);
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i], i);
    // Queued while the queue runs: waits for the tick after.
    Scheduler::runOnMainThread([&] { Scheduler::runOnMainThread([&] { got.push_back(-1); }); });
    // This tick runs the outer callback, which only queues the inner one, so the size stays at 100
    // until the next update.
    s->update(0.016f);
    EXPECT_EQ(got.size(), 100u);
    s->update(0.016f);
    EXPECT_EQ(got.back(), -1);
}
