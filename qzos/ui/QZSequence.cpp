// QZSequence: nested two-action sequences.
#include "qzos/ui/QZSequence.h"

#include "qzos/ui/QZExtraAction.h"

QZSequence* QZSequence::createWithTwoActions(eng::FiniteTimeAction* first, eng::FiniteTimeAction* second)
{
    if (!first || !second)
        return nullptr;
    auto* s = new QZSequence();
    if (!s->initWithTwoActions(first, second)) {
        delete s;
        return nullptr;
    }
    s->m_first = first;
    s->m_second = second;
    s->autorelease();
    return s;
}

QZSequence* QZSequence::create(const std::vector<eng::FiniteTimeAction*>& actions)
{
    if (actions.empty() || !actions[0])
        return nullptr;
    if (actions.size() == 1 || !actions[1])
        return createWithTwoActions(actions[0], QZExtraAction::create());
    QZSequence* folded = createWithTwoActions(actions[0], actions[1]);
    for (size_t i = 2; i < actions.size() && actions[i]; ++i)
        folded = createWithTwoActions(folded, actions[i]);
    return folded;
}

QZSequence* QZSequence::clone() const { return createWithTwoActions(getFirst()->clone(), getSecond()->clone()); }

QZSequence* QZSequence::reverse() const
{
    eng::FiniteTimeAction* second = getSecond()->reverse();
    eng::FiniteTimeAction* first = getFirst()->reverse();
    return createWithTwoActions(second, first);
}
