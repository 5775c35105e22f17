// Frame scheduler: per-frame updates, keyed timers, pause per target, main-thread queue.
#include "engine/core/Scheduler.h"

#include "engine/core/Action.h"
#include "engine/services/MainThreadQueue.h"

#include <algorithm>
#include <cassert>

namespace eng {

struct Scheduler::Target {
    const void* key = nullptr;
    bool paused = false;
    int users = 0;  // live and dead entries that still point here
    // Those entries, so that unscheduling one target walks its own few instead of every list.
    std::vector<UpdateEntry*> updates;
    std::vector<TimerEntry*> timers;
};

// Each entry keeps a copy of its target's pause, so that the tick reads the entry alone.
struct Scheduler::UpdateEntry {
    Target* target = nullptr;
    int priority = 0;
    Callback callback;
    bool dead = false;
    bool paused = false;
};

struct Scheduler::TimerEntry {
    Target* target = nullptr;
    std::string key;
    Callback callback;
    float interval = 0.0f;
    float delay = 0.0f;
    unsigned repeat = 0;
    bool runForever = false;
    bool useDelay = false;
    double elapsed = 0.0;
    unsigned executed = 0;
    bool dead = false;
    bool paused = false;
};

namespace {

uint64_t s_frameSerial = 0;
int s_frameDepth = 0;

} // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

// ---- frame serial ------------------------------------------------------------------------------

uint64_t Scheduler::frameSerial() { return s_frameSerial; }
bool Scheduler::isFrameOpen() { return s_frameDepth > 0; }

bool Scheduler::openFrameIfNone() {
    if (s_frameDepth > 0) return false;
    ++s_frameSerial;
    ++s_frameDepth;
    return true;
}

void Scheduler::closeFrame() {
    if (s_frameDepth > 0) --s_frameDepth;
}

// ---- main-thread queue -----------------------------------------------------------------------------

void Scheduler::runOnMainThread(std::function<void()> f) { MainThreadQueue::post(std::move(f)); }

void Scheduler::discardMainThreadQueue() { MainThreadQueue::discard(); }

void Scheduler::runMainThreadQueue() {
    // Functions queued while these run wait for the next tick.
    for (auto& f : MainThreadQueue::take()) f();
}

// ---- targets -------------------------------------------------------------------------------------------

Scheduler::Target* Scheduler::targetFor(void* target, bool paused) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) {
        ++it->second->users;
        return it->second.get();
    }
    auto t = std::make_unique<Target>();
    t->key = target;
    t->paused = paused;
    t->users = 1;
    Target* raw = t.get();
    m_targets.emplace(target, std::move(t));
    return raw;
}

void Scheduler::releaseTargetIfUnused(Target* t) {
    if (--t->users == 0) m_targets.erase(t->key);
}

namespace {

template <class Entry>
void forget(std::vector<Entry*>& list, Entry* e) {
    auto it = std::find(list.begin(), list.end(), e);
    if (it != list.end()) list.erase(it);
}

// Moves the dead entries of `list` to `out`, the living keeping their order.
template <class Entry>
void sweepDead(std::vector<std::unique_ptr<Entry>>& list, std::vector<std::unique_ptr<Entry>>& out) {
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->dead) {
            out.push_back(std::move(list[i]));
        } else {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
    }
    list.resize(kept);
}

} // namespace

void Scheduler::markDead(UpdateEntry& e) {
    if (e.dead) return;
    e.dead = true;
    ++m_dead;
    m_hasDead = true;
}

void Scheduler::markDead(TimerEntry& e) {
    if (e.dead) return;
    e.dead = true;
    ++m_dead;
    m_hasDead = true;
}

void Scheduler::purgeTarget(Target* t) {
    // Outside a tick the lists hold no dead entries but this target's. Those are let go at once,
    // as a sweep would (their callbacks destroyed, the target forgotten when nothing else holds
    // it), but stay in the lists as empty husks until the next sweep: finding each one in lists
    // of every entry would cost more than all the rest.
    std::vector<UpdateEntry*> updates;
    std::vector<TimerEntry*> timers;
    for (UpdateEntry* e : t->updates)
        if (e->dead) updates.push_back(e);
    for (TimerEntry* e : t->timers)
        if (e->dead) timers.push_back(e);
    const size_t n = updates.size() + timers.size();
    if (static_cast<size_t>(m_dead) != n) {
        purgeDead();
        return;
    }
    // Destroyed when this returns, timers' first, as the sweep does; a destructor may schedule.
    std::vector<Callback> updateCallbacks, timerCallbacks;
    for (UpdateEntry* e : updates) {
        updateCallbacks.push_back(std::move(e->callback));
        e->callback = nullptr;
        e->target = nullptr;
    }
    for (TimerEntry* e : timers) {
        timerCallbacks.push_back(std::move(e->callback));
        e->callback = nullptr;
        e->target = nullptr;
    }
    auto alive = [](auto* e) { return !e->dead; };
    t->updates.erase(std::stable_partition(t->updates.begin(), t->updates.end(), alive), t->updates.end());
    t->timers.erase(std::stable_partition(t->timers.begin(), t->timers.end(), alive), t->timers.end());
    m_dead = 0;
    m_husks += static_cast<int>(n);
    m_hasDead = m_husks > 0;
    for (size_t i = 0; i < n; ++i) releaseTargetIfUnused(t);  // the last one may erase t
    if (m_husks > 1024) purgeDead();  // a long time without a tick
}

void Scheduler::releaseDead(std::vector<std::unique_ptr<UpdateEntry>>& deadUpdates,
                            std::vector<std::unique_ptr<TimerEntry>>& deadTimers) {
    // Husks (entries let go by purgeTarget) hold no target any more.
    for (auto& e : deadUpdates) {
        if (!e->target) continue;
        forget(e->target->updates, e.get());
        releaseTargetIfUnused(e->target);
    }
    for (auto& e : deadTimers) {
        if (!e->target) continue;
        forget(e->target->timers, e.get());
        releaseTargetIfUnused(e->target);
    }
    // The callbacks are destroyed here, outside the lists: a destructor might schedule or unschedule.
}

void Scheduler::setPaused(Target* t, bool paused) {
    t->paused = paused;
    for (UpdateEntry* e : t->updates) e->paused = paused;
    for (TimerEntry* e : t->timers) e->paused = paused;
}

void Scheduler::pauseTarget(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) setPaused(it->second.get(), true);
}

void Scheduler::resumeTarget(void* target) {
    auto it = m_targets.find(target);
    if (it != m_targets.end()) setPaused(it->second.get(), false);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = m_targets.find(target);
    return it != m_targets.end() && it->second->paused;
}

std::vector<void*> Scheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    std::vector<void*> paused;
    auto add = [&](Target* t) {
        if (t->paused) return;
        setPaused(t, true);
        paused.push_back(const_cast<void*>(t->key));
    };
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& e : *list)
            if (!e->dead && e->priority >= minPriority) add(e->target);
    if (minPriority <= 0)
        for (auto* list : {&m_timers, &m_pendingTimers})
            for (auto& e : *list)
                if (!e->dead) add(e->target);
    return paused;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets) {
    for (void* t : targets) resumeTarget(t);
}

// ---- updates -----------------------------------------------------------------------------------------------

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    assert(callback && "scheduleUpdate: empty callback");
    unscheduleUpdate(target);
    auto e = std::make_unique<UpdateEntry>();
    e->target = targetFor(target, paused);
    e->target->updates.push_back(e.get());
    e->paused = e->target->paused;
    e->priority = priority;
    e->callback = std::move(callback);
    if (m_inTick) {
        m_pendingUpdates.push_back(std::move(e));
        return;
    }
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                [](int p, const std::unique_ptr<UpdateEntry>& x) { return p < x->priority; });
    m_updates.insert(pos, std::move(e));
}

void Scheduler::unscheduleUpdate(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    Target* t = it->second.get();
    for (UpdateEntry* e : t->updates) markDead(*e);
    if (!m_inTick) purgeTarget(t);
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return false;
    for (const UpdateEntry* e : it->second->updates)
        if (!e->dead) return true;
    return false;
}

// ---- keyed timers --------------------------------------------------------------------------------------------

void Scheduler::schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                         const std::string& key) {
    assert(callback && "schedule: empty callback");
    unschedule(key, target);
    auto e = std::make_unique<TimerEntry>();
    e->target = targetFor(target, paused);
    e->target->timers.push_back(e.get());
    e->paused = e->target->paused;
    e->key = key;
    e->callback = std::move(callback);
    e->interval = interval > 0.0f ? interval : 0.0f;
    e->delay = delay > 0.0f ? delay : 0.0f;
    e->repeat = repeat;
    e->runForever = repeat == REPEAT_FOREVER;
    e->useDelay = e->delay > 0.0f;
    if (m_inTick)
        m_pendingTimers.push_back(std::move(e));
    else
        m_timers.push_back(std::move(e));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    Target* t = it->second.get();
    bool any = false;
    for (TimerEntry* e : t->timers)
        if (!e->dead && e->key == key) {
            markDead(*e);
            any = true;
        }
    if (any && !m_inTick) purgeTarget(t);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return false;
    for (const TimerEntry* e : it->second->timers)
        if (!e->dead && e->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    auto it = m_targets.find(target);
    if (it == m_targets.end()) return;
    Target* t = it->second.get();
    for (UpdateEntry* e : t->updates) markDead(*e);
    for (TimerEntry* e : t->timers) markDead(*e);
    if (!m_inTick) purgeTarget(t);
}

void Scheduler::unscheduleAll() { unscheduleAllWithMinPriority(PRIORITY_SYSTEM); }

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (auto* list : {&m_updates, &m_pendingUpdates})
        for (auto& e : *list)
            if (e->priority >= minPriority) markDead(*e);
    for (auto* list : {&m_timers, &m_pendingTimers})
        for (auto& e : *list) markDead(*e);
    m_hasDead = true;
    if (!m_inTick) purgeDead();
}

void Scheduler::purgeDead() {
    if (!m_hasDead) return;
    m_hasDead = false;
    // Callbacks are destroyed outside the lists: a destructor might schedule or unschedule.
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<TimerEntry>> deadTimers;
    // A stable compaction in place: the living keep their order, the dead move out (no buffer).
    sweepDead(m_updates, deadUpdates);
    sweepDead(m_pendingUpdates, deadUpdates);
    sweepDead(m_timers, deadTimers);
    sweepDead(m_pendingTimers, deadTimers);
    m_dead = 0;
    m_husks = 0;
    releaseDead(deadUpdates, deadTimers);
}

void Scheduler::runTimer(TimerEntry& e, float dt) {
    auto fire = [&](float passed) -> bool {
        ++e.executed;
        // Mark a finished timer dead before calling it, so the callback may schedule the same key
        // again without the new entry being taken for this one.
        const bool last = !e.runForever && e.executed > e.repeat;
        if (last) markDead(e);
        // Entries are destroyed only outside a tick, so the callback outlives this call.
        e.callback(passed);
        return !e.dead;
    };
    e.elapsed += dt;
    if (e.useDelay) {
        if (e.elapsed + timeTolerance(e.delay) < e.delay) return;
        e.elapsed = std::max(0.0, e.elapsed - e.delay);
        e.useDelay = false;
        if (!fire(e.delay)) return;
        if (e.interval <= 0.0f) {
            e.elapsed = 0.0;
            return;
        }
    } else if (e.interval <= 0.0f) {
        e.elapsed = 0.0;
        fire(dt);
        return;
    }
    while (e.elapsed + timeTolerance(e.interval) >= e.interval) {
        e.elapsed = std::max(0.0, e.elapsed - e.interval);
        if (!fire(e.interval)) return;
    }
}

// ---- tick -------------------------------------------------------------------------------------------------------

void Scheduler::update(float dt) {
    dt *= m_timeScale;
    const bool opened = openFrameIfNone();
    if (!opened) ++s_frameSerial;  // nested inside an open frame: still a new tick
    m_inTick = true;
    ++m_tickCount;

    runMainThreadQueue();

    // Entries are only marked dead during the tick and additions wait in the pending lists, so
    // the lists keep their shape while they are walked.
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry& e = *m_updates[i];
        if (e.dead || e.priority == PRIORITY_SYSTEM || e.paused) continue;
        e.callback(dt);
    }
    for (size_t i = 0; i < m_timers.size(); ++i) {
        TimerEntry& e = *m_timers[i];
        if (e.dead || e.paused) continue;
        runTimer(e, dt);
    }
    for (size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry& e = *m_updates[i];
        if (e.priority != PRIORITY_SYSTEM) break;  // system entries sort first
        if (e.dead || e.paused) continue;
        e.callback(dt);
    }

    m_inTick = false;
    purgeDead();
    for (auto& e : m_pendingUpdates) {
        auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), e->priority,
                                    [](int p, const std::unique_ptr<UpdateEntry>& x) { return p < x->priority; });
        m_updates.insert(pos, std::move(e));
    }
    m_pendingUpdates.clear();
    for (auto& e : m_pendingTimers) m_timers.push_back(std::move(e));
    m_pendingTimers.clear();
    if (opened) closeFrame();
}

} // namespace eng
