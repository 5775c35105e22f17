// Layer: window-sized node with touch and key handlers.
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

namespace eng {

// Sizes a node to the window and switches its virtual touch and key handlers on and off. Enabling
// builds a listener whose lambdas hold a plain this and registers it for this node; the stored
// reference doubles as the enabled flag, so registering and storing must go together.
Layer::Layer() {
    // Position places the lower-left corner, yet scaling and rotation pivot on the centre: a
    // 960x640 layer at (0, 0) scaled by 0.5 covers x from 240 to 720.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

Layer::~Layer() = default;  // the node's destructor removes the listeners

Layer* Layer::create() {
    auto* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    // Repeating the current state must not register a second listener, which would run the
    // handlers twice.
    if (enabled == isTouchEnabled()) return;
    if (!enabled) {
        // Unregister first, while the member still holds its reference to the listener.
        getEventDispatcher()->removeEventListener(m_touchListener.get());
        m_touchListener = nullptr;
        return;
    }
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(m_swallowsTouches);
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    m_touchListener = l;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
}

void Layer::setSwallowsTouches(bool swallow) {
    m_swallowsTouches = swallow;
    // While touch is off the value just waits in the member; setTouchEnabled(true) copies it to
    // the new listener.
    if (m_touchListener) m_touchListener->setSwallowTouches(swallow);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        getEventDispatcher()->removeEventListener(m_keyboardListener.get());
        m_keyboardListener = nullptr;
        return;
    }
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
    l->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
    m_keyboardListener = l;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
}

} // namespace eng
