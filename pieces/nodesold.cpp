// nodesold: the solid block's pictures by strength.
#include "pieces/nodesold.h"

#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"
#include "pieces/nodemons.h"

// Forms the three picture names of one strength and hands them to the shared blink helper once the
// base class is set up.
nodesold* nodesold::create(int strength) { return pieceart::autoInit(new nodesold(strength)); }

bool nodesold::init() {
    if (!nodeeyes::init()) return false;
    using pieceart::name;
    // Strength 3 gives p13-03.png, p13-03-01.png and p13-03-02.png.
    pieceart::pushBlink(this, name("p13-%02d.png", m_strength).c_str(), name("p13-%02d-01.png", m_strength).c_str(),
                        name("p13-%02d-02.png", m_strength).c_str());
    return true;
}
