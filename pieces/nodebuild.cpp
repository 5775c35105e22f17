// Node building for a level, refills, census and goal icons.
#include "pieces/nodebuild.h"

#include "board/NodeBinding.h"
#include "board/nodecensus.h"
#include "board/nodecont.h"
#include "board/randSaga.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Label.h"
#include "pieces/PieceArt.h"
#include "pieces/nodenets.h"
#include "pieces/nodenode.h"
#include "vesk/hSNode.h"

#include <algorithm>

using __vesk__::hPos;

// Turns board records into nodes and reads the nodes back into counts. createNodeByType builds a
// cell layer by layer at level start, createnodebypos supplies the pieces that fall in later, and
// _gettypecount takes the census from what the nodes now show. createTagNode stands apart and only
// draws goal icons.
void createNodeByType(nodedata& cell, eng::Node* parent) {
    const hPos p = cell.pos;
    if (!cell.back.isBack()) {
        if (cell.back.kind == kinds::bridge && cell.back.bits == 0) create_node(cell.back, parent, p, layerZ::tile, false);
        return;
    }
    create_node(cell.back, parent, p, layerZ::tile, false);
    if (cell.rail.kind != kinds::none) create_node(cell.rail, parent, p, layerZ::rail, false);
    if (cell.ices.kind != kinds::none) create_node(cell.ices, parent, p, layerZ::ice, false);
    if (cell.saga.kind == kinds::none) return;

    nodenode* piece = nullptr;
    // The colour goes into a local copy and from there to the node, so cell.saga.kind is never
    // overwritten.
    if (cell.saga.kind == kinds::randomColour) {
        // The node gets a colour in play; the record keeps "random" for a replay of the level.
        nodetype shown = cell.saga;
        shown.kind = randSagaType();
        if (cell.saga.node) cell.saga.dofree_node();
        piece = nodenode::create(0, 0);
        piece->type.kind = shown.kind;
        piece->type.bits = shown.bits;
        piece->upNode(true);
        parent->addChild(piece, layerZ::piece);
        cell.saga.node = piece;
        piece->setTpos(p, false);
    } else {
        piece = create_node(cell.saga, parent, p, layerZ::piece, true);
    }
    piece->setScale(0.0f);
    piece->runAction(eng::ScaleTo::create(0.3f, 1.0f));
    // Busy outlasts the 0.3 s growth slightly, and the settling step neither moves a busy piece
    // nor counts the board as settled. The max keeps a longer busy time already set.
    piece->busy = std::max(piece->busy, 0.33f);
    piece->excall(&cell.saga.node);
}

nodenode* randSagaNode() { return nodenode::create(randSagaNodeType()); }

// p may lie off the board: for an entry cell at (3,8) fillCell passes (3,9), then sends the piece
// down one row. The caller must store the result in the cell's saga.node, as nothing here links
// the two.
nodenode* createnodebypos(eng::Node* parent, const hPos& p) {
    nodenode* n = randSagaNode();
    parent->addChild(n, isPieceKind(n->type.kind) ? layerZ::refill : layerZ::piece);
    n->setTpos(p, false);
    if (n->type.kind == kinds::spider)
        n->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                           eng::CallFunc::create([] { __vesk__::hSNode::_playmusic("spidcall.wav"); })));
    return n;
}

// Types come from the nodes because the record of a random-colour cell still says random while its
// node has a real colour. doDwon runs this before it fills cells, so refills made in that step are
// not yet counted.
void _gettypecount(const nodegame& rec, __vesk__::hArray<int, 9>& out) {
    nodecensus::count(rec, [](const nodedata& c, nodetype& saga, nodetype& ice) {
        saga = NodeBinding::typeOf(c.saga.node);
        ice = NodeBinding::typeOf(c.ices.node);
    }, out);
}

eng::Node* createTagNode(int tag) {
    using pieceart::name;
    switch (tag) {
    case 0: return pieceart::smallLabel("|   |");
    // Goal tags 1 to 5 serve directly as the piece kind.
    case 1: case 2: case 3: case 4: case 5: return nodenode::create(tag, 0);
    case 6: return pieceart::sprite("p11-06-01.png");
    case 7: return pieceart::sprite("p11-06.png");
    case 8: return pieceart::sprite("p11-06-02.png");
    case 9: return nodenode::create(kinds::colourFree, static_cast<int>(pieceBits::glow));
    case 10: return nodenode::create(kinds::ice, 1);
    case 11: return nodenode::create(kinds::spider, 1);
    case 12: return nodenode::create(kinds::monster, 0);
    case 13: return nodenode::create(kinds::solid, 1);
    case 14: return pieceart::sprite("p12-06.png");
    case 15: {
        nodenets* net = nodenets::create();
        // Leaving the switch leads to the "null" label, so a failed net still yields an icon.
        if (!net) break;
        net->stopAnimation();
        net->setScale(1.0f);
        return net;
    }
    case 16: return pieceart::sprite("p9-08-01.png");
    case 17: return pieceart::sprite("p11-06-03.png");
    default:
        // The tag is shifted to a picture number from 1 to 5: tag 20 gives "p11-03-03.png", and in
        // the next range tag 25 gives "p11-03-02.png".
        if (tag >= 18 && tag <= 22) return pieceart::sprite(name("p11-%02d-03.png", tag - 17));
        if (tag >= 23 && tag <= 27) return pieceart::sprite(name("p11-%02d-02.png", tag - 22));
        break;
    }
    return pieceart::smallLabel("null");
}
