// nodettwo: the markers over pieces a chain cannot take.
#include "pieces/nodettwo.h"

#include "board/NodeBinding.h"
#include "board/ptp.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

using __vesk__::hPos;

// Places one hidden marker sprite on each cell of the 9-row, 7-column board in init; after that
// rsShow and rsProp just switch visibility. Both write all 63 markers on each call, so the latest
// call wins and no reset is needed in between, but init must have filled m_markers first.
nodettwo* nodettwo::create() { return pieceart::autoInit(new nodettwo()); }

bool nodettwo::init() {
    if (!Node::init()) return false;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            eng::Sprite* m = pieceart::sprite("p9-01-02.png");
            m->setPosition(__vesk__::ptp(hPos(x, y)));
            m->setVisible(false);
            addChild(m);
            m_markers[y][x] = m;
        }
    }
    return true;
}

void nodettwo::rsShow(const std::set<hPos>& cells, const nodegame& game, int kind) {
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            hPos p(x, y);
            bool mark = false;
            if (!cells.count(p)) {
                nodetype t = NodeBinding::typeOf(game.cell(p).saga.node);
                // A cell without a node stays unmarked. With kind 3, a piece of kind 4 is marked
                // and one of kind 3 is not.
                mark = game.cell(p).saga.node && isColourKind(t.kind) && t.kind != kind;
            }
            m_markers[y][x]->setVisible(mark);
        }
    }
}

void nodettwo::rsProp(const std::set<hPos>& cells) {
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) m_markers[y][x]->setVisible(cells.count(hPos(x, y)) != 0);
}
