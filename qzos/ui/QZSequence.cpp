// QZSequence: nested two-action sequences.
#include "qzos/ui/QZSequence.h"

// Copies or reverses a pair by doing the same to both halves and pairing the results again.
QZSequence* QZSequence::clone() const { return createWithTwoActions(getFirst()->clone(), getSecond()->clone()); }

QZSequence* QZSequence::reverse() const
{
    eng::FiniteTimeAction* second = getSecond()->reverse();
    eng::FiniteTimeAction* first = getFirst()->reverse();
    // Played backwards, A then B becomes B reversed, then A reversed.
    return createWithTwoActions(second, first);
}
