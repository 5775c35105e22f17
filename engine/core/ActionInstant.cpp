// Instant actions.
#include "engine/core/ActionInstant.h"

#include "engine/core/Node.h"

#include <cassert>

namespace eng {

namespace {
// Gives up the reference held from new, so whoever wants to keep the returned action must retain
// it.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
} // namespace

Show* Show::create() { return autoreleased(new Show()); }
// The time argument is ignored: an instant has no course, and the containers guard against
// repeated calls themselves, as Sequence and Spawn do with their fired flags.
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleased(new Hide()); }
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleased(new ToggleVisibility()); }
// Depends on the state found at the call, so two runs cancel out. That is also why reverse can
// return another toggle.
void ToggleVisibility::update(float) {
    if (m_target) m_target->setVisible(!m_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->m_position = position;
    return autoreleased(a);
}
void Place::update(float) {
    if (m_target) m_target->setPosition(m_position);
}
Place* Place::clone() const { return create(m_position); }
Place* Place::reverse() const { return create(m_position); }

CallFunc* CallFunc::create(std::function<void()> func) {
    auto* a = new CallFunc();
    a->m_func = std::move(func);
    return autoreleased(a);
}
void CallFunc::update(float) {
    if (m_func) {
        // The function may release this action (by stopping it): keep it alive for the call.
        retain();
        // Calling a local copy keeps the callable and its captures alive until it returns, even if
        // m_func is changed during the call.
        auto f = m_func;
        f();
        release();
    }
}
CallFunc* CallFunc::clone() const { return create(m_func); }
CallFunc* CallFunc::reverse() const { return create(m_func); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> func) {
    auto* a = new CallFuncN();
    a->m_func = std::move(func);
    return autoreleased(a);
}
void CallFuncN::update(float) {
    // Without a target the function is not called at all, so it never receives null.
    if (m_func && m_target) {
        retain();
        auto f = m_func;
        f(m_target);
        release();
    }
}
CallFuncN* CallFuncN::clone() const { return create(m_func); }
CallFuncN* CallFuncN::reverse() const { return create(m_func); }

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->m_cleanup = cleanup;
    return autoreleased(a);
}
// The removal may end in this action being stopped, so no member is read after the call. A
// container running this action tests its own m_target afterwards for the same reason.
void RemoveSelf::update(float) {
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}
RemoveSelf* RemoveSelf::clone() const { return create(m_cleanup); }
RemoveSelf* RemoveSelf::reverse() const { return create(m_cleanup); }

} // namespace eng
