// Event listener types.
#include "engine/core/EventListener.h"

#include <algorithm>

namespace eng {

// Builds the touch, custom and keyboard listeners and copies them. Each create() returns an
// autoreleased object, so whoever keeps it must retain it. Clones go through create() too, then
// take over the callbacks. Touch listeners also track claimed touches as bare pointers, matched by
// address.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(m_claimedTouches.begin(), m_claimedTouches.end(), touch) != m_claimedTouches.end();
}

void EventListenerTouchOneByOne::addClaimedTouch(Touch* touch) {
    // One entry per touch at most, so a single removeClaimedTouch() clears the claim.
    if (!hasClaimed(touch)) m_claimedTouches.push_back(touch);
}

bool EventListenerTouchOneByOne::removeClaimedTouch(const Touch* touch) {
    auto it = std::find(m_claimedTouches.begin(), m_claimedTouches.end(), touch);
    if (it == m_claimedTouches.end()) return false;
    m_claimedTouches.erase(it);
    return true;
}

// Claimed touches and the base state (enabled, paused, registration, node, priority) are not
// copied: the clone of a disabled listener starts enabled.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->m_swallow = m_swallow;
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, std::function<void(EventCustom*)> callback) {
    auto* l = new EventListenerCustom(eventName, std::move(callback));
    l->autorelease();
    return l;
}

// The listener id is the event name, so the copy answers to the same event.
EventListenerCustom* EventListenerCustom::clone() const { return create(getListenerID(), m_callback); }

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

} // namespace eng
