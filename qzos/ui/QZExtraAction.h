// QZExtraAction: the instant action that does nothing; it pads a one-action sequence or spawn.
#pragma once

#include "engine/core/Action.h"

class QZExtraAction : public eng::ActionInstant {
public:
    // Autoreleased.
    static QZExtraAction* create();

    // Zero duration: done from the start, so a target running it alone is free at once.
    bool isDone() const override { return true; }
    void step(float dt) override {}
    void update(float t) override {}
    QZExtraAction* clone() const override;
    QZExtraAction* reverse() const override;

protected:
    QZExtraAction() = default;
};
