// nodesaga: the two faces of a plain or lock piece.
#include "pieces/nodesaga.h"

#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

// Holds both faces of one colour as children from the start and switches between them by
// visibility alone, so exactly one is set visible at a time.
nodesaga* nodesaga::create(int colour, bool open) { return pieceart::autoInit(new nodesaga(colour, open)); }

bool nodesaga::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    m_normal = pieceart::addSprite(this, pieceart::name("p10-%02d.png", m_colour), 0);
    m_openFace = pieceart::addSprite(this, pieceart::name("p10-%02d-01.png", m_colour), 1);
    // Applies the stored state; both sprites must exist by now.
    setOpen(m_open);
    return true;
}

void nodesaga::setOpen(bool open) {
    m_open = open;
    m_normal->setVisible(!open);
    m_openFace->setVisible(open);
}
