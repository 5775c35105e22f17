// Delivers touches, keys and custom events to listeners; keeps the touches in progress.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/EventListener.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/math/Vec2.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Node;
class Touch;

// Names of the custom events the application shell sends when the app leaves and re-enters the
// foreground.
inline constexpr const char* EVENT_COME_TO_BACKGROUND = "event_come_to_background";
inline constexpr const char* EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";
// The desktop's mouse wheel; the event's user data is a MouseWheel.
inline constexpr const char* EVENT_MOUSE_WHEEL = "event_mouse_wheel";
struct MouseWheel {
    Vec2 location;    // design coordinates of the pointer
    float dx, dy;     // notches; dy > 0: away from the user (up), dx > 0: right
};

// Order of delivery for touches and keys: fixed-priority listeners below 0 (lowest first), then
// scene-graph listeners front-most first (reverse draw order over the running scene, then the
// director's notification node, which is drawn last and so is front-most), then fixed priorities
// above 0. Visibility does not filter listeners; handlers test it where it matters. Listeners of
// nodes that are not running are paused and receive nothing.
//
// Listeners added during a dispatch take part from the next event; removed ones stop at once.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is retained until removed; `node` is not (its destructor removes its listeners).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    // The listeners registered for a node, in the order of registration.
    std::vector<EventListener*> getListenersForTarget(const Node* node) const;
    bool hasEventListener(const std::string& listenerID) const;

    // A disabled dispatcher delivers nothing (transitions switch it off while they run).
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Moves a claimed touch from one listener to another: later moved/ended/cancelled of the touch
    // go to `to`. Returns false (and changes nothing) when `from` has not claimed it. Neither
    // listener is called.
    bool changeTouchOwner(Touch* touch, EventListenerTouchOneByOne* from, EventListenerTouchOneByOne* to);

    // ---- touch input (design coordinates, y up) -------------------------------------------------
    // The window backend and the headless driver report fingers here. With multiple touches off,
    // a finger that comes down while another is in progress is ignored until it lifts: none of its
    // events are delivered.
    void handleTouchBegan(int id, const Vec2& location);
    void handleTouchMoved(int id, const Vec2& location);
    void handleTouchEnded(int id, const Vec2& location);
    void handleTouchCancelled(int id, const Vec2& location);
    // Cancels every touch in progress (the app went to the background, the window lost focus).
    void cancelAllTouches();
    void setMultipleTouchEnabled(bool enabled) { m_multiTouch = enabled; }
    bool isMultipleTouchEnabled() const { return m_multiTouch; }
    size_t getTouchesInProgress() const { return m_touches.size(); }

    void handleKey(KeyCode key, bool pressed);

    struct Item;

private:
    void addListener(EventListener* listener);
    void dispatchTouch(EventTouch* event);
    void dispatchKeyboard(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);
    // Listeners of one id in delivery order, each retained.
    std::vector<RefPtr<EventListener>> orderedListeners(const std::string& id);
    void flushPendingAdds();
    void finishTouch(int id, const Vec2& location, EventTouch::EventCode code);

    std::map<std::string, std::vector<RefPtr<EventListener>>> m_listeners;  // by listener id, in order of registration
    std::vector<RefPtr<EventListener>> m_pendingAdds;
    std::map<int, RefPtr<Touch>> m_touches;     // in progress, by id
    std::set<int> m_ignoredTouches;             // fingers ignored in single-touch mode
    // Registered listeners per associated node, so that a node without any (nearly every node
    // entering or leaving the stage) is answered without a walk over every listener. A count may
    // stay above the truth after misuse (a listener added twice); it is never below it.
    std::unordered_map<const Node*, int> m_nodeListeners;
    int m_dispatching = 0;
    bool m_enabled = true;
    bool m_multiTouch = true;
};

} // namespace eng
