// Scene-graph node: children by z order, transform, colour and opacity, lifecycle, scheduling,
// actions and drawing.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    // Bits of the `flags` argument of visit/draw.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u << 0;

    static Node* create();
    virtual bool init() { return true; }

    // ---- children -------------------------------------------------------------------------
    // Children are kept ordered by local z, then by order of arrival (a reorder counts as a new
    // arrival). Adding a child that already has a parent is a programming error.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByTag(int tag) const { return static_cast<T>(getChildByTag(tag)); }
    // In z order once sortAllChildren() ran (visit does it); new children are at the end until then.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    virtual void setParent(Node* parent) { m_parent = parent; }
    // Nearest Scene up the parent chain (this node included), or null.
    Scene* getScene() const;

    // Removal: `cleanup` stops the node's actions and scheduled callbacks (recursively).
    // Safe during a walk over children (visit, lifecycle calls): walks iterate over a snapshot.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    uint64_t getOrderOfArrival() const { return m_orderOfArrival; }

    virtual void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    virtual void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    // ---- geometry -------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return m_position; }
    void getPosition(float* x, float* y) const { *x = m_position.x; *y = m_position.y; }
    void setPositionX(float x) { setPosition(Vec2{x, m_position.y}); }
    void setPositionY(float y) { setPosition(Vec2{m_position.x, y}); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }

    // Anchor as a fraction of the content size; the node's position is where its anchor sits in
    // the parent, unless ignoreAnchorPointForPosition is on (then position is the lower-left corner).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return m_anchorPointInPoints; }
    virtual void ignoreAnchorPointForPosition(bool ignore);
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition(ignore); }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // getScale() is scaleX; both axes are expected to be equal when it is used.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise on screen (y up).
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // Degrees; skewX slants vertical lines, skewY horizontal ones.
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // Transform from this node's space to its parent's: translate(position) · rotate · scale ·
    // skew · translate(−anchorInPoints). Composed again only after a change.
    const AffineTransform& getNodeToParentTransform() const {
        return m_transformDirty ? composeTransform() : m_transform;
    }
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverted(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // AR variants measure node points from the anchor instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned hull).
    virtual Rect getBoundingBox() const;

    // ---- colour and opacity -----------------------------------------------------------------
    // The displayed value is the node's own one multiplied by the displayed value of the parent
    // when the parent cascades (off by default).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_realOpacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_realColor; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // ---- user data ---------------------------------------------------------------------------
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    // Retained while set.
    void setUserObject(Ref* object) { m_userObject = object; }
    Ref* getUserObject() const { return m_userObject.get(); }

    // ---- lifecycle ---------------------------------------------------------------------------
    // onEnter: the node joined a running scene (resumes its callbacks, actions and listeners);
    // onExit: it left (pauses them). Overrides must call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks of this node and its descendants.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // ---- scheduling ----------------------------------------------------------------------------
    // update(dt) every frame, ordered by priority (lower first). Runs only while the node runs.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // A keyed callback: every `interval` seconds (0 = every frame), `repeat` extra times after the
    // first call (Scheduler::REPEAT_FOREVER), first call after `delay`. Re-scheduling a key
    // replaces it. The callback receives the time it covers.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Pause or resume this node's callbacks, actions and event listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // ---- actions --------------------------------------------------------------------------------
    // Starts the action on this node and returns it. It first advances in the next frame (a frame
    // in progress does not count).
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- drawing -------------------------------------------------------------------------------
    // visit: skip when invisible; otherwise sort the children, draw children with z < 0, the node,
    // then the others. `parentTransform` is the parent's node-to-world transform.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    // Draw the node itself; `transform` is its node-to-world transform. The base draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) {}
    // Node-to-world transform as of the last visit.
    const AffineTransform& getLastWorldTransform() const { return m_worldTransform; }

    // ---- engine services ------------------------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }
    virtual void setScheduler(Scheduler* scheduler);
    virtual void setActionManager(ActionManager* actionManager);

    // Number of all descendants (debugging aid).
    size_t getDescendantCount() const;

protected:
    Node();
    ~Node() override;

    // Calls f(child) for each child of a snapshot taken now, in the current order, skipping
    // children that left this node meanwhile. Each child is retained during its call.
    // A template (defined and used in Node.cpp): no call through a std::function per child.
    template <class F>
    void forEachChild(F&& f);
    // Pre-transform hook for subclasses that draw with their own geometry changes.
    void setTransformDirty() { m_transformDirty = m_worldStale = true; }

private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    // Drops this node's reference to a child it no longer holds; while this node walks its
    // children, only when the outermost walk ends.
    void releaseChild(Node* child);
    void applyCascadeToChild(Node* child);

    const AffineTransform& composeTransform() const;
    // The part of visit for a node with children (apart: most nodes drawn are leaves, whose
    // visit then stays small).
    [[gnu::noinline]] void visitChildren(Renderer& renderer, uint32_t flags);
    // The skewed case, apart from composeTransform, which it would otherwise crowd.
    [[gnu::noinline]] const AffineTransform& composeSkewed() const;
    // m_cos and m_sin for m_rotation.
    void updateTrig() const;

    // What every frame's walk reads of a node, together at its start: its place in the parent,
    // its transform's inputs and results. The rest follows.
    bool m_visible = true;
    mutable bool m_transformDirty = true;
    // m_worldTransform no longer composes the node's transform with m_worldParent.
    bool m_worldStale = true;
    bool m_reorderDirty = false;
    Node* m_parent = nullptr;
    std::vector<Node*> m_children;  // retained
    int m_localZOrder = 0;
    unsigned m_walks = 0;  // walks over this node's children in progress
    Vec2 m_position;
    float m_rotation = 0.0f;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_skewX = 0.0f, m_skewY = 0.0f;
    Vec2 m_anchorPointInPoints;
    bool m_ignoreAnchorPointForPosition = false;
    // Cosine and sine of m_trigRotation (degrees): kept while only the position or scale changes.
    mutable float m_cos = 1.0f, m_sin = 0.0f, m_trigRotation = 0.0f;
    mutable AffineTransform m_transform;
    AffineTransform m_worldTransform;
    AffineTransform m_worldParent;

    uint64_t m_orderOfArrival = 0;
    int m_tag = INVALID_TAG;
    std::string m_name;
    Vec2 m_anchorPoint;
    Size m_contentSize;

    uint8_t m_realOpacity = 255, m_displayedOpacity = 255;
    Color3B m_realColor, m_displayedColor;
    bool m_cascadeOpacity = false, m_cascadeColor = false;

    void* m_userData = nullptr;
    RefPtr<Ref> m_userObject;

    bool m_running = false;
    bool m_transitionFinished = false;

    RefPtr<Scheduler> m_scheduler;
    RefPtr<ActionManager> m_actionManager;
    RefPtr<EventDispatcher> m_eventDispatcher;

protected:
    // Colour or opacity as displayed changed; sprites refresh their vertex colours here.
    virtual void updateColor() {}
};

} // namespace eng
