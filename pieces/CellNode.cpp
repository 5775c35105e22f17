// The common shape of the pictures inside a piece node.
#include "pieces/CellNode.h"

#include "pieces/PieceArt.h"

namespace pieceart {

eng::Node* shapeAsCell(eng::Node* n) {
    n->setContentSize({cell, cell});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(half, half);
    return n;
}

} // namespace pieceart
