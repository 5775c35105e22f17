// Runs the actions of every node: one step per frame, targets in the order they got their first
// action, each target's actions in the order they were started.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

// Targets are retained while they have actions. Actions added or removed during update() are
// safe: an added action first steps in the next frame (as does one added between frames); a
// removed one is stopped at once and never stepped again.
class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    void update(float dt);

    struct Entry;

private:
    Entry* find(const Node* target) const;
    void removeSlot(Entry* e, size_t index);
    void purge();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<const Node*, Entry*> m_byTarget;
    bool m_inUpdate = false;
    bool m_needsPurge = false;
};

} // namespace eng
