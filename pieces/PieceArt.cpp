// Drawing helpers of the pieces: framework sprites and particles, picture names, idle loops.
#include "pieces/PieceArt.h"

#include "board/h_rand.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Label.h"
#include "engine/core/ParticleSystem.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"

#include <cstdio>
#include <memory>

namespace pieceart {

// Builds the framework sprites, labels and particles the pieces are drawn with, and runs their
// idle loops round by round. A picture name ending in "1" keeps the position it was created with;
// any other goes to the cell centre, and the empty test comes first because back() needs at least
// one character.
eng::Sprite* sprite(const std::string& n) {
    QZSprite* s = QZSprite::create(n);
    if (n.empty() || n.back() != '1') s->setPosition(half, half);
    return s;
}

eng::Sprite* addSprite(eng::Node* parent, const std::string& n, int z) {
    eng::Sprite* s = sprite(n);
    parent->addChild(s, z);
    return s;
}

// The pattern must take exactly one int. The result is cut at 63 characters.
std::string name(const char* pattern, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

eng::ParticleSystem* particle(const std::string& file) { return QZParticle::create(file); }

eng::Label* smallLabel(const std::string& text) { return eng::Label::createWithBMFont("fonts/e-32.fnt", text); }

float r() { return __vesk__::h_rand_0_1(); }

namespace {

using Maker = std::function<eng::FiniteTimeAction*()>;

// Each round ends in a callback that starts the next, and the shared pointer keeps the maker alive
// between rounds. A null round ends the loop.
void startRound(eng::Node* n, const std::shared_ptr<Maker>& make, int tag) {
    eng::FiniteTimeAction* round = (*make)();
    if (!round) return;
    // n is alive while its own action runs: the action manager holds it.
    auto* seq = eng::Sequence::create(round, eng::CallFunc::create([n, make, tag] { startRound(n, make, tag); }));
    // The tag sits on the whole sequence, so stopping it by tag also drops the callback that would
    // start another round.
    seq->setTag(tag);
    n->runAction(seq);
}

} // namespace

void loopForever(eng::Node* n, Maker make, int tag) {
    if (!n || !make) return;
    startRound(n, std::make_shared<Maker>(std::move(make)), tag);
}

} // namespace pieceart
