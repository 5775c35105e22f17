// qz_eventChangeOwner and the listener lookup behind it.
#include "qzos/ui/QZEvent.h"

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace {

// A touch event on the stack for handlers called directly; retained so that a handler's
// retain/release pair never frees it.
struct DirectTouchEvent {
    eng::EventTouch event;
    DirectTouchEvent(eng::Touch* touch, eng::EventTouch::EventCode code)
    {
        event.retain();
        event.setTouches({touch});
        event.setEventCode(code);
    }
    // One event object serves all the handler calls of a hand-over, so code and current target are
    // set afresh before each call. Otherwise a handler would see the phase and node of the
    // previous one.
    eng::EventTouch* aimedAt(eng::EventListenerTouchOneByOne* listener, eng::EventTouch::EventCode code)
    {
        event.setEventCode(code);
        event.setCurrentTarget(listener->getAssociatedNode());
        return &event;
    }
};

} // namespace

bool qz_eventChangeOwner(eng::EventListenerTouchOneByOne* newOwner, eng::Touch* touch,
                         eng::EventListenerTouchOneByOne* oldOwner)
{
    // A new owner without a began handler cannot be asked, so it counts as a refusal.
    if (!newOwner || !touch || !oldOwner || newOwner == oldOwner || !newOwner->onTouchBegan) return false;
    // The handlers called below may drop the last outside reference to the touch or to either
    // listener. These holds keep all three alive until the function returns.
    eng::RefPtr<eng::Touch> holdTouch(touch);
    eng::RefPtr<eng::EventListenerTouchOneByOne> holdNew(newOwner), holdOld(oldOwner);
    using Code = eng::EventTouch::EventCode;
    const int id = touch->getId();
    // Both points are saved first, because the setTouchInfo calls below overwrite them.
    const eng::Vec2 previous = touch->getPreviousLocation();
    const eng::Vec2 current = touch->getLocation();

    DirectTouchEvent ev(touch, Code::BEGAN);
    touch->setTouchInfo(id, touch->getStartLocation());
    if (!newOwner->onTouchBegan(touch, ev.aimedAt(newOwner, Code::BEGAN))) {
        // Two calls are needed, since each new point pushes the one before it into the previous
        // location. Feeding previous and then current restores the pair.
        touch->setTouchInfo(id, previous);
        touch->setTouchInfo(id, current);
        return false;
    }

    // The old owner is cancelled only after the new one has accepted, so a refusal never disturbs
    // it.
    if (oldOwner->onTouchCancelled) oldOwner->onTouchCancelled(touch, ev.aimedAt(oldOwner, Code::CANCELLED));
    oldOwner->removeClaimedTouch(touch);
    if (!newOwner->hasClaimed(touch)) newOwner->addClaimedTouch(touch);

    // The path is replayed so that the new owner misses no distance. A touch that started at y
    // 100, was at 140 and is now at 150 arrives as a began at 100 and moves to 140 and 150.
    touch->setTouchInfo(id, previous);
    if (newOwner->onTouchMoved) newOwner->onTouchMoved(touch, ev.aimedAt(newOwner, Code::MOVED));
    touch->setTouchInfo(id, current);
    if (newOwner->onTouchMoved) newOwner->onTouchMoved(touch, ev.aimedAt(newOwner, Code::MOVED));
    return true;
}

eng::EventListenerTouchOneByOne* qz_eventGetSceneGraphPriorityOneByOneListener(const eng::Node* node)
{
    if (!node || !eng::Director::hasInstance()) return nullptr;
    eng::EventDispatcher* dispatcher = node->getEventDispatcher();
    if (!dispatcher) dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Fixed priority 0 marks a scene-graph listener, and the type check is what makes the
    // static_cast valid.
    for (eng::EventListener* l : dispatcher->getListenersForTarget(node))
        if (l->getType() == eng::EventListener::Type::TOUCH_ONE_BY_ONE && l->getFixedPriority() == 0)
            return static_cast<eng::EventListenerTouchOneByOne*>(l);
    return nullptr;
}
