// Interval actions: containers with exact hand-over of time, and the To/By property actions.
#include "engine/core/ActionInterval.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace eng {

namespace {

template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Cuts the list at the first null, while the vector overloads of create skip nulls and go on. So
// {a, nullptr, b} gives only a here, but a and b through a vector.
std::vector<FiniteTimeAction*> nonNull(std::initializer_list<FiniteTimeAction*> list) {
    std::vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : list) {
        if (!a) break;  // a null ends the list, as in the variadic forms of the framework
        v.push_back(a);
    }
    return v;
}

// At t == 1 the end value is returned as it is, because a + (b - a) can miss b by a rounding
// error. Values of t outside 0..1 extrapolate, which lets overshooting eases pass the end.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

// Rounds to nearest and clamps before the cast, since casting a float outside the byte range is
// undefined. 254.6 gives 255, -3 gives 0 and 300 gives 255.
uint8_t toByte(float v) {
    v = std::round(v);
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

} // namespace

// ---- Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) { return create(nonNull(actions)); }

// Returns nullptr when no action is left after dropping nulls, so callers that build lists must
// check the result.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : actions)
        if (a) v.push_back(a);
    if (v.empty()) return nullptr;
    auto* s = new Sequence();
    s->initWithActions(v);
    return autoreleased(s);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    auto* s = new Sequence();
    s->initWithTwoActions(a, b);
    return autoreleased(s);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    assert(a && b && "Sequence: null action");
    return initWithActions({a, b});
}

// Builds m_ends in parallel with m_actions: entry i is the time at which child i ends, counted
// from the start of the sequence. Durations 1, 0 and 2 give ends 1, 1 and 3. The sums stay in
// double so that rounding does not build up along a long list; only the total is cut to float.
bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    m_actions.clear();
    m_ends.clear();
    double end = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        end += a->getDuration();
        m_ends.push_back(end);
    }
    return ActionInterval::initWithDuration(static_cast<float>(end));
}

// Starts no child yet. seek starts each one when its turn comes, so a relative child reads the
// position, scale or colour its predecessors left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
    m_lastInstantFired = false;
}

// Only the current child can be running: seek has already stopped those before it, and those after
// it were not started. The child is stopped before the base class ends the sequence itself.
void Sequence::stop() {
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Seeks by absolute time in double instead of going through a float ratio, so hand-over times stay
// exact. At the end the seek uses the exact total, while m_elapsed keeps any surplus.
void Sequence::step(float dt) {
    m_elapsed += dt;
    const double total = m_ends.empty() ? 0.0 : m_ends.back();
    m_done = m_elapsed + timeTolerance(total) >= total;
    seek(m_done ? total : m_elapsed);
}

// Entry for a parent or ease that drives the sequence by ratio. A t above 1 becomes a time beyond
// the total, which seek passes on to the last child.
void Sequence::update(float t) {
    const double total = m_ends.empty() ? 0.0 : m_ends.back();
    seek(t == 1.0f ? total : t * total);
}

// Moves the sequence to T seconds from its start, finishing every child passed on the way. With
// durations 1, 0 and 2, a first call with T = 1.5 ends child 0, fires child 1 and gives child 2
// the ratio (1.5 - 1) / 2 = 0.25. m_current only grows, so a later, smaller T does not reopen
// finished children.
void Sequence::seek(double T) {
    const size_t n = m_actions.size();
    if (n == 0 || !m_target) return;
    while (true) {
        FiniteTimeAction* a = m_actions[m_current].get();
        const double start = m_current ? m_ends[m_current - 1] : 0.0;
        const double end = m_ends[m_current];
        const double d = end - start;
        const bool last = m_current + 1 == n;
        const bool reached = T + timeTolerance(end) >= end;
        if (!m_currentStarted) {
            // Set before the call, because starting the child may lead to stop() on this sequence,
            // which stops the child only if this flag is already set.
            m_currentStarted = true;
            a->startWithTarget(m_target);
            if (!m_target) return;
        }
        if (!last) {
            if (reached) {
                // The child gets its exact end state before the next one starts, however far the
                // frame jumped past its end.
                a->update(1.0f);
                if (!m_target) return;  // stopped from inside (a call removed the target, ...)
                a->stop();
                ++m_current;
                m_currentStarted = false;
                // T is kept, so time beyond this child's end goes to the next one within the same
                // call.
                continue;
            }
            a->update(static_cast<float>((T - start) / d));
            return;
        }
        // The last action is never stopped here (the sequence's own stop does it), so eases that
        // overshoot the end can still move it.
        if (d <= 0.0) {
            // seek may be called again at or after the end, so the flag limits a last child of no
            // duration to one firing per start. It is set before the update, so a nested seek
            // cannot fire it again.
            if (reached && !m_lastInstantFired) {
                m_lastInstantFired = true;
                a->update(1.0f);
            }
            return;
        }
        // A time just short of the end but within tolerance snaps to 1. Beyond the end the ratio
        // goes on growing: for a child from 1 to 3, T = 3.2 gives 1.1.
        a->update(reached && T <= end ? 1.0f : static_cast<float>((T - start) / d));
        return;
    }
}

// Copies the children too, because an action holds the state of its own run and cannot be shared
// by two sequences.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : m_actions) copies.push_back(a->clone());
    return create(copies);
}

// Reverses each child and also their order: a move by D followed by a wait becomes the wait
// followed by a move by -D. One child without a reverse makes the whole result nullptr.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(rev);
}

// ---- Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) { return create(nonNull(actions)); }

// As with Sequence, null entries are dropped and an empty result gives nullptr.
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : actions)
        if (a) v.push_back(a);
    if (v.empty()) return nullptr;
    auto* s = new Spawn();
    s->initWithActions(v);
    return autoreleased(s);
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    auto* s = new Spawn();
    s->initWithTwoActions(a, b);
    return autoreleased(s);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) {
    assert(a && b && "Spawn: null action");
    return initWithActions({a, b});
}

// The spawn lasts as long as its longest child. m_instantFired has one entry for each child, so it
// must be resized whenever m_actions changes.
bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    m_actions.clear();
    float longest = 0.0f;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        longest = std::max(longest, a->getDuration());
    }
    m_instantFired.assign(m_actions.size(), false);
    return ActionInterval::initWithDuration(longest);
}

// Unlike in a sequence, the children are all started here, before any update, so each takes its
// starting values from the untouched target.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_instantFired.assign(m_actions.size(), false);
    for (auto& a : m_actions) {
        a->startWithTarget(target);
        // Starting a child may have stopped the spawn; the remaining children are then left alone.
        if (!m_target) return;
    }
}

// seek never stops a child that has reached its end, so they are all stopped together here, short
// ones included.
void Spawn::stop() {
    for (auto& a : m_actions) a->stop();
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    m_elapsed += dt;
    m_done = m_elapsed + timeTolerance(m_duration) >= m_duration;
    seek(m_done ? double(m_duration) : m_elapsed);
}

void Spawn::update(float t) { seek(t == 1.0f ? double(m_duration) : t * double(m_duration)); }

// The loop tests m_target on every turn because an update may stop the spawn. Children of some
// duration go on receiving update(1.0) after their end, so an action must accept its final update
// more than once; a nested Sequence does so through its own fired flag.
void Spawn::seek(double T) {
    for (size_t i = 0; i < m_actions.size() && m_target; ++i) {
        FiniteTimeAction* a = m_actions[i].get();
        const double d = a->getDuration();
        const bool reached = T + timeTolerance(d) >= d;
        if (d <= 0.0) {
            // Without the flag, a child such as CallFunc would run again on each frame until the
            // longest child ended.
            if (reached && !m_instantFired[i]) {
                m_instantFired[i] = true;
                a->update(1.0f);
            }
            continue;
        }
        // With children of 1 and 4 seconds, T = 2 gives ratios 2 and 0.5, and the first is then
        // held at 1. An ease reaching T = 4.4 leaves the first at 1 and takes the second to 1.1.
        float lt = static_cast<float>(T / d);
        // Shorter actions rest at their end; only the longest follows an overshooting ease.
        if (reached && (T <= d || d < m_duration)) lt = 1.0f;
        a->update(lt);
    }
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (auto& a : m_actions) copies.push_back(a->clone());
    return create(copies);
}

// The order is kept, since the children run side by side. As in Sequence, one child without a
// reverse makes the result nullptr.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> rev;
    for (auto& a : m_actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        rev.push_back(r);
    }
    return create(rev);
}

// ---- Repeat -------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    r->initWithAction(action, times);
    return autoreleased(r);
}

// Zero repetitions are allowed: the duration is then 0, and start, stop and seek leave the inner
// action untouched.
bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    assert(action && "Repeat: null action");
    m_inner = action;
    m_times = times;
    return ActionInterval::initWithDuration(action->getDuration() * float(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_lap = 0;
    m_lastInstantFired = false;
    if (m_times > 0) m_inner->startWithTarget(target);
}

// The inner action may already be stopped, for instance between two laps in seek, so it is stopped
// only while it has a target.
void Repeat::stop() {
    if (m_times > 0 && m_inner->getTarget()) m_inner->stop();
    ActionInterval::stop();
}

// The total is worked out again in double, because m_duration was rounded to float and might not
// agree with the lap ends that seek computes.
void Repeat::step(float dt) {
    m_elapsed += dt;
    const double total = double(m_inner->getDuration()) * m_times;
    m_done = m_elapsed + timeTolerance(total) >= total;
    seek(m_done ? total : m_elapsed);
}

void Repeat::update(float t) {
    const double total = double(m_inner->getDuration()) * m_times;
    seek(t == 1.0f ? total : t * total);
}

// Finishes and restarts the inner action for each lap that T has passed. With laps of 2 seconds,
// three repetitions and T = 5, laps 0 and 1 are completed and lap 2 gets (5 - 4) / 2 = 0.5. An
// inner action of no duration runs all its laps in one call: the loop does all but the last, and
// the flag below lets the last fire once.
void Repeat::seek(double T) {
    if (m_times == 0 || !m_target) return;
    const double d = m_inner->getDuration();
    while (true) {
        const bool lastLap = m_lap + 1 >= m_times;
        const double lapStart = d * m_lap;
        const double lapEnd = lapStart + d;
        const bool reached = T + timeTolerance(lapEnd) >= lapEnd;
        if (!lastLap && reached) {
            m_inner->update(1.0f);
            if (!m_target) return;
            m_inner->stop();
            ++m_lap;
            // A fresh start for each lap makes relative actions continue from where the previous
            // lap ended. MoveBy by 10, run three times, moves by 30.
            m_inner->startWithTarget(m_target);
            if (!m_target) return;
            continue;
        }
        if (d <= 0.0) {
            if (reached && !m_lastInstantFired) {
                m_lastInstantFired = true;
                m_inner->update(1.0f);
            }
            return;
        }
        // Only the last lap can be driven past its end, as with the last child of a sequence.
        m_inner->update(reached && T <= lapEnd ? 1.0f : static_cast<float>((T - lapStart) / d));
        return;
    }
}

Repeat* Repeat::clone() const { return create(m_inner->clone(), m_times); }

// All laps are alike, so reversing the inner action is enough.
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r, m_times) : nullptr;
}

// ---- RepeatForever ------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    r->initWithAction(action);
    return autoreleased(r);
}

// The duration of 0 is nominal: step hands its dt straight to the inner action and never works out
// a ratio from it.
bool RepeatForever::initWithAction(ActionInterval* action) {
    assert(action && "RepeatForever: null action");
    m_inner = action;
    return ActionInterval::initWithDuration(0.0f);
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_inner->getTarget()) m_inner->stop();
    ActionInterval::stop();
}

// With an inner action of 1 second, a frame of 2.5 seconds finishes two laps and leaves the third
// at 0.5. The loop tests m_target because an inner update may stop this action.
void RepeatForever::step(float dt) {
    m_inner->step(dt);
    // One long frame may finish several laps; the time left of each lap starts the next.
    for (int laps = 0; m_target && m_inner->isDone(); ++laps) {
        // Must be read before the restart, which begins the clock of the new lap. The lap limit
        // below also ends the loop for extremely short laps, giving up the time still left in that
        // frame.
        const double left = m_inner->getOvershoot();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // A lap of no duration would never use up time: one lap per frame.
        if (m_inner->getDuration() <= 0.0f || laps > 100000) break;
        m_inner->step(static_cast<float>(left));
    }
}

RepeatForever* RepeatForever::clone() const { return create(m_inner->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = m_inner->reverse();
    return r ? create(r) : nullptr;
}

// ---- DelayTime ----------------------------------------------------------------------------------

DelayTime* DelayTime::create(float seconds) {
    // In a sequence the delay only adds its length to m_ends, which pushes back the start of the
    // children after it. Its reverse is therefore the same wait.
    auto* a = new DelayTime();
    a->initWithDuration(seconds);
    return autoreleased(a);
}

DelayTime* DelayTime::clone() const { return create(m_duration); }
DelayTime* DelayTime::reverse() const { return create(m_duration); }

// ---- MoveBy / MoveTo ----------------------------------------------------------------------------

MoveBy* MoveBy::create(float seconds, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(seconds, delta);
    return autoreleased(a);
}

bool MoveBy::initWithDuration(float seconds, const Vec2& delta) {
    m_delta = delta;
    return ActionInterval::initWithDuration(seconds);
}

// m_start is the base of the path and m_previous the position last written. Both begin at the
// current position, so the first update sees no outside move.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!m_target) return;
    // Moves made by others since the last step shift the path, so relative moves add up.
    m_start += m_target->getPosition() - m_previous;
    // With a delta of 100 from 0, t = 0.5 writes 50. If something else then moves the node to 60,
    // m_start becomes 10 and t = 0.6 writes 70.
    Vec2 p = m_start + m_delta * t;
    m_target->setPosition(p);
    m_previous = p;
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }
MoveBy* MoveBy::reverse() const { return create(m_duration, -m_delta); }

MoveTo* MoveTo::create(float seconds, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(seconds, position);
    return autoreleased(a);
}

bool MoveTo::initWithDuration(float seconds, const Vec2& position) {
    m_end = position;
    return ActionInterval::initWithDuration(seconds);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Always writes a point on the fixed line from start to end, so moves made by others are
// overwritten, unlike in MoveBy.
void MoveTo::update(float t) {
    if (m_target) m_target->setPosition(lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t));
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

// ---- JumpBy / JumpTo ----------------------------------------------------------------------------

JumpBy* JumpBy::create(float seconds, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(seconds, delta, height, jumps);
    return autoreleased(a);
}

bool JumpBy::initWithDuration(float seconds, const Vec2& delta, float height, int jumps) {
    m_delta = delta;
    m_height = height;
    // A count of zero or less becomes 1.
    m_jumps = jumps > 0 ? jumps : 1;
    return ActionInterval::initWithDuration(seconds);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void JumpBy::update(float t) {
    if (!m_target) return;
    // frac is the progress within the current jump, and 4 * frac * (1 - frac) is a parabola from 0
    // up to 1 and back. With two jumps of height 50, t = 0.25 gives frac 0.5 and the full 50, and
    // t = 0.5 is on the ground again. At t = 1 frac is 0, so the jump ends exactly on the delta.
    const float frac = std::fmod(t * m_jumps, 1.0f);
    const float y = m_height * 4.0f * frac * (1.0f - frac) + m_delta.y * t;
    const float x = m_delta.x * t;
    // Takes in outside moves just as MoveBy does, so m_previous must be the very point written
    // below.
    m_start += m_target->getPosition() - m_previous;
    Vec2 p = m_start + Vec2{x, y};
    m_target->setPosition(p);
    m_previous = p;
}

JumpBy* JumpBy::clone() const { return create(m_duration, m_delta, m_height, m_jumps); }
// Only the travel is negated; the height keeps its sign so that the arcs still go the same way up.
JumpBy* JumpBy::reverse() const { return create(m_duration, -m_delta, m_height, m_jumps); }

JumpTo* JumpTo::create(float seconds, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    // The delta is a placeholder, since the distance to the end point is known only once there is
    // a target.
    a->initWithDuration(seconds, Vec2{}, height, jumps);
    a->m_end = position;
    return autoreleased(a);
}

// Works out the delta anew at each start, so a restarted jump lands on m_end from wherever the
// node then is.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    m_delta = m_end - target->getPosition();
}

void JumpTo::update(float t) {
    JumpBy::update(t);
    // Rounding, or moves by others during the jump, may have shifted the path, so the landing
    // point is written outright. m_previous follows it; otherwise a further update would take the
    // correction for an outside move.
    if (m_target && t == 1.0f) {
        m_target->setPosition(m_end);
        m_previous = m_end;
    }
}

JumpTo* JumpTo::clone() const { return create(m_duration, m_end, m_height, m_jumps); }

// ---- ScaleTo / ScaleBy --------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->initWithDuration(seconds, scaleX, scaleY);
    return autoreleased(a);
}

bool ScaleTo::initWithDuration(float seconds, float scaleX, float scaleY) {
    m_endX = scaleX;
    m_endY = scaleY;
    return ActionInterval::initWithDuration(seconds);
}

// The start scale is read here rather than at creation, so earlier actions in a sequence count.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (m_target) m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::create(float seconds, float scale) { return create(seconds, scale, scale); }

ScaleBy* ScaleBy::create(float seconds, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    // This puts the factors into m_endX and m_endY only until the start, which replaces them with
    // real end scales. The factors themselves stay in m_byX and m_byY, which clone and reverse
    // use.
    a->initWithDuration(seconds, scaleX, scaleY);
    a->m_byX = scaleX;
    a->m_byY = scaleY;
    return autoreleased(a);
}

// The base call must come first, as it reads the start scale. A start scale of 2 with a factor of
// 1.5 ends at 3, and ScaleTo::update does the rest.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

ScaleBy* ScaleBy::clone() const { return create(m_duration, m_byX, m_byY); }
ScaleBy* ScaleBy::reverse() const { return create(m_duration, 1.0f / m_byX, 1.0f / m_byY); }

// ---- RotateTo / RotateBy ------------------------------------------------------------------------

RotateTo* RotateTo::create(float seconds, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(seconds, degrees);
    return autoreleased(a);
}

bool RotateTo::initWithDuration(float seconds, float degrees) {
    m_end = degrees;
    return ActionInterval::initWithDuration(seconds);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Start within one turn and go the shorter way (at most half a turn).
    m_start = std::fmod(target->getRotation(), 360.0f);
    // From 350 to 10 the difference is -340, which becomes +20: the node turns forward and ends at
    // 370, the same direction as 10.
    m_diff = m_end - m_start;
    if (m_diff > 180.0f) m_diff -= 360.0f;
    if (m_diff < -180.0f) m_diff += 360.0f;
}

void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_diff * t);
}

RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }

RotateBy* RotateBy::create(float seconds, float deltaDegrees) {
    auto* a = new RotateBy();
    a->initWithDuration(seconds, deltaDegrees);
    return autoreleased(a);
}

bool RotateBy::initWithDuration(float seconds, float deltaDegrees) {
    m_delta = deltaDegrees;
    return ActionInterval::initWithDuration(seconds);
}

// Nothing is reduced to one turn here, so a delta of 720 really makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

RotateBy* RotateBy::clone() const { return create(m_duration, m_delta); }
RotateBy* RotateBy::reverse() const { return create(m_duration, -m_delta); }

// ---- SkewTo / SkewBy ----------------------------------------------------------------------------

SkewTo* SkewTo::create(float seconds, float skewX, float skewY) {
    auto* a = new SkewTo();
    a->initWithDuration(seconds, skewX, skewY);
    return autoreleased(a);
}

bool SkewTo::initWithDuration(float seconds, float skewX, float skewY) {
    m_endX = skewX;
    m_endY = skewY;
    return ActionInterval::initWithDuration(seconds);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getSkewX();
    m_startY = target->getSkewY();
}

void SkewTo::update(float t) {
    if (!m_target) return;
    m_target->setSkewX(lerp(m_startX, m_endX, t));
    m_target->setSkewY(lerp(m_startY, m_endY, t));
}

SkewTo* SkewTo::clone() const { return create(m_duration, m_endX, m_endY); }

SkewBy* SkewBy::create(float seconds, float deltaX, float deltaY) {
    auto* a = new SkewBy();
    a->initWithDuration(seconds, deltaX, deltaY);
    a->m_byX = deltaX;
    a->m_byY = deltaY;
    return autoreleased(a);
}

// Turns the offsets into absolute ends once the start skew is known, so SkewTo::update serves both
// classes. Skew adds where ScaleBy multiplies, and reverse accordingly negates.
void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    m_endX = m_startX + m_byX;
    m_endY = m_startY + m_byY;
}

SkewBy* SkewBy::clone() const { return create(m_duration, m_byX, m_byY); }
SkewBy* SkewBy::reverse() const { return create(m_duration, -m_byX, -m_byY); }

// ---- fades --------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float seconds, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(seconds, opacity);
    return autoreleased(a);
}

bool FadeTo::initWithDuration(float seconds, uint8_t opacity) {
    m_to = opacity;
    return ActionInterval::initWithDuration(seconds);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

// An ease past the end is held by toByte: from 200 to 255, t = 1.2 gives 266, written as 255.
void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(toByte(m_from + (float(m_to) - float(m_from)) * t));
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }

// Only the end is fixed, at 255; the fade begins at the opacity the target has when started.
FadeIn* FadeIn::create(float seconds) {
    auto* a = new FadeIn();
    a->initWithDuration(seconds, 255);
    return autoreleased(a);
}

FadeIn* FadeIn::clone() const { return create(m_duration); }
// The opposite fade goes to 0, not back to the opacity found at the start.
FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float seconds) {
    auto* a = new FadeOut();
    a->initWithDuration(seconds, 0);
    return autoreleased(a);
}

FadeOut* FadeOut::clone() const { return create(m_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

// ---- tints --------------------------------------------------------------------------------------

TintTo* TintTo::create(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(seconds, r, g, b);
    return autoreleased(a);
}

bool TintTo::initWithDuration(float seconds, uint8_t r, uint8_t g, uint8_t b) {
    m_to = {r, g, b};
    return ActionInterval::initWithDuration(seconds);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

// Each channel is blended on its own in float and rounded only when written, so slow tints do not
// collect rounding errors from frame to frame.
void TintTo::update(float t) {
    if (!m_target) return;
    m_target->setColor({toByte(m_from.r + (float(m_to.r) - m_from.r) * t),
                        toByte(m_from.g + (float(m_to.g) - m_from.g) * t),
                        toByte(m_from.b + (float(m_to.b) - m_from.b) * t)});
}

TintTo* TintTo::clone() const { return create(m_duration, m_to.r, m_to.g, m_to.b); }

TintBy* TintBy::create(float seconds, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    a->initWithDuration(seconds, dr, dg, db);
    return autoreleased(a);
}

// The changes are signed and wider than a byte, so a channel can be lowered by as much as 255.
bool TintBy::initWithDuration(float seconds, int16_t dr, int16_t dg, int16_t db) {
    m_dr = dr;
    m_dg = dg;
    m_db = db;
    return ActionInterval::initWithDuration(seconds);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B c = target->getColor();
    m_fromR = c.r;
    m_fromG = c.g;
    m_fromB = c.b;
}

// The sum is clamped only when written, not in the stored values. A channel at 200 with a change
// of 100 shows 250 at t = 0.5 and stays at 255 once the sum passes it.
void TintBy::update(float t) {
    if (!m_target) return;
    m_target->setColor({toByte(m_fromR + m_dr * t), toByte(m_fromG + m_dg * t), toByte(m_fromB + m_db * t)});
}

TintBy* TintBy::clone() const { return create(m_duration, m_dr, m_dg, m_db); }
TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts back.
    return create(m_duration, int16_t(-m_dr), int16_t(-m_dg), int16_t(-m_db));
}

// ---- ActionTween --------------------------------------------------------------------------------

ActionTween* ActionTween::create(float seconds, const std::string& key, float from, float to) {
    auto* a = new ActionTween();
    a->initWithDuration(seconds, key, from, to);
    return autoreleased(a);
}

bool ActionTween::initWithDuration(float seconds, const std::string& key, float from, float to) {
    m_key = key;
    m_from = from;
    m_to = to;
    return ActionInterval::initWithDuration(seconds);
}

// The cast is repeated at each start, because the delegate belongs to the particular target. Where
// asserts are compiled out, a target of another type leaves m_delegate null and update does
// nothing.
void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_delegate = dynamic_cast<ActionTweenDelegate*>(target);
    assert(m_delegate && "ActionTween: the target must be an ActionTweenDelegate");
}

// Through lerp the delegate receives exactly m_to at t == 1, so it can compare against the end
// value.
void ActionTween::update(float t) {
    if (m_target && m_delegate) m_delegate->updateTweenAction(lerp(m_from, m_to, t), m_key);
}

ActionTween* ActionTween::clone() const { return create(m_duration, m_key, m_from, m_to); }
// Both ends are given at creation, so swapping them is a full reverse that needs nothing from the
// target.
ActionTween* ActionTween::reverse() const { return create(m_duration, m_key, m_to, m_from); }

} // namespace eng
