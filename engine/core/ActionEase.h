// Eased actions: wrap an interval action and remap its progress through an easing curve.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/RefPtr.h"

namespace eng {

// Declares eases as interval actions that own the timing and leave the actual change to a wrapped
// action. A subclass supplies just the curve through ease(), plus clone() and reverse(); starting,
// stopping and updating are shared in the base. Two intermediate classes add a rate or a period
// for the curves that need one, and macros declare the concrete classes. An ease has to be
// initialised with its inner action before anything else is called on it.
class ActionEase : public ActionInterval {
public:
    // Takes its duration from the action, so both cover the same span of time.
    bool initWithAction(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    // Expects linear progress and applies the curve itself; callers must not ease t beforehand.
    void update(float t) override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

    // Narrows the return type, so a clone can be wrapped in another ease without a cast.
    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;

protected:
    // The curve; t in [0, 1].
    virtual float ease(float t) const = 0;
    // Null until initWithAction(); starting, stopping, cloning and reversing use it without a
    // check.
    RefPtr<ActionInterval> m_inner;
};

// Curves with a rate: in = t^rate, out = t^(1/rate), in-out = in then out around t = 0.5.
class EaseRateAction : public ActionEase {
public:
    // Stores the rate as given, with no range check.
    bool initWithAction(ActionInterval* action, float rate);
    float getRate() const { return m_rate; }
    // Takes effect at the next update(), even in a running action, because the curve reads the
    // rate each time.
    void setRate(float rate) { m_rate = rate; }

protected:
    float m_rate = 1.0f;
};

// Declares one concrete rate ease; its definitions come from the matching macro in the source
// file, so a new ease needs a line in both. reverse() returns the shared base type rather than
// Name, which leaves the choice of reverse class to the definition.
#define ENG_DECLARE_RATE_EASE(Name)                                         \
    class Name : public EaseRateAction {                                   \
    public:                                                                \
        static Name* create(ActionInterval* action, float rate);           \
        Name* clone() const override;                                      \
        EaseRateAction* reverse() const override;                          \
                                                                           \
    protected:                                                             \
        float ease(float t) const override;                                \
    };

// With rate 2, halfway through, EaseIn has reached 0.25 and EaseOut about 0.71.
ENG_DECLARE_RATE_EASE(EaseIn)
ENG_DECLARE_RATE_EASE(EaseOut)
ENG_DECLARE_RATE_EASE(EaseInOut)
#undef ENG_DECLARE_RATE_EASE

#define ENG_DECLARE_EASE(Name)                                              \
    class Name : public ActionEase {                                       \
    public:                                                                \
        static Name* create(ActionInterval* action);                       \
        Name* clone() const override;                                      \
        ActionEase* reverse() const override;                              \
                                                                           \
    protected:                                                             \
        float ease(float t) const override;                                \
    };

ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseExponentialInOut)
ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseBounceIn)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseBounceInOut)
#undef ENG_DECLARE_EASE

// Elastic curves with a period (default 0.3).
class EaseElastic : public ActionEase {
public:
    // Stores the period unchecked, then initialises as any other ease.
    bool initWithAction(ActionInterval* action, float period);
    float getPeriod() const { return m_period; }
    // Like the rate, it is read anew at each update(); clones and reverses made later take the new
    // value.
    void setPeriod(float period) { m_period = period; }

protected:
    float m_period = 0.3f;
};

// The default period in create() repeats the initial value of m_period; change the two together.
#define ENG_DECLARE_ELASTIC_EASE(Name)                                      \
    class Name : public EaseElastic {                                      \
    public:                                                                \
        static Name* create(ActionInterval* action, float period = 0.3f);  \
        Name* clone() const override;                                      \
        EaseElastic* reverse() const override;                             \
                                                                           \
    protected:                                                             \
        float ease(float t) const override;                                \
    };

// In and Out are each other's reverse with the same period, unlike the rate eases, which stay in
// their class.
ENG_DECLARE_ELASTIC_EASE(EaseElasticIn)
ENG_DECLARE_ELASTIC_EASE(EaseElasticOut)
ENG_DECLARE_ELASTIC_EASE(EaseElasticInOut)
#undef ENG_DECLARE_ELASTIC_EASE

} // namespace eng
