// Director: scene stack operations, switching order, transitions, pause, notification node,
// resolution policies, determinism; reference counting.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

using Strings = std::vector<std::string>;

// A scene that logs its lifecycle calls as "<name> <call>".
struct LogScene : Scene {
    // The scene starts with the one reference that autorelease() hands to the pool, so a caller
    // that needs it after a frame step must hold it in a RefPtr. m_log has to be set before the
    // director gets the scene, since the lifecycle overrides write through it unchecked.
    static LogScene* make(Strings* log, const std::string& name) {
        auto* s = new LogScene();
        s->init();
        s->m_log = log;
        s->setName(name);
        s->autorelease();
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        m_log->push_back(getName() + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        m_log->push_back(getName() + " didFinish");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        m_log->push_back(getName() + " didStart");
    }
    // The exit and cleanup entries are written before the base call, the enter and finish entries
    // after it, so an entry from a child scene would nest inside its parent's.
    void onExit() override {
        m_log->push_back(getName() + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        m_log->push_back(getName() + " cleanup");
        Scene::cleanup();
    }
    Strings* m_log = nullptr;
};

struct DirectorFixture : ::testing::Test {
    Director& d() { return driver.director(); }
    LogScene* scene(const std::string& name) { return LogScene::make(&log, name); }
    // Lists the stack from the bottom to the top. It asks Director::getInstance() because d() is
    // not const and cannot be called from here.
    Strings names() const {
        Strings out;
        for (Scene* s : Director::getInstance()->getSceneStack()) out.push_back(s->getName());
        return out;
    }
    Strings log;  // before the driver: its shutdown still logs
    HeadlessDriver driver;
};

} // namespace

using DirectorStack = DirectorFixture;

// Stack calls only record a request, and the next frame step carries out the switch. Both scenes
// are held in a RefPtr because their pointers are compared after steps that drain the autorelease
// pool.
TEST_F(DirectorStack, PushKeepsTheSceneBelowAndPopCleansUpTheTop) {
    RefPtr<LogScene> a = scene("A"), b = scene("B");
    d().runWithScene(a.get());
    driver.step();
    EXPECT_EQ(log, (Strings{"A enter", "A didFinish"}));
    log.clear();

    // Pushing leaves A on the stack, so the cleanup flag stays false and A gets an exit without a
    // cleanup. That is what lets it be entered again after the pop.
    d().pushScene(b.get());
    EXPECT_EQ(d().getNextScene(), b.get());
    EXPECT_EQ(d().getRunningScene(), a.get());  // the switch happens in the frame step
    EXPECT_FALSE(d().isSendCleanupToScene());
    driver.step();
    EXPECT_EQ(log, (Strings{"A didStart", "A exit", "B enter", "B didFinish"}));
    EXPECT_EQ(names(), (Strings{"A", "B"}));
    log.clear();

    // The pop takes B off for good, so the flag turns true and B's cleanup follows its exit,
    // before A enters.
    d().popScene();
    EXPECT_TRUE(d().isSendCleanupToScene());
    EXPECT_EQ(d().getNextScene(), a.get());
    driver.step();
    EXPECT_EQ(log, (Strings{"B didStart", "B exit", "B cleanup", "A enter", "A didFinish"}));
    EXPECT_EQ(names(), (Strings{"A"}));
    EXPECT_EQ(d().getRunningScene(), a.get());
}

TEST_F(DirectorStack, ReplaceSwapsTheTopAndALaterRequestInTheSameFrameWins) {
    d().runWithScene(scene("A"));
    driver.step();
    log.clear();
    // A is still running here, so replacing it waits for the step. B is merely pending when C
    // takes its place, so it gets a cleanup with no enter or exit before it.
    d().replaceScene(scene("B"));
    d().replaceScene(scene("C"));  // B never runs; it is cleaned up at once
    EXPECT_EQ(log, (Strings{"B cleanup"}));
    driver.step();
    EXPECT_EQ(log, (Strings{"B cleanup", "A didStart", "A exit", "A cleanup", "C enter", "C didFinish"}));
    EXPECT_EQ(names(), (Strings{"C"}));
}

// Walks a four-scene stack down to nothing, checking that scenes which are not running and the one
// that is running are treated differently on the way.
TEST_F(DirectorStack, PopToLevelAndRootAndTheEnd) {
    d().runWithScene(scene("A"));
    d().pushScene(scene("B"));
    d().pushScene(scene("C"));
    // C is on top when this step runs, and D goes on top of it in the next one. C is therefore no
    // longer running when the stack is cut below.
    driver.step();
    d().pushScene(scene("D"));
    driver.step();
    ASSERT_EQ(names(), (Strings{"A", "B", "C", "D"}));
    log.clear();

    d().popToSceneStackLevel(4);  // at or above the size: nothing
    // Level 2 keeps two scenes. D is running, so its exit and cleanup wait for the step, while the
    // stack is already down to A and B.
    d().popToSceneStackLevel(2);
    EXPECT_EQ(names(), (Strings{"A", "B"}));
    EXPECT_EQ(log, (Strings{"C cleanup"}));  // C was not running: only cleaned up
    driver.step();
    EXPECT_EQ(d().getRunningScene()->getName(), "B");
    EXPECT_EQ(log, (Strings{"C cleanup", "D didStart", "D exit", "D cleanup", "B enter", "B didFinish"}));

    d().popToRootScene();
    driver.step();
    EXPECT_EQ(names(), (Strings{"A"}));
    d().popScene();  // the last scene: the director ends
    EXPECT_FALSE(d().isEnded());
    // Popping the last scene only marks the end. The step takes A down, with its cleanup as the
    // last entry, and leaves no running scene and an empty stack.
    driver.step();
    EXPECT_TRUE(d().isEnded());
    EXPECT_EQ(d().getRunningScene(), nullptr);
    EXPECT_TRUE(d().getSceneStack().empty());
    EXPECT_EQ(log.back(), "A cleanup");
}

TEST_F(DirectorStack, PopToLevelZeroOrBelowEnds) {
    // Both passes use the fixture's one director, so the second also starts a scene on a director
    // that has already ended.
    for (int level : {0, -3}) {
        d().runWithScene(scene("A"));
        driver.step();
        d().popToSceneStackLevel(level);
        driver.step();
        EXPECT_TRUE(d().isEnded()) << level;
        EXPECT_TRUE(d().getSceneStack().empty()) << level;
    }
}

using Transitions = DirectorFixture;

TEST_F(Transitions, PushWithASlideEntersTheNewSceneAndKeepsTheOldOne) {
    RefPtr<LogScene> a = scene("A"), b = scene("B");
    d().runWithScene(a.get());
    driver.step();
    log.clear();
    // At 1/60 s a frame, 0.3 s takes 18 frames. The step below starts the slide at progress zero,
    // and the 9, 8 and 1 frames after it add up to those 18.
    d().pushScene(TransitionSlideIn::create(0.3f, b.get(), TransitionSlideIn::Edge::LEFT));
    driver.step();  // the transition starts running
    EXPECT_EQ(log, (Strings{"A didStart", "B enter"}));
    EXPECT_FALSE(d().getEventDispatcher()->isEnabled());
    // Coming from the left edge, B starts one design width (720) to the left of its resting place.
    EXPECT_FLOAT_EQ(b->getPositionX(), -720.0f);
    driver.step(9);  // half of the time: eased out, so more than half of the way
    EXPECT_GT(b->getPositionX(), -360.0f);
    EXPECT_LT(b->getPositionX(), 0.0f);
    // Both scenes move together, exactly one width apart, so no gap or overlap shows between them
    // at any easing value.
    EXPECT_NEAR(a->getPositionX() - b->getPositionX(), 720.0f, 1e-3);
    driver.step(8);
    EXPECT_NE(d().getRunningScene(), b.get());  // 17 of 18 frames
    driver.step(1);
    EXPECT_EQ(d().getRunningScene(), b.get());
    EXPECT_EQ(log, (Strings{"A didStart", "B enter", "A exit", "B didFinish"}));  // A kept: no cleanup
    // Both scenes must end at the origin, the outgoing one too: A stays on the stack and would
    // otherwise come back shifted after a pop.
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(d().getEventDispatcher()->isEnabled());
    EXPECT_EQ(names(), (Strings{"A", "B"}));
}

TEST_F(Transitions, ReplaceWithATransitionCleansUpTheOutgoingScene) {
    d().runWithScene(scene("A"));
    driver.step();
    log.clear();
    d().replaceScene(TransitionPageTurn::create(0.5f, scene("B"), false));
    // The extra frame is for the step that starts the transition, which uses up none of the 0.5 s.
    driver.stepSeconds(0.5f + 1.0f / 60.0f);
    EXPECT_EQ(d().getRunningScene()->getName(), "B");
    // With a transition both scenes are live together, so B enters before A exits and A's cleanup
    // comes last. A plain replace finishes with the old scene before it enters the new one.
    EXPECT_EQ(log, (Strings{"A didStart", "B enter", "A exit", "B didFinish", "A cleanup"}));
    EXPECT_EQ(names(), (Strings{"B"}));
}

// How the scene helpers pop with a reverse transition: pop to the level, clear the pending
// scene so that the director does not switch to it, replace the top with a transition over it.
TEST_F(Transitions, PopRevealedByATransitionOverThePendingScene) {
    RefPtr<LogScene> a = scene("A"), b = scene("B");
    d().runWithScene(a.get());
    d().pushScene(b.get());
    driver.step();
    log.clear();
    // Takes B off the stack, but B goes on running until a step. The transition made below can
    // therefore still take it as its outgoing scene.
    d().popToSceneStackLevel(1);
    ASSERT_EQ(d().getNextScene(), a.get());
    d().setNextScene(nullptr);
    // The transition takes A's place on the stack with A as its incoming scene. When it finishes,
    // A is back on the stack by itself and B is cleaned up.
    d().replaceScene(TransitionSlideIn::create(0.5f, a.get(), TransitionSlideIn::Edge::RIGHT));
    driver.stepSeconds(0.5f + 1.0f / 60.0f);
    EXPECT_EQ(d().getRunningScene(), a.get());
    EXPECT_EQ(log, (Strings{"B didStart", "A enter", "B exit", "A didFinish", "B cleanup"}));
    EXPECT_EQ(names(), (Strings{"A"}));
}

TEST_F(Transitions, PageTurnStacking) {
    d().runWithScene(scene("A"));
    driver.step();
    auto* forward = TransitionPageTurn::create(0.2f, scene("B"), false);
    d().replaceScene(forward);
    driver.step();
    EXPECT_FALSE(forward->isInSceneOnTop());  // the old page lies on top and turns away
    EXPECT_GT(forward->getDuration(), 0.0f);
    // 0.25 s is longer than the 0.2 s turn, so B itself is the running scene when the next
    // transition is made.
    driver.stepSeconds(0.25f);
    // Made when it is used: a transition takes the running scene as its outgoing one.
    auto* backward = TransitionPageTurn::create(0.2f, scene("C"), true);
    EXPECT_EQ(backward->getOutScene()->getName(), "B");
    d().replaceScene(backward);
    driver.step();
    EXPECT_TRUE(backward->isInSceneOnTop());
    // Six frames are 0.1 s, half of the 0.2 s turn, hence a progress of 0.5. The step before only
    // started it.
    driver.step(6);
    EXPECT_NEAR(backward->getProgress(), 0.5f, 1e-4);
    driver.stepSeconds(0.2f);
    EXPECT_EQ(d().getRunningScene()->getName(), "C");
}

using DirectorLoop = DirectorFixture;

// While paused, ten steps draw ten frames but leave the action where it was. After resume() ten
// steps move it 10 of its 60 units, so the paused time is not made up.
TEST_F(DirectorLoop, PauseStopsTimeButNotDrawingOrInput) {
    RefPtr<Scene> s = Scene::create();
    driver.runScene(s.get());
    Node* n = Node::create();
    s->addChild(n);
    n->runAction(MoveBy::create(1.0f, {60, 0}));
    d().pause();
    size_t framesBefore = driver.renderer().total().frames;
    driver.step(10);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0.0f);
    EXPECT_EQ(driver.renderer().total().frames, framesBefore + 10);
    d().resume();
    driver.step(10);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3);
}

// The scene layer and the overlay write to the same log when drawn, which gives the drawing order.
// The overlay has no parent: setting it as the notification node is enough to start it running,
// and setting null stops it.
TEST_F(DirectorLoop, NotificationNodeIsDrawnAfterTheSceneAndRunsAlone) {
    struct Drawn : LayerColor {
        static Drawn* make(Strings* log, const std::string& name) {
            auto* d = new Drawn();
            d->initWithColor({255, 0, 0, 255}, 10, 10);
            d->log = log;
            d->setName(name);
            d->autorelease();
            return d;
        }
        void draw(Renderer& r, const AffineTransform& t, uint32_t f) override {
            // The base call must stay, since the draw call and triangle counts checked below come
            // from what it submits.
            log->push_back(getName());
            LayerColor::draw(r, t, f);
        }
        Strings* log = nullptr;
    };
    RefPtr<Scene> s = Scene::create();
    s->addChild(Drawn::make(&log, "scene layer"));
    driver.runScene(s.get());
    RefPtr<Node> overlay = Drawn::make(&log, "overlay");
    d().setNotificationNode(overlay.get());
    EXPECT_TRUE(overlay->isRunning());
    // Drops the entries of frames drawn before the overlay was set, so that the log covers exactly
    // one frame.
    log.clear();
    driver.step();
    EXPECT_EQ(log, (Strings{"scene layer", "overlay"}));
    // Each layer is one quad of two triangles, drawn with its own call: 2 calls and 4 triangles.
    EXPECT_EQ(driver.renderer().lastFrame().drawCalls, 2u);
    EXPECT_EQ(driver.renderer().lastFrame().triangles, 4u);
    d().setNotificationNode(nullptr);
    EXPECT_FALSE(overlay->isRunning());
}

TEST_F(DirectorLoop, SameInputsGiveTheSameFrames) {
    // Each run builds its own driver, scene, actions and listener, so nothing carries over from
    // the first to the second. The result is the text of the touches heard, followed by a dump of
    // the final tree.
    auto run = [] {
        HeadlessDriver own;
        RefPtr<Scene> s = Scene::create();
        own.runScene(s.get());
        std::string trace;
        for (int i = 0; i < 20; ++i) {
            Node* n = Node::create();
            n->setName("n" + std::to_string(i));
            n->setTag(i);
            // Twenty nodes share three z values, so the order of nodes with equal z has to be
            // stable as well.
            s->addChild(n, i % 3);
            // A round takes from 0.35 s (i = 0) to 0.54 s (i = 19), so the nodes drift out of step
            // with one another. The jump undoes the move, so each round is meant to end where it
            // began.
            n->runAction(RepeatForever::create(Sequence::create(
                EaseBackOut::create(MoveBy::create(0.1f + 0.01f * i, {float(i), 3})), DelayTime::create(0.05f),
                JumpBy::create(0.2f, {-float(i), -3}, 20, 2))));
        }
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&](Touch* t, Event*) {
            trace += "touch " + std::to_string(t->getLocation().x) + "\n";
            return true;
        };
        own.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, s.get());
        for (int f = 0; f < 120; ++f) {
            // Taps on frames 0, 17, 34 and so on up to 119, eight in all.
            if (f % 17 == 0) own.tap({float(f), float(f)});
            // Even frames last 1/30 s and odd ones 1/60 s, so the 120 frames cover 3 s with an
            // uneven step.
            own.stepDt(f % 2 ? 1.0f / 60.0f : 1.0f / 30.0f);
        }
        return trace + HeadlessDriver::dumpTree(s.get());
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
    // Guards against two equal but empty traces: the last node made has to appear in the dump.
    EXPECT_NE(first.find("n19 tag=19"), std::string::npos);
}

// The frame is in window pixels. The visible size and origin are the expected results in design
// units, for a design of 720 x 1280.
struct PolicyCase {
    ResolutionPolicy policy;
    Size frame;
    Size visible;
    Vec2 origin;
};

class ResolutionPolicies : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ResolutionPolicies, VisibleAreaFromTheFrame) {
    const PolicyCase& c = GetParam();
    RefPtr<GLView> view = GLView::create("t", c.frame);
    view->setDesignResolutionSize(720, 1280, c.policy);
    EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().x, c.origin.x, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.origin.y, 1e-2);
    // The visible corners land on the frame's corners (no border) or inside it.
    Vec2 bl = view->designToFrame(view->getVisibleOrigin());
    // Frame y grows downwards, so the bottom edge is at the frame's height and a point inside has
    // a smaller y. The small margins allow for rounding.
    EXPECT_GE(bl.x, -0.01f);
    EXPECT_LE(bl.y, c.frame.height + 0.01f);
}

// NO_BORDER takes the larger of the two scales. For 1080 x 1620 these are 1.5 and about 1.27, so
// 1620 / 1.5 = 1080 units of height show, and (1280 - 1080) / 2 = 100 are cut at each end. For 900
// x 2000 the scale is 1.5625, which shows 576 units of width and cuts 72 at each side. The other
// two policies keep the whole design visible.
INSTANTIATE_TEST_SUITE_P(
    Frames, ResolutionPolicies,
    ::testing::Values(
        // A wider phone: no border keeps the full width and cuts top and bottom.
        PolicyCase{ResolutionPolicy::NO_BORDER, {1080, 1620}, {720, 1080}, {0, 100}},
        // A taller phone: the sides are cut.
        PolicyCase{ResolutionPolicy::NO_BORDER, {900, 2000}, {576, 1280}, {72, 0}},
        PolicyCase{ResolutionPolicy::SHOW_ALL, {1080, 1620}, {720, 1280}, {0, 0}},
        PolicyCase{ResolutionPolicy::EXACT_FIT, {1080, 1620}, {720, 1280}, {0, 0}},
        PolicyCase{ResolutionPolicy::NO_BORDER, {720, 1280}, {720, 1280}, {0, 0}}));

TEST(RefCounting, RefPtrRetainsAndThePoolReleasesOncePerFrame) {
    struct Counted : Ref {
        explicit Counted(int* counter) : alive(counter) { ++*alive; }
        ~Counted() override { --*alive; }
        int* alive;
    };
    // Counts the living objects, so a zero shows that the destructor ran without touching the
    // freed object.
    int alive = 0;
    {
        RefPtr<Counted> p(new Counted(&alive), false);  // adopts the creation reference
        EXPECT_EQ(p->getReferenceCount(), 1u);
        RefPtr<Counted> q = p;
        EXPECT_EQ(p->getReferenceCount(), 2u);
        RefPtr<Ref> base = q;
        EXPECT_EQ(base, p);
        EXPECT_TRUE(dynamic_pointer_cast<Counted>(base));
        // The count was 3 with p, q and base, so dropping q brings it to 2.
        q.reset();
        EXPECT_FALSE(q);
        EXPECT_EQ(p->getReferenceCount(), 2u);
        // detach() gives up p's reference without releasing it, so the count stays at 2 and the
        // caller has to release it by hand. That leaves base, whose reset destroys the object.
        Counted* raw = p.detach();
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        raw->release();
        base = nullptr;
        EXPECT_EQ(alive, 0);
    }
    {
        HeadlessDriver driver;
        auto* c = new Counted(&alive);
        c->autorelease();
        // The pool owns the creation reference, so this one is a second. Without it the step would
        // destroy the object, and c would dangle.
        RefPtr<Counted> held(c);
        driver.step();  // the frame drains the pool: only `held` is left
        EXPECT_EQ(c->getReferenceCount(), 1u);
        held.reset();
        EXPECT_EQ(alive, 0);
    }
    {
        AutoreleasePool inner;  // nested pools take autoreleases until they go
        (new Counted(&alive))->autorelease();
        EXPECT_EQ(inner.size(), 1u);
        EXPECT_EQ(&AutoreleasePool::current(), &inner);
    }
    // The object made in the block above had no other owner, so it went when the inner pool left
    // its scope.
    EXPECT_EQ(alive, 0);
}

// A replacement scheduler that clamps long frames, installed before any node is made, with the
// action manager scheduled on it again as its owner must do.
TEST_F(DirectorLoop, AReplacementSchedulerDrivesUpdatesAndActions) {
    struct ClampingScheduler : Scheduler {
        // Frames longer than 0.2 s count as 1/60 s, and shorter ones pass unchanged.
        void update(float dt) override { Scheduler::update(dt > 0.2f ? 1.0f / 60.0f : dt); }
    };
    RefPtr<Scheduler> clamp(new ClampingScheduler(), false);
    d().setScheduler(clamp.get());
    // Actions advance only through the action manager's own update, so without this line the new
    // scheduler would never move the node.
    clamp->scheduleUpdate(d().getActionManager(), Scheduler::PRIORITY_SYSTEM, false);
    RefPtr<Scene> s = Scene::create();
    driver.runScene(s.get());
    Node* n = Node::create();
    s->addChild(n);
    EXPECT_EQ(n->getScheduler(), clamp.get());
    n->runAction(MoveBy::create(1.0f, {600, 0}));
    // The 0.5 s frame is clamped to 1/60 s, which at 600 units a second gives 10. The 0.1 s frame
    // below is under the limit and adds 60, for 70 in all.
    driver.stepDt(0.5f);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 1e-3);
    driver.stepDt(0.1f);
    EXPECT_NEAR(n->getPositionX(), 70.0f, 1e-3);
}

TEST_F(DirectorStack, PushAndPopInOneFrameLeaveTheRunningSceneAlone) {
    RefPtr<LogScene> a = scene("A");
    d().runWithScene(a.get());
    driver.step();
    Node* n = Node::create();
    a->addChild(n);
    n->runAction(MoveBy::create(1.0f, {60, 0}));
    log.clear();
    // After this pair the scene on top is A, which is already running, so the step must not make
    // it exit and enter again. B never ran, and it leaves no entry in the log.
    d().pushScene(scene("B"));
    d().popScene();
    driver.step(6);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d().getRunningScene(), a.get());
    EXPECT_NEAR(n->getPositionX(), 6.0f, 1e-3);  // 0.1 s: its actions were not cleaned up
    d().pushScene(scene("C"));
    d().popScene();
    // A is both the running scene and the top one after the pop. It must be taken down by the
    // step, once and in the usual order, and not cleaned up at once like a pending scene that
    // never ran.
    d().replaceScene(scene("D"));
    driver.step();
    EXPECT_EQ(log, (Strings{"A didStart", "A exit", "A cleanup", "D enter", "D didFinish"}));
}
