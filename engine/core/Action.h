// Base classes of actions: Action, FiniteTimeAction, ActionInterval and ActionInstant.
#pragma once

#include "engine/core/Ref.h"

namespace eng {

class Node;

// Time tolerance of action and timer completion: a step whose elapsed time is within this of its
// duration counts as complete, so sums of float frame times finish where exact sums would.
inline double timeTolerance(double duration) { return 1e-6 * (1.0 + (duration < 0 ? -duration : duration)); }

// An action changes its target over time. The action manager calls step(dt) once per frame; an
// interval action maps its elapsed time to t in [0, 1] and calls update(t). Containers (sequence,
// repeat, ...) hand each child exactly the time it needs and pass the rest on, so the result does
// not depend on how frames cut the time.
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A fresh copy in its initial state (autoreleased).
    virtual Action* clone() const = 0;
    // The reverse action (autoreleased), or null where no reverse is defined (the "To" actions).
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    // Binds the action to a target and reads its start state.
    virtual void startWithTarget(Node* target);
    // Unbinds the action; a stopped action no longer touches its target.
    virtual void stop();
    virtual void step(float dt) {}
    // t: progress, 0 at the start and 1 at the end; eases may pass values outside [0, 1].
    virtual void update(float t) {}

    Node* getTarget() const { return m_target; }
    void setTarget(Node* target) { m_target = target; }
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;

    Node* m_target = nullptr;          // not retained: the action manager keeps the target alive
    Node* m_originalTarget = nullptr;
    int m_tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float seconds) { m_duration = seconds; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float m_duration = 0.0f;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float seconds);

    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    // elapsed += dt; update(min(elapsed / duration, 1)); done once the duration is reached.
    void step(float dt) override;
    // Seconds since start (not clamped: may exceed the duration after the last step).
    double getElapsed() const { return m_elapsed; }
    // Time of the last step beyond the duration (0 while running).
    double getOvershoot() const;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    double m_elapsed = 0.0;
    bool m_done = false;
};

// Acts once, in its first step (update(1)); zero duration.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return m_done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    bool m_done = false;
};

} // namespace eng
