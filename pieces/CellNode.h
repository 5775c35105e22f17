// The common shape of the pictures that a piece node holds: 85 x 85 units, anchored at the centre,
// standing at the centre of the piece node.
#pragma once

#include "engine/core/Node.h"

namespace pieceart {

// Gives n that shape. Returns n.
eng::Node* shapeAsCell(eng::Node* n);

// Finishes a create(): init() the new node and autorelease it; null (and released) when init fails.
template <class T>
T* autoInit(T* n) {
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

} // namespace pieceart
