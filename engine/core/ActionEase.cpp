// Eased actions.
#include "engine/core/ActionEase.h"

#include "engine/core/Tween.h"

#include <cassert>

namespace eng {

// Runs an inner interval action under a curve: the ease keeps the time itself, and its inherited
// step() calls update(), which passes the curved progress to the inner action's update(). The
// inner action is never stepped here, so its own elapsed time and done flag do not follow the
// ease. Starting and stopping are forwarded so that both share one target. The concrete eases come
// from macros that differ in the curve, the extra parameter and the choice of reverse.
bool ActionEase::initWithAction(ActionInterval* action) {
    // The action must not be null, since its duration is read just below; the assert checks this
    // only in builds without NDEBUG.
    assert(action && "ease: null action");
    m_inner = action;
    // The duration is copied once: changing the inner action's duration afterwards does not change
    // how long the ease runs.
    return ActionInterval::initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action reads its start state here, so it must be started before the first update()
    // reaches it.
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Skips an inner action that has no target, so stopping an ease twice, or before it was
    // started, does not forward a second stop.
    if (m_inner->getTarget()) m_inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Does nothing once stopped, as stop() clears the target. Otherwise the curve's value goes on
    // unclamped, so a curve may carry the inner action past its ends. Example: an EaseIn of rate 2
    // over 2 seconds has t = 0.5 after 1 second and updates the inner action with 0.25.
    if (m_target) m_inner->update(ease(t));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    m_rate = rate;
    // Qualified because this two-argument overload hides the base class's one-argument version.
    return ActionEase::initWithAction(action);
}

bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    m_period = period;
    return ActionEase::initWithAction(action);
}

namespace {
// Returns the pointer with its concrete type, so that each create() can end in one statement
// without a cast.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}
} // namespace

// Defines the members of one rate ease. clone() clones the inner action too, because that action
// holds its own target and progress and two eases must not share it. reverse() gives null when the
// inner action has no reverse. ReverseExpr is an expression, not a class name, and uses the local
// r: EaseIn and EaseOut keep their class and invert the rate, so rate 2 reverses to 0.5, while
// EaseInOut keeps its rate. The two macros further down take a class name instead, pairing each In
// curve with its Out curve and each InOut with itself; the elastic one also hands on the period.
#define ENG_DEFINE_RATE_EASE(Name, Curve, ReverseExpr)                                    \
    Name* Name::create(ActionInterval* action, float rate) {                              \
        auto* e = new Name();                                                             \
        e->initWithAction(action, rate);                                                  \
        return autoreleased(e);                                                           \
    }                                                                                     \
    Name* Name::clone() const { return create(m_inner->clone(), m_rate); }                \
    EaseRateAction* Name::reverse() const {                                               \
        ActionInterval* r = m_inner->reverse();                                           \
        return r ? ReverseExpr : nullptr;                                                 \
    }                                                                                     \
    float Name::ease(float t) const { return Curve; }

// Reversing an ease-in by rate r plays the reversed action under the inverse curve.
ENG_DEFINE_RATE_EASE(EaseIn, tween::easeIn(t, m_rate), EaseIn::create(r, 1.0f / m_rate))
ENG_DEFINE_RATE_EASE(EaseOut, tween::easeOut(t, m_rate), EaseOut::create(r, 1.0f / m_rate))
ENG_DEFINE_RATE_EASE(EaseInOut, tween::easeInOut(t, m_rate), EaseInOut::create(r, m_rate))
#undef ENG_DEFINE_RATE_EASE

#define ENG_DEFINE_EASE(Name, Curve, Reverse)                                             \
    Name* Name::create(ActionInterval* action) {                                          \
        auto* e = new Name();                                                             \
        e->initWithAction(action);                                                        \
        return autoreleased(e);                                                           \
    }                                                                                     \
    Name* Name::clone() const { return create(m_inner->clone()); }                        \
    ActionEase* Name::reverse() const {                                                   \
        ActionInterval* r = m_inner->reverse();                                           \
        return r ? Reverse::create(r) : nullptr;                                          \
    }                                                                                     \
    float Name::ease(float t) const { return Curve; }

ENG_DEFINE_EASE(EaseSineIn, tween::sineEaseIn(t), EaseSineOut)
ENG_DEFINE_EASE(EaseSineOut, tween::sineEaseOut(t), EaseSineIn)
ENG_DEFINE_EASE(EaseSineInOut, tween::sineEaseInOut(t), EaseSineInOut)
ENG_DEFINE_EASE(EaseExponentialIn, tween::expoEaseIn(t), EaseExponentialOut)
ENG_DEFINE_EASE(EaseExponentialOut, tween::expoEaseOut(t), EaseExponentialIn)
ENG_DEFINE_EASE(EaseExponentialInOut, tween::expoEaseInOut(t), EaseExponentialInOut)
ENG_DEFINE_EASE(EaseBackIn, tween::backEaseIn(t), EaseBackOut)
ENG_DEFINE_EASE(EaseBackOut, tween::backEaseOut(t), EaseBackIn)
ENG_DEFINE_EASE(EaseBackInOut, tween::backEaseInOut(t), EaseBackInOut)
ENG_DEFINE_EASE(EaseBounceIn, tween::bounceEaseIn(t), EaseBounceOut)
ENG_DEFINE_EASE(EaseBounceOut, tween::bounceEaseOut(t), EaseBounceIn)
ENG_DEFINE_EASE(EaseBounceInOut, tween::bounceEaseInOut(t), EaseBounceInOut)
#undef ENG_DEFINE_EASE

#define ENG_DEFINE_ELASTIC_EASE(Name, Curve, Reverse)                                     \
    Name* Name::create(ActionInterval* action, float period) {                            \
        auto* e = new Name();                                                             \
        e->initWithAction(action, period);                                                \
        return autoreleased(e);                                                           \
    }                                                                                     \
    Name* Name::clone() const { return create(m_inner->clone(), m_period); }              \
    EaseElastic* Name::reverse() const {                                                  \
        ActionInterval* r = m_inner->reverse();                                           \
        return r ? Reverse::create(r, m_period) : nullptr;                                \
    }                                                                                     \
    float Name::ease(float t) const { return Curve; }

ENG_DEFINE_ELASTIC_EASE(EaseElasticIn, tween::elasticEaseIn(t, m_period), EaseElasticOut)
ENG_DEFINE_ELASTIC_EASE(EaseElasticOut, tween::elasticEaseOut(t, m_period), EaseElasticIn)
ENG_DEFINE_ELASTIC_EASE(EaseElasticInOut, tween::elasticEaseInOut(t, m_period), EaseElasticInOut)
#undef ENG_DEFINE_ELASTIC_EASE

} // namespace eng
