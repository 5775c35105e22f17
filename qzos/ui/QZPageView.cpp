// QZPageView: page bookkeeping, layout, the page-turn rule and the indicator.
#include "qzos/ui/QZPageView.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Renderer.h"
#include "engine/core/Touch.h"
#include "qzos/core/QZGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Tag of the page moves on the container (the scroll view's animated moves use their own).
constexpr int kPageMoveTag = int(0xC0C05004u);
} // namespace

QZPageView::~QZPageView() = default;

QZPageView* QZPageView::create(const eng::Size& viewSize, float marginRatio, const QZSourceSite& site)
{
    auto* view = new QZPageView();
    if (view->init(viewSize, marginRatio)) {
        view->recordCreationSite(site);
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool QZPageView::init(const eng::Size& viewSize, float marginRatio)
{
    // Stored before the base initialisation, so that any layout pass during it already uses this
    // ratio.
    m_marginRatio = marginRatio;
    if (!initWithContentSize(viewSize)) return false;
    direction = HORIZONTAL;
    return true;
}

float QZPageView::getPageWidthPixels() const { return getContentSize().width; }

float QZPageView::getPageMarginPixels() const { return getPageWidthPixels() * m_marginRatio; }

float QZPageView::getPageWidthWithMarginPixels() const { return getPageWidthPixels() + getPageMarginPixels(); }

float QZPageView::getTotalPagesWidth() const
{
    if (m_pageCount <= 0) return 0;
    // The last page has no margin after it: three pages of 320 with ratio 0.0625 have a margin of
    // 20 and take 3 * 340 - 20 = 1000.
    return float(m_pageCount) * getPageWidthWithMarginPixels() - getPageMarginPixels();
}

float QZPageView::getPageX(int i) const { return float(i) * getPageWidthWithMarginPixels(); }

int QZPageView::getIndexForContainerX(float x) const
{
    const float w = getPageWidthWithMarginPixels();
    if (w <= 0) return 0;
    // The container moves left as the index grows, so x is negated and rounded to the nearest
    // page. With a step of 340, x = -500 gives 1.47 + 0.5, cut to page 1. The branch below gives a
    // negative index once x is half a step or more right of page 0, which updateLayout() takes as
    // out of range.
    if (x < 1) return int(std::trunc(-x / w + 0.5f));
    return -int(std::trunc(x / w + 0.5f));
}

eng::Vec2 QZPageView::getPositionOfCenterPage(int i) const
{
    return {-getPageX(i), getInnerContentOffset().y};
}

eng::Node* QZPageView::getPage(int i) const { return m_container ? m_container->getChildByTag(i) : nullptr; }

void QZPageView::appendPage(int n)
{
    if (!m_container) return;
    for (int k = 0; k < n; ++k) {
        eng::Layer* page = eng::Layer::create();
        // The count before the increment is the new page's index, used as both z order and tag;
        // getPage() finds pages by that tag.
        m_container->addChild(page, m_pageCount, m_pageCount);
        ++m_pageCount;
    }
    updateLayout();
}

void QZPageView::insertPage(int i)
{
    if (!m_container || i < 0 || i > m_pageCount) return;
    // Runs from the last page down, so that no two pages share a tag while getPage() searches by
    // it. Inserting at 1 among three pages retags 2 to 3, then 1 to 2, which leaves 1 free for the
    // new page.
    for (int k = m_pageCount - 1; k >= i; --k)
        if (eng::Node* page = getPage(k)) {
            page->setTag(k + 1);
            m_container->reorderChild(page, k + 1);
        }
    m_container->addChild(eng::Layer::create(), i, i);
    ++m_pageCount;
    updateLayout();
}

void QZPageView::removePage(int i)
{
    if (!m_container || i < 0 || i >= m_pageCount) return;
    if (eng::Node* page = getPage(i)) m_container->removeChild(page, true);
    // Runs upwards, the reverse of insertPage(): each page moves into the tag just freed below it.
    for (int k = i + 1; k < m_pageCount; ++k)
        if (eng::Node* page = getPage(k)) {
            page->setTag(k - 1);
            m_container->reorderChild(page, k - 1);
        }
    --m_pageCount;
    // One step is enough, as the count fell by one. With no pages left the current index stays 0.
    if (m_pageCurrent >= m_pageCount && m_pageCurrent > 0) --m_pageCurrent;
    updateLayout();
}

void QZPageView::updateLayout()
{
    if (!m_container) return;
    // The scroll position is saved and put back around the change of inner size, so a new layout
    // does not itself move the view.
    const float keepX = getInnerContentOffset().x;
    const eng::Size view = getContentSize();
    setInnerContentSize({getTotalPagesWidth(), view.height});
    m_container->setPositionX(keepX);
    for (int i = 0; i < m_pageCount; ++i)
        if (eng::Node* page = getPage(i)) {
            page->setContentSize(view);
            page->setPosition(getPageX(i), 0);
        }
    // Only a container lying outside the pages is corrected here. Within range, both its position
    // and m_pageCurrent stay as they are. Without pages, index 0 already counts as past the end,
    // which resets both to 0.
    const int i = getIndexForContainerX(m_container->getPositionX());
    if (i < 0) {
        m_pageCurrent = 0;
        m_container->setPositionX(-getPageX(0));
    } else if (i >= m_pageCount) {
        m_pageCurrent = m_pageCount > 0 ? m_pageCount - 1 : 0;
        m_container->setPositionX(-getPageX(m_pageCurrent));
    }
}

void QZPageView::setContentSize(const eng::Size& size)
{
    QZScrollView::setContentSize(size);
    updateLayout();
    // A view matching the design size in either dimension takes its indicator place from qz_vsAt;
    // others use their own size, so 320x400 gives (160, 50). Every resize overwrites
    // indicatorPosition, spacing and size, so custom values must be set after it.
    if (size.width == qz_dsWidth() || size.height == qz_dsHeight())
        indicatorPosition = qz_vsAt(0.5f, 0.125f);
    else
        indicatorPosition = {size.width / 2, size.height / 8};
    indicatorSpacing = 32.0f;
    indicatorSize = 12.0f;
}

void QZPageView::moveContainerTo(const eng::Vec2& position, std::function<void()> then)
{
    // Stopping an unfinished move also drops its closing callback, so at most one page move is
    // ever pending.
    m_container->stopAllActionsByTag(kPageMoveTag);
    eng::FiniteTimeAction* move = eng::MoveTo::create(PAGE_MOVE_SECONDS, position);
    eng::Action* action = then ? static_cast<eng::Action*>(eng::Sequence::create(move, eng::CallFunc::create(std::move(then))))
                               : static_cast<eng::Action*>(move);
    // The tag sits on the whole sequence, so stopping by tag ends the move and its callback
    // together.
    action->setTag(kPageMoveTag);
    m_container->runAction(action);
}

void QZPageView::moveToPage(int i)
{
    if (!m_container) return;
    stopScroll();
    m_container->stopAllActions();
    if (pageWillChangeCallback) pageWillChangeCallback(this, i);
    // m_pageCurrent changes only on arrival; until then getPageCurrent() still reports the old
    // page, and a move that is stopped early leaves it there. The index is used unchecked, so
    // callers must pass an existing page.
    moveContainerTo(getPositionOfCenterPage(i), [this, i] {
        m_pageCurrent = i;
        if (pageChangedCallback) pageChangedCallback(this, i);
    });
}

void QZPageView::setCurrentPage(int i)
{
    if (!m_container) return;
    stopScroll();
    m_container->stopAllActions();
    // Same order as in moveToPage(), but both callbacks run before this call returns, and
    // m_pageCurrent is already new when the second one runs.
    if (pageWillChangeCallback) pageWillChangeCallback(this, i);
    m_container->setPosition(getPositionOfCenterPage(i));
    m_pageCurrent = i;
    if (pageChangedCallback) pageChangedCallback(this, i);
}

bool QZPageView::onTouchBegan(eng::Touch* touch, eng::Event* event)
{
    if (m_pageCount <= 0 || m_trackedTouch) return false;
    if (!QZScrollView::onTouchBegan(touch, event)) return false;
    // Once the touch is accepted, running moves are halted so they do not pull against the finger.
    // A page move caught midway never reports its change; settle() later measures from the page
    // that was current before it.
    stopAnimatedScrollQuietly();
    if (m_container) m_container->stopAllActionsByTag(kPageMoveTag);
    m_trackedTouch = touch;
    m_touchStart = touch->getLocation();
    return true;
}

void QZPageView::onTouchMoved(eng::Touch* touch, eng::Event* event)
{
    if (touch != m_trackedTouch) return;
    QZScrollView::onTouchMoved(touch, event);
}

void QZPageView::onTouchEnded(eng::Touch* touch, eng::Event* event)
{
    if (touch != m_trackedTouch) return;
    // The base handles the release first; settle() then stops any scroll this started, so that
    // only the page move runs on.
    QZScrollView::onTouchEnded(touch, event);
    settle(touch);
}

void QZPageView::onTouchCancelled(eng::Touch* touch, eng::Event* event)
{
    if (touch != m_trackedTouch) return;
    QZScrollView::onTouchCancelled(touch, event);
    // A cancelled touch settles like a released one, otherwise the view could rest between two
    // pages.
    settle(touch);
}

void QZPageView::settle(eng::Touch*)
{
    // Cleared before the early return below, as a touch left here would make onTouchBegan() refuse
    // all later ones.
    m_trackedTouch = nullptr;
    stopScroll();
    if (!m_container || m_pageCount <= 0) return;
    const float step = getPageWidthWithMarginPixels();
    // How far the container stands from the current page's place, positive when dragged right,
    // towards earlier pages. On page 1 with a step of 340, an offset of -240 gives 100, which is
    // over 70, so ceil(100 / 340) = 1 turns back to page 0. A drag of 400 would turn two pages,
    // and one of exactly 70 turns none.
    const float delta = getPageX(m_pageCurrent) + getInnerContentOffset().x;
    int target = m_pageCurrent;
    if (delta > PAGE_TURN_DISTANCE)
        target = m_pageCurrent - int(std::ceil(delta / step));
    else if (delta < -PAGE_TURN_DISTANCE)
        target = m_pageCurrent + int(std::ceil(-delta / step));
    // Dragging beyond the first or last page thus springs back to it. The check above guarantees
    // at least one page, which keeps the bounds in order.
    target = std::clamp(target, 0, m_pageCount - 1);
    if (target == m_pageCurrent) {
        // Returning to the same page is no change, so neither callback runs.
        moveContainerTo({-getPageX(m_pageCurrent), 0}, {});
        return;
    }
    if (pageWillChangeCallback) pageWillChangeCallback(this, target);
    moveContainerTo({-getPageX(target), 0}, [this, target] {
        m_pageCurrent = target;
        if (pageChangedCallback) pageChangedCallback(this, target);
    });
}

void QZPageView::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    QZScrollView::visit(renderer, parentTransform, parentFlags);
    if (indicatorVisible && m_pageCount > 0) drawIndicator(renderer);
}

void QZPageView::drawIndicator(eng::Renderer& renderer)
{
    const eng::AffineTransform world = getNodeToWorldTransform();
    const float half = indicatorSize / 2;
    for (int i = 0; i < m_pageCount; ++i) {
        // Centres the row on indicatorPosition.x and takes each square's left edge. Three squares
        // with spacing 32 and size 12 around x = 160 have centres 128, 160 and 192, and left edges
        // 122, 154 and 186.
        const float x = indicatorPosition.x + (float(i) - float(m_pageCount - 1) / 2) * indicatorSpacing - half;
        const float y = indicatorPosition.y - half;
        const eng::Color4F& c = i == m_pageCurrent ? indicatorCurrentColor : indicatorColor;
        // Adding 0.5 rounds to nearest instead of cutting off; components must lie within 0 to 1
        // to fit a byte.
        const eng::Color4B colour(uint8_t(c.r * 255 + 0.5f), uint8_t(c.g * 255 + 0.5f), uint8_t(c.b * 255 + 0.5f),
                                  uint8_t(c.a * 255 + 0.5f));
        eng::Vertex quad[4];
        const eng::Vec2 corners[4] = {{x, y}, {x + indicatorSize, y}, {x, y + indicatorSize},
                                      {x + indicatorSize, y + indicatorSize}};
        // The corners are computed in the view's space, so the world transform makes the squares
        // follow the view, not the scrolled container.
        for (int k = 0; k < 4; ++k) quad[k] = {world.apply(corners[k]), colour, {0, 0}};
        renderer.drawQuad(nullptr, quad, eng::BlendFunc::alphaNonPremultiplied());
    }
}

void QZPageView::assignStackLevel(int level) { QZScrollView::assignStackLevel(level); }

void QZPageView::assignFileLine(const std::string& file, int line) { QZScrollView::assignFileLine(file, line); }
