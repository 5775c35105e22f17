// Cell layer kinds: predicates, setters, node synchronisation and the colour table.
#include "board/NodeBinding.h"
#include "board/h_rand.h"
#include "board/nodetype.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Sample cells built from a kind and its bits are put through all the layer predicates, each named
// here by a number that ask turns into the matching call. PCount bounds that loop, so it has to
// stay last. Further tests change cells through the setters and compare kind, bits and the
// returned flag, since a refused change must leave the bits alone. The last part attaches a fake
// node and checks that each change to the layer is passed on through the NodeBinding callbacks,
// which the fixture installs beforehand and clears afterwards.
enum P { Prop, Wide, Hide, Bomb, Keys, Lock, KeysOrLock, TFul, Nets, Rope, CFul, Sold, Ices, Back, BackBrid, Spid, Mons,
         RailB, RailL, RailR, RailT, CanChain, PCount };

// CanChain has no case of its own and is answered by default, so a new enumerator added without a
// case would quietly be answered by canChain() too.
bool ask(const nodetype& t, int p) {
    switch (p) {
    case Prop: return t.isProp();
    case Wide: return t.isPropWide();
    case Hide: return t.isPropHide();
    case Bomb: return t.isPropBomb();
    case Keys: return t.isKeys();
    case Lock: return t.isLock();
    case KeysOrLock: return t.isKeysOrLock();
    case TFul: return t.isTFul();
    case Nets: return t.isNets();
    case Rope: return t.isRope();
    case CFul: return t.isCFul();
    case Sold: return t.isSold();
    case Ices: return t.isIces();
    case Back: return t.isBack();
    case BackBrid: return t.isBackBrid();
    case Spid: return t.isSpid();
    case Mons: return t.isMons();
    case RailB: return t.isRailB();
    case RailL: return t.isRailL();
    case RailR: return t.isRailR();
    case RailT: return t.isRailT();
    default: return t.canChain();
    }
}

struct Case {
    int32_t kind;
    uint32_t bits;
    std::set<int> yes; // every other predicate answers false
};

} // namespace

TEST(NodeType, PredicatesByKindAndBits) {
    // The same bit reads differently by kind: 0x80 is TFul on kind 2, CFul on kind 6 and RailT on
    // kind 13. On the colour kinds 0x10, 0x20 and 0x40 are wide, hide and bomb, so 0x30 on kind 3
    // must answer Prop, Wide and Hide together.
    const Case cases[] = {
        {0, 0, {}},
        {3, 0, {CanChain}},
        {3, 0x30, {Prop, Wide, Hide, CanChain}},
        {2, 0x40, {Prop, Bomb, CanChain}},
        {1, 0x04, {Keys, KeysOrLock}},
        {1, 0x104, {Keys, KeysOrLock, Nets}}, // a key may carry the net bit in data
        {5, 0x05, {Lock, KeysOrLock}},
        {4, 0x03, {CanChain}},                // unused low bits: a plain piece
        {2, 0x80, {TFul, CanChain}},
        {256, 0x200, {Rope, CanChain}},      // 256 counts as a colour kind
        {256, 0x110, {Prop, Wide, Nets, CanChain}},
        {6, 0x80, {CFul, CanChain}},          // colour-free: no colour kind, so no glow piece
        {6, 0x00, {CanChain}},
        {6, 0xA0, {CFul, Prop, Hide, CanChain}},
        {6, 0x300, {CanChain}},               // net and rope bits mean nothing on kind 6
        {7, 1, {Sold}}, {7, 5, {Sold}}, {7, 0, {}}, {7, 6, {}},
        {8, 1, {Ices}}, {8, 2, {Ices}}, {8, 3, {}}, {8, 0, {}},
        {9, 0, {Back, BackBrid}}, {9, 1, {}},
        {11, 0, {BackBrid}}, {11, 1, {}},
        {10, 1, {Spid}}, {10, 9, {Spid}}, {10, 0, {}}, {10, 12, {}},
        {12, 0, {Mons}}, {12, 1, {}},
        {13, 0x10, {RailB}}, {13, 0x20, {RailL}}, {13, 0x40, {RailR}}, {13, 0x80, {RailT}},
        {13, 0xF0, {RailB, RailL, RailR, RailT}},
        {13, 0x00, {}},
        {14, 0xFFF, {}},
    };
    for (const Case& c : cases) {
        nodetype t(c.kind, c.bits);
        // All predicates are asked for every row, so one that wrongly answers true fails just as
        // one that wrongly answers false.
        for (int p = 0; p < PCount; ++p)
            EXPECT_EQ(ask(t, p), c.yes.count(p) == 1) << "kind " << c.kind << " bits 0x" << std::hex << c.bits << " predicate " << std::dec << p;
    }
}

TEST(NodeType, NetsAndRopeExcludeEachOther) {
    // Setting the net (0x100) must also clear the rope (0x200): the result is 0x100, not 0x300.
    nodetype roped(3, 0x200);
    EXPECT_TRUE(roped.setNets(true));
    EXPECT_EQ(roped.bits, 0x100u);
    nodetype both(3, 0x300);
    EXPECT_TRUE(both.setNets(false));
    EXPECT_EQ(both.bits, 0x200u); // switching the net off leaves the rope alone

    // The table above accepts a key that already holds the net bit, but the setter refuses to add
    // one to a key or a lock.
    nodetype key(2, 0x04);
    EXPECT_FALSE(key.setNets(true));
    EXPECT_EQ(key.bits, 0x04u);
    nodetype lock(2, 0x05);
    EXPECT_FALSE(lock.setNets(true));
    nodetype colourFree(6, 0x80);
    EXPECT_FALSE(colourFree.setNets(true));
    EXPECT_EQ(colourFree.bits, 0x80u);
    // Kind 256 takes a net like a fixed colour and keeps its prop bit: 0x10 | 0x100 = 0x110.
    nodetype random(256, 0x10);
    EXPECT_TRUE(random.setNets(true));
    EXPECT_EQ(random.bits, 0x110u);
}

TEST(NodeType, IceAndPropSetters) {
    nodetype t(3, 0);
    EXPECT_TRUE(t.setIces(1));
    EXPECT_EQ(t.kind, 8);
    EXPECT_EQ(t.bits, 1u);
    // The result tells whether the cell became ice by this call, not whether the number was
    // stored: setIces(3) below also returns false and still leaves 3 in bits.
    EXPECT_FALSE(t.setIces(2));
    EXPECT_TRUE(t.isIces());
    EXPECT_FALSE(t.setIces(3));
    EXPECT_EQ(t.bits, 3u);
    EXPECT_FALSE(t.isIces()); // stored, but not ice any more
    // Zero empties the cell altogether; the kind 3 it had before the ice does not come back.
    EXPECT_FALSE(t.setIces(0));
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.bits, 0u);

    // 0x80 | 0x10 | 0x40 = 0xD0, and taking the wide bit away leaves 0xC0, so the 0x80 survives
    // both steps.
    nodetype piece(6, 0x80);
    EXPECT_TRUE(piece.setPropWide(true));
    EXPECT_TRUE(piece.setPropBomb(true));
    EXPECT_EQ(piece.bits, 0xD0u);
    EXPECT_TRUE(piece.setPropWide(false));
    EXPECT_EQ(piece.bits, 0xC0u);
    nodetype block(7, 3);
    EXPECT_FALSE(block.setPropHide(true));
    EXPECT_EQ(block.bits, 3u);
}

TEST(NodeType, ColourTable) {
    EXPECT_EQ(nodetype::elem_color(1), eng::Color3B(255, 255, 0));
    EXPECT_EQ(nodetype::elem_color(2), eng::Color3B(0, 255, 0));
    EXPECT_EQ(nodetype::elem_color(3), eng::Color3B(255, 0, 0));
    EXPECT_EQ(nodetype::elem_color(4), eng::Color3B(0, 255, 255));
    EXPECT_EQ(nodetype::elem_color(5), eng::Color3B(255, 0, 255));
    for (int k : {0, 7, 8, 13, 256, -1}) EXPECT_EQ(nodetype::elem_color(k), eng::Color3B::white()) << k;

    // Kind 6 draws h_rand() % 5 + 1 on every call.
    __vesk__::h_srand(99);
    // The expected colours are drawn first, then the same seed is set again so that elem_color(6)
    // meets the same draws. This works only while elem_color(1) to elem_color(5) draw nothing
    // themselves; one extra draw would shift all later values.
    int want[20];
    for (int& w : want) w = __vesk__::h_rand() % 5 + 1;
    __vesk__::h_srand(99);
    for (int w : want) EXPECT_EQ(nodetype::elem_color(6), nodetype::elem_color(w));
}

namespace {
// A stand-in for the piece node: the binding sees only its address.
struct FakeNode {
    nodetype live;
    int redraws = 0;
    bool detached = false;
    int shownPoints = -1;
};
// The fake's address travels as a nodenode pointer and is cast back by fake() before use. It must
// never be dereferenced as a nodenode, and fake() may only be given pointers that came from
// handle().
nodenode* handle(FakeNode& f) { return reinterpret_cast<nodenode*>(&f); }
FakeNode& fake(const nodenode* n) { return *reinterpret_cast<FakeNode*>(const_cast<nodenode*>(n)); }

class NodeSync : public ::testing::Test {
protected:
    void SetUp() override {
        NodeBinding b;
        b.liveType = [](const nodenode* n) { return fake(n).live; };
        b.setLiveType = [](nodenode* n, int32_t kind, uint32_t bits) {
            fake(n).live = nodetype(kind, bits);
            ++fake(n).redraws;
        };
        b.detach = [](nodenode* n) { fake(n).detached = true; };
        b.showPoints = [](nodenode* n, int points) { fake(n).shownPoints = points; };
        NodeBinding::install(b);
    }
    // The callbacks cast every node to FakeNode, so they must not stay installed for tests that
    // use other nodes.
    void TearDown() override { NodeBinding::install(NodeBinding{}); }
};
} // namespace

TEST_F(NodeSync, ChangesReachTheAttachedNode) {
    FakeNode f;
    nodetype layer(3, 0x10);
    layer.node = handle(f);

    layer.rsType(5, 0x200);
    EXPECT_EQ(f.live.kind, 5);
    EXPECT_EQ(f.live.bits, 0x200u);
    layer.rsType(nodetype(8, 2));
    EXPECT_EQ(f.live.kind, 8);
    layer.rsZero();
    EXPECT_EQ(f.live.kind, 0);
    EXPECT_EQ(layer.kind, 0);
    // Three changes, three pushes: rsZero reaches the node as well, and setting layer.node did not
    // count as one.
    EXPECT_EQ(f.redraws, 3);

    FakeNode source;
    source.live = nodetype(2, 0x84);
    // Given a node, rsType reads that node's live type through the binding, stores it in the layer
    // and passes it on to the layer's own node.
    layer.rsType(handle(source));
    EXPECT_EQ(layer.kind, 2);
    EXPECT_EQ(layer.bits, 0x84u);
    EXPECT_EQ(f.live.bits, 0x84u);

    layer.dofree_node();
    EXPECT_TRUE(f.detached);
    EXPECT_EQ(layer.node, nullptr);
    EXPECT_EQ(layer.kind, 2); // the layer keeps its content

    nodetype bare(4, 0);
    bare.rsType(1, 0x20); // no node: just the numbers
    bare.dofree_node();
    EXPECT_EQ(bare.kind, 1);
}
