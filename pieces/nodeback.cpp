// nodeback: glow parts by prop bits.
#include "pieces/nodeback.h"

#include "engine/core/ActionInterval.h"
#include "engine/core/ParticleSystem.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"
#include "pieces/nodestar.h"

using namespace eng;

// Assembles the glow behind a piece from independent parts, testing each prop bit on its own so
// that several bits stack their parts in one node.
nodeback* nodeback::create(const nodetype& type) { return pieceart::autoInit(new nodeback(type)); }

bool nodeback::init() {
    if (!Node::init()) return false;
    pieceart::shapeAsCell(this);
    const uint32_t bits = m_type.bits;
    if (bits & pieceBits::bomb) {
        Sprite* halo = pieceart::addSprite(this, "p9-17.png");
        Sprite* other = pieceart::sprite("p9-17.png");
        other->setRotation(180.0f);
        // The second halo is a child of the first, so it is centred in that sprite's own space
        // rather than the cell's, and it follows the spin and the pulse.
        other->setPosition(halo->getContentSize().width / 2, halo->getContentSize().height / 2);
        halo->addChild(other);
        halo->runAction(RepeatForever::create(RotateBy::create(1.0f, -180.0f)));
        // Both durations are drawn anew each round: 0.75 to 1.25 s per half, so a full pulse takes
        // 1.5 to 2.5 s and neighbouring halos drift apart.
        pieceart::loopForever(halo, [] {
            return Sequence::create(ScaleTo::create(0.75f + 0.5f * pieceart::r(), 1.1f),
                                    ScaleTo::create(0.75f + 0.5f * pieceart::r(), 1.0f));
        });
        ++m_parts;
    }
    auto streams = [this](float a, float b) {
        for (float rotation : {a, b}) {
            ParticleSystem* p = pieceart::particle("parts/prop_child.plist");
            // An unreadable particle file costs only that stream, which is then missing from the
            // part count too.
            if (!p) continue;
            p->setPosition(pieceart::half, pieceart::half);
            p->setRotation(rotation);
            addChild(p);
            ++m_parts;
        }
    };
    if (bits & pieceBits::wide) streams(0.0f, 180.0f);
    if (bits & pieceBits::hide) streams(90.0f, 270.0f);
    if (bits & pieceBits::glow) {
        addChild(nodestar::create());
        ++m_parts;
    }
    return true;
}
