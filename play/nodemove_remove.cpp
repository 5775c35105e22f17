// nodemove: the removal frame, the hits of the clear set, the fall's hand-off, the turn effects of
// monsters, ropes and spiders, and the recount of the goals.
#include "play/nodemove.h"
#include "play/nodemove_show.h"

#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/LayerColor.h"
#include "pieces/dwonmusic.h"
#include "pieces/nodebuild.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenets.h"
#include "pieces/nodenode.h"
#include "pieces/noderope.h"
#include "pieces/nodetone.h"
#include "pieces/nodettwo.h"
#include "play/RemovalRules.h"
#include "play/TurnRules.h"
#include "play/nodeline.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

namespace {

using __vesk__::hPos;
using __vesk__::okpos;
namespace rules = nodemove_rules;

using nodemove_show::colour4;
using nodemove_show::effect;
using nodemove_show::showType;

} // namespace

// ---- the removal frame -------------------------------------------------------------------------------

void nodemove::removeFrame() {
    // The frame where a removal takes effect: hidden pieces get their return scheduled, the hits
    // are applied, and the selection state is emptied so the fall can start from a clean slate.
    isRemove = false;
    // An entry may be null, so it is checked. The 0.2 s wait here matches the one that hides the
    // line shows below, so the pieces come back as the lines go.
    for (nodenode* b : lineNodes)
        if (b) b->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::Show::create()));
    // Has to run before lineNodes is cleared, since the size comparison needs the full list. It is
    // skipped for props and whenever the two lists differ in length.
    if (!propUse && lineNodes.size() == linePos.size()) upVnode(true);
    lineNodes.clear();
    // Reads clearSet, and propTargets or linePos, so it must come before the resets below.
    removerByTsPos();
    for (nodenode* s : lineShows) s->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::Hide::create()));
    lineShows.clear();
    nodeline::getInstance()->clearPart();
    chain.clear();
    // Prop parts already scheduled by removerByTsPos carry their own copies of mark and cell, so
    // emptying the set here does not affect them.
    clearSet = rules::ClearSet{};
    propTargets.clear();
    toneNode->setVisible(false);
    ttwoNode->setVisible(false);
    // At 0.3 s this comes after both the 0.2 s show and the 0.2 s hide have run.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] { resetTsPos(); })));
    // Marks a fall as pending; upDwon overwrites the flag with the result of doDwon.
    isDwon = true;
}

// The rules decide what is hit from a board value taken up front, and reach the real nodes through
// the two callbacks. Delayed effects and the sound then follow from the outcome.
void nodemove::removerByTsPos() {
    const nodegame board = rules::liveBoard(game);
    rules::RemovalHits hits;
    hits.fly = [this](const hPos& p, rules::HitLayer layer) {
        nodenode* n = layer == rules::HitLayer::piece ? game.cell(p).saga.node : game.cell(p).ices.node;
        if (n) csTagetByNode(n);
    };
    hits.hit = [this](const hPos& p, rules::HitLayer layer) {
        // Taken by reference because remover receives the address of the slot's own node pointer;
        // with a copy, a change to that pointer would not reach the board. A cell without a node
        // counts as not hit.
        nodetype& slot = layer == rules::HitLayer::piece ? game.cell(p).saga : game.cell(p).ices;
        nodenode* n = slot.node;
        return n ? n->remover(&slot.node) : false;
    };
    // The prop effects of this removal draw each line once.
    effectLines = rules::PropEffectLines{};
    // A prop supplies its own target cells; a normal turn uses the cells of the drawn line.
    const std::vector<hPos>& targets = propUse ? propTargets : linePos;
    const rules::ClearSet cs = clearSet;
    const rules::RemovalOutcome out =
        rules::removerByTsPos(board, targets, cs, moves, addMoves, isOver, *nodecont::getInstance(), hits);
    for (const hPos& p : out.propParts) {
        const int mark = cs.mark(p);
        // Staggers the parts between 0.02 s and 0.12 s: a random value of 0.5 gives 0.02 + 0.05 =
        // 0.07 s.
        const float delay = 0.02f + 0.1f * qz_randFloat(0.0f, 1.0f);
        runAction(eng::Sequence::create(eng::DelayTime::create(delay),
                                        eng::CallFunc::create([this, mark, p] { removerPropPart(mark, p); })));
    }
    __vesk__::hSNode::_playmusic(out.propSound ? "user_prop3.mp3" : "remover.wav");
}

// ---- the fall and what follows it ---------------------------------------------------------------

void nodemove::upDwon() {
    // While doDwon returns false the fall is still pending and nothing below runs. Once it returns
    // true the flag drops and the turn is wrapped up.
    isDwon = !dwon->doDwon();
    if (isDwon) return;
    dwonmusic::getInstance()->reset();
    // When the lesson takes its second step here, the turn effects and the goal recount are both
    // skipped and input opens at once.
    if (isGuide && guideSecondStep()) {
        isIdle = true;
        return;
    }
    // A prop with an id below 5 takes the other branch: it costs no turn effects and just closes
    // the prop menu. Normal turns and props from 5 up can trigger monsters, ropes and spiders.
    if (!propUse || propId >= 5) {
        // upExNode clears isMoved, so one move cannot trigger the turn effects twice.
        if (isMoved)
            upExNode();
        else
            isIdle = true;
    } else {
        propUse = false;
        propWait = false;
        propMenu->setVisible(false);
        propMenu->removeAllChildren();
    }
    chick_gettypecount();
}

// Two stages whose order matters: the board is first counted by type into typeCount, and the rules
// then derive the goal counts from those numbers.
void nodemove::chick_gettypecount() {
    nodecont* cont = nodecont::getInstance();
    _gettypecount(game, cont->typeCount);
    rules::chick_gettypecount(cont->typeCount, game.tagOpen, game.tagNum, cont->tagCount);
}

// Returns true when effects are being animated, in which case isIdle is set 0.75 s later, and
// false when the game is idle again at once. The rules work on the separate board value, whose
// cells are then copied to the live pieces.
bool nodemove::upExNode() {
    isMoved = false;
    nodegame board = rules::liveBoard(game);
    const rules::TurnOutcome out = rules::upExNode(board, turnState, game.tagOpen, rnd);
    // Without a colour the outcome is dropped whole: no monster, rope, countdown or burst is
    // shown.
    if (out.noColour) {
        isIdle = true;
        return false;
    }
    if (out.newMonster) spreadMonster(*out.newMonster);
    for (size_t i = 0; i < out.ropeOn.size(); ++i) {
        if (nodenode* n = pieceAt(out.ropeOn[i])) {
            showType(n, board.cell(out.ropeOn[i]).saga);
            if (auto* rope = dynamic_cast<noderope*>(n->topNode)) rope->call_action();
        }
    }
    // The rope on the piece is freed first and the new type is stored right away, but the redraw
    // waits 0.3 s so the release can be seen. The action runs on the piece itself.
    for (const hPos& p : out.ropeOff) {
        nodenode* n = pieceAt(p);
        if (!n) continue;
        if (auto* rope = dynamic_cast<noderope*>(n->topNode)) rope->free_action();
        const nodetype t = board.cell(p).saga;
        n->type.kind = t.kind;
        n->type.bits = t.bits;
        n->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([n] { n->upNode(false); })));
    }
    for (const auto& c : out.countdowns)
        if (nodenode* n = pieceAt(c.cell)) {
            // For these pieces bits holds the counter itself, so a value of 3 is stored as 3 and
            // redrawn without delay.
            n->type.bits = static_cast<uint32_t>(c.value);
            n->upNode(false);
        }
    for (const auto& b : out.bursts) burstSpider(b.spider, b.netted, board);
    if (!out.animated) {
        isIdle = true;
        return false;
    }
    // The types are recounted before isIdle is set, so whatever waits for idle sees counts that
    // include this turn's changes.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.75f), eng::CallFunc::create([this] {
        _gettypecount(game, nodecont::getInstance()->typeCount);
        isIdle = true;
    })));
    return true;
}

// The piece becomes a monster in its data at once, while its look follows later: 0.7 s of waiting
// plus 0.6 s of ghost animation puts the redraw about 1.3 s after the call.
void nodemove::spreadMonster(const hPos& p) {
    nodenode* n = pieceAt(p);
    if (!n) return;
    const eng::Vec2 at = n->getPosition();
    const int z = n->getLocalZOrder();
    n->type.kind = kinds::monster;
    n->type.bits = 0;
    // Only ever lengthens the wait: 0.4 becomes 1.0, but 1.5 stays 1.5.
    n->busy = std::max(n->busy, 1.0f);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.7f), eng::CallFunc::create([this, n, at, z] {
        // The appearance: a large monster shrinks onto the piece, which fades and turns into one.
        nodenode* ghost = nodenode::create(kinds::monster, 0);
        // The position is in board coordinates while the ghost is a child of the scene, so it is
        // converted. The smoke and the swirl are children of boardNode and use it directly.
        ghost->setPosition(convertToNodeSpace(boardNode->convertToWorldSpace(at)));
        ghost->setScale(1.5f);
        addChild(ghost, z + 10);
        if (n->mainNode) n->mainNode->runAction(eng::FadeTo::create(0.6f, 127));
        if (QZParticle* smoke = effect("parts/black.plist")) {
            smoke->setDuration(0.2f);
            smoke->setPosition(at);
            boardNode->addChild(smoke, z + 1);
        }
        __vesk__::hSNode::_playmusic("addmonster.wav");
        // 0.2 s of shrinking and two waits of 0.2 s bring the redraw to 0.6 s, when the fade of
        // the old picture also ends.
        ghost->runAction(eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.0f), eng::Hide::create(),
                                               eng::DelayTime::create(0.2f), eng::DelayTime::create(0.2f),
                                               eng::CallFunc::create([n] { n->upNode(false); }),
                                               eng::DelayTime::create(0.1f), eng::RemoveSelf::create()));
        QZSprite* swirl = QZSprite::create("p9-16.png");
        swirl->setPosition(at);
        swirl->setScale(2.0f);
        boardNode->addChild(swirl, z + 11);
        // The turn is between 150 and 210 degrees; a random 0.5 gives -180. The removal sits in a
        // separate sequence of 0.8 s, the length of the longer of the two parallel actions.
        swirl->runAction(eng::Spawn::create(eng::ScaleTo::create(0.7f, 0.3f),
                                            eng::RotateBy::create(0.8f, -(150.0f + 60.0f * qz_randFloat(0, 1)))));
        swirl->runAction(eng::Sequence::create(eng::DelayTime::create(0.8f), eng::RemoveSelf::create()));
    })));
}

void nodemove::burstSpider(const hPos& p, const std::vector<hPos>& netted, const nodegame& board) {
    nodetype& slot = game.cell(p).saga;
    nodenode* spider = slot.node;
    if (!spider) return;
    const int counter = static_cast<int>(spider->type.bits);
    spider->exdozr();
    // The cell is emptied immediately so the board no longer counts the spider, while its node
    // stays on screen until RemoveSelf ends the animation.
    slot.node = nullptr;
    slot.kind = 0;
    slot.bits = 0;
    const eng::Vec2 at = spider->getPosition();
    spider->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.1f), eng::ScaleTo::create(0.1f, 0.9f),
                                            eng::ScaleTo::create(0.1f, 1.0f), eng::ScaleTo::create(0.1f, 0.8f),
                                            eng::ScaleTo::create(0.1f, 0.9f), eng::ScaleTo::create(0.1f, 0.0f),
                                            eng::RemoveSelf::create()));
    // Five moves of 0.1 s, each to a point within 4 units of the start rather than of the last
    // point, so the shaking does not drift. They run beside the 0.6 s of scaling and finish before
    // the node is removed.
    std::vector<eng::FiniteTimeAction*> jitter;
    for (int i = 0; i < 5; ++i)
        jitter.push_back(eng::MoveTo::create(0.1f, at + eng::Vec2{qz_randFloat(-4, 4), qz_randFloat(-4, 4)}));
    spider->runAction(eng::Sequence::create(jitter));

    for (const hPos& q : netted) {
        nodenode* n = pieceAt(q);
        if (!n) continue;
        // The new type comes from the board the rules worked on, since the live piece still has
        // its old one.
        const nodetype t = board.cell(q).saga;
        n->type.kind = t.kind;
        n->type.bits = t.bits;
        QZParticle* fx = effect("parts/bomb_3_3.plist");
        const eng::Vec2 to = n->getPosition();
        if (fx) {
            fx->setDuration(0.5f);
            fx->setStartColor(colour4(nodenode::nodespidcc3(1)));
            fx->setEndColor(colour4(nodenode::nodespidcc3(qz_randFloat(0, 1) < 0.5f ? 2 : 3)));
            fx->setPosition(at);
            fx->setVisible(false);
            boardNode->addChild(fx, 60);
            // 0.1 s hidden plus 0.4 s of flight makes 0.5 s, the same delay as the piece's redraw
            // below, so the net appears as the particle arrives.
            fx->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::Show::create(), eng::MoveTo::create(0.4f, to)));
        }
        n->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([n] {
            n->upNode(false);
            // Looked up after upNode, so the cast tests the top node the piece has once redrawn.
            if (auto* net = dynamic_cast<nodenets*>(n->topNode)) net->call_action();
        })));
    }
    (void)counter;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.4f),
                                    eng::CallFunc::create([] { __vesk__::hSNode::_playmusic("spidfree.wav"); })));
}
