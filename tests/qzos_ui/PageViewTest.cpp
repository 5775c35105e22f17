// Page view: the 70-unit page-turn threshold, long drags, the first and last pages, callbacks,
// inserting and removing pages, and the indicator.
#include "UiTestSupport.h"

#include "qzos/ui/QZPageView.h"

#include <string>
#include <vector>

namespace {

using uitest::UiFixture;

// Four pages of 400 units with a margin of 25 (step 425), the view's lower-left corner at (100, 500).
class QZPageViewTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        pages = QZPageView::create({400, 300});
        pages->setPosition(100, 500);
        pages->appendPage(4);
        pages->pageWillChangeCallback = [this](QZPageView*, int i) { calls.push_back("will " + std::to_string(i)); };
        pages->pageChangedCallback = [this](QZPageView*, int i) { calls.push_back("changed " + std::to_string(i)); };
        scene->addChild(pages);
        driver->step();
    }
    // Drags the container by `units` to the left (negative: to the right): a first move of 7 units
    // starts the drag without moving it, the rest moves it one for one while in range. Then lifts
    // and lets the page settle.
    void dragContainer(float units)
    {
        const float sign = units < 0 ? -1.0f : 1.0f;
        down({500, 650});
        move({500 - 7 * sign, 650});
        moveAlong({500 - 7 * sign, 650}, {500 - 7 * sign - units, 650}, 10.0f);
        up({500 - 7 * sign - units, 650});
        driver->stepSeconds(0.6f);
    }
    float containerX() const { return pages->getInnerContentOffset().x; }

    QZPageView* pages = nullptr;
    std::vector<std::string> calls;
};

TEST_F(QZPageViewTest, PagesAreLaidOutSideBySide)
{
    EXPECT_EQ(pages->getPageCount(), 4);
    EXPECT_FLOAT_EQ(pages->getPageMarginPixels(), 25);
    EXPECT_FLOAT_EQ(pages->getTotalPagesWidth(), 4 * 425 - 25);
    EXPECT_EQ(pages->getInnerContentSize(), eng::Size(1675, 300));
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(pages->getPage(i), nullptr);
        EXPECT_EQ(pages->getPage(i)->getPosition(), eng::Vec2(425.0f * float(i), 0));
        EXPECT_EQ(pages->getPage(i)->getContentSize(), eng::Size(400, 300));
        EXPECT_EQ(pages->getPage(i)->getLocalZOrder(), i);
    }
    EXPECT_EQ(pages->getIndexForContainerX(-600), 1);
    EXPECT_EQ(pages->getIndexForContainerX(-640), 2);
    EXPECT_EQ(pages->getIndexForContainerX(500), -1);
}

TEST_F(QZPageViewTest, ReleaseBeyondSeventyUnitsTurnsThePage)
{
    struct Case {
        float drag;  // container units to the left
        int page;
    } cases[] = {{69, 0}, {70, 0}, {71, 1}, {425, 1}, {1.5f * 425, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        pages->setCurrentPage(0);
        calls.clear();
        dragContainer(c.drag);
        EXPECT_EQ(pages->getPageCurrent(), c.page);
        EXPECT_FLOAT_EQ(containerX(), -425.0f * float(c.page));
        if (c.page == 0)
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, (std::vector<std::string>{"will " + std::to_string(c.page),
                                                       "changed " + std::to_string(c.page)}));
    }
}

TEST_F(QZPageViewTest, FirstAndLastPagesGoNoFurther)
{
    dragContainer(-300);  // right of the first page
    EXPECT_EQ(pages->getPageCurrent(), 0);
    EXPECT_FLOAT_EQ(containerX(), 0);
    pages->setCurrentPage(3);
    calls.clear();
    dragContainer(300);  // left of the last page
    EXPECT_EQ(pages->getPageCurrent(), 3);
    EXPECT_FLOAT_EQ(containerX(), -3 * 425);
    EXPECT_TRUE(calls.empty());
}

TEST_F(QZPageViewTest, DragBackTurnsToThePreviousPage)
{
    pages->setCurrentPage(2);
    dragContainer(-100);
    EXPECT_EQ(pages->getPageCurrent(), 1);
}

TEST_F(QZPageViewTest, MoveToPageAnimatesAndReportsTheChangeAtTheEnd)
{
    calls.clear();
    pages->moveToPage(2);
    EXPECT_EQ(calls, std::vector<std::string>{"will 2"});
    driver->stepSeconds(0.25f);
    EXPECT_LT(containerX(), 0);
    EXPECT_GT(containerX(), -850);
    EXPECT_EQ(pages->getPageCurrent(), 0);
    driver->stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(containerX(), -850);
    EXPECT_EQ(pages->getPageCurrent(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"will 2", "changed 2"}));
}

TEST_F(QZPageViewTest, OneFingerAtATime)
{
    down({300, 650}, 1);
    down({350, 650}, 2);
    EXPECT_EQ(pages->getTouchCount(), 1u);
    up({350, 650}, 2);
    up({300, 650}, 1);
    EXPECT_EQ(pages->getTouchCount(), 0u);
}

TEST_F(QZPageViewTest, InsertingAndRemovingRenumbersThePages)
{
    eng::Node* old1 = pages->getPage(1);
    pages->insertPage(1);
    EXPECT_EQ(pages->getPageCount(), 5);
    EXPECT_EQ(pages->getPage(2), old1);
    EXPECT_EQ(old1->getLocalZOrder(), 2);
    EXPECT_EQ(pages->getPage(2)->getPositionX(), 2 * 425);
    pages->insertPage(9);  // beyond the end: nothing
    EXPECT_EQ(pages->getPageCount(), 5);
    pages->removePage(1);
    EXPECT_EQ(pages->getPage(1), old1);
    EXPECT_EQ(pages->getPageCount(), 4);
    pages->removePage(-1);
    pages->removePage(4);
    EXPECT_EQ(pages->getPageCount(), 4);
}

TEST_F(QZPageViewTest, RemovingTheCurrentLastPageMakesThePreviousOneCurrent)
{
    pages->setCurrentPage(3);
    pages->removePage(3);
    EXPECT_EQ(pages->getPageCount(), 3);
    EXPECT_EQ(pages->getPageCurrent(), 2);
    EXPECT_FLOAT_EQ(containerX(), -850);
    pages->removePage(0);
    pages->removePage(0);
    pages->removePage(0);
    EXPECT_EQ(pages->getPageCount(), 0);
    EXPECT_EQ(pages->getPageCurrent(), 0);
    // No pages: touches are refused.
    down({300, 650});
    EXPECT_EQ(pages->getTouchCount(), 0u);
    up({300, 650});
}

TEST_F(QZPageViewTest, IndicatorHasOneSquarePerPage)
{
    driver->step();
    const size_t withIndicator = driver->renderer().lastFrame().drawCalls;
    pages->indicatorVisible = false;
    driver->step();
    EXPECT_EQ(withIndicator - driver->renderer().lastFrame().drawCalls, 4u);
    EXPECT_EQ(pages->indicatorPosition, eng::Vec2(200, 300.0f / 8));
    EXPECT_FLOAT_EQ(pages->indicatorSpacing, 32);
    EXPECT_FLOAT_EQ(pages->indicatorSize, 12);
    // A view as wide as the design puts the row at 1/8 of the visible height.
    pages->setContentSize({720, 300});
    EXPECT_EQ(pages->indicatorPosition, eng::Vec2(360, 160));
}

} // namespace
