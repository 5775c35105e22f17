// QZSpawn: actions run together, built as nested pairs folded from the left (QZActionPair).
#pragma once

#include "qzos/ui/QZActionPair.h"

class QZSpawn : public QZActionPair<QZSpawn, eng::Spawn> {
public:
    // Both halves cloned.
    QZSpawn* clone() const override;
    // (reverse of the first, reverse of the second); null when either has no reverse.
    QZSpawn* reverse() const override;

protected:
    friend class QZActionPair<QZSpawn, eng::Spawn>;
    QZSpawn() = default;
};
