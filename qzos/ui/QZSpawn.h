// QZSpawn: actions run together, built as nested pairs folded from the left.
#pragma once

#include "engine/core/ActionInterval.h"

#include <vector>

class QZSpawn : public eng::Spawn {
public:
    // The list ends at the first null. One action a gives the pair (a, QZExtraAction); a, b, c give
    // ((a, b), c). Null when the list is empty. Autoreleased.
    template <class... A>
    static QZSpawn* create(eng::FiniteTimeAction* first, A... rest)
    {
        return create(std::vector<eng::FiniteTimeAction*>{first, static_cast<eng::FiniteTimeAction*>(rest)...});
    }
    static QZSpawn* create(const std::vector<eng::FiniteTimeAction*>& actions);
    // Null when either is null.
    static QZSpawn* createWithTwoActions(eng::FiniteTimeAction* first, eng::FiniteTimeAction* second);

    eng::FiniteTimeAction* getFirst() const { return m_first.get(); }
    eng::FiniteTimeAction* getSecond() const { return m_second.get(); }

    // Both halves cloned.
    QZSpawn* clone() const override;
    // (reverse of the first, reverse of the second); null when either has no reverse.
    QZSpawn* reverse() const override;

protected:
    QZSpawn() = default;

private:
    eng::RefPtr<eng::FiniteTimeAction> m_first, m_second;
};
