// noderail: four edge pictures switched by the rail bits.
#include "pieces/noderail.h"

#include "board/nodetype.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

// Puts the same picture on all four edges of a cell and shows or hides each one by its own bit.
// init must create the four before setBits runs, as setBits reaches them without a check.
noderail* noderail::create(uint32_t bits) { return pieceart::autoInit(new noderail(bits)); }

bool noderail::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    struct Edge {
        float x, y, rotation;
    };
    static const Edge edges[4] = {{42.5f, 0.0f, 0.0f}, {0.0f, 42.5f, 90.0f}, {85.0f, 42.5f, 90.0f}, {42.5f, 85.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        m_rails[i] = pieceart::addSprite(this, "p9-10.png");
        m_rails[i]->setPosition(edges[i].x, edges[i].y);
        m_rails[i]->setRotation(edges[i].rotation);
    }
    setBits(m_bits);
    return true;
}

void noderail::setBits(uint32_t bits) {
    m_bits = bits;
    // Same order as the edges in init, so that index i means one edge in both.
    static const uint32_t bit[4] = {railBits::bottom, railBits::left, railBits::right, railBits::top};
    for (int i = 0; i < 4; ++i) m_rails[i]->setVisible((bits & bit[i]) != 0);
}
