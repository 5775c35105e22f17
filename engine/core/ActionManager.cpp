// Runs the actions of every node, one step per frame, safe against changes during the step.
#include "engine/core/ActionManager.h"

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace eng {

struct ActionManager::Entry {
    struct Item {
        RefPtr<Action> action;  // null once removed
        uint64_t serial = 0;    // frame serial when added: steps from the next serial on
    };
    RefPtr<Node> target;
    std::vector<Item> items;
    bool paused = false;
    bool removed = false;  // no live actions; dropped at the next purge
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Release targets after the containers are gone: a target's destructor may call back here.
    std::vector<std::unique_ptr<Entry>> entries;
    entries.swap(m_entries);
    m_byTarget.clear();
    for (auto& e : entries)
        for (auto& it : e->items)
            if (it.action && it.action->getTarget()) it.action->stop();
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "addAction: null action or target");
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        auto owned = std::make_unique<Entry>();
        owned->target = target;
        owned->paused = paused;
        e = owned.get();
        m_entries.push_back(std::move(owned));
        m_byTarget[target] = e;
    }
    if (e->removed) {
        e->removed = false;
        e->paused = paused;
    }
    assert(std::none_of(e->items.begin(), e->items.end(),
                        [&](const Entry::Item& i) { return i.action == action; }) &&
           "addAction: the action is already running on this target (clone it to run it twice)");
    e->items.push_back({RefPtr<Action>(action), Scheduler::frameSerial()});
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Entry* e, size_t index) {
    // Take the action out first: stop() may call back into the manager. The slot and an emptied
    // entry are swept by the next purge (once per update), which keeps removal O(1).
    RefPtr<Action> a = std::move(e->items[index].action);
    e->items[index].action = nullptr;
    m_needsPurge = true;
    if (a && a->getTarget()) a->stop();
    if (std::none_of(e->items.begin(), e->items.end(), [](const Entry::Item& i) { return i.action; }))
        e->removed = true;
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < m_entries.size(); ++i) removeAllActionsFromTarget(m_entries[i]->target.get());
    // Targets hold this manager: drop them now, not at the next update, or they would keep each
    // other alive after the director is gone.
    if (!m_inUpdate) purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->items.size(); ++i)
        if (e->items[i].action) removeSlot(e, i);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* e = find(action->getOriginalTarget());
    if (!e) return;
    for (size_t i = 0; i < e->items.size(); ++i)
        if (e->items[i].action == action) {
            removeSlot(e, i);
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->items.size(); ++i)
        if (e->items[i].action && e->items[i].action->getTag() == tag) {
            removeSlot(e, i);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->items.size(); ++i)
        if (e->items[i].action && e->items[i].action->getTag() == tag) removeSlot(e, i);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (auto& it : e->items)
        if (it.action && it.action->getTag() == tag) return it.action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    return size_t(std::count_if(e->items.begin(), e->items.end(), [](const Entry::Item& i) { return i.action; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : m_entries)
        for (auto& it : e->items)
            if (it.action) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Entry* e = find(target);
    return e && e->paused;
}

std::vector<Node*> ActionManager::pauseAllRunningActions() {
    std::vector<Node*> paused;
    for (auto& e : m_entries)
        if (!e->paused && !e->removed) {
            e->paused = true;
            paused.push_back(e->target.get());
        }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<Node*>& targets) {
    for (Node* n : targets) resumeTarget(n);
}

void ActionManager::purge() {
    if (!m_needsPurge) return;
    m_needsPurge = false;
    std::vector<std::unique_ptr<Entry>> dropped;
    for (auto& e : m_entries) {
        e->items.erase(std::remove_if(e->items.begin(), e->items.end(), [](const Entry::Item& i) { return !i.action; }),
                       e->items.end());
        if (e->items.empty()) e->removed = true;
    }
    auto mid = std::stable_partition(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->removed; });
    for (auto it = mid; it != m_entries.end(); ++it) {
        m_byTarget.erase((*it)->target.get());
        dropped.push_back(std::move(*it));
    }
    m_entries.erase(mid, m_entries.end());
    // The last reference to a target may be ours while the target is busy (its cleanup called
    // here): hand it to the autorelease pool instead of releasing it now.
    for (auto& e : dropped) e->target.detach()->autorelease();
}

void ActionManager::update(float dt) {
    const bool opened = Scheduler::openFrameIfNone();
    const uint64_t serial = Scheduler::frameSerial();
    const bool wasInUpdate = m_inUpdate;
    if (!wasInUpdate) purge();
    m_inUpdate = true;
    // Entries added during the walk are appended and not reached (their actions wait anyway).
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry* e = m_entries[i].get();
        if (e->removed || e->paused) continue;
        RefPtr<Node> hold = e->target;
        for (size_t j = 0; j < e->items.size(); ++j) {
            if (e->paused) break;  // paused by one of its own actions
            if (!e->items[j].action || e->items[j].serial >= serial) continue;
            RefPtr<Action> a = e->items[j].action;
            a->step(dt);
            // The step may have removed the action or added others (the vector may have moved).
            if (j < e->items.size() && e->items[j].action == a && a->isDone()) removeSlot(e, j);
        }
    }
    m_inUpdate = wasInUpdate;
    if (!m_inUpdate) purge();
    if (opened) Scheduler::closeFrame();
}

} // namespace eng
