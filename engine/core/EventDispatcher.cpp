// Event dispatch: priority order, claimed touches, swallowing, single-touch mode, custom events.
#include "engine/core/EventDispatcher.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

#include <algorithm>
#include <cassert>

namespace eng {

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() = default;

// Common end of both add paths; the node, priority and pause state must be set before, since the
// node is counted here. During a dispatch the listener waits in m_pendingAdds, so it cannot
// receive the event that is being delivered.
void EventDispatcher::addListener(EventListener* listener) {
    assert(listener && "addEventListener: null listener");
    assert(!listener->isRegistered() && "addEventListener: listener already registered (clone it to add it twice)");
    listener->setRegistered(true);
    if (const Node* node = listener->getAssociatedNode()) ++m_nodeListeners[node];
    if (m_dispatching > 0)
        m_pendingAdds.emplace_back(listener);
    else
        m_listeners[listener->getListenerID()].emplace_back(listener);
}

// Does nothing until the outermost dispatch is over, because nested dispatches share the depth
// counter. The pending list is swapped out first, so the loop works on a list nobody else changes.
void EventDispatcher::flushPendingAdds() {
    if (m_dispatching > 0 || m_pendingAdds.empty()) return;
    std::vector<RefPtr<EventListener>> adds;
    adds.swap(m_pendingAdds);
    for (auto& l : adds)
        if (l->isRegistered()) m_listeners[l->getListenerID()].push_back(l);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(node && "addEventListenerWithSceneGraphPriority: null node");
    if (!listener || !node) return;
    listener->setAssociatedNode(node);
    // Priority 0 is the mark of a scene-graph listener; orderedListeners() then sorts it by its
    // node's place in the drawing.
    listener->setFixedPriority(0);
    // A node that is not on stage yet starts with a paused listener, which gets nothing until it
    // is resumed.
    listener->setPaused(!node->isRunning());
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(priority != 0 && "addEventListenerWithFixedPriority: 0 is reserved for scene-graph priority");
    if (!listener) return;
    listener->setAssociatedNode(nullptr);
    // In release builds a priority of 0 becomes 1, since 0 would make orderedListeners() look for
    // a node that is not there.
    listener->setFixedPriority(priority == 0 ? 1 : priority);
    listener->setPaused(false);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    EventListenerCustom* l = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Safe to call from inside a callback: clearing the registered flag first makes deliverable()
// refuse the listener in any dispatch that still has it in its ordered copy. A second call returns
// at once, so the node count is lowered only once.
void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    listener->setRegistered(false);
    if (const Node* node = listener->getAssociatedNode()) {
        // The entry goes away at zero, which lets getListenersForTarget() answer quickly for nodes
        // without listeners and leaves no stale node pointers as keys.
        auto counted = m_nodeListeners.find(node);
        if (counted != m_nodeListeners.end() && --counted->second <= 0) m_nodeListeners.erase(counted);
    }
    RefPtr<EventListener> hold(listener);  // the lists may hold the last reference
    auto drop = [&](std::vector<RefPtr<EventListener>>& v) {
        v.erase(std::remove(v.begin(), v.end(), hold), v.end());
    };
    auto it = m_listeners.find(listener->getListenerID());
    if (it != m_listeners.end()) drop(it->second);
    drop(m_pendingAdds);
    if (auto* t = dynamic_cast<EventListenerTouchOneByOne*>(listener))
        while (!t->getClaimedTouches().empty()) t->removeClaimedTouch(t->getClaimedTouches().front());
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    // Works on a copy, because removeEventListener() changes the lists the search has walked. Each
    // raw pointer stays valid until its own turn, as the lists hold the listeners.
    std::vector<EventListener*> victims = getListenersForTarget(node);
    for (EventListener* l : victims) removeEventListener(l);
    if (recursive)
        for (Node* c : node->getChildren()) removeEventListenersForTarget(c, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::vector<EventListener*> victims;
    for (auto* list : {&m_listeners[eventName], &m_pendingAdds})
        for (auto& l : *list)
            if (l->getType() == EventListener::Type::CUSTOM && l->getListenerID() == eventName) victims.push_back(l.get());
    for (EventListener* l : victims) removeEventListener(l);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    std::vector<EventListener*> victims;
    for (auto& [id, list] : m_listeners)
        for (auto& l : list)
            if (l->getType() == type) victims.push_back(l.get());
    for (auto& l : m_pendingAdds)
        if (l->getType() == type) victims.push_back(l.get());
    for (EventListener* l : victims) removeEventListener(l);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<EventListener*> victims;
    for (auto& [id, list] : m_listeners)
        for (auto& l : list) victims.push_back(l.get());
    for (auto& l : m_pendingAdds) victims.push_back(l.get());
    for (EventListener* l : victims) removeEventListener(l);
}

std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* node) const {
    std::vector<EventListener*> out;
    // The per-node count spares a walk through all the lists for the many nodes that have no
    // listener.
    if (!node || !m_nodeListeners.count(node)) return out;
    // Registration order: the id lists keep it per id; merge by the order they were added is not
    // recorded across ids, so list ids in a fixed order (touch first, then the rest).
    auto scan = [&](const std::vector<RefPtr<EventListener>>& v) {
        for (auto& l : v)
            if (l->getAssociatedNode() == node && l->isRegistered()) out.push_back(l.get());
    };
    auto touch = m_listeners.find(EventListenerTouchOneByOne::LISTENER_ID);
    if (touch != m_listeners.end()) scan(touch->second);
    for (auto& [id, list] : m_listeners)
        if (id != EventListenerTouchOneByOne::LISTENER_ID) scan(list);
    // Pending listeners count as well, so pausing, resuming or removing a node's listeners also
    // reaches those added during the current dispatch.
    scan(m_pendingAdds);
    return out;
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    auto it = m_listeners.find(listenerID);
    // Removal leaves empty lists in the map, so finding the id is not enough.
    if (it != m_listeners.end() && !it->second.empty()) return true;
    return std::any_of(m_pendingAdds.begin(), m_pendingAdds.end(),
                       [&](const RefPtr<EventListener>& l) { return l->getListenerID() == listenerID; });
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : getListenersForTarget(node)) l->setPaused(true);
    if (recursive)
        for (Node* c : node->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    for (EventListener* l : getListenersForTarget(node)) l->setPaused(false);
    if (recursive)
        for (Node* c : node->getChildren()) resumeEventListenersForTarget(c, true);
}

// ---- ordering --------------------------------------------------------------------------------------

namespace {

// Where a node comes in draw order, as a key that compares like the order itself: per level from
// the root down, the node's slot in its parent's drawing (children below 0, the parent, the other
// children), then the node's own slot among its children. The running scene's nodes come before
// the notification node's; a node on neither stage gets an empty key. Walks only the node's
// ancestors, so ordering a few listeners costs nothing like a walk of the whole scene graph.
std::vector<int> drawKey(Node* node) {
    std::vector<int> key;
    if (!node) return key;
    // Child order is only draw order once sorted, and the slots below are positions in that order.
    node->sortAllChildren();
    const auto& own = node->getChildren();
    int below = 0;
    while (below < static_cast<int>(own.size()) && own[static_cast<size_t>(below)]->getLocalZOrder() < 0) ++below;
    // The node's own slot is the number of children drawn before it. It closes the key and sets
    // the node apart from its children, whose slots are either lower or higher but never equal to
    // it.
    key.push_back(below);
    Node* n = node;
    while (Node* parent = n->getParent()) {
        parent->sortAllChildren();
        const auto& children = parent->getChildren();
        int slot = -1;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == n) {
                // Children from z 0 up move one slot on, leaving the gap that belongs to the
                // parent itself.
                slot = static_cast<int>(i) + (n->getLocalZOrder() < 0 ? 0 : 1);
                break;
            }
        if (slot < 0) return {};
        key.push_back(slot);
        n = parent;
    }
    Director* d = Director::getInstance();
    if (n == d->getRunningScene()) key.push_back(0);
    else if (n == d->getNotificationNode()) key.push_back(1);
    else return {};
    // The walk went from the node up to the root, but the comparison has to start at the root.
    std::reverse(key.begin(), key.end());
    return key;
}

} // namespace

// Returns a fresh, sorted copy that holds references. Callbacks may then add or remove listeners
// freely without upsetting the loop that is calling them. Negative priorities come first, then the
// scene graph, then positive ones.
std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners(const std::string& id) {
    std::vector<RefPtr<EventListener>> out;
    auto it = m_listeners.find(id);
    if (it == m_listeners.end()) return out;
    bool hasSceneGraph = false;
    for (auto& l : it->second) {
        if (!l->isRegistered()) continue;
        out.push_back(l);
        if (l->getFixedPriority() == 0) hasSceneGraph = true;
    }
    // The keys are worked out once before sorting, so the comparison neither walks the tree nor
    // re-sorts children.
    std::map<const EventListener*, std::vector<int>> keys;
    // hasInstance() is asked first because drawKey() would otherwise create a director. Without
    // one the keys stay empty and scene-graph listeners keep their registration order.
    if (hasSceneGraph && Director::hasInstance())
        for (auto& l : out)
            if (l->getFixedPriority() == 0) keys[l.get()] = drawKey(l->getAssociatedNode());
    auto group = [](const EventListener* l) { return l->getFixedPriority() < 0 ? 0 : l->getFixedPriority() == 0 ? 1 : 2; };
    // The stable sort keeps registration order among equals, for example several listeners on one
    // node.
    std::stable_sort(out.begin(), out.end(), [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        int ga = group(a.get()), gb = group(b.get());
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            // Front-most first; nodes off the stage (empty keys) last.
            const std::vector<int>& ka = keys[a.get()];
            const std::vector<int>& kb = keys[b.get()];
            // Two off-stage listeners count as equal; only an on-stage one goes ahead of an
            // off-stage one.
            if (ka.empty() || kb.empty()) return !ka.empty() && kb.empty();
            // Reversed on purpose: the larger key is drawn later and so lies in front, and it gets
            // the event first.
            return kb < ka;
        }
        return a->getFixedPriority() < b->getFixedPriority();
    });
    return out;
}

namespace {
// Asked right before each call instead of once per dispatch, because an earlier listener may have
// removed, disabled or paused a later one.
bool deliverable(const EventListener* l) {
    return l->isRegistered() && l->isEnabled() && !l->isPaused() && l->checkAvailable();
}
} // namespace

// ---- dispatch ------------------------------------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!m_enabled || !event) return;
    // Counts depth rather than setting a flag: a callback may dispatch again, and only the return
    // to 0 lets the pending listeners in.
    ++m_dispatching;
    switch (event->getType()) {
    case Event::Type::TOUCH: dispatchTouch(static_cast<EventTouch*>(event)); break;
    case Event::Type::KEYBOARD: dispatchKeyboard(static_cast<EventKeyboard*>(event)); break;
    case Event::Type::CUSTOM: dispatchCustom(static_cast<EventCustom*>(event)); break;
    }
    --m_dispatching;
    flushPendingAdds();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    event.retain();  // on the stack: keep any retain/release pair from deleting it
    dispatchEvent(&event);
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    for (auto& l : orderedListeners(event->getEventName())) {
        if (!deliverable(l.get())) continue;
        static_cast<EventListenerCustom*>(l.get())->invoke(event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
    for (auto& l : orderedListeners(EventListenerKeyboard::LISTENER_ID)) {
        if (!deliverable(l.get())) continue;
        auto* k = static_cast<EventListenerKeyboard*>(l.get());
        event->setCurrentTarget(k->getAssociatedNode());
        if (event->isPressed()) {
            if (k->onKeyPressed) k->onKeyPressed(event->getKeyCode(), event);
        } else if (k->onKeyReleased) {
            k->onKeyReleased(event->getKeyCode(), event);
        }
        if (event->isStopped()) break;
    }
}

// Only BEGAN is offered to every listener in order. The later phases go just to those that claimed
// the touch by returning true from onTouchBegan. The order is fixed once for all touches of the
// event.
void EventDispatcher::dispatchTouch(EventTouch* event) {
    auto listeners = orderedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    const auto code = event->getEventCode();
    for (Touch* touch : event->getTouches()) {
        for (auto& base : listeners) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
            if (!deliverable(l)) continue;
            event->setCurrentTarget(l->getAssociatedNode());
            bool consumed = false;
            if (code == EventTouch::EventCode::BEGAN) {
                if (l->onTouchBegan(touch, event)) {
                    // The callback may have removed its own listener; a claim added after that
                    // would outlive the removal that cleared the others.
                    if (l->isRegistered()) l->addClaimedTouch(touch);
                    // A claim alone does not end the search: without swallowing, listeners further
                    // back are offered the same touch and may claim it too.
                    consumed = l->isSwallowTouches();
                }
            } else if (l->hasClaimed(touch)) {
                consumed = l->isSwallowTouches();
                switch (code) {
                case EventTouch::EventCode::MOVED:
                    if (l->onTouchMoved) l->onTouchMoved(touch, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    // The claim is dropped before the callback, so the listener no longer owns the
                    // touch even if the callback removes it or starts another dispatch.
                    l->removeClaimedTouch(touch);
                    if (l->onTouchEnded) l->onTouchEnded(touch, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    l->removeClaimedTouch(touch);
                    if (l->onTouchCancelled) l->onTouchCancelled(touch, event);
                    break;
                default: break;
                }
            }
            // Swallowing ends only this touch, and the next touch of the event starts again at the
            // front; a stopped event ends them all.
            if (consumed || event->isStopped()) break;
        }
        if (event->isStopped()) break;
    }
}

// Moves a claim without calling either listener: `to` hears no BEGAN, only the phases that follow.
// Fails unless `from` holds the touch at this moment.
bool EventDispatcher::changeTouchOwner(Touch* touch, EventListenerTouchOneByOne* from, EventListenerTouchOneByOne* to) {
    if (!touch || !from || !to || !from->hasClaimed(touch)) return false;
    from->removeClaimedTouch(touch);
    to->addClaimedTouch(touch);
    return true;
}

// ---- touch input ---------------------------------------------------------------------------------------

void EventDispatcher::handleTouchBegan(int id, const Vec2& location) {
    if (m_touches.count(id)) return;  // a repeated down of a finger already down
    if (!m_multiTouch && !m_touches.empty()) {
        // In single-touch mode a second finger is remembered as ignored until it is lifted, even
        // if the first goes up before it. Its moves find no entry in m_touches, and finishTouch()
        // swallows its end.
        m_ignoredTouches.insert(id);
        return;
    }
    m_ignoredTouches.erase(id);
    RefPtr<Touch> touch(new Touch(), false);
    touch->setTouchInfo(id, location.x, location.y);
    m_touches[id] = touch;
    EventTouch event;
    event.retain();
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches({touch.get()});
    dispatchEvent(&event);
}

void EventDispatcher::handleTouchMoved(int id, const Vec2& location) {
    auto it = m_touches.find(id);
    if (it == m_touches.end()) return;
    // A callback may end or cancel this touch and so erase the map entry; the local reference
    // keeps the object alive for the rest of the dispatch.
    RefPtr<Touch> touch = it->second;
    if (touch->getLocation() == location) return;  // nothing moved
    // Updated before the dispatch, so listeners read the new position from the touch.
    touch->setTouchInfo(id, location.x, location.y);
    EventTouch event;
    event.retain();
    event.setEventCode(EventTouch::EventCode::MOVED);
    event.setTouches({touch.get()});
    dispatchEvent(&event);
}

void EventDispatcher::finishTouch(int id, const Vec2& location, EventTouch::EventCode code) {
    if (m_ignoredTouches.erase(id)) return;
    auto it = m_touches.find(id);
    if (it == m_touches.end()) return;
    RefPtr<Touch> touch = it->second;
    // Erased before the dispatch, so a callback that calls cancelAllTouches() cannot finish the
    // same touch a second time. It also frees the id for a new touch.
    m_touches.erase(it);
    touch->setTouchInfo(id, location.x, location.y);
    EventTouch event;
    event.retain();
    event.setEventCode(code);
    event.setTouches({touch.get()});
    dispatchEvent(&event);
    // Listeners that were disabled or paused never heard the end: drop their claims too.
    auto found = m_listeners.find(EventListenerTouchOneByOne::LISTENER_ID);
    // Claims are kept by touch pointer, and the touch may be freed when this function returns. The
    // clearing runs even if the dispatcher is disabled and dispatchEvent() returned at once.
    if (found != m_listeners.end())
        for (auto& l : found->second) static_cast<EventListenerTouchOneByOne*>(l.get())->removeClaimedTouch(touch.get());
    for (auto& l : m_pendingAdds)
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
            static_cast<EventListenerTouchOneByOne*>(l.get())->removeClaimedTouch(touch.get());
}

void EventDispatcher::handleTouchEnded(int id, const Vec2& location) {
    finishTouch(id, location, EventTouch::EventCode::ENDED);
}

void EventDispatcher::handleTouchCancelled(int id, const Vec2& location) {
    finishTouch(id, location, EventTouch::EventCode::CANCELLED);
}

void EventDispatcher::cancelAllTouches() {
    std::vector<std::pair<int, Vec2>> live;
    // Copied first, because finishTouch() erases from m_touches. If a callback finishes another of
    // these touches meanwhile, its id is no longer found and the later call does nothing.
    for (auto& [id, t] : m_touches) live.emplace_back(id, t->getLocation());
    for (auto& [id, p] : live) finishTouch(id, p, EventTouch::EventCode::CANCELLED);
    // Fingers that were being ignored are forgotten too; if one is still down, its moves and its
    // end find no entry and have no effect.
    m_ignoredTouches.clear();
}

void EventDispatcher::handleKey(KeyCode key, bool pressed) {
    EventKeyboard event(key, pressed);
    // The extra reference keeps a retain and release pair in a callback from deleting an object
    // that lives on the stack.
    event.retain();
    dispatchEvent(&event);
}

} // namespace eng
