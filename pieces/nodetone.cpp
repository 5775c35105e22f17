// nodetone: highlights and colour-free copies over the board.
#include "pieces/nodetone.h"

#include "board/h_rand.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"
#include "pieces/nodenode.h"

using __vesk__::hPos;

// Lays a hidden highlight and a hidden colour-free copy over each cell of a board 7 wide and 9
// high, then switches them to match the sets passed in. Each call gives the whole state of its own
// layer, so an empty set clears it. A timer, idle while this node is hidden, opens some of the
// shown copies for two seconds.
nodetone* nodetone::create() { return pieceart::autoInit(new nodetone()); }

bool nodetone::init() {
    if (!Node::init()) return false;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            hPos p(x, y);
            nodenode* copy = nodenode::create(kinds::colourFree, static_cast<int>(pieceBits::glow));
            if (copy->mainNode) copy->mainNode->setOpacity(196);
            copy->setPosition(__vesk__::ptp(p));
            copy->pos = p;
            // The qualified call bypasses any override in nodenode; rsCful hides the same way but
            // shows through the ordinary call.
            copy->Node::setVisible(false);
            addChild(copy, 2);
            m_copies[y][x] = copy;
            eng::Sprite* h = pieceart::sprite("p9-01-01.png");
            h->setPosition(__vesk__::ptp(p));
            h->setVisible(false);
            addChild(h, 1);
            m_highlights[y][x] = h;
        }
    }
    schedule([this](float) {
        if (isVisible()) sparkle();
    }, sparklePeriod, "sparkle");
    return true;
}

void nodetone::rsShow(const std::set<hPos>& cells) {
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) m_highlights[y][x]->setVisible(cells.count(hPos(x, y)) != 0);
}

void nodetone::rsCful(const std::set<hPos>& cells) {
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            nodenode* copy = m_copies[y][x];
            if (cells.count(hPos(x, y))) {
                if (!copy->isVisible()) copy->setVisible(true);
            } else {
                copy->Node::setVisible(false);
                // sparkle skips open copies, so one hidden while open is closed here to be
                // eligible when shown again.
                copy->setOpen(false);
            }
        }
    }
}

std::vector<nodenode*> nodetone::sparkle() {
    std::vector<nodenode*> idle;
    for (auto& row : m_copies)
        for (nodenode* c : row)
            if (c->isVisible() && !c->isOpen) idle.push_back(c);
    // Ten idle copies or more open five, fewer open half rounded down: 9 gives 4, 1 gives none. As
    // this stays below the idle count, the modulo below never divides by zero.
    size_t want = idle.size() > 9 ? 5 : idle.size() / 2;
    std::vector<nodenode*> chosen;
    while (chosen.size() < want) {
        size_t i = static_cast<size_t>(__vesk__::h_rand()) % idle.size();
        chosen.push_back(idle[i]);
        idle.erase(idle.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (nodenode* c : chosen) {
        c->setOpen(true);
        c->runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([c] { c->setOpen(false); })));
    }
    return chosen;
}
