// Scene-graph node: children, transform, colour cascade, lifecycle, scheduling and actions.
#include "engine/core/Node.h"

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Arrival counter shared by all nodes: a later arrival sorts after an earlier one at equal z.
uint64_t nextArrival() {
    static uint64_t s_arrival = 0;
    return ++s_arrival;
}

// Child walks in progress: the snapshots of their children, one above the other (shared by nested
// walks so that steady-state walks do not allocate), and the children taken from a walking parent
// meanwhile. Such a child keeps its parent's reference until the outermost walk ends, so a walk
// never meets a freed node without retaining every child it passes.
struct Walks {
    std::vector<Node*> stack;
    std::vector<Node*> leftWalkingParent;
    unsigned depth = 0;
};

Walks& walks() {
    static Walks s_walks;
    return s_walks;
}

// A walk over many children meets each in memory the frame's drawing has since evicted: the
// lines a visit reads (the node's own and those of a sprite's picture and corners after it) are
// asked for this many children ahead. A prefetch never faults, whatever the node's size.
constexpr size_t kPrefetchAhead = 4;
constexpr size_t kPrefetchBytes = 448;

inline void prefetchNode(const Node* n) {
    const char* p = reinterpret_cast<const char*>(n);
    for (size_t off = 0; off < kPrefetchBytes; off += 64) __builtin_prefetch(p + off);
}

} // namespace

Node* Node::create() {
    Node* n = new Node();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

Node::Node() {
    Director* d = Director::getInstance();
    m_scheduler = d->getScheduler();
    m_actionManager = d->getActionManager();
    m_eventDispatcher = d->getEventDispatcher();
}

Node::~Node() {
    if (m_eventDispatcher) m_eventDispatcher->removeEventListenersForTarget(this);
    if (m_scheduler) m_scheduler->unscheduleAllForTarget(this);
    // The action manager retains its targets, so no actions can be left here.
    for (Node* c : m_children) {
        c->m_parent = nullptr;
        c->release();
    }
}

// ---- children ------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child->m_localZOrder, child->m_tag); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->m_tag); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild: child is null");
    assert(!child->m_parent && "addChild: the child already has a parent; remove it first");
    if (!child || child->m_parent) return;
    child->m_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    assert(child && "addChild: child is null");
    assert(!child->m_parent && "addChild: the child already has a parent; remove it first");
    if (!child || child->m_parent) return;
    child->m_name = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    m_children.push_back(child);
    child->m_localZOrder = z;
    child->m_orderOfArrival = nextArrival();
    m_reorderDirty = true;
    child->setParent(this);
    applyCascadeToChild(child);
    if (m_running) {
        child->onEnter();
        // A child added after the transition finished would otherwise never hear of it.
        if (m_transitionFinished && child->m_running) child->onEnterTransitionDidFinish();
    }
}

void Node::applyCascadeToChild(Node* child) {
    if (m_cascadeOpacity) child->updateDisplayedOpacity(m_displayedOpacity);
    if (m_cascadeColor) child->updateDisplayedColor(m_displayedColor);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

Scene* Node::getScene() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (auto s = dynamic_cast<const Scene*>(n)) return const_cast<Scene*>(s);
    return nullptr;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Keep the child alive through its exit calls, then drop the parent's reference.
    RefPtr<Node> hold(child);
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit calls may have changed the list: look the child up again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->setParent(nullptr);
        releaseChild(child);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    children.swap(m_children);
    for (Node* c : children) {
        if (c->m_running) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->setParent(nullptr);
        releaseChild(c);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    assert(child && child->m_parent == this && "reorderChild: not a child of this node");
    if (!child || child->m_parent != this) return;
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = nextArrival();
    m_reorderDirty = true;
}

void Node::setLocalZOrder(int z) {
    if (m_parent) {
        m_parent->reorderChild(this, z);
    } else {
        m_localZOrder = z;
    }
}

void Node::sortAllChildren() {
    if (!m_reorderDirty) return;
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

template <class F>
void Node::forEachChild(F&& f) {
    Walks& w = walks();
    const size_t base = w.stack.size();
    w.stack.insert(w.stack.end(), m_children.begin(), m_children.end());
    const size_t end = w.stack.size();
    ++m_walks;
    ++w.depth;
    // Indexed: nested walks may move the stack. A child that left meanwhile is still alive (see
    // releaseChild) and is passed over.
    for (size_t i = base; i < end; ++i) {
        if (i + kPrefetchAhead < end) prefetchNode(w.stack[i + kPrefetchAhead]);
        Node* c = w.stack[i];
        if (c->m_parent == this) f(c);
    }
    w.stack.resize(base);
    --m_walks;
    if (--w.depth == 0 && !w.leftWalkingParent.empty()) {
        // Releases may destroy nodes, whose clean-up may take further children away.
        std::vector<Node*> gone;
        while (!w.leftWalkingParent.empty()) {
            gone.swap(w.leftWalkingParent);
            for (Node* c : gone) c->release();
            gone.clear();
        }
    }
}

void Node::releaseChild(Node* child) {
    if (m_walks > 0) walks().leftWalkingParent.push_back(child);
    else child->release();
}

size_t Node::getDescendantCount() const {
    size_t n = m_children.size();
    for (const Node* c : m_children) n += c->getDescendantCount();
    return n;
}

// ---- geometry ------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    m_position = p;
    m_transformDirty = m_worldStale = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    m_anchorPointInPoints = {m_contentSize.width * anchor.x, m_contentSize.height * anchor.y};
    m_transformDirty = m_worldStale = true;
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchorPointForPosition = ignore;
    m_transformDirty = m_worldStale = true;
}

void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    m_anchorPointInPoints = {size.width * m_anchorPoint.x, size.height * m_anchorPoint.y};
    m_transformDirty = m_worldStale = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_transformDirty = m_worldStale = true;
}

void Node::setScaleX(float scaleX) { setScale(scaleX, m_scaleY); }
void Node::setScaleY(float scaleY) { setScale(m_scaleX, scaleY); }

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    m_transformDirty = m_worldStale = true;
}

void Node::setSkewX(float degrees) {
    m_skewX = degrees;
    m_transformDirty = m_worldStale = true;
}

void Node::setSkewY(float degrees) {
    m_skewY = degrees;
    m_transformDirty = m_worldStale = true;
}

void Node::updateTrig() const {
    const float rad = m_rotation * kPi / 180.0f;
    m_cos = m_rotation == 0.0f ? 1.0f : std::cos(rad);
    m_sin = m_rotation == 0.0f ? 0.0f : std::sin(rad);
    m_trigRotation = m_rotation;
}

const AffineTransform& Node::composeTransform() const {
    // p_parent = position + R(−rotation) · S · K · (p − anchor); with the anchor ignored for
    // positioning the anchor offset is added back to the position.
    if (m_rotation != m_trigRotation) updateTrig();
    if (m_skewX != 0.0f || m_skewY != 0.0f) return composeSkewed();
    // Unskewed (nearly every node): M = R · S, clockwise rotation by `rotation`:
    // (x, y) -> (x c + y s, −x s + y c).
    const float c = m_cos, s = m_sin;
    const Vec2 ap = m_anchorPointInPoints;
    Vec2 pos = m_position;
    if (m_ignoreAnchorPointForPosition) pos += ap;
    const float a = c * m_scaleX, cc = s * m_scaleY, b = -s * m_scaleX, d = c * m_scaleY;
    m_transform = AffineTransform::make(a, b, cc, d, pos.x - (a * ap.x + cc * ap.y), pos.y - (b * ap.x + d * ap.y));
    m_transformDirty = false;
    return m_transform;
}

const AffineTransform& Node::composeSkewed() const {
    const float c = m_cos, s = m_sin;
    const Vec2& ap = m_anchorPointInPoints;
    Vec2 pos = m_position;
    if (m_ignoreAnchorPointForPosition) pos += ap;
    const float kx = m_skewX == 0.0f ? 0.0f : std::tan(m_skewX * kPi / 180.0f);
    const float ky = m_skewY == 0.0f ? 0.0f : std::tan(m_skewY * kPi / 180.0f);
    // Linear part M = R · S · K with K = [[1, kx], [ky, 1]], S = diag(sx, sy).
    // S·K = [[sx, sx kx], [sy ky, sy]].
    const float m00 = m_scaleX, m01 = m_scaleX * kx, m10 = m_scaleY * ky, m11 = m_scaleY;
    // R = [[c, s], [−s, c]].
    const float a = c * m00 + s * m10;   // row 0, col 0
    const float cc = c * m01 + s * m11;  // row 0, col 1
    const float b = -s * m00 + c * m10;  // row 1, col 0
    const float d = -s * m01 + c * m11;  // row 1, col 1
    // x' = a x + cc y + tx, y' = b x + d y + ty, with (x, y) = p − anchor.
    const float tx = pos.x - (a * ap.x + cc * ap.y);
    const float ty = pos.y - (b * ap.x + d * ap.y);
    m_transform = AffineTransform::make(a, b, cc, d, tx, ty);
    m_transformDirty = false;
    return m_transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - m_anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + m_anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// ---- colour and opacity ----------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    m_realOpacity = opacity;
    uint8_t parentOpacity = (m_parent && m_parent->m_cascadeOpacity) ? m_parent->m_displayedOpacity : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    m_displayedOpacity = static_cast<uint8_t>(m_realOpacity * parentOpacity / 255);
    updateColor();
    if (m_cascadeOpacity)
        for (Node* c : m_children) c->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (m_cascadeOpacity == enabled) return;
    m_cascadeOpacity = enabled;
    // Children now see (or stop seeing) this node's displayed opacity.
    for (Node* c : m_children) c->updateDisplayedOpacity(enabled ? m_displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
    m_realColor = color;
    Color3B parentColor = (m_parent && m_parent->m_cascadeColor) ? m_parent->m_displayedColor : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    m_displayedColor.r = static_cast<uint8_t>(m_realColor.r * parentColor.r / 255);
    m_displayedColor.g = static_cast<uint8_t>(m_realColor.g * parentColor.g / 255);
    m_displayedColor.b = static_cast<uint8_t>(m_realColor.b * parentColor.b / 255);
    updateColor();
    if (m_cascadeColor)
        for (Node* c : m_children) c->updateDisplayedColor(m_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (m_cascadeColor == enabled) return;
    m_cascadeColor = enabled;
    for (Node* c : m_children) c->updateDisplayedColor(enabled ? m_displayedColor : Color3B::white());
}

// ---- lifecycle ---------------------------------------------------------------------------------

void Node::onEnter() {
    m_running = true;
    m_transitionFinished = false;
    // Children first see the running parent, then the node resumes its own callbacks.
    forEachChild([](Node* c) { c->onEnter(); });
    resume();
}

void Node::onEnterTransitionDidFinish() {
    m_transitionFinished = true;
    forEachChild([](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild([](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    pause();
    m_running = false;
    forEachChild([](Node* c) { c->onExit(); });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild([](Node* c) { c->cleanup(); });
}

// ---- scheduling ----------------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    m_scheduler->scheduleUpdate(this, priority, !m_running, [this](float dt) {
        RefPtr<Node> hold(this);
        update(dt);
    });
}

void Node::unscheduleUpdate() { m_scheduler->unscheduleUpdate(this); }

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    assert(callback && "schedule: empty callback");
    m_scheduler->schedule(
        [this, callback](float dt) {
            RefPtr<Node> hold(this);
            callback(dt);
        },
        this, interval, repeat, delay, !m_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { m_scheduler->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { m_scheduler->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return m_scheduler->isScheduled(key, this); }

void Node::pause() {
    m_scheduler->pauseTarget(this);
    m_actionManager->pauseTarget(this);
    m_eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    m_scheduler->resumeTarget(this);
    m_actionManager->resumeTarget(this);
    m_eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == m_scheduler.get()) return;
    m_scheduler->unscheduleAllForTarget(this);
    m_scheduler = scheduler;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == m_actionManager.get()) return;
    m_actionManager->removeAllActionsFromTarget(this);
    m_actionManager = actionManager;
}

// ---- actions ---------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction: action is null");
    if (!action) return nullptr;
    m_actionManager->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) { m_actionManager->removeAction(action); }

void Node::stopActionByTag(int tag) { m_actionManager->removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { m_actionManager->removeAllActionsByTag(tag, this); }

void Node::stopAllActions() { m_actionManager->removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const { return m_actionManager->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return m_actionManager->getNumberOfRunningActionsInTarget(this); }

// ---- drawing ---------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!m_visible) return;
    uint32_t flags = parentFlags;
    if (m_transformDirty) flags |= FLAGS_TRANSFORM_DIRTY;
    // The world transform is composed again only when the node's own transform or the one it is
    // placed under changed since (compared bit for bit: the same inputs give the same result).
    if (m_worldStale || std::memcmp(&parentTransform, &m_worldParent, sizeof(AffineTransform)) != 0) {
        m_worldTransform = getNodeToParentTransform().concat(parentTransform);
        m_worldParent = parentTransform;
        m_worldStale = false;
    }
    // Most nodes drawn are leaves: nothing to sort, no walk.
    if (m_children.empty()) {
        draw(renderer, m_worldTransform, flags);
        return;
    }
    visitChildren(renderer, flags);
}

void Node::visitChildren(Renderer& renderer, uint32_t flags) {
    if (m_reorderDirty) sortAllChildren();
    bool drawn = false;
    forEachChild([&](Node* c) {
        if (!drawn && c->m_localZOrder >= 0) {
            draw(renderer, m_worldTransform, flags);
            drawn = true;
        }
        c->visit(renderer, m_worldTransform, flags);
    });
    if (!drawn) draw(renderer, m_worldTransform, flags);
}

} // namespace eng
