// Event dispatch: touch priority and swallowing, claimed touches, hand-over, single-touch mode,
// custom and key events.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Base of the touch tests: a running scene and helpers that hang logging listeners on its nodes.
// The scene has to run, because listeners of nodes off stage hear nothing.
struct EventFixture : ::testing::Test {
    EventFixture() {
        scene = Scene::create();
        driver.runScene(scene.get());
    }
    EventDispatcher& dispatcher() { return *driver.director().getEventDispatcher(); }

    // A node with a one-by-one listener that logs "<name> <phase>" and claims when `claim`.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The callbacks run long after this function returns, so the name and the claim are
        // captured by value. The fixture they point to outlives the driver that calls them.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        // With a null node the listener is returned unregistered, and the caller adds it with a
        // fixed priority instead.
        if (node)
            dispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    std::vector<std::string> log;  // before the driver: its shutdown may still call listeners
    HeadlessDriver driver;
    RefPtr<Scene> scene;
};

using Strings = std::vector<std::string>;

} // namespace

using TouchPriority = EventFixture;

// Touches go through the scene graph in reverse drawing order. The nodes are made and registered
// in a different order, so the result can come only from their place in the tree.
TEST_F(TouchPriority, FrontMostFirstAndSwallowingHidesTheTouchFromWhatIsBehind) {
    Node* back = child(scene.get(), 0);
    Node* front = child(scene.get(), 1);
    Node* behindBack = child(back, -1);  // drawn before its parent: further back still
    listen(back, "back", true, false);
    listen(front, "front", true, false);
    listen(behindBack, "behindBack", true, false);
    driver.tap({10, 10});
    EXPECT_EQ(log, (Strings{"front began", "back began", "behindBack began", "front ended", "back ended",
                            "behindBack ended"}));

    log.clear();
    Node* top = child(scene.get(), 2);
    // Claims and swallows, so the three listeners behind it hear neither the start nor the end of
    // the tap.
    listen(top, "top", true, true);
    driver.tap({10, 10});
    EXPECT_EQ(log, (Strings{"top began", "top ended"}));
}

TEST_F(TouchPriority, FixedPrioritiesAroundTheSceneGraphAndTheNotificationNodeInFront) {
    Node* n = child(scene.get(), 0);
    listen(n, "scene", true, false);
    // Registered as 5, -1, -9 so that the order of registration cannot explain the result.
    // Negative priorities come first, lowest first, then the notification node, the scene graph
    // and the positive ones.
    dispatcher().addEventListenerWithFixedPriority(listen(nullptr, "fixed+5", true, false), 5);
    dispatcher().addEventListenerWithFixedPriority(listen(nullptr, "fixed-1", true, false), -1);
    dispatcher().addEventListenerWithFixedPriority(listen(nullptr, "fixed-9", true, false), -9);
    RefPtr<Node> overlay = Node::create();
    driver.director().setNotificationNode(overlay.get());
    listen(overlay.get(), "overlay", true, false);
    driver.touchBegan(0, {1, 1});
    EXPECT_EQ(log, (Strings{"fixed-9 began", "fixed-1 began", "overlay began", "scene began", "fixed+5 began"}));
    driver.touchEnded(0, {1, 1});
    driver.director().setNotificationNode(nullptr);
}

TEST_F(TouchPriority, HiddenNodesStillHearTouchesButNodesOffStageDoNot) {
    Node* hidden = child(scene.get(), 0);
    hidden->setVisible(false);
    // Refuses the touch, so only its start is logged. That is enough to show that visibility plays
    // no part.
    listen(hidden, "hidden", false, false);
    RefPtr<Node> offStage = Node::create();
    // Would claim and swallow the tap if it were heard, so the first log also shows that a
    // listener off stage blocks nothing.
    listen(offStage.get(), "off", true, true);
    driver.tap({0, 0});
    EXPECT_EQ(log, (Strings{"hidden began"}));
    log.clear();
    scene->addChild(offStage.get(), 5);  // entering resumes its listener
    driver.tap({0, 0});
    // Now in front with z 5, it swallows the tap and the hidden node gets nothing.
    EXPECT_EQ(log, (Strings{"off began", "off ended"}));
}

using ClaimedTouches = EventFixture;

TEST_F(ClaimedTouches, OnlyClaimersHearTheRestOfATouch) {
    Node* a = child(scene.get(), 1);
    Node* b = child(scene.get(), 0);
    // Swallowing takes effect only together with a claim, so the touch goes on to b.
    listen(a, "a", false, true);  // refuses: a swallowing flag alone hides nothing
    listen(b, "b", true, true);
    driver.touchBegan(3, {5, 5});
    driver.touchMoved(3, {6, 6});
    driver.touchCancelled(3, {6, 6});
    // The move and the cancel go to b alone, since a did not claim the touch.
    EXPECT_EQ(log, (Strings{"a began", "b began", "b moved", "b cancelled"}));
}

TEST_F(ClaimedTouches, DisabledRemovedAndAddedDuringDispatch) {
    Node* a = child(scene.get(), 2);
    Node* b = child(scene.get(), 1);
    Node* c = child(scene.get(), 0);
    auto* la = listen(a, "a", true, false);
    auto* lb = listen(b, "b", true, false);
    listen(c, "c", true, false);
    EventListenerTouchOneByOne* added = nullptr;
    // Replaces only the began callback; the end of the touch is still logged by the one from
    // listen(). It changes the set of listeners while the dispatcher is going through it.
    la->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("a began");
        dispatcher().removeEventListener(lb);            // later in this dispatch: not called
        // The new node has z 3, in front of all the others, yet its listener must not be called
        // for the touch being dispatched.
        added = listen(child(scene.get(), 3), "new", true, false);  // from the next event on
        return true;
    };
    driver.touchBegan(0, {0, 0});
    EXPECT_EQ(log, (Strings{"a began", "c began"}));
    log.clear();
    // The end goes to the listeners that claimed the touch, so the new one stays silent although
    // it is registered by now.
    driver.touchEnded(0, {0, 0});
    EXPECT_EQ(log, (Strings{"a ended", "c ended"}));
    ASSERT_NE(added, nullptr);
    log.clear();
    // A disabled listener is passed over but stays registered. The tap therefore reaches the new
    // listener first and then c, and the callback that changes the set does not run again.
    la->setEnabled(false);
    driver.tap({0, 0});
    EXPECT_EQ(log, (Strings{"new began", "c began", "new ended", "c ended"}));
}

// The disabled listener is not told about the end, but its claim has to go all the same. Otherwise
// it would still hold a finished touch once it is enabled again.
TEST_F(ClaimedTouches, AClaimOfADisabledListenerIsDroppedWhenTheTouchEnds) {
    Node* a = child(scene.get(), 0);
    auto* la = listen(a, "a", true, true);
    driver.touchBegan(0, {0, 0});
    EXPECT_EQ(la->getClaimedTouches().size(), 1u);
    la->setEnabled(false);
    driver.touchEnded(0, {0, 0});
    la->setEnabled(true);
    EXPECT_TRUE(la->getClaimedTouches().empty());
    EXPECT_EQ(dispatcher().getTouchesInProgress(), 0u);
}

TEST_F(ClaimedTouches, TouchKeepsItsStartPreviousAndCurrentPoints) {
    Node* a = child(scene.get(), 0);
    auto* la = listen(a, "a", true, true);
    std::vector<Vec2> seen;
    // Stores the previous and the current point of each move. Three moves are sent but only two
    // pairs arrive, because the repeated point raises no event.
    la->onTouchMoved = [&](Touch* t, Event*) {
        EXPECT_EQ(t->getStartLocation(), Vec2(10, 20));
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getLocation());
    };
    driver.touchBegan(1, {10, 20});
    driver.touchMoved(1, {15, 25});
    driver.touchMoved(1, {15, 25});  // no movement, no event
    driver.touchMoved(1, {30, 40});
    driver.touchEnded(1, {30, 40});
    // The second pair starts at (15, 25), where the last delivered move ended, while the start
    // point stays at (10, 20) throughout.
    EXPECT_EQ(seen, (std::vector<Vec2>{{10, 20}, {15, 25}, {15, 25}, {30, 40}}));
}

using TouchHandOver = EventFixture;

// A button inside a list: once the finger drags far enough, the button gives the touch to the
// list, which then receives the rest of it.
TEST_F(TouchHandOver, LaterMovesAndTheEndGoToTheNewOwner) {
    Node* list = child(scene.get(), 0);
    Node* button = child(list, 1);
    auto* listL = listen(list, "list", true, false);
    auto* buttonL = listen(button, "button", true, true);
    // Never called here, since the button in front claims and swallows the touch. The list thus
    // gets its moves and its end without a start, which is why "list began" is absent from the
    // log.
    listL->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("list began");
        return true;
    };
    buttonL->onTouchMoved = [&](Touch* t, Event*) {
        log.push_back("button moved");
        // The first move covers 30 units and stays with the button. The second covers 61, over the
        // limit of 60, and hands the touch over.
        if (t->getLocation().distance(t->getStartLocation()) > 60) {
            // The caller names the present owner, and the call succeeds only if that listener
            // holds the touch. The second attempt therefore returns false.
            EXPECT_TRUE(dispatcher().changeTouchOwner(t, buttonL, listL));
            EXPECT_FALSE(dispatcher().changeTouchOwner(t, buttonL, listL));  // no longer the button's
        }
    };
    driver.touchBegan(0, {0, 0});
    driver.touchMoved(0, {0, 30});
    driver.touchMoved(0, {0, 61});
    // The first move the list hears: the one that caused the hand-over went to the button alone.
    driver.touchMoved(0, {0, 90});
    driver.touchEnded(0, {0, 90});
    EXPECT_EQ(log, (Strings{"button began", "button moved", "button moved", "list moved", "list ended"}));
    // The end clears the claim of the new owner, and the hand-over had already cleared the
    // button's.
    EXPECT_TRUE(listL->getClaimedTouches().empty());
    EXPECT_TRUE(buttonL->getClaimedTouches().empty());
}

using SingleTouch = EventFixture;

TEST_F(SingleTouch, ASecondFingerIsIgnoredWhileTheFirstIsDown) {
    Node* a = child(scene.get(), 0);
    listen(a, "a", true, false);
    // With one touch at a time, a finger that lands second stays ignored until it is lifted, even
    // after the first has gone. Finger 2 is heard because no touch is left by then.
    dispatcher().setMultipleTouchEnabled(false);
    driver.touchBegan(0, {0, 0});
    driver.touchBegan(1, {5, 5});
    driver.touchMoved(1, {6, 6});
    driver.touchEnded(0, {0, 0});
    driver.touchMoved(1, {7, 7});  // still the ignored finger
    driver.touchEnded(1, {7, 7});
    driver.touchBegan(2, {1, 1});
    driver.touchEnded(2, {1, 1});
    EXPECT_EQ(log, (Strings{"a began", "a ended", "a began", "a ended"}));

    log.clear();
    // The same two fingers now overlap and are both heard, each with its own start and end.
    dispatcher().setMultipleTouchEnabled(true);
    driver.touchBegan(0, {0, 0});
    driver.touchBegan(1, {5, 5});
    driver.touchEnded(1, {5, 5});
    driver.touchEnded(0, {0, 0});
    EXPECT_EQ(log, (Strings{"a began", "a began", "a ended", "a ended"}));
}

TEST_F(SingleTouch, LayerHandlersAndDisabledDispatcher) {
    struct TouchLayer : Layer {
        // Counts the touch and claims it; without the claim the end would not reach onTouchEnded.
        bool onTouchBegan(Touch*, Event*) override { return ++began, true; }
        void onTouchEnded(Touch*, Event*) override { ++ended; }
        void onKeyReleased(KeyCode k, Event*) override { lastKey = k; }
        int began = 0, ended = 0;
        KeyCode lastKey = KeyCode::NONE;
    };
    auto* layer = new TouchLayer();
    layer->init();
    layer->autorelease();
    scene->addChild(layer);
    // The layer's handlers are connected by these switches, for touches and keys separately.
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    driver.tap({100, 100});
    EXPECT_EQ(layer->began, 1);
    EXPECT_EQ(layer->ended, 1);
    driver.key(KeyCode::BACK, true);
    driver.key(KeyCode::BACK, false);
    EXPECT_EQ(layer->lastKey, KeyCode::BACK);
    dispatcher().setEnabled(false);
    driver.tap({100, 100});
    EXPECT_EQ(layer->began, 1);
    // Enabled again before the layer's own switch goes off, so the last tap tests that switch
    // alone. The count stays at 1 in both cases.
    dispatcher().setEnabled(true);
    layer->setTouchEnabled(false);
    driver.tap({100, 100});
    EXPECT_EQ(layer->began, 1);
}

TEST(CustomEvents, ByNameInOrderOfRegistrationWithUserData) {
    HeadlessDriver driver;
    EventDispatcher& d = *driver.director().getEventDispatcher();
    std::vector<std::string> log;
    // Reads the user data as a zero-ended string, so whoever dispatches this event has to pass
    // one.
    d.addCustomEventListener(EVENT_COME_TO_BACKGROUND, [&](EventCustom* e) {
        log.push_back(std::string("bg1 ") + static_cast<const char*>(e->getUserData()));
    });
    d.addCustomEventListener(EVENT_COME_TO_FOREGROUND, [&](EventCustom*) { log.push_back("fg"); });
    d.addCustomEventListener(EVENT_COME_TO_BACKGROUND, [&](EventCustom*) { log.push_back("bg2"); });
    // The dispatcher passes on a bare pointer, so the buffer must live until the dispatch returns.
    char data[] = "x";
    // Sent by literal text although the listeners were added through the constants, which ties the
    // constants to these exact strings. A name with no listener, as below, is ignored.
    d.dispatchCustomEvent("event_come_to_background", data);
    d.dispatchCustomEvent("event_come_to_foreground");
    d.dispatchCustomEvent("nobody listens");
    EXPECT_EQ(log, (std::vector<std::string>{"bg1 x", "bg2", "fg"}));
    // Removes both background listeners at once. The log stays at three entries after the next
    // dispatch, and the foreground listener is untouched.
    d.removeCustomEventListeners(EVENT_COME_TO_BACKGROUND);
    d.dispatchCustomEvent(EVENT_COME_TO_BACKGROUND);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_TRUE(d.hasEventListener(EVENT_COME_TO_FOREGROUND));
}

TEST(ScreenInput, WindowPixelsMapThroughTheDesignResolution) {
    HeadlessDriver::Options o;
    o.frameSize = {1080, 1920};  // same aspect, 1.5x
    HeadlessDriver driver(o);
    GLView* view = driver.director().getOpenGLView();
    // 540 / 1.5 = 360 across. Window y grows downwards and design y upwards, so window row 0 is
    // the design's top edge, 1280.
    Vec2 p = view->frameToDesign({540, 0});  // top centre of the window
    EXPECT_FLOAT_EQ(p.x, 360);
    EXPECT_FLOAT_EQ(p.y, 1280);
    Vec2 back = view->designToFrame(p);
    EXPECT_FLOAT_EQ(back.x, 540);
    EXPECT_FLOAT_EQ(back.y, 0);
    RefPtr<Scene> scene = Scene::create();
    driver.runScene(scene.get());
    Vec2 got;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        got = t->getLocation();
        return false;
    };
    driver.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene.get());
    // Goes in through the view in window pixels, so the conversion is tested on the path of a real
    // touch: row 1920 is the bottom edge and arrives as y = 0.
    view->handleTouchBegan(0, 0, 1920);  // bottom-left pixel
    EXPECT_FLOAT_EQ(got.x, 0);
    EXPECT_FLOAT_EQ(got.y, 0);
}
