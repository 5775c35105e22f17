// QZScrollView: a layer of fixed view size that shows a window onto a larger container. One finger
// drags the container (with rubber-band resistance past the edges), a released drag coasts and
// springs back into range, two fingers zoom (when the zoom limits allow), offsets can snap to pages,
// and the children are clipped to the view through the shared scissor stack.
//
// Offsets are container positions in the view's space: the largest is (0, 0); the smallest is
// (view width − container width × zoom, view height − container height × zoom). A vertical list shows
// its top at the smallest y and its bottom at y = 0.
#pragma once

#include "engine/core/ActionInterval.h"
#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QZRectHint;

class QZScrollView : public eng::Layer, public eng::ActionTweenDelegate {
public:
    enum Direction { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Fraction of the drag that moves the container while it lies past an edge.
    static constexpr float RUBBER_BAND = 0.35f;
    // Share of the coasting speed kept from one frame to the next.
    static constexpr float DECELERATION = 0.95f;
    // A first move shorter than this (inches on the glass) is ignored: 7/160 inch.
    static constexpr float DRAG_THRESHOLD_INCHES = 0.04375f;
    // How far past an edge a bouncing container may go, as a fraction of the view size.
    static constexpr float INSET_RATIO = 0.2f;
    // Length of animated offset and zoom changes (seconds).
    static constexpr float ANIMATION_SECONDS = 0.15f;

    // ---- settings -----------------------------------------------------------------------------------
    Direction direction = BOTH;
    bool bounceEnabled = true;
    bool clippingToBounds = true;
    bool pagingEnabled = false;
    float centerPageScale = 1.0f;
    float sidePageScale = 1.0f;
    // The node of page k; without it page k is the container's k-th child.
    std::function<eng::Node*(QZScrollView*, int)> pageNodeCallback;
    // Whenever the offset changes, and on every frame of an animated scroll.
    std::function<void(QZScrollView*)> scrollCallback;
    // When an animated scroll ends, when a touch ends, and when an offset is set with notification.
    std::function<void(QZScrollView*)> scrollEndCallback;
    std::function<void(QZScrollView*)> zoomCallback;
    float minZoomScale = 1.0f;
    float maxZoomScale = 1.0f;

    // A 200 × 200 view. The caller is recorded as the creation site of the developer hint.
    static QZScrollView* create(const QZSourceSite& site = QZSourceSite::current());
    static QZScrollView* create(const eng::Size& viewSize, const QZSourceSite& site = QZSourceSite::current());
    bool init() override;
    // Creates the container (view-sized), sets the view size, centres the view on the visible screen
    // and turns touches on.
    virtual bool initWithContentSize(const eng::Size& viewSize);

    QZLayer* getContainer() const { return m_container.get(); }
    // Replaces every child by `node`, which becomes the container (anchor (0, 0) applied to its
    // position).
    void setContainer(QZLayer* node);

    // Children go into the container.
    using eng::Layer::addChild;
    void addChild(eng::Node* child, int localZOrder, int tag) override;
    void addChild(eng::Node* child, int localZOrder, const std::string& name) override;

    // The view size.
    void setContentSize(const eng::Size& size) override;
    const eng::Size& getContentSize() const override;

    // Container size; then shows the top of the content (offset (0, view height − height)), without
    // animation or notification.
    virtual void setInnerContentSize(const eng::Size& size);
    eng::Size getInnerContentSize() const;
    eng::Vec2 getInnerContentOffset() const;
    // Animated: a 0.15 s move. Otherwise the offset is clamped into range unless bouncing, set, and
    // scrollCallback (and with `notify` scrollEndCallback) called.
    virtual void setInnerContentOffset(const eng::Vec2& offset, bool animated, bool notify);
    void setContentOffsetInDuration(const eng::Vec2& offset, float seconds);
    eng::Vec2 getMaxContainerOffset() const { return {0, 0}; }
    eng::Vec2 getMinContainerOffset() const;

    virtual void setDirection(Direction d) { direction = d; }
    Direction getDirection() const { return direction; }

    // Zoom about the two fingers' midpoint during a pinch, else about the view's middle; clamped into
    // [minZoomScale, maxZoomScale].
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float seconds);
    float getZoomScale() const;
    void updateTweenAction(float value, const std::string& key) override;

    void setTouchEnabled(bool enabled) override;
    void stopScroll();
    // Whether the visible part of the container meets the node's bounding box.
    bool isNodeVisible(eng::Node* node) const;
    // The view in world coordinates.
    eng::Rect getViewRect() const;
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    size_t getTouchCount() const { return m_touches.size(); }
    bool isCoasting() const;

    // Pause or resume the container and each of its children; `sender` is unused.
    using eng::Layer::pause;
    using eng::Layer::resume;
    void pause(eng::Ref* sender);
    void resume(eng::Ref* sender);

    // Developer hint "QZScrollView" of the creation site (see qz_rectHintAssignStackLevel): attached
    // by the create functions in developer builds, drawn around the view outside its clipping.
    virtual void assignStackLevel(int level);
    virtual void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    // The offset snapped into range (and onto a page when paging); animated as asked, no notification.
    void relocateContainer(bool animated);

    // The desktop's mouse wheel over the view scrolls it, one notch this far (design units).
    static constexpr float WHEEL_STEP = 120.0f;
    void onEnter() override;
    void onExit() override;
    // A wheel turn at `at` (world coordinates): nothing outside the view, while touches are off or
    // a finger is on it; otherwise the offset moves by the notches, kept in range.
    void onMouseWheel(const eng::Vec2& at, float dx, float dy);

protected:
    QZScrollView();
    // The creation site of a view that a create function made (`site`: its caller).
    void recordCreationSite(const QZSourceSite& site);
    ~QZScrollView() override;

    // Stops the animated move and its per-frame step, calls scrollCallback, and with `notifyEnd`
    // scrollEndCallback.
    void stoppedAnimatedScroll(bool notifyEnd);
    void stopAnimatedScrollQuietly();
    // Coasting: one frame of it.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void updatePageScales();
    // The distance between page offsets along the scrolling axis; 0 without at least two pages.
    float pageStep() const;
    bool isTracked(const eng::Touch* touch) const;
    void endTouch(eng::Touch* touch);
    eng::Vec2 clampToOffsets(const eng::Vec2& p) const;
    void updateInsets();

    eng::RefPtr<QZLayer> m_container;
    eng::Size m_viewSize;
    std::vector<eng::Touch*> m_touches;  // tracked, at most three; alive while tracked
    eng::Vec2 m_touchPoint;              // view space
    float m_touchLength = 0;             // two fingers' distance in container space; 0 for one finger
    bool m_dragging = false;
    bool m_touchMoved = false;
    eng::Vec2 m_scrollDistance;
    eng::Vec2 m_maxInset, m_minInset;
    std::shared_ptr<QZRectHint> m_rectHint;
    QZStackInfo m_site;
    eng::EventListenerCustom* m_wheelListener = nullptr;  // while on stage
};
