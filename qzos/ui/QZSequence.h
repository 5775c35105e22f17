// QZSequence: actions one after another, built as nested pairs folded from the left (QZActionPair).
#pragma once

#include "qzos/ui/QZActionPair.h"

class QZSequence : public QZActionPair<QZSequence, eng::Sequence> {
public:
    // Both halves cloned.
    QZSequence* clone() const override;
    // (reverse of the second, reverse of the first); null when either has no reverse.
    QZSequence* reverse() const override;

protected:
    friend class QZActionPair<QZSequence, eng::Sequence>;
    QZSequence() = default;
};
