// nodemons: the monster's blink, and the blink shared with the solid block.
#include "pieces/nodemons.h"

#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

namespace pieceart {

void pushBlink(nodeeyes* eyes, const char* normal, const char* halfShutFile, const char* shut) {
    eyes->push(sprite(normal), 3.0f + 3.0f * r(), [](nodeeyes::Frame& f) { f.seconds = 4.0f + 2.0f * r(); });
    eng::Sprite* halfShut = sprite(halfShutFile); // one picture, shown on the way down and up again
    eyes->push(halfShut, 0.1f);
    eyes->push(sprite(shut), 0.1f);
    eyes->push(halfShut, 0.1f);
}

} // namespace pieceart

nodemons* nodemons::create() { return pieceart::autoInit(new nodemons()); }

bool nodemons::init() {
    if (!nodeeyes::init()) return false;
    pieceart::pushBlink(this, "p9-11.png", "p9-11-01.png", "p9-11-02.png");
    return true;
}
