// QZSpawn: nested two-action spawns.
#include "qzos/ui/QZSpawn.h"

#include "qzos/ui/QZExtraAction.h"

QZSpawn* QZSpawn::createWithTwoActions(eng::FiniteTimeAction* first, eng::FiniteTimeAction* second)
{
    if (!first || !second)
        return nullptr;
    auto* s = new QZSpawn();
    if (!s->initWithTwoActions(first, second)) {
        delete s;
        return nullptr;
    }
    s->m_first = first;
    s->m_second = second;
    s->autorelease();
    return s;
}

QZSpawn* QZSpawn::create(const std::vector<eng::FiniteTimeAction*>& actions)
{
    if (actions.empty() || !actions[0])
        return nullptr;
    if (actions.size() == 1 || !actions[1])
        return createWithTwoActions(actions[0], QZExtraAction::create());
    QZSpawn* folded = createWithTwoActions(actions[0], actions[1]);
    for (size_t i = 2; i < actions.size() && actions[i]; ++i)
        folded = createWithTwoActions(folded, actions[i]);
    return folded;
}

QZSpawn* QZSpawn::clone() const { return createWithTwoActions(getFirst()->clone(), getSecond()->clone()); }

QZSpawn* QZSpawn::reverse() const
{
    return createWithTwoActions(getFirst()->reverse(), getSecond()->reverse());
}
