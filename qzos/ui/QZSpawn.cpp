// QZSpawn: nested two-action spawns.
#include "qzos/ui/QZSpawn.h"

// Cloning and reversing both rebuild the pair from its two halves, order kept.
QZSpawn* QZSpawn::clone() const { return createWithTwoActions(getFirst()->clone(), getSecond()->clone()); }

QZSpawn* QZSpawn::reverse() const
{
    return createWithTwoActions(getFirst()->reverse(), getSecond()->reverse());
}
