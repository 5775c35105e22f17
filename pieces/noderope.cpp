// noderope: rope pictures and animations.
#include "pieces/noderope.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

using namespace eng;

// Builds two bands with a knot above them and times how they appear and go. Both animations pass
// through the helpers below, which tag their sequence 1, so that the one started last replaces the
// other on each sprite.
noderope* noderope::create() { return pieceart::autoInit(new noderope()); }

bool noderope::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    m_bandV = pieceart::addSprite(this, "p9-07.png", 0);
    m_bandH = pieceart::addSprite(this, "p9-08.png", 0);
    m_knot = pieceart::addSprite(this, "p9-06.png1", 1); // the knot lies over the bands
    pieceart::loopForever(m_knot, [] {
        // The four moves sum to zero (3-3-2+2 and 2-2-3+3), so the knot does not drift from its
        // place.
        return Sequence::create(DelayTime::create(2.0f + pieceart::r()), MoveBy::create(0.5f, {3, 2}),
                                MoveBy::create(0.5f, {-3, -2}), MoveBy::create(0.5f, {-2, -3}), MoveBy::create(0.5f, {2, 3}));
    });
    return true;
}

namespace {
void appearAfter(Sprite* s, float delay) {
    s->setVisible(false);
    s->setScale(0.0f);
    s->stopActionByTag(1);
    auto* a = Sequence::create(DelayTime::create(delay), Show::create(), ScaleTo::create(0.25f, 1.0f));
    a->setTag(1);
    s->runAction(a);
}
void hideAfter(Sprite* s, float delay) {
    s->setVisible(true);
    // Drops a Show still waiting from appearAfter: the knot's, due at 0.75 s, could otherwise
    // bring it back after this Hide at 0.5 s.
    s->stopActionByTag(1);
    auto* a = Sequence::create(DelayTime::create(delay), Hide::create());
    a->setTag(1);
    s->runAction(a);
}
} // namespace

void noderope::call_action() {
    appearAfter(m_bandH, 0.25f);
    appearAfter(m_bandV, 0.5f);
    appearAfter(m_knot, 0.75f);
}

void noderope::free_action() {
    hideAfter(m_knot, 0.5f);
    hideAfter(m_bandV, 0.5f);
    hideAfter(m_bandH, 0.75f);
}
