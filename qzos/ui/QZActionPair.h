// QZActionPair: what QZSequence and QZSpawn share — an engine pair action (Base) that keeps its two
// halves, built from a list as nested pairs folded from the left.
#pragma once

#include "engine/core/ActionInterval.h"
#include "engine/core/RefPtr.h"
#include "qzos/ui/QZExtraAction.h"

#include <vector>

template <class Derived, class Base>
class QZActionPair : public Base {
public:
    // The list ends at the first null. One action a gives the pair (a, QZExtraAction); a, b, c give
    // ((a, b), c). Null when the list is empty. Autoreleased.
    template <class... A>
    static Derived* create(eng::FiniteTimeAction* first, A... rest)
    {
        return create(std::vector<eng::FiniteTimeAction*>{first, static_cast<eng::FiniteTimeAction*>(rest)...});
    }
    static Derived* create(const std::vector<eng::FiniteTimeAction*>& actions)
    {
        if (actions.empty() || !actions[0])
            return nullptr;
        if (actions.size() == 1 || !actions[1])
            return createWithTwoActions(actions[0], QZExtraAction::create());
        Derived* folded = createWithTwoActions(actions[0], actions[1]);
        for (size_t i = 2; i < actions.size() && actions[i]; ++i)
            folded = createWithTwoActions(folded, actions[i]);
        return folded;
    }
    // Null when either is null.
    static Derived* createWithTwoActions(eng::FiniteTimeAction* first, eng::FiniteTimeAction* second)
    {
        if (!first || !second)
            return nullptr;
        auto* s = new Derived();
        if (!s->initWithTwoActions(first, second)) {
            delete s;
            return nullptr;
        }
        s->m_first = first;
        s->m_second = second;
        s->autorelease();
        return s;
    }

    eng::FiniteTimeAction* getFirst() const { return m_first.get(); }
    eng::FiniteTimeAction* getSecond() const { return m_second.get(); }

protected:
    QZActionPair() = default;

private:
    eng::RefPtr<eng::FiniteTimeAction> m_first, m_second;
};
