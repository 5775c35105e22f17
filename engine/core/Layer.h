// Window-sized node with optional touch and key handling through its own virtual handlers.
#pragma once

#include "engine/core/Node.h"

#include <cstdint>

namespace eng {

class Event;
class EventListenerTouchOneByOne;
class EventListenerKeyboard;
enum class KeyCode : int;

class Layer : public Node {
public:
    static Layer* create();
    // Content size = window size, anchor at the centre, positioned by its lower-left corner.
    bool init() override;

    // One-by-one touch listener (scene-graph priority) forwarding to the handlers below.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchListener != nullptr; }
    // Whether a touch claimed by onTouchBegan is hidden from the listeners behind (default true).
    virtual void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    EventListenerTouchOneByOne* getTouchListener() const { return m_touchListener.get(); }

    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}

    virtual void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return m_keyboardListener != nullptr; }
    virtual void onKeyPressed(KeyCode key, Event* event) {}
    virtual void onKeyReleased(KeyCode key, Event* event) {}

protected:
    Layer();
    ~Layer() override;

private:
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    RefPtr<EventListenerKeyboard> m_keyboardListener;
    bool m_swallowsTouches = true;
};

} // namespace eng
