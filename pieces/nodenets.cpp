// nodenets: net picture, idle sway, appear and release.
#include "pieces/nodenets.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"

using namespace eng;

// Spreads the animations over two nested nodes so that they do not collide: the endless sway
// scales m_inner, while appear and release scale and fade m_net inside it. Appear and release
// first stop whatever m_net was doing, so either may interrupt the other.
nodenets* nodenets::create() { return pieceart::autoInit(new nodenets()); }

bool nodenets::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    m_inner = pieceart::shapeAsCell(Node::create());
    // The two rotations cancel, so the picture stands upright while the sway's x and y scaling
    // runs along its diagonals.
    m_inner->setRotation(-45.0f);
    addChild(m_inner);
    m_net = pieceart::addSprite(m_inner, "p9-05.png");
    m_net->setRotation(45.0f);
    pieceart::loopForever(m_inner, [] {
        return Sequence::create(DelayTime::create(2.0f + pieceart::r()), ScaleTo::create(0.5f, 0.9f, 1.0f),
                                ScaleTo::create(0.5f, 1.0f, 0.9f), ScaleTo::create(0.5f, 1.0f));
    });
    return true;
}

void nodenets::call_action() {
    m_net->stopAllActions();
    m_net->setScale(0.0f);
    m_net->setOpacity(255);
    m_net->runAction(Sequence::create(DelayTime::create(0.31f), ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.2f, 1.0f)));
}

void nodenets::free_action() {
    m_net->stopAllActions();
    // An appear cut short may have left another scale.
    m_net->setScale(1.0f);
    m_net->runAction(Spawn::create(ScaleTo::create(0.5f, 2.0f), FadeOut::create(0.5f)));
}

void nodenets::stopAnimation() {
    m_inner->stopAllActions();
    m_inner->setScale(1.0f);
    m_net->stopAllActions();
    m_net->setScale(1.0f);
    m_net->setOpacity(255);
}
