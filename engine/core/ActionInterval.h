// Interval actions: containers (Sequence, Spawn, Repeat, RepeatForever), DelayTime, and the
// To/By actions on position, jump, scale, rotation, skew, opacity and colour, plus ActionTween.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/RefPtr.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

// Runs its actions one after another; each gets exactly its duration, the time left of a frame
// goes to the next one, so one long frame may finish several. A Sequence with an instant action
// at time T runs it in the frame in which T is reached.
class Sequence : public ActionInterval {
public:
    // Null entries end the list (and are skipped); an empty list gives null.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A... rest) {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);

    bool initWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    Sequence* clone() const override;
    // The reversed actions in reverse order; null if any has no reverse.
    Sequence* reverse() const override;

    const std::vector<RefPtr<FiniteTimeAction>>& getActions() const { return m_actions; }

protected:
    Sequence() = default;

private:
    // Brings the children to `seconds` since start (may exceed the duration under eases).
    void seek(double seconds);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<double> m_ends;  // cumulative end times
    size_t m_current = 0;
    bool m_currentStarted = false;
    bool m_lastInstantFired = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A... rest) {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);

    bool initWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

protected:
    Spawn() = default;

private:
    // Brings the children to `seconds` since start (may exceed the duration under eases).
    void seek(double seconds);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_instantFired;
};

// Runs an action `times` times (restarting it each time; relative actions continue from where
// the previous run ended).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool initWithAction(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

protected:
    Repeat() = default;

private:
    // Brings the children to `seconds` since start (may exceed the duration under eases).
    void seek(double seconds);
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times = 1;
    unsigned m_lap = 0;
    bool m_lastInstantFired = false;
};

// Repeats an interval action until stopped; never done. An inner action of zero duration runs
// once per frame.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    RepeatForever() = default;

private:
    RefPtr<ActionInterval> m_inner;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Relative move; several MoveBy/JumpBy on one target add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    bool initWithDuration(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
    Vec2 m_previous;
};

// Absolute move; ends exactly at the given point.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    bool initWithDuration(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }

protected:
    Vec2 m_end;
    Vec2 m_start;
};

// Parabolic hops: `jumps` arcs of the given height while moving by delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float seconds, const Vec2& delta, float height, int jumps);
    bool initWithDuration(float seconds, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpBy* clone() const override;
    JumpBy* reverse() const override;

protected:
    Vec2 m_delta;
    float m_height = 0.0f;
    int m_jumps = 1;
    Vec2 m_start;
    Vec2 m_previous;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float seconds, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }

private:
    Vec2 m_end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    bool initWithDuration(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }

protected:
    float m_endX = 1.0f, m_endY = 1.0f;
    float m_startX = 1.0f, m_startY = 1.0f;
};

// Multiplies the scale at start by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float scale);
    static ScaleBy* create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

private:
    float m_byX = 1.0f, m_byY = 1.0f;
};

// Turns to an angle (degrees, clockwise) the shorter way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    bool initWithDuration(float seconds, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;
    RotateTo* reverse() const override { return nullptr; }

private:
    float m_end = 0.0f;
    float m_start = 0.0f;
    float m_diff = 0.0f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float deltaDegrees);
    bool initWithDuration(float seconds, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

private:
    float m_delta = 0.0f;
    float m_start = 0.0f;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float seconds, float skewX, float skewY);
    bool initWithDuration(float seconds, float skewX, float skewY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    SkewTo* clone() const override;
    SkewTo* reverse() const override { return nullptr; }

protected:
    float m_endX = 0.0f, m_endY = 0.0f;
    float m_startX = 0.0f, m_startY = 0.0f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float seconds, float deltaX, float deltaY);
    void startWithTarget(Node* target) override;
    SkewBy* clone() const override;
    SkewBy* reverse() const override;

private:
    float m_byX = 0.0f, m_byY = 0.0f;
};

// Opacity from its value at start to the given one (rounded to the nearest byte).
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t opacity);
    bool initWithDuration(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // FadeOut
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // FadeIn
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float seconds, const Color3B& color) { return create(seconds, color.r, color.g, color.b); }
    bool initWithDuration(float seconds, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }

private:
    Color3B m_to, m_from;
};

// Adds signed amounts to the colour at start (clamped to 0..255 when shown).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float seconds, int16_t dr, int16_t dg, int16_t db);
    bool initWithDuration(float seconds, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

private:
    int16_t m_dr = 0, m_dg = 0, m_db = 0;
    int16_t m_fromR = 0, m_fromG = 0, m_fromB = 0;
};

// Receives the tweened value of ActionTween.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

// Tweens a named property from one value to another; the target must be an ActionTweenDelegate.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float seconds, const std::string& key, float from, float to);
    bool initWithDuration(float seconds, const std::string& key, float from, float to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionTween* clone() const override;
    ActionTween* reverse() const override;

private:
    std::string m_key;
    float m_from = 0.0f, m_to = 0.0f;
    ActionTweenDelegate* m_delegate = nullptr;
};

} // namespace eng
