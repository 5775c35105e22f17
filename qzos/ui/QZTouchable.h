// QZTouchable: the touch mix-in of the framework's touchable nodes (labels, sprites, layers,
// armatures). Four handlers that do nothing by default, and a listener that forwards to them.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

#include <functional>

namespace eng {
class Event;
class Touch;
} // namespace eng

template <class NodeT>
class QZTouchable {
public:
    using BeganCallback = std::function<bool(eng::Touch*, eng::Event*)>;

    explicit QZTouchable(NodeT* node) : m_touchNode(node)
    {
        m_touchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBeganQZ(t, e); };
    }
    virtual ~QZTouchable() = default;
    QZTouchable(const QZTouchable&) = delete;
    QZTouchable& operator=(const QZTouchable&) = delete;

    // True claims the touch (its moved, ended and cancelled then arrive here).
    virtual bool onTouchBeganQZ(eng::Touch* touch, eng::Event* event) { return false; }
    virtual void onTouchMovedQZ(eng::Touch* touch, eng::Event* event) {}
    virtual void onTouchCancelledQZ(eng::Touch* touch, eng::Event* event) {}
    virtual void onTouchEndedQZ(eng::Touch* touch, eng::Event* event) {}

    NodeT* getTouchableNode() const { return m_touchNode; }
    // A callable bound to onTouchBeganQZ.
    const BeganCallback& getTouchBeganCallback() const { return m_touchBegan; }

    // Registers a one-by-one listener with the node's scene-graph priority that forwards to the four
    // handlers, and returns it (the dispatcher keeps it until the node goes away). The game itself
    // registers none.
    eng::EventListenerTouchOneByOne* listenTouchesQZ(bool swallow)
    {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = m_touchBegan;
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMovedQZ(t, e); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEndedQZ(t, e); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelledQZ(t, e); };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  m_touchNode);
        return listener;
    }

private:
    NodeT* m_touchNode;  // the node this mix-in is part of
    BeganCallback m_touchBegan;
};
