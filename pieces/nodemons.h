// nodemons: a monster that blinks its eyes every few seconds.
#pragma once

#include "pieces/nodeeyes.h"

class nodemons : public nodeeyes {
public:
    // Pictures "p9-11.png", "p9-11-01.png", "p9-11-02.png".
    static nodemons* create();
    bool init() override;

protected:
    nodemons() = default;
};

namespace pieceart {
// The blink of the blinking obstacles: normal for 3 + 3 r s (4 + 2 r s on every later round), half
// shut, shut and half shut for 0.1 s each.
void pushBlink(nodeeyes* eyes, const char* normal, const char* halfShutFile, const char* shut);
} // namespace pieceart
