// QZScrollView: offsets and limits, dragging with the rubber band, coasting, relocation onto the
// range and the pages, page scales, zoom, and clipped drawing.
#include "qzos/ui/QZScrollView.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/core/Touch.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZRectHint.h"
#include "qzos/ui/QZScissorBox.h"

#include <algorithm>
#include <cmath>

namespace {

// Tag of the container's animated move.
constexpr int kAnimatedScrollTag = int(0xC0C05003u);
// The coast and the animated move tick under separate schedule keys, so that either can be stopped
// without the other. The zoom key is the one updateTweenAction() compares with.
constexpr const char* kCoastKey = "QZScrollView.coast";
constexpr const char* kAnimatedKey = "QZScrollView.animated";
constexpr const char* kZoomKey = "zoomScale";

// The lower limit wins when the limits are crossed: clampf(5, 100, 0) takes min(5, 0) = 0, then
// max(100, 0) = 100.
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

bool outside(float v, float lo, float hi) { return v < lo || v > hi; }

// (GL view x scale + y scale) / 2: pixels per design unit.
float viewPixelScale()
{
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    return view ? (view->getScaleX() + view->getScaleY()) / 2 : 1.0f;
}

} // namespace

QZScrollView::QZScrollView() = default;

QZScrollView::~QZScrollView() = default;

QZScrollView* QZScrollView::create(const QZSourceSite& site)
{
    auto* view = new QZScrollView();
    if (view->init()) {
        view->recordCreationSite(site);
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

QZScrollView* QZScrollView::create(const eng::Size& viewSize, const QZSourceSite& site)
{
    auto* view = new QZScrollView();
    if (view->initWithContentSize(viewSize)) {
        view->recordCreationSite(site);
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool QZScrollView::init() { return initWithContentSize({200, 200}); }

bool QZScrollView::initWithContentSize(const eng::Size& viewSize)
{
    if (!eng::Layer::init()) return false;
    QZLayer* container = QZLayer::create();
    if (!container) return false;
    container->assignStackLevel(-1);  // the view's own outline stands for it
    container->setContentSize(viewSize);
    setContainer(container);
    // Follows setContainer() because the insets worked out there still lack the new view size;
    // this call stores the size and works them out again.
    setContentSize(viewSize);
    // A layer is placed by its lower-left corner.
    const eng::Vec2 centre = qz_vsAt(0.5f, 0.5f);
    setPosition(centre.x - viewSize.width / 2, centre.y - viewSize.height / 2);
    // Touches are not swallowed, so other listeners can receive them as well.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    direction = BOTH;
    bounceEnabled = true;
    clippingToBounds = true;
    pagingEnabled = false;
    centerPageScale = sidePageScale = 1.0f;
    minZoomScale = maxZoomScale = 1.0f;
    m_touches.clear();
    m_touchLength = 0;
    m_dragging = m_touchMoved = false;
    return true;
}

void QZScrollView::setContainer(QZLayer* node)
{
    if (!node) return;
    // Removing the children may drop the last reference to the node when it is already the
    // container or a child of this view; the hold keeps it alive until it is added again.
    eng::RefPtr<QZLayer> hold(node);
    removeAllChildrenWithCleanup(true);
    m_container = node;
    // With the anchor at (0, 0) and respected, the container's position is its lower-left corner
    // at any scale. The offset limits are computed on that basis.
    node->ignoreAnchorPointForPosition(false);
    node->setAnchorPoint({0, 0});
    eng::Layer::addChild(node, node->getLocalZOrder(), node->getTag());
    updateInsets();
}

// Whatever callers add goes into the container and scrolls with it. Only the container itself, or
// a child added before there is one, becomes a direct child of the view.
void QZScrollView::addChild(eng::Node* child, int localZOrder, int tag)
{
    if (m_container && child != m_container.get())
        m_container->addChild(child, localZOrder, tag);
    else
        eng::Layer::addChild(child, localZOrder, tag);
}

// Routes exactly as the overload with a tag does; change the two together.
void QZScrollView::addChild(eng::Node* child, int localZOrder, const std::string& name)
{
    if (m_container && child != m_container.get())
        m_container->addChild(child, localZOrder, name);
    else
        eng::Layer::addChild(child, localZOrder, name);
}

void QZScrollView::setContentSize(const eng::Size& size)
{
    // The view's content size is the visible window. The size of what scrolls inside it belongs to
    // the container and is set with setInnerContentSize().
    m_viewSize = size;
    eng::Layer::setContentSize(size);
    updateInsets();
}

const eng::Size& QZScrollView::getContentSize() const { return m_viewSize; }

// The offset at which the content's upper right corner meets that of the view. A view 200 high
// over content 500 high gives -300 at scale 1 and -800 at scale 2; content smaller than the view
// gives a positive value.
eng::Vec2 QZScrollView::getMinContainerOffset() const
{
    if (!m_container) return {0, 0};
    const eng::Size c = m_container->getContentSize();
    return {m_viewSize.width - c.width * m_container->getScaleX(),
            m_viewSize.height - c.height * m_container->getScaleY()};
}

void QZScrollView::updateInsets()
{
    if (!m_container) return;
    // The insets widen the offset range by a share of the view's size and bound how far a coast
    // may overshoot. They depend on the view's size and on the container's size and scale, so a
    // change to any of these has to be followed by this method.
    const eng::Vec2 grow(m_viewSize.width * INSET_RATIO, m_viewSize.height * INSET_RATIO);
    m_maxInset = getMaxContainerOffset() + grow;
    m_minInset = getMinContainerOffset() - grow;
}

void QZScrollView::setInnerContentSize(const eng::Size& size)
{
    if (!m_container) return;
    m_container->setContentSize(size);
    updateInsets();
    // Starts at the top of the content: a view 200 high with content 500 high is placed at y =
    // -300, where the two top edges meet at scale 1.
    setInnerContentOffset({0, m_viewSize.height - size.height}, false, false);
}

eng::Size QZScrollView::getInnerContentSize() const { return m_container ? m_container->getContentSize() : eng::Size{}; }

eng::Vec2 QZScrollView::getInnerContentOffset() const { return m_container ? m_container->getPosition() : eng::Vec2{}; }

eng::Vec2 QZScrollView::clampToOffsets(const eng::Vec2& p) const
{
    const eng::Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
    return {clampf(p.x, lo.x, hi.x), clampf(p.y, lo.y, hi.y)};
}

void QZScrollView::setInnerContentOffset(const eng::Vec2& offset, bool animated, bool notify)
{
    if (!m_container) return;
    if (animated) {
        // The notify flag plays no part here: the action sequence itself reports the end when the
        // move is over.
        setContentOffsetInDuration(offset, ANIMATION_SECONDS);
        return;
    }
    // With bounce on, the offset is taken as it is, even beyond the range; bringing it back is
    // left to relocateContainer().
    const eng::Vec2 target = bounceEnabled ? offset : clampToOffsets(offset);
    // A callback may release the view, and members are still read after each one.
    eng::RefPtr<eng::Ref> hold(this);
    m_container->setPosition(target);
    // Cancels a running animated move, which would otherwise overwrite this position on its next
    // step. The false leaves the end report to the notify test below.
    stoppedAnimatedScroll(false);
    if (scrollCallback) scrollCallback(this);
    if (notify && scrollEndCallback) scrollEndCallback(this);
    if (pagingEnabled) updatePageScales();
}

void QZScrollView::setContentOffsetInDuration(const eng::Vec2& offset, float seconds)
{
    if (!m_container) return;
    // A new move replaces the one under way; two at once would both set the position.
    m_container->stopAllActionsByTag(kAnimatedScrollTag);
    eng::Action* move = eng::Sequence::create(eng::MoveTo::create(seconds, offset),
                                              eng::CallFunc::create([this] { stoppedAnimatedScroll(true); }));
    move->setTag(kAnimatedScrollTag);
    m_container->runAction(move);
    // The action moves the container, while this tick runs beside it to report the scrolling and
    // refresh the page scales. The callback closing the sequence removes the tick.
    schedule([this](float dt) { performedAnimatedScroll(dt); }, kAnimatedKey);
}

void QZScrollView::performedAnimatedScroll(float)
{
    // A finger has taken over, so the reports stop here; onTouchMoved() makes its own.
    if (m_dragging) {
        unschedule(kAnimatedKey);
        return;
    }
    if (pagingEnabled) updatePageScales();
    if (scrollCallback) scrollCallback(this);
}

// Ends a move without calling back, for a touch that interrupts it. The coast has its own key and
// is not affected.
void QZScrollView::stopAnimatedScrollQuietly()
{
    if (m_container) m_container->stopAllActionsByTag(kAnimatedScrollTag);
    unschedule(kAnimatedKey);
}

void QZScrollView::stoppedAnimatedScroll(bool notifyEnd)
{
    stopAnimatedScrollQuietly();
    if (scrollCallback) scrollCallback(this);
    if (notifyEnd && scrollEndCallback) scrollEndCallback(this);
}

bool QZScrollView::isCoasting() const { return isScheduled(kCoastKey); }

void QZScrollView::stopScroll() { unschedule(kCoastKey); }

// ---- zoom -----------------------------------------------------------------------------------------

float QZScrollView::getZoomScale() const { return m_container ? m_container->getScaleX() : 1.0f; }

void QZScrollView::setZoomScale(float scale)
{
    // Only the x scale is compared, as setScale() below gives both axes the same value.
    if (!m_container || m_container->getScaleX() == scale) return;
    eng::Vec2 centreWorld;
    if (m_touchLength != 0.0f)
        centreWorld = convertToWorldSpace(m_touchPoint);
    else
        centreWorld = convertToWorldSpace({m_viewSize.width / 2, m_viewSize.height / 2});
    // Remembers which content point lies under the pivot, so that the offset can bring it back
    // after scaling. In a view 200 wide with the container at 0, going from scale 1 to 2 moves
    // content point 100 from 100 to 200; the shift of -100 puts the container at -100 and the
    // point at 100 again.
    const eng::Vec2 inContainer = m_container->convertToNodeSpace(centreWorld);
    m_container->setScale(clampf(scale, minZoomScale, maxZoomScale));
    updateInsets();
    const eng::Vec2 movedWorld = m_container->convertToWorldSpace(inContainer);
    // Runs between the scaling and the correction of the offset, so the callback sees the new
    // scale with the old position.
    if (zoomCallback) zoomCallback(this);
    // The point under the centre stays there; the shift is measured in the view's own space.
    const eng::Vec2 shift = convertToNodeSpace(centreWorld) - convertToNodeSpace(movedWorld);
    setInnerContentOffset(m_container->getPosition() + shift, false, false);
}

void QZScrollView::setZoomScale(float scale, bool animated)
{
    if (animated)
        setZoomScaleInDuration(scale, ANIMATION_SECONDS);
    else
        setZoomScale(scale);
}

void QZScrollView::setZoomScaleInDuration(float scale, float seconds)
{
    // A duration of zero or less applies the scale at once, without a tween.
    if (seconds <= 0) {
        setZoomScale(scale);
        return;
    }
    if (scale == getZoomScale()) return;
    // The tag is also that of the container's move, but the tween runs on the view itself, so this
    // line stops only an earlier zoom.
    stopActionByTag(kAnimatedScrollTag);
    eng::Action* tween = eng::ActionTween::create(seconds, kZoomKey, getZoomScale(), scale);
    tween->setTag(kAnimatedScrollTag);
    runAction(tween);
}

// Receives each step of the zoom tween and passes it through setZoomScale(), so every step keeps
// the limits and the pivot.
void QZScrollView::updateTweenAction(float value, const std::string& key)
{
    if (key == kZoomKey) setZoomScale(value);
}

// ---- touches ----------------------------------------------------------------------------------------

void QZScrollView::onEnter()
{
    eng::Layer::onEnter();
    // Registered on entering and removed in onExit(), because the handler captures this view and
    // must not outlast its time in the scene.
    m_wheelListener = eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        eng::EVENT_MOUSE_WHEEL, [this](eng::EventCustom* e) {
            const auto* w = static_cast<const eng::MouseWheel*>(e->getUserData());
            if (w) onMouseWheel(w->location, w->dx, w->dy);
        });
}

void QZScrollView::onExit()
{
    if (m_wheelListener) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(m_wheelListener);
    m_wheelListener = nullptr;
    eng::Layer::onExit();
}

void QZScrollView::onMouseWheel(const eng::Vec2& at, float dx, float dy)
{
    // The wheel is ignored while a finger is down, so the two never move the container against
    // each other.
    if (!m_container || !isTouchEnabled() || !m_touches.empty() || !getViewRect().containsPoint(at)) return;
    // The visible flag is each node's own, so a hidden ancestor is found only by walking up.
    for (const eng::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return;
    // Up shows what lies above: the container moves down. A view that scrolls sideways only
    // takes the wheel's turn as a sideways one as well.
    eng::Vec2 move;
    if (direction == HORIZONTAL) move = {(dx != 0 ? dx : dy) * WHEEL_STEP, 0};
    else if (direction == VERTICAL) move = {0, -dy * WHEEL_STEP};
    else move = {dx * WHEEL_STEP, -dy * WHEEL_STEP};
    if (move == eng::Vec2()) return;
    stopScroll();
    // Clamped even when bounce is on: no finger is lifted after a wheel step, so nothing would
    // bring the content back from beyond an edge.
    const eng::Vec2 to = clampToOffsets(getInnerContentOffset() + move);
    // Each step counts as a finished scroll and reports its end; at an edge, where nothing
    // changes, no callback runs.
    if (to != getInnerContentOffset()) setInnerContentOffset(to, false, true);
}

void QZScrollView::setTouchEnabled(bool enabled)
{
    eng::Layer::setTouchEnabled(enabled);
    // Forgets a gesture in progress. A touch left in the list would block the wheel and count as a
    // finger in the next gesture.
    if (!enabled) {
        m_dragging = false;
        m_touchMoved = false;
        m_touches.clear();
    }
}

eng::Rect QZScrollView::getViewRect() const
{
    eng::Vec2 origin = convertToWorldSpace({0, 0});
    float sx = getScaleX(), sy = getScaleY();
    // The size uses the product of the scales up the parent chain, while the origin comes from the
    // full transform. The result is an upright rectangle: rotation does not enter into its size.
    for (const eng::Node* p = getParent(); p; p = p->getParent()) {
        sx *= p->getScaleX();
        sy *= p->getScaleY();
    }
    // A mirrored view extends to the left of its origin: origin 200, width 100 and scale -1 become
    // origin 100 with width 100.
    if (sx < 0) {
        origin.x += m_viewSize.width * sx;
        sx = -sx;
    }
    if (sy < 0) {
        origin.y += m_viewSize.height * sy;
        sy = -sy;
    }
    return {origin.x, origin.y, m_viewSize.width * sx, m_viewSize.height * sy};
}

bool QZScrollView::isTracked(const eng::Touch* touch) const
{
    return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}

bool QZScrollView::onTouchBegan(eng::Touch* touch, eng::Event*)
{
    // Once a drag has moved, further fingers are refused, so a pan cannot turn into a pinch. Up to
    // three touches are tracked, but the third neither drags nor zooms.
    if (!isVisible() || m_touches.size() >= 3 || m_touchMoved) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    if (isTracked(touch)) return false;
    m_touches.push_back(touch);
    if (m_touches.size() == 1) {
        stopAnimatedScrollQuietly();
        m_touchPoint = convertTouchToNodeSpace(touch);
        m_touchMoved = false;
        // Also ends a coast: deaccelerateScrolling() unschedules itself when it finds this flag
        // set.
        m_dragging = true;
        m_scrollDistance = {0, 0};
        m_touchLength = 0;
    } else if (m_touches.size() == 2) {
        stopAnimatedScrollQuietly();
        // The midpoint in the view's space is the pivot setZoomScale() uses while the pinch length
        // is not 0. The length itself is measured in the container's space.
        m_touchPoint = (convertTouchToNodeSpace(m_touches[0]) + convertTouchToNodeSpace(m_touches[1])) * 0.5f;
        m_touchLength = m_container->convertTouchToNodeSpace(m_touches[0])
                            .distance(m_container->convertTouchToNodeSpace(m_touches[1]));
        // Stays off until all fingers are up and a new first touch lands, so the finger left over
        // from a pinch does not pan.
        m_dragging = false;
    }
    return true;
}

void QZScrollView::onTouchMoved(eng::Touch* touch, eng::Event*)
{
    if (!isVisible() || !isTracked(touch) || !m_container) return;
    if (m_touches.size() == 1 && m_dragging) {
        const eng::Vec2 newPoint = convertTouchToNodeSpace(touch);
        eng::Vec2 move = newPoint - m_touchPoint;
        const eng::Vec2 pos = m_container->getPosition();
        const eng::Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
        // The length is taken before the rubber band damps the move, so the threshold below
        // measures the finger's real travel.
        float length = 0;
        switch (direction) {
        case VERTICAL:
            length = move.y;
            if (outside(pos.y, lo.y, hi.y)) move.y *= RUBBER_BAND;
            break;
        case HORIZONTAL:
            length = move.x;
            if (outside(pos.x, lo.x, hi.x)) move.x *= RUBBER_BAND;
            break;
        default:
            length = std::sqrt(move.x * move.x + move.y * move.y);
            if (outside(pos.x, lo.x, hi.x)) move.x *= RUBBER_BAND;
            if (outside(pos.y, lo.y, hi.y)) move.y *= RUBBER_BAND;
            break;
        }
        if (!m_touchMoved) {
            // Travel is converted to inches: 10 units at 2 pixels per unit on a 160 DPI screen are
            // 0.125 inch. The start point is left alone on this return, so slow small moves add up
            // until they pass the threshold.
            if (std::fabs(length * viewPixelScale() / eng::GLView::getDPI()) < DRAG_THRESHOLD_INCHES) return;
            // The travel used up by the threshold is dropped; otherwise the content would jump by
            // that much when the drag begins.
            move = {0, 0};
        }
        m_touchPoint = newPoint;
        m_touchMoved = true;
        if (direction == HORIZONTAL) move.y = 0;
        if (direction == VERTICAL) move.x = 0;
        // The last step becomes the speed of the coast that follows the release.
        m_scrollDistance = move;
        setInnerContentOffset(pos + move, false, false);
    } else if (m_touches.size() == 2 && !m_dragging && m_touchLength != 0.0f) {
        const float length = m_container->convertTouchToNodeSpace(m_touches[0])
                                 .distance(m_container->convertTouchToNodeSpace(m_touches[1]));
        // Measuring in the container's space cancels out the zoom already applied. Fingers 100
        // apart at scale 1 and spread to 150 give 1.5; at the next event, still 150 apart, they
        // measure 100 in the container, and 1.5 * 100 / 100 leaves the scale at 1.5.
        setZoomScale(getZoomScale() * length / m_touchLength);
    }
}

void QZScrollView::endTouch(eng::Touch* touch)
{
    if (!isVisible() || !isTracked(touch)) return;
    // The end callback may release the view while this method is still running.
    eng::RefPtr<eng::Ref> hold(this);
    // Tested before the touch is erased and the flags are cleared, since it needs both. Only a
    // drag that passed the threshold coasts, not a tap.
    if (m_touches.size() == 1 && m_touchMoved)
        schedule([this](float dt) { deaccelerateScrolling(dt); }, kCoastKey);
    m_touches.erase(std::find(m_touches.begin(), m_touches.end(), touch));
    if (m_touches.empty()) {
        m_dragging = false;
        m_touchMoved = false;
    }
    // Reports an end for each finger lifted, a tap included. A coast may still follow, which
    // isCoasting() tells.
    stoppedAnimatedScroll(true);
}

void QZScrollView::onTouchEnded(eng::Touch* touch, eng::Event*) { endTouch(touch); }

void QZScrollView::onTouchCancelled(eng::Touch* touch, eng::Event*) { endTouch(touch); }

// ---- coasting and relocation ---------------------------------------------------------------------------

void QZScrollView::deaccelerateScrolling(float)
{
    if (m_dragging || !m_container) {
        unschedule(kCoastKey);
        return;
    }
    eng::RefPtr<eng::Ref> hold(this);
    // Moves by the last drag step; the step is reduced only afterwards, so the first tick runs at
    // full speed.
    eng::Vec2 pos = m_container->getPosition() + m_scrollDistance;
    eng::Vec2 lo, hi;
    bool onEdges = false;
    if (bounceEnabled) {
        lo = m_minInset;
        hi = m_maxInset;
        // Never further past an edge than the inset allows.
        pos = {clampf(pos.x, lo.x, hi.x), clampf(pos.y, lo.y, hi.y)};
    } else {
        lo = getMinContainerOffset();
        hi = getMaxContainerOffset();
        pos = clampToOffsets(pos);
        // Without bounce the coast stops early only when both axes are at an edge, so a diagonal
        // one goes on along the free axis. An axis with no room, where both limits are equal,
        // always counts as at its edge.
        const bool xEdge = pos.x <= lo.x || pos.x >= hi.x;
        const bool yEdge = pos.y <= lo.y || pos.y >= hi.y;
        onEdges = xEdge && yEdge;
    }
    m_scrollDistance *= DECELERATION;
    // Has to come before the relocation: setting an offset cancels animated moves and would stop
    // the one started below.
    setInnerContentOffset(pos, false, false);
    // One unit or less per tick on both axes counts as standing still.
    const bool slow = std::fabs(m_scrollDistance.x) <= 1 && std::fabs(m_scrollDistance.y) <= 1;
    // Held at the inset above, so reaching it counts as going beyond it.
    const bool beyond = bounceEnabled && (pos.x <= lo.x || pos.x >= hi.x || pos.y <= lo.y || pos.y >= hi.y);
    if (slow || beyond || onEdges) {
        unschedule(kCoastKey);
        relocateContainer(true);
    }
}

// The distance between neighbouring pages, taking each child of the container as a page. Three
// pages in content 600 wide and a view 200 wide give (600 - 200) / 2 = 200. It is 0 with fewer
// than two children and negative when the content is smaller than the view, so callers go on only
// with a positive step.
float QZScrollView::pageStep() const
{
    if (!m_container) return 0;
    const size_t c = m_container->getChildrenCount();
    if (c < 2) return 0;
    const eng::Size size = m_container->getContentSize();
    if (direction == VERTICAL)
        return (size.height * m_container->getScaleY() - m_viewSize.height) / float(c - 1);
    return (size.width * m_container->getScaleX() - m_viewSize.width) / float(c - 1);
}

void QZScrollView::relocateContainer(bool animated)
{
    if (!m_container) return;
    const eng::Vec2 old = m_container->getPosition();
    const eng::Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
    eng::Vec2 p = old;
    // Only an axis the view scrolls along is brought back into range; the other keeps its
    // position.
    if (direction != VERTICAL) p.x = clampf(p.x, lo.x, hi.x);
    if (direction != HORIZONTAL) p.y = clampf(p.y, lo.y, hi.y);
    const float step = pageStep();
    // Snaps to the nearest page. With a step of 200, x = -290 gives trunc(1.95) = 1 and lands on
    // -200, while -310 gives trunc(2.05) = 2 and lands on -400. Vertical pages are counted from
    // the lowest offset, which shows the top of the content.
    if (pagingEnabled && step > 0) {
        if (direction == HORIZONTAL)
            p.x = 0 - std::trunc((0 - p.x) / step + 0.5f) * step;
        else if (direction == VERTICAL)
            p.y = lo.y + std::trunc((p.y - lo.y) / step + 0.5f) * step;
    }
    // Content already in place starts no move and causes no callback.
    if (p != old) setInnerContentOffset(p, animated, false);
}

void QZScrollView::updatePageScales()
{
    if (!pagingEnabled || !m_container || m_container->getChildrenCount() < 2) return;
    if (direction == BOTH) return;
    const float step = pageStep();
    // All pages go back to the side scale first, so the page that was central before needs no
    // record; the nearest one is then enlarged.
    for (eng::Node* child : m_container->getChildren()) child->setScale(sidePageScale);
    if (step <= 0) return;
    const eng::Vec2 lo = getMinContainerOffset(), hi = getMaxContainerOffset();
    int k = 0;
    float position = 0, pageOffset = 0;
    if (direction == HORIZONTAL) {
        // Clamped so that the overshoot of a bounce neither picks a page past the ends nor shrinks
        // the first or last one.
        position = clampf(m_container->getPositionX(), lo.x, hi.x);
        k = int(std::trunc((0 - position) / step + 0.5f));
        pageOffset = 0 - float(k) * step;
    } else {
        position = clampf(m_container->getPositionY(), lo.y, hi.y);
        k = int(std::trunc((position - lo.y) / step + 0.5f));
        pageOffset = lo.y + float(k) * step;
    }
    const float distance = std::fabs(position - pageOffset);
    // Runs from 0 with the page exactly in place to 1 halfway to the next. With step 200, side
    // scale 1.0, centre scale 1.2 and position -250, page 1 rests at -200, so the distance is 50,
    // e is 0.5 and the page gets 1.1.
    const float e = clampf(distance / (step / 2), 0, 1);
    // Halfway between two pages neither is central, and both keep the side scale.
    if (distance >= step / 2) return;
    eng::Node* page = nullptr;
    // The callback can map a page number to some other node, or return null to scale none. Its
    // number is passed unchecked, while the default lookup checks it against the children.
    if (pageNodeCallback)
        page = pageNodeCallback(this, k);
    else if (k >= 0 && size_t(k) < m_container->getChildrenCount())
        page = m_container->getChildren()[size_t(k)];
    if (page) page->setScale(sidePageScale + (centerPageScale - sidePageScale) * (1 - e));
}

// ---- queries and aids ----------------------------------------------------------------------------------

bool QZScrollView::isNodeVisible(eng::Node* node) const
{
    if (!node || !m_container) return false;
    const float zoom = getZoomScale();
    const eng::Vec2 offset = m_container->getPosition();
    // The window in the container's own units: at offset -300 and zoom 2, a view 200 wide shows
    // the 100 units starting at 150.
    const eng::Rect visible(-offset.x / zoom, -offset.y / zoom, m_viewSize.width / zoom, m_viewSize.height / zoom);
    // The node's content rectangle carried into the container's space, wherever the node sits
    // below the container.
    const eng::Size size = node->getContentSize();
    const eng::AffineTransform toContainer =
        node->getNodeToWorldTransform().concat(m_container->getWorldToNodeTransform());
    const eng::Rect box = toContainer.applyToRect({0, 0, size.width, size.height});
    return visible.intersectsRect(box);
}

// Reaches the container and its direct children; nothing is done here for nodes further down or
// for the view's own ticks.
void QZScrollView::pause(eng::Ref*)
{
    if (!m_container) return;
    m_container->pause();
    for (eng::Node* child : m_container->getChildren()) child->pause();
}

void QZScrollView::resume(eng::Ref*)
{
    if (!m_container) return;
    for (eng::Node* child : m_container->getChildren()) child->resume();
    m_container->resume();
}

void QZScrollView::recordCreationSite(const QZSourceSite& site)
{
    // Kept in a member so that a later assignStackLevel() can attach the hint again after a
    // negative level removed it.
    m_site = qz_dbgStackInfo(site);
    assignStackLevel(0);
}

void QZScrollView::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::SCROLL_VIEW, this, m_site, level);
}

void QZScrollView::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::SCROLL_VIEW, this, file, line);
}

void QZScrollView::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    // Read once, so that the push and the pop stay paired even if the flag changes while the
    // children are being drawn.
    const bool clip = clippingToBounds;
    if (clip) {
        // The view rectangle comes from the live transforms, which are those of this frame's walk.
        const eng::Rect r = getViewRect();
        QZScissorBox::getInstance()->pushBox(r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    eng::Layer::visit(renderer, parentTransform, parentFlags);
    if (clip) QZScissorBox::getInstance()->popBox();
    // Drawn after the pop so that the view's own clip rectangle does not cut the outline along its
    // edges.
    qz_rectHintDraw(m_rectHint, this, renderer, parentTransform);
}
