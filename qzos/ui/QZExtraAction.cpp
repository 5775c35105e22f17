// QZExtraAction: a no-op instant action.
#include "qzos/ui/QZExtraAction.h"

// Clone and reverse both hand out a fresh action, since there is no state to copy or invert.
QZExtraAction* QZExtraAction::create()
{
    auto* a = new QZExtraAction();
    a->autorelease();
    return a;
}

QZExtraAction* QZExtraAction::clone() const { return create(); }

QZExtraAction* QZExtraAction::reverse() const { return create(); }
