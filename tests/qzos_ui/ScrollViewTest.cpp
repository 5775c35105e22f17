// Scroll views: the drag threshold, rubber band, coasting and edges, relocation onto pages, zoom,
// finger counts and clipping; and buttons inside a list handing a drag over to it.
#include "UiTestSupport.h"

#include "qzos/ui/QZEvent.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZScissorBox.h"
#include "qzos/ui/QZScrollView.h"

#include <cmath>

namespace {

using uitest::UiFixture;

// A vertical 400 × 400 list with its lower-left corner at (100, 100) over 400 × 1200 of content,
// showing the top of the content (offset y = −800).
class QZScrollViewTest : public UiFixture {
protected:
    // The range of the offset follows from these sizes: 400 − 1200 = −800 shows the top of the
    // content and 0 its bottom. The button image is written here for the menu tests that derive
    // from this fixture.
    void SetUp() override
    {
        UiFixture::SetUp();
        res.write("btn.png", uitest::sizeOnlyPng(300, 200));
        view = QZScrollView::create({400, 400});
        view->setPosition(100, 100);
        view->direction = QZScrollView::VERTICAL;
        view->setInnerContentSize({400, 1200});
        view->scrollCallback = [this](QZScrollView*) { ++scrolls; };
        view->scrollEndCallback = [this](QZScrollView*) { ++scrollEnds; };
        scene->addChild(view);
        driver->step();
    }
    float offsetY() const { return view->getInnerContentOffset().y; }
    // Releases and lets the list come to rest.
    void releaseAndSettle(const eng::Vec2& p)
    {
        up(p);
        driver->stepSeconds(3.0f);
    }

    // Held by the scene and not by the fixture, so a test that takes it off the scene must retain
    // it first.
    QZScrollView* view = nullptr;
    // Both counters may already have moved during SetUp, so a test either compares with an earlier
    // reading or sets them to zero.
    int scrolls = 0;
    int scrollEnds = 0;
};

TEST_F(QZScrollViewTest, TallContentShowsItsTop)
{
    EXPECT_EQ(view->getInnerContentOffset(), eng::Vec2(0, -800));
    EXPECT_EQ(view->getMinContainerOffset(), eng::Vec2(0, -800));
    EXPECT_EQ(view->getMaxContainerOffset(), eng::Vec2(0, 0));
    EXPECT_EQ(view->getViewRect(), eng::Rect(100, 100, 400, 400));
    EXPECT_EQ(view->getContentSize(), eng::Size(400, 400));
    EXPECT_EQ(view->getInnerContentSize(), eng::Size(400, 1200));
}

struct WheelCase {
    const char* name;
    eng::Vec2 at;
    float dy;
    float offsetAfter;  // from the top (−800)
};

// The desktop's mouse wheel: down shows what lies below, one notch 120 units, kept in range, and
// only over the view itself.
TEST_F(QZScrollViewTest, TheMouseWheelOverTheViewScrollsIt)
{
    // Two and a half notches are 2.5 × 120 = 300 units, from −800 to −500. Forty notches would be
    // 4800 and are cut off at 0. The misses lie just outside the rectangle from 100 to 500: x 50
    // is left of it, y 520 above it.
    const WheelCase cases[] = {
        {"one notch down", {300, 300}, -1, -680},
        {"two and a half down", {300, 300}, -2.5f, -500},
        {"up at the top stays", {300, 300}, 1, -800},
        {"far down stops at the bottom", {300, 300}, -40, 0},
        {"beside the view", {50, 300}, -1, -800},
        {"above the view", {300, 520}, -1, -800},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->setInnerContentOffset({0, -800}, false, false);
        // Read after the reset above, because setting the offset may itself call the scroll
        // callback.
        const int before = scrolls;
        eng::MouseWheel w{c.at, 0, c.dy};
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eng::EVENT_MOUSE_WHEEL, &w);
        EXPECT_FLOAT_EQ(offsetY(), c.offsetAfter);
        // The callback must come exactly when the offset changes; the cases that end at −800
        // started there and must stay silent.
        EXPECT_EQ(scrolls > before, c.offsetAfter != -800);
    }
    // Off the stage it hears nothing.
    view->retain();
    // The retain above keeps the view alive once the scene lets go of it. Without it the calls
    // below could reach a deleted node.
    view->removeFromParentAndCleanup(false);
    view->setInnerContentOffset({0, -800}, false, false);
    eng::MouseWheel w{{300, 300}, 0, -1};
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eng::EVENT_MOUSE_WHEEL, &w);
    EXPECT_FLOAT_EQ(offsetY(), -800);
    // Balances the retain. The view may be deleted here, so nothing may use it afterwards.
    view->release();
}

TEST_F(QZScrollViewTest, FirstMoveShorterThanSevenSixteenthsOfAnInchIsIgnored)
{
    struct Case {
        float firstMove;
        bool moved;
    } cases[] = {{6.9f, false}, {7.0f, true}, {12.0f, true}};
    // The offset −500 lies well inside the range, so neither the rubber band nor an edge alters
    // the 10 units of the second move. Exactly 7 units is already enough to start a drag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstMove);
        view->setInnerContentOffset({0, -500}, false, false);
        down({300, 300});
        move({300, 300 + c.firstMove});
        EXPECT_EQ(view->isTouchMoved(), c.moved);
        // The first accepted move only starts the drag; the next ones scroll.
        EXPECT_FLOAT_EQ(offsetY(), -500);
        move({300, 300 + c.firstMove + 10});
        // After a refused 6.9 the second move is the first one accepted, so it only starts the
        // drag and the offset stays at −500. After 7 or 12 the drag is already running and the 10
        // units scroll to −490.
        EXPECT_FLOAT_EQ(offsetY(), c.moved ? -490.0f : -500.0f);
        up({300, 300 + c.firstMove + 10});
        // Lets the coasting from this release die out before the next case sets its offset.
        driver->stepSeconds(2.0f);
    }
}

TEST_F(QZScrollViewTest, DraggingPastAnEdgeMovesAThirdOfTheFinger)
{
    down({300, 300});
    move({300, 290});  // starts the drag
    // The top edge: moving the content down (offset below −800) meets the rubber band.
    move({300, 280});
    // The list still stood at its edge when this move came, so the 10 units count in full. The
    // slower rate applies once the offset is already past the edge.
    EXPECT_FLOAT_EQ(offsetY(), -810);
    move({300, 180});
    // The next 100 units of the finger move the content by 35, to −845.
    EXPECT_FLOAT_EQ(offsetY(), -810 - 100 * 0.35f);
    releaseAndSettle({300, 180});
    EXPECT_FLOAT_EQ(offsetY(), -800);  // sprung back
}

TEST_F(QZScrollViewTest, FlingWithoutBounceStopsExactlyAtTheEdge)
{
    view->bounceEnabled = false;
    // The order of the two directions matters: the first fling starts at −800 and ends at 0, which
    // is where the second one begins.
    for (float dir : {1.0f, -1.0f}) {
        SCOPED_TRACE(dir);
        down({300, 300});
        for (int i = 1; i <= 6; ++i) {
            // The first move of 60 only starts the drag and the other five scroll 300, so upward
            // the list is released at −500. At 0.95 a frame a speed of 60 would carry it about 60
            // / 0.05 = 1200 further, well past the edge.
            move({300, 300 + dir * 60 * float(i)});
            driver->step();
        }
        up({300, 300 + dir * 360});
        EXPECT_TRUE(view->isCoasting());
        float extreme = offsetY();
        // The frame limit makes a list that never comes to rest fail the check below instead of
        // hanging the test.
        for (int f = 0; f < 400 && view->isCoasting(); ++f) {
            driver->step();
            // Keeps the farthest offset of any frame, so an overshoot of a single frame is caught
            // even if the list ends exactly on the edge.
            extreme = dir > 0 ? std::max(extreme, offsetY()) : std::min(extreme, offsetY());
        }
        EXPECT_FALSE(view->isCoasting());
        EXPECT_FLOAT_EQ(offsetY(), dir > 0 ? 0.0f : -800.0f);
        EXPECT_FLOAT_EQ(extreme, dir > 0 ? 0.0f : -800.0f);
    }
}

TEST_F(QZScrollViewTest, FlingWithBounceOvershootsAtMostAFifthOfTheViewAndComesBack)
{
    view->setInnerContentOffset({0, -400}, false, false);
    down({300, 150});
    for (int i = 1; i <= 6; ++i) {
        // The last move reaches y 510, above the view's top at 500, and still scrolls: a touch
        // that began inside stays with the view.
        move({300, 150 + 60 * float(i)});
        driver->step();
    }
    up({300, 510});
    // Five scrolling moves of 60 take the list from −400 to −100, so the overshoot measured below
    // comes from coasting alone and not from the drag.
    ASSERT_FLOAT_EQ(offsetY(), -100);  // released inside the range, moving 60 units a frame
    float highest = offsetY();
    for (int f = 0; f < 200; ++f) {
        driver->step();
        highest = std::max(highest, offsetY());
    }
    EXPECT_GT(highest, 0.0f);
    // A fifth of the 400 high view allows at most 80 units beyond the edge.
    EXPECT_LE(highest, 0.2f * 400);
    EXPECT_FLOAT_EQ(offsetY(), 0);
}

TEST_F(QZScrollViewTest, CoastingSlowsByAFactorPerFrame)
{
    view->setInnerContentOffset({0, -500}, false, false);
    down({300, 200});
    // This move only starts the drag. The next one scrolls 20 units and sets the speed at release;
    // no frame runs in between, so the speed comes from the last step.
    move({300, 210});
    move({300, 230});  // last step 20 units
    up({300, 230});
    const float y0 = offsetY();
    driver->step();
    const float y1 = offsetY();
    driver->step();
    const float y2 = offsetY();
    // The first frame after the release moves the full 20 units and the slowing begins with the
    // second, 20 × 0.95 = 19. From −480 the list goes to −460 and then −441.
    EXPECT_FLOAT_EQ(y1 - y0, 20);
    EXPECT_FLOAT_EQ(y2 - y1, 20 * 0.95f);
}

TEST_F(QZScrollViewTest, TouchOutsideTheViewOrAFourthFingerIsRefused)
{
    down({50, 50}, 0);
    EXPECT_EQ(view->getTouchCount(), 0u);
    up({50, 50}, 0);
    // The fingers land at x 190, 230, 270 and 310, all inside the view, so the fourth is refused
    // for its number and not for its place.
    for (int id = 1; id <= 4; ++id) down({150.0f + 40 * float(id), 300}, id);
    EXPECT_EQ(view->getTouchCount(), 3u);
    // Three fingers neither scroll nor zoom.
    const eng::Vec2 before = view->getInnerContentOffset();
    for (int id = 1; id <= 3; ++id) move({150.0f + 40 * float(id), 380}, id);
    EXPECT_EQ(view->getInnerContentOffset(), before);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
    // The release of the fourth finger, which the view never took, must leave the count right as
    // well.
    for (int id = 1; id <= 4; ++id) up({150.0f + 40 * float(id), 380}, id);
    EXPECT_EQ(view->getTouchCount(), 0u);
    EXPECT_FALSE(view->isDragging());
}

TEST_F(QZScrollViewTest, TwoFingersZoomWithinTheLimits)
{
    view->minZoomScale = 0.5f;
    view->maxZoomScale = 2.0f;
    view->direction = QZScrollView::BOTH;
    down({250, 300}, 1);
    down({350, 300}, 2);
    // The second finger ends the drag of the first, so that a pinch does not scroll at the same
    // time.
    EXPECT_FALSE(view->isDragging());
    move({200, 300}, 1);
    move({400, 300}, 2);  // the fingers twice as far apart
    // The distance grows from 100 to 200, which doubles the scale. The fingers move one after the
    // other, so there is a step at 150 in between, and the tolerance leaves room for it.
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 0.05f);
    move({100, 300}, 1);
    move({500, 300}, 2);
    // The fingers are now 400 apart, four times the start, but the scale stops exactly at
    // maxZoomScale.
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    up({100, 300}, 1);
    up({500, 300}, 2);
}

TEST_F(QZScrollViewTest, ZoomKeepsThePointUnderTheViewsMiddle)
{
    view->minZoomScale = 0.5f;
    view->maxZoomScale = 3.0f;
    view->direction = QZScrollView::BOTH;
    view->bounceEnabled = true;
    int zooms = 0;
    view->zoomCallback = [&](QZScrollView*) { ++zooms; };
    const eng::Vec2 middle(300, 300);  // world point of the view's middle
    // The content point below the middle is noted before the zoom, in the container's own
    // coordinates, which scaling does not change. Converted back afterwards it must land on the
    // same world point.
    const eng::Vec2 under = view->getContainer()->convertToNodeSpace(middle);
    view->setZoomScale(2.0f, true);
    driver->stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    // An animated zoom reports its progress on the way and not just once at the end.
    EXPECT_GE(zooms, 5);
    const eng::Vec2 now = view->getContainer()->convertToWorldSpace(under);
    EXPECT_NEAR(now.x, middle.x, 0.01f);
    EXPECT_NEAR(now.y, middle.y, 0.01f);
    view->setZoomScale(10.0f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 3.0f);
    // At scale 3 the content measures 1200 × 3600, so the lower limit becomes view size minus
    // scaled size, (−800, −3200). The limits must follow the scale.
    EXPECT_EQ(view->getMinContainerOffset(), eng::Vec2(400 - 1200, 400 - 3600));
}

TEST_F(QZScrollViewTest, AnimatedOffsetReportsEveryFrameAndItsEnd)
{
    // Clears what the set-up counted, so the checks below see only the animated move.
    scrolls = scrollEnds = 0;
    view->setInnerContentOffset({0, -400}, true, false);
    driver->stepSeconds(0.1f);
    EXPECT_GT(offsetY(), -800);
    EXPECT_LT(offsetY(), -400);
    EXPECT_GE(scrolls, 5);
    // The end may be reported only once the move has arrived. After 0.1 s it is still under way;
    // after another 0.1 s it is done and the end has come exactly once.
    EXPECT_EQ(scrollEnds, 0);
    driver->stepSeconds(0.1f);
    EXPECT_FLOAT_EQ(offsetY(), -400);
    EXPECT_EQ(scrollEnds, 1);
}

TEST_F(QZScrollViewTest, ANewTouchCancelsAnAnimatedMove)
{
    view->setInnerContentOffset({0, -400}, true, false);
    driver->stepSeconds(0.05f);
    const float mid = offsetY();
    down({300, 300});
    driver->stepSeconds(0.3f);
    // The finger only rests on the list, so any change of the offset here would come from an
    // animation that was not stopped.
    EXPECT_FLOAT_EQ(offsetY(), mid);
    up({300, 300});
}

TEST_F(QZScrollViewTest, PagingSnapsToThePageNearestTheRelease)
{
    // Horizontal pages of 400 units: three children make the steps of 400.
    QZScrollView* pages = QZScrollView::create({400, 300});
    pages->setPosition(100, 600);
    pages->direction = QZScrollView::HORIZONTAL;
    pages->pagingEnabled = true;
    pages->sidePageScale = 0.8f;
    for (int i = 0; i < 3; ++i) {
        eng::Node* page = eng::Node::create();
        page->setContentSize({400, 300});
        page->setPosition(400.0f * float(i), 0);
        // The tag is the page number. The pages are looked up through getContainer() below,
        // because children added to the view end up in its inner container.
        pages->addChild(page, 0, i);
    }
    pages->setInnerContentSize({1200, 300});
    scene->addChild(pages);
    driver->step();
    pages->setInnerContentOffset({-300, 0}, false, false);
    // Page 1 is nearest; it is at 3/4 of its full scale there.
    EXPECT_FLOAT_EQ(pages->getContainer()->getChildByTag(1)->getScaleX(), 0.8f + 0.2f * 0.5f);
    // Page 0 is 300 units away from its resting place and has shrunk to sidePageScale, while page
    // 1, only 100 away, is at 0.9.
    EXPECT_FLOAT_EQ(pages->getContainer()->getChildByTag(0)->getScaleX(), 0.8f);
    // Without animation the snap is immediate. −300 is 100 from page 1 at −400 and 300 from page
    // 0, so page 1 wins and regains full scale.
    pages->relocateContainer(false);
    EXPECT_FLOAT_EQ(pages->getInnerContentOffset().x, -400);
    EXPECT_FLOAT_EQ(pages->getContainer()->getChildByTag(1)->getScaleX(), 1.0f);
}

TEST_F(QZScrollViewTest, ChildrenAreClippedToTheViewRectangle)
{
    driver->step();
    EXPECT_GE(driver->renderer().lastFrame().clipPushes, 1u);
    // Each clip pushed during the frame must have been popped again, and no scissor box may be
    // left over, or later drawing would be clipped too.
    EXPECT_EQ(driver->renderer().clipDepth(), 0u);
    EXPECT_EQ(QZScissorBox::getInstance()->getBoxCount(), 0u);
}

TEST_F(QZScrollViewTest, NodeVisibilityFollowsTheOffset)
{
    eng::Node* top = eng::Node::create();
    top->setContentSize({100, 100});
    top->setPosition(0, 1100);  // the top 100 units of the content
    view->addChild(top);
    eng::Node* bottom = eng::Node::create();
    bottom->setContentSize({100, 100});
    view->addChild(bottom);
    // At −800 the view shows content y 800 to 1200, which holds the node at 1100 and not the one
    // at 0. At offset 0 it shows 0 to 400 and the answers swap.
    EXPECT_TRUE(view->isNodeVisible(top));
    EXPECT_FALSE(view->isNodeVisible(bottom));
    view->setInnerContentOffset({0, 0}, false, false);
    EXPECT_FALSE(view->isNodeVisible(top));
    EXPECT_TRUE(view->isNodeVisible(bottom));
}

TEST_F(QZScrollViewTest, TurningTouchesOffForgetsTheDrag)
{
    down({300, 300});
    move({300, 320});
    ASSERT_TRUE(view->isTouchMoved());
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getTouchCount(), 0u);
    // The finger lifts after the view has forgotten it; this late release must do no harm.
    up({300, 320});
}

// ---- buttons inside the list --------------------------------------------------------------------------

class QZMenuInScrollViewTest : public QZScrollViewTest {
protected:
    void SetUp() override
    {
        QZScrollViewTest::SetUp();
        button = QZMenu::createWithImage("btn.png");
        // Content y 1000 is view y 200 at the start, screen y 300; the button covers 200 units up.
        button->setPosition(200, 1000);
        button->setMenuCallback([this](QZMenu*) { ++fired; });
        view->addChild(button);
        driver->step();
    }
    QZMenu* button = nullptr;
    int fired = 0;
};

TEST_F(QZMenuInScrollViewTest, ButtonFindsItsScrollView) { EXPECT_EQ(button->getScrollView(), view); }

// The button keeps the touch up to and including 60 units. Beyond that the list takes it over, the
// button loses its selection and the release no longer fires.
TEST_F(QZMenuInScrollViewTest, DragBeyondSixtyUnitsScrollsTheListInsteadOfFiring)
{
    struct Case {
        float drag;
        bool fires;
        float scrolled;  // the hand-over starts the list's drag; the units after it scroll
    } cases[] = {{59, true, 0}, {60, true, 0}, {61, false, 1}, {90, false, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        fired = 0;
        view->setInnerContentOffset({0, -800}, false, false);
        driver->step();
        down({300, 260});
        EXPECT_NE(button->getSelectedItem(), nullptr);
        // The path is walked in steps of one unit. At 61 the list is handed the touch from its
        // start, then the previous position at 60, which starts its drag, then 61, which scrolls
        // 1. A drag of 90 therefore scrolls 30.
        moveAlong({300, 260}, {300, 260 + c.drag}, 1.0f);
        EXPECT_EQ(button->getSelectedItem() != nullptr, c.fires);
        EXPECT_FLOAT_EQ(offsetY(), -800 + c.scrolled);
        up({300, 260 + c.drag});
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        driver->stepSeconds(2.0f);
        // The pressed look has settled back either way.
        EXPECT_TRUE(button->getNormalNode()->isVisible());
        EXPECT_FLOAT_EQ(button->getNormalNode()->getScaleX(), 1.0f);
    }
}

TEST_F(QZMenuInScrollViewTest, PressOnThePartOutsideTheClippedListDoesNothing)
{
    // The button straddles the list's bottom edge (screen y 100): content y 850 is screen y 150.
    view->setInnerContentOffset({0, -800}, false, false);
    // The button is 200 high around its position, so it covers screen y 50 to 250, and the part
    // from 50 to 100 lies below the list.
    button->setPosition(200, 850);
    driver->step();
    down({300, 120});  // on the button, inside the list
    EXPECT_NE(button->getSelectedItem(), nullptr);
    up({300, 120});
    EXPECT_EQ(fired, 1);
    down({300, 80});  // on the button, below the list
    EXPECT_EQ(button->getSelectedItem(), nullptr);
    // The list refuses the touch too, since y 80 is outside its own rectangle.
    EXPECT_EQ(view->getTouchCount(), 0u);
    up({300, 80});
    EXPECT_EQ(fired, 1);
    // A list that does not clip lets the whole button be pressed.
    view->clippingToBounds = false;
    driver->tap({300, 80});
    EXPECT_EQ(fired, 2);
}

// ---- the hand-over itself -------------------------------------------------------------------------------

struct Recorder {
    std::vector<std::string> calls;
    // Read at the moment of the touch, and only by listeners not named "old"; those named "old"
    // claim every touch.
    bool accept = true;
    // Adds a listener that logs its calls in order into the shared list. The callbacks keep a
    // pointer to this Recorder, so it must outlive the listener and must not be moved.
    eng::EventListenerTouchOneByOne* listen(eng::Node* node, const std::string& who)
    {
        auto* l = eng::EventListenerTouchOneByOne::create();
        // Because a claimed touch is swallowed, the node behind hears nothing of it until it is
        // handed over.
        l->setSwallowTouches(true);
        auto at = [](eng::Touch* t) {
            return "(" + std::to_string(int(t->getLocation().x)) + "," + std::to_string(int(t->getLocation().y)) + ")";
        };
        l->onTouchBegan = [this, who, at](eng::Touch* t, eng::Event*) {
            calls.push_back(who + " began " + at(t));
            return who == "old" || accept;
        };
        l->onTouchMoved = [this, who, at](eng::Touch* t, eng::Event*) { calls.push_back(who + " moved " + at(t)); };
        l->onTouchEnded = [this, who, at](eng::Touch* t, eng::Event*) { calls.push_back(who + " ended " + at(t)); };
        l->onTouchCancelled = [this, who, at](eng::Touch* t, eng::Event*) {
            calls.push_back(who + " cancelled " + at(t));
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
};

class QZEventChangeOwnerTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        back = eng::Node::create();
        front = eng::Node::create();
        scene->addChild(back);
        scene->addChild(front);
        newOwner = rec.listen(back, "new");
        // front was added after back at the same order, so its listener is asked first and claims
        // the touch.
        oldOwner = rec.listen(front, "old");
        // Replaces the logging callback, so the old owner's moves are recorded without a position.
        // The hand-over is tried from inside the callback, while the touch is being delivered.
        oldOwner->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
            rec.calls.push_back("old moved");
            if (t->getLocation().y >= 130) changed = qz_eventChangeOwner(newOwner, t, oldOwner);
        };
    }
    Recorder rec;
    eng::Node* back = nullptr;
    eng::Node* front = nullptr;
    eng::EventListenerTouchOneByOne* newOwner = nullptr;
    eng::EventListenerTouchOneByOne* oldOwner = nullptr;
    bool changed = false;
};

TEST_F(QZEventChangeOwnerTest, NewOwnerSeesTheTouchFromItsStartAndTakesItOver)
{
    EXPECT_EQ(qz_eventGetSceneGraphPriorityOneByOneListener(front), oldOwner);
    EXPECT_EQ(qz_eventGetSceneGraphPriorityOneByOneListener(back), newOwner);
    down({10, 100});
    move({10, 120});
    move({10, 130});
    EXPECT_TRUE(changed);
    move({10, 140});
    up({10, 150});
    // At (10,130) the new owner is offered the touch at its start, y 100. Once it accepts, the old
    // owner is cancelled, and the new one gets the previous position 120 and the current 130. From
    // then on the moves and the release go to it alone.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"old began (10,100)", "old moved", "old moved", "new began (10,100)",
                                                   "old cancelled (10,100)", "new moved (10,120)", "new moved (10,130)",
                                                   "new moved (10,140)", "new ended (10,150)"}));
}

TEST_F(QZEventChangeOwnerTest, RefusalLeavesTheTouchWhereItWas)
{
    rec.accept = false;
    down({10, 100});
    move({10, 120});
    move({10, 130});
    EXPECT_FALSE(changed);
    eng::Touch* touch = oldOwner->getClaimedTouches().at(0);
    // To offer the touch from its start its position has to be set back for a while. After a
    // refusal all three positions must be as before, or the old owner would go on from a wrong
    // place.
    EXPECT_EQ(touch->getLocation(), eng::Vec2(10, 130));
    EXPECT_EQ(touch->getPreviousLocation(), eng::Vec2(10, 120));
    EXPECT_EQ(touch->getStartLocation(), eng::Vec2(10, 100));
    up({10, 130});
    EXPECT_EQ(rec.calls.back(), "old ended (10,130)");
}

TEST(QZEventLookup, NodeWithoutListenersHasNone)
{
    // This test has no fixture, so it brings up the engine itself before creating a node.
    eng::HeadlessDriver driver;
    eng::Node* n = eng::Node::create();
    EXPECT_EQ(qz_eventGetSceneGraphPriorityOneByOneListener(n), nullptr);
    EXPECT_EQ(qz_eventGetSceneGraphPriorityOneByOneListener(nullptr), nullptr);
}

} // namespace
