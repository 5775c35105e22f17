// QZSequence: actions one after another, built as nested pairs folded from the left.
#pragma once

#include "engine/core/ActionInterval.h"

#include <vector>

class QZSequence : public eng::Sequence {
public:
    // The list ends at the first null. One action a gives the pair (a, QZExtraAction); a, b, c give
    // ((a, b), c). Null when the list is empty. Autoreleased.
    template <class... A>
    static QZSequence* create(eng::FiniteTimeAction* first, A... rest)
    {
        return create(std::vector<eng::FiniteTimeAction*>{first, static_cast<eng::FiniteTimeAction*>(rest)...});
    }
    static QZSequence* create(const std::vector<eng::FiniteTimeAction*>& actions);
    // Null when either is null.
    static QZSequence* createWithTwoActions(eng::FiniteTimeAction* first, eng::FiniteTimeAction* second);

    eng::FiniteTimeAction* getFirst() const { return m_first.get(); }
    eng::FiniteTimeAction* getSecond() const { return m_second.get(); }

    // Both halves cloned.
    QZSequence* clone() const override;
    // (reverse of the second, reverse of the first); null when either has no reverse.
    QZSequence* reverse() const override;

protected:
    QZSequence() = default;

private:
    eng::RefPtr<eng::FiniteTimeAction> m_first, m_second;
};
