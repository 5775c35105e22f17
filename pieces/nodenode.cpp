// nodenode: creation, the board link, holders, moves with their landing, hits and removal.
#include "pieces/nodenode.h"

#include "board/NodeBinding.h"
#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ParticleSystem.h"
#include "pieces/PieceArt.h"
#include "pieces/dwonmusic.h"
#include "pieces/nodeback.h"
#include "pieces/nodenets.h"
#include "pieces/nodepoints.h"
#include "pieces/noderope.h"
#include "pieces/nodesold.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <cstdio>

using namespace eng;
using __vesk__::hPos;
using __vesk__::ptp;

// Manages the life of one board node: create_node makes or reuses it for a layer, setTpos moves
// it, remover applies a hit, and the removal animation takes it off the screen. An animated move
// runs from setTpos through startLanding to endLanding, with isMoving set throughout, while busy
// is a countdown lowered by update. Slots registered with excall are raw addresses; exdozr nulls
// those that still point here, but only while __nodemove__ is set.
nodemove* nodenode::__nodemove__ = nullptr;

namespace {

// One step of a move lasts (base + 0.2 r) x 0.08 s.
float stepTime(float base) { return (base + 0.2f * __vesk__::h_rand_0_1()) * 0.08f; }

// Takes the larger value, so a short animation started during a long one cannot make the node look
// idle too early.
void raise(float& busy, float atLeast) { busy = std::max(busy, atLeast); }

} // namespace

// ---- creation and the board link ---------------------------------------------------------------------

void nodenode::installBinding() {
    static bool done = false;
    if (done) return;
    done = true;
    NodeBinding b;
    b.liveType = [](const nodenode* n) { return n->type; };
    b.setLiveType = [](nodenode* n, int32_t kind, uint32_t bits) {
        n->type.kind = kind;
        n->type.bits = bits;
        n->upNode(false);
    };
    b.detach = [](nodenode* n) { n->removeFromParentAndCleanup(true); };
    b.showPoints = [](nodenode* n, int points) {
        Node* parent = n->getParent();
        if (!parent) return;
        // The points read on every piece and board colour, at full strength for most of their rise.
        Node* pop = nodepoints::create(points, parent, n->getPosition());
        // Added to the parent and not to the piece, so the number does not shrink or vanish with a
        // piece being removed. Growth and fade both end at 0.75 s (0.45 + 0.3).
        parent->addChild(pop, n->getLocalZOrder() + 1);
        pop->runAction(Sequence::create(
            Spawn::create(ScaleTo::create(0.75f, 1.6f), Sequence::create(DelayTime::create(0.45f), FadeOut::create(0.3f))),
            RemoveSelf::create()));
    };
    NodeBinding::install(b);
}

nodenode* nodenode::create() {
    installBinding();
    auto* n = new nodenode();
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

nodenode* nodenode::create(int kind, int bits) {
    nodenode* n = create();
    if (!n) return nullptr;
    n->type.kind = kind;
    n->type.bits = static_cast<uint32_t>(bits);
    n->upNode(false);
    return n;
}

nodenode* nodenode::create(const nodetype& t) { return create(t.kind, static_cast<int>(t.bits)); }

bool nodenode::init() {
    if (!Layer::init()) return false;
    setContentSize({pieceart::cell, pieceart::cell});
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    scheduleUpdate();
    return true;
}

nodenode::~nodenode() {
    exdozr();
    moveAction = nullptr;
    landAction = nullptr;
    arriveCall = nullptr;
}

void nodenode::excall(nodenode** slot) {
    // Only the slot's address is kept, so whatever contains the slot must stay in place until
    // exdozr or clearHolders has run.
    if (slot) holders.insert(slot);
}

void nodenode::exdozr() {
    if (__nodemove__)
        for (nodenode** slot : holders)
            if (*slot == this) *slot = nullptr;
    holders.clear();
}

void nodenode::update(float dt) {
    // Counting stops at the first value of zero or less, so busy can rest slightly below zero;
    // test it with > 0.
    if (busy > 0.0f) busy -= dt;
}

Color3B nodenode::nodespidcc3(int counter) {
    static const Color3B table[11] = {{238, 17, 17}, {255, 0, 0},   {200, 0, 25},  {175, 50, 0},
                                      {150, 0, 75},  {125, 100, 0}, {100, 0, 125}, {75, 150, 0},
                                      {50, 0, 175},  {25, 200, 0},  {0, 52, 255}};
    // The mask brings even a negative counter into 0..15, so the table is not read out of bounds:
    // 9 gives {25, 200, 0} and 16 wraps to entry 0.
    int i = counter & 15;
    return i < 11 ? table[i] : table[0]; // 11..15 never occur (counters are 1..9)
}

nodenode* create_node(nodetype& layer, Node* parent, const hPos& p, int z, bool animate) {
    nodenode* n = layer.node;
    if (n && n->getParent() == parent) {
        // Already under this parent: the node is updated in place and redrawn without the appear
        // animation, whatever animate says.
        n->type.kind = layer.kind;
        n->type.bits = layer.bits;
        n->upNode(false);
        if (n->getLocalZOrder() != z) parent->reorderChild(n, z);
    } else if (n) {
        // Leaving the old parent may drop the last reference, so keep holds the node until
        // addChild has taken it over.
        RefPtr<nodenode> keep(n);
        if (n->getParent()) n->removeFromParentAndCleanup(false);
        n->type.kind = layer.kind;
        n->type.bits = layer.bits;
        n->upNode(animate);
        parent->addChild(n, z);
    } else {
        // Kind 0 and bits 0 equal the initial drawnKind and drawnBits, so create takes upNode's
        // unchanged path; the real drawing follows with animate applied.
        n = nodenode::create(0, 0);
        n->type.kind = layer.kind;
        n->type.bits = layer.bits;
        n->upNode(animate);
        parent->addChild(n, z);
        layer.node = n;
        n->excall(&layer.node);
    }
    n->setTpos(p, false);
    return n;
}

// ---- moving --------------------------------------------------------------------------------------------

void nodenode::stopMoves() {
    bool landing = landAction && !landAction->isDone();
    if (moveAction) stopAction(moveAction.get());
    if (landAction) stopAction(landAction.get());
    moveAction = nullptr;
    landAction = nullptr;
    arriveCall = nullptr;
    if (landing) {
        // A landing cut short must not leave the piece squashed.
        setScale(1.0f);
        // pos is still the old destination here, as both setTpos forms call stopMoves before
        // changing it. A piece farther away than 5 stays where it is, and an animated move then
        // starts from there.
        if (getPosition().distance(ptp(pos)) <= 5.0f) setPosition(ptp(pos));
    }
}

void nodenode::setTpos(const hPos& p, bool animate) {
    stopMoves();
    if (animate) {
        // The glow is off while the piece travels; endLanding puts it back.
        setPropOpen(0);
        isMoving = true;
        float t = stepTime(0.9f);
        auto* call = CallFunc::create([this] { startLanding(false); });
        arriveCall = call;
        moveAction = runAction(Sequence::create(MoveTo::create(t, ptp(p)), call));
        // Covers the travel only: the landing adds 0.25 s (0.05 + 0.1 + 0.1), during which busy
        // may run out while isMoving is still true.
        raise(busy, t + 0.03f);
    } else {
        setPosition(ptp(p));
        isMoving = false;
    }
    pos = p;
}

void nodenode::setTpos(const std::vector<hPos>& path, float delay) {
    if (path.empty()) return;
    setPropOpen(0);
    stopMoves();
    pos = path[0];
    isMoving = true;
    std::vector<FiniteTimeAction*> steps;
    steps.push_back(DelayTime::create(delay));
    float total = 0.0f;
    const size_t n = path.size();
    // First to the cell passed first, then one cell at a time to the destination; the falling
    // sound is due when the last step begins.
    float t = stepTime(0.7f);
    total += t;
    if (n == 1) steps.push_back(CallFunc::create([] { dwonmusic::getInstance()->landed = true; }));
    steps.push_back(MoveTo::create(t, ptp(path[n - 1])));
    // Walks the path backwards: for [d, b, a] the step above goes to a, then k = 1 moves to b and
    // k = 0 to d. With a single cell the loop body does not run, hence the separate n == 1 case.
    for (size_t k = n - 1; k-- > 0;) {
        t = stepTime(0.9f);
        total += t;
        if (k == 0) steps.push_back(CallFunc::create([] { dwonmusic::getInstance()->landed = true; }));
        steps.push_back(MoveTo::create(t, ptp(path[k])));
    }
    auto* call = CallFunc::create([this] { startLanding(true); });
    arriveCall = call;
    steps.push_back(call);
    moveAction = runAction(Sequence::create(steps));
    raise(busy, total + delay + 0.03f);
}

void nodenode::startLanding(bool afterPath) {
    arriveCall = nullptr;
    moveAction = nullptr;
    setPosition(ptp(pos));
    landAction = runAction(Sequence::create(DelayTime::create(afterPath ? 0.1f : 0.05f), ScaleTo::create(0.1f, 1.2f, 0.8f),
                                            ScaleTo::create(0.1f, 1.0f),
                                            CallFunc::create([this, afterPath] { endLanding(afterPath); })));
}

void nodenode::endLanding(bool afterPath) {
    if (afterPath) {
        setPosition(ptp(pos));
        setScale(1.0f);
    } else {
        dwonmusic::getInstance()->landed = true;
    }
    if (type.isProp()) setPropOpen(static_cast<int>(type.bits));
    isMoving = false;
    landAction = nullptr;
}

// ---- hits and removal ----------------------------------------------------------------------------------

ParticleSystem* nodenode::callRemovePart(const std::string& file) {
    Node* parent = getParent();
    ParticleSystem* p = pieceart::particle(file);
    if (!p || !parent) return p;
    p->setPosition(getPosition());
    p->setAutoRemoveOnFinish(true);
    parent->addChild(p, getLocalZOrder() + 1);
    return p;
}

void nodenode::fadeOutPictures(float seconds) {
    for (Node* n : {mainNode, overNode, topNode, static_cast<Node*>(glowNode)})
        if (n) n->runAction(FadeOut::create(seconds));
}

void nodenode::hitBlock(int oldStrength) {
    raise(busy, 0.5f);
    runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f)));
    // Hidden rather than removed: upNode replaces it 0.2 s later, when the blink of 2 x 0.1 s is
    // over. From strength 3 the overlay shows 2, the value already in type.bits.
    if (mainNode) mainNode->setVisible(false);
    // The weakened block blinks over the old picture for a moment, then the node redraws.
    nodesold* next = nodesold::create(std::max(1, oldStrength - 1));
    addChild(next, 6);
    next->runAction(Sequence::create(Repeat::create(Sequence::create(FadeOut::create(0.05f), FadeIn::create(0.05f)), 2),
                                     RemoveSelf::create()));
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { upNode(false); })));
}

// Applies one hit. True means that the node is going away and its removal has begun; false means
// that it stays, weakened, freed of its net or untouched. Changes to type are made at once, while
// some of the redraws follow later.
bool nodenode::remover(nodenode** slot) {
    nodecont::getInstance()->reset(this);
    bool remove = false;
    if (!isPieceKind(type.kind)) {
        if (type.kind == kinds::ice) {
            runAction(Sequence::create(DelayTime::create(0.1f + 0.1f * pieceart::r()),
                                       CallFunc::create([this] { callRemovePart("parts/ice.plist"); })));
            __vesk__::hSNode::_playmusic("ice.mp3");
            // Zero is treated like 1, so the unsigned bits cannot wrap: 2 becomes 1 and the ice
            // stays, 1 becomes 0 and it goes.
            if (type.bits <= 1) {
                type.bits = 0;
                remove = true;
            } else {
                --type.bits;
                raise(busy, 0.3f);
                upNode(false);
                return false;
            }
        } else if (type.kind == kinds::solid) {
            callRemovePart("parts/black.plist");
            int old = static_cast<int>(type.bits);
            if (type.bits <= 1) {
                type.bits = 0;
                remove = true;
            } else {
                --type.bits;
                hitBlock(old);
                return false;
            }
        } else if (type.kind == kinds::spider || type.kind == kinds::monster) {
            callRemovePart("parts/black.plist");
            remove = true;
        } else if (type.kind == kinds::none) {
            remove = true;
        } else {
            return false;
        }
    } else if (type.isNets()) {
        // Brings the pictures in line with type first, so that topNode is the net before its
        // release starts.
        upNode(false);
        if (auto* net = dynamic_cast<nodenets*>(topNode)) net->free_action();
        // The hit is spent on the net: the piece stays, loses its props bits as well, and is
        // redrawn after 0.3 s so that the release can be seen.
        type.bits &= ~(pieceBits::props | pieceBits::nets);
        runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { upNode(false); })));
        raise(busy, 0.33f);
        return false;
    } else {
        if (ParticleSystem* p = callRemovePart("parts/black.plist")) {
            if (p->getDuration() > 0.0f) p->setDuration(p->getDuration() * 0.7f);
            p->setLife(p->getLife() * 0.8f);
            Color3B c = nodetype::elem_color(type.kind);
            Color4F colour(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
            p->setStartColor(colour);
            p->setEndColor(colour);
            p->setBlendFunc(BlendFunc::additive());
        }
        remove = true;
    }
    if (remove) {
        fadeOutPictures(type.kind == kinds::monster ? 0.5f : 0.3f);
        _doremoverthis(slot);
    }
    return remove;
}

// Shrinks and turns the node, then takes it away after 0.7 s (0.3 + 0.4), later than the 0.58 s
// put into busy. slot is read and written at that point, so it must still be valid then.
void nodenode::_doremoverthis(nodenode** slot) {
    isAlive = false;
    raise(busy, 0.58f);
    runAction(Sequence::create(Spawn::create(ScaleTo::create(0.3f, 0.0f), RotateTo::create(0.3f, 98.0f)),
                               DelayTime::create(0.4f), CallFunc::create([this, slot] {
                                   // Order matters: leaving the parent may destroy this node, so
                                   // the flag and the slots are settled first.
                                   m_removalDone = true;
                                   if (slot && *slot == this) *slot = nullptr;
                                   exdozr();
                                   removeFromParentAndCleanup(true);
                               })));
}

bool nodenode::removalFinished() const {
    return !isAlive && (m_removalDone || getNumberOfRunningActions() == 0);
}
