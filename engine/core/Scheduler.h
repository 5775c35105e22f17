// Frame scheduler: per-frame updates by priority, keyed timed callbacks, pause per target, and a
// thread-safe queue of functions for the main thread.
#pragma once

#include "engine/core/Ref.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

// One tick (update) runs, in this order: the functions queued by runOnMainThread before the tick
// began; the per-frame updates in priority order (lower values first; equal priorities in the
// order of scheduling) except system priority; the keyed callbacks in the order of scheduling;
// then the updates of system priority (the engine's own machinery: the action manager), so a
// frame runs the game's clock first, the game's updates next and actions last.
//
// Anything scheduled during a tick first runs in the next tick, and so does anything scheduled
// between ticks: its time starts with that tick. Unscheduling takes effect at once (a removed
// callback is not called again, even later in the same tick).
class Scheduler : public Ref {
public:
    static constexpr int PRIORITY_SYSTEM = INT_MIN;
    // The lowest priority open to non-engine code: runs before every other update.
    static constexpr int PRIORITY_NON_SYSTEM_MIN = INT_MIN + 1;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;

    using Callback = std::function<void(float)>;

    Scheduler();
    ~Scheduler() override;

    // Advances everything by dt × timeScale seconds. Subclasses may adjust dt and call the base.
    virtual void update(float dt);

    // Per-frame update for `target` (any pointer, the key of pause/resume and unschedule). One
    // update per target: scheduling again replaces the callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(static_cast<void*>(target), priority, paused, [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(const void* target) const;

    // Keyed callback: first call after `delay` seconds, then every `interval` seconds (0 = every
    // frame), `repeat` more times (REPEAT_FOREVER = no end). Re-scheduling the same (target, key)
    // updates interval, repeat and delay and restarts its clock. One long frame may call an
    // interval callback several times to catch up. The callback receives the interval (or, for
    // per-frame callbacks, the frame time).
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key) {
        schedule(std::move(callback), target, 0.0f, 0, delay, false, key);
    }
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Everything of one target, or of all targets (system priority included).
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    // Keeps updates whose priority is below minPriority (the engine's own).
    void unscheduleAllWithMinPriority(int minPriority);

    // A paused target's callbacks keep their state and do not run. Pausing a target with nothing
    // scheduled does nothing.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;
    // Pauses every target with something scheduled at minPriority or above (keyed callbacks count
    // as priority 0); returns them for resumeTargets.
    std::vector<void*> pauseAllTargetsWithMinPriority(int minPriority);
    std::vector<void*> pauseAllTargets() { return pauseAllTargetsWithMinPriority(PRIORITY_SYSTEM); }
    void resumeTargets(const std::vector<void*>& targets);

    void setTimeScale(float scale) { m_timeScale = scale; }
    float getTimeScale() const { return m_timeScale; }

    // Number of ticks so far; true while update() runs.
    uint64_t getTickCount() const { return m_tickCount; }
    bool isInTick() const { return m_inTick; }

    // Queues f to run on the main thread at the start of the next tick of whichever scheduler the
    // director ticks. Safe from any thread; functions run in the order queued.
    static void runOnMainThread(std::function<void()> f);
    // Drops queued functions without running them (shutdown).
    static void discardMainThreadQueue();

    // Process-wide frame serial: raised when any scheduler tick begins (or an action manager is
    // updated outside a tick). Work stamped with the serial current when it was added runs from
    // the next serial on, which is what "starts with the next tick" means above.
    static uint64_t frameSerial();
    static bool isFrameOpen();
    // Opens a frame when none is open (returns whether it did); closeFrame undoes an open.
    static bool openFrameIfNone();
    static void closeFrame();

    struct Target;
    struct UpdateEntry;
    struct TimerEntry;

private:
    Target* targetFor(void* target, bool paused);
    void releaseTargetIfUnused(Target* t);
    void runMainThreadQueue();
    void purgeDead();
    void purgeTarget(Target* t);
    void releaseDead(std::vector<std::unique_ptr<UpdateEntry>>& deadUpdates,
                     std::vector<std::unique_ptr<TimerEntry>>& deadTimers);
    void setPaused(Target* t, bool paused);
    void markDead(UpdateEntry& e);
    void markDead(TimerEntry& e);
    void runTimer(TimerEntry& e, float dt);

    std::unordered_map<const void*, std::unique_ptr<Target>> m_targets;
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;   // sorted by priority, stable
    std::vector<std::unique_ptr<TimerEntry>> m_timers;     // in order of scheduling
    std::vector<std::unique_ptr<UpdateEntry>> m_pendingUpdates;
    std::vector<std::unique_ptr<TimerEntry>> m_pendingTimers;
    float m_timeScale = 1.0f;
    uint64_t m_tickCount = 0;
    bool m_inTick = false;
    bool m_hasDead = false;
    int m_dead = 0;   // entries marked dead and not yet let go
    int m_husks = 0;  // entries let go but still in the lists, until the next sweep
};

} // namespace eng
