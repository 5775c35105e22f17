// Event listeners: one-by-one touch listeners, custom events by name, keyboard.
#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, CUSTOM };

    Type getType() const { return m_type; }
    // Custom listeners: the event name; others a fixed id per type.
    const std::string& getListenerID() const { return m_listenerID; }

    // A disabled listener receives nothing until enabled again.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // Paused: its node is not running (or was paused); managed by the dispatcher.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }
    bool isRegistered() const { return m_registered; }
    void setRegistered(bool registered) { m_registered = registered; }

    // Scene-graph listeners: the node (not retained). Fixed-priority listeners: null.
    Node* getAssociatedNode() const { return m_node; }
    void setAssociatedNode(Node* node) { m_node = node; }
    // 0 for scene-graph priority.
    int getFixedPriority() const { return m_fixedPriority; }
    void setFixedPriority(int priority) { m_fixedPriority = priority; }

    // Whether the callbacks needed to receive events are set.
    virtual bool checkAvailable() const = 0;
    virtual EventListener* clone() const = 0;

protected:
    EventListener(Type type, std::string id) : m_type(type), m_listenerID(std::move(id)) {}

private:
    Type m_type;
    std::string m_listenerID;
    bool m_enabled = true;
    bool m_paused = true;
    bool m_registered = false;
    Node* m_node = nullptr;
    int m_fixedPriority = 0;
};

// Touches one at a time. onTouchBegan returns true to claim a touch: only claiming listeners
// receive its moved/ended/cancelled. A swallowing listener that claims a touch hides it from the
// listeners behind it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__eng_touch_one_by_one";

    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { m_swallow = swallow; }
    bool isSwallowTouches() const { return m_swallow; }

    // Touches this listener claimed and that are still in progress (not retained: a touch lives
    // until its end or cancel has been dispatched).
    const std::vector<Touch*>& getClaimedTouches() const { return m_claimedTouches; }
    bool hasClaimed(const Touch* touch) const;
    void addClaimedTouch(Touch* touch);
    bool removeClaimedTouch(const Touch* touch);

    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}

private:
    bool m_swallow = false;
    std::vector<Touch*> m_claimedTouches;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);
    bool checkAvailable() const override { return static_cast<bool>(m_callback); }
    EventListenerCustom* clone() const override;
    void invoke(EventCustom* event) const { m_callback(event); }

protected:
    EventListenerCustom(const std::string& name, std::function<void(EventCustom*)> cb)
        : EventListener(Type::CUSTOM, name), m_callback(std::move(cb)) {}

private:
    std::function<void(EventCustom*)> m_callback;
};

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__eng_keyboard";

    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    EventListenerKeyboard* clone() const override;

protected:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
};

} // namespace eng
