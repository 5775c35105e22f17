// QZPageView: a horizontal scroll view of equal-width pages with a margin between them. A released
// drag of more than 70 units turns the page (several for a long drag), change callbacks report it,
// and a row of squares shows the current page.
#pragma once

#include "engine/math/Color.h"
#include "qzos/ui/QZScrollView.h"

#include <functional>

class QZPageView : public QZScrollView {
public:
    // A release this far (units) from the current page's place turns the page.
    static constexpr float PAGE_TURN_DISTANCE = 70.0f;
    // Seconds of the move onto a page.
    static constexpr float PAGE_MOVE_SECONDS = 0.5f;

    std::function<void(QZPageView*, int)> pageChangedCallback;
    std::function<void(QZPageView*, int)> pageWillChangeCallback;
    bool indicatorVisible = true;
    eng::Color4F indicatorColor{150 / 255.0f, 150 / 255.0f, 150 / 255.0f, 1.0f};
    eng::Color4F indicatorCurrentColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Centre of the row of squares, in the view's space.
    eng::Vec2 indicatorPosition;
    float indicatorSpacing = 32.0f;
    float indicatorSize = 12.0f;

    // Autoreleased; `marginRatio` is the margin between pages as a fraction of the page width.
    // The caller is recorded as the creation site of the developer hint.
    static QZPageView* create(const eng::Size& viewSize, float marginRatio = 0.0625f, const QZSourceSite& site = QZSourceSite::current());
    bool init(const eng::Size& viewSize, float marginRatio);

    // Adds n empty pages (engine layers) at the end; each page's tag and z order are its index.
    void appendPage(int n);
    // A new page at index i (i ≤ page count); later pages move up by one.
    void insertPage(int i);
    // Removes page i (0 ≤ i < page count); later pages move down by one; a current page past the new
    // end becomes the last one.
    void removePage(int i);
    eng::Node* getPage(int i) const;

    int getPageCount() const { return m_pageCount; }
    int getPageCurrent() const { return m_pageCurrent; }
    float getPageMarginRadio() const { return m_marginRatio; }
    float getPageWidthPixels() const;
    float getPageMarginPixels() const;
    float getPageWidthWithMarginPixels() const;
    // count × (width + margin) − margin; 0 without pages.
    float getTotalPagesWidth() const;
    float getPageX(int i) const;
    // The page whose place is nearest to a container x.
    int getIndexForContainerX(float x) const;
    eng::Vec2 getPositionOfCenterPage(int i) const;

    // Animated (0.5 s) or immediate change to page i, with both callbacks.
    void moveToPage(int i);
    void setCurrentPage(int i);

    // Lays the pages out again after a change of pages or view size.
    void updateLayout();

    void setContentSize(const eng::Size& size) override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    // One finger at a time; the pages need at least one page.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // After the scroll view's own handling: snaps to the page the drag points to.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    void assignStackLevel(int level) override;
    void assignFileLine(const std::string& file, int line) override;

protected:
    QZPageView() = default;
    ~QZPageView() override;

private:
    void settle(eng::Touch* touch);
    void moveContainerTo(const eng::Vec2& position, std::function<void()> then);
    void drawIndicator(eng::Renderer& renderer);

    int m_pageCount = 0;
    int m_pageCurrent = 0;
    float m_marginRatio = 0.0625f;
    eng::Touch* m_trackedTouch = nullptr;  // alive while tracked
    eng::Vec2 m_touchStart;
};
