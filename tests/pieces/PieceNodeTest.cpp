// The piece node and its pictures: what each kind draws, redraws that rebuild nothing, hits on ice,
// blocks, nets and the rest, the removal, goal counting of hits, overlays and the falling sound.
#include "engine/core/Label.h"
#include "engine/core/ParticleSystem.h"
#include "pieces/nodeback.h"
#include "pieces/nodemons.h"
#include "pieces/nodenets.h"
#include "pieces/noderail.h"
#include "pieces/noderope.h"
#include "pieces/nodesaga.h"
#include "pieces/nodesold.h"
#include "pieces/nodestar.h"
#include "pieces/nodetone.h"
#include "pieces/nodettwo.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"
#include "tests/pieces/PiecesFixture.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <cmath>

using __vesk__::hPos;
using piecestest::PiecesTest;

namespace {

// The fixture holds a single slot. A second put() in the same test moves the slot to the new node
// while the earlier one stays on the board, so tests with several nodes keep their own pointers.
class PieceNode : public PiecesTest {
protected:
    // A node of this type on the board, standing in cell (0, 0), registered in a slot.
    nodenode* put(int kind, int bits) {
        nodenode* n = nodenode::create(kind, bits);
        board->addChild(n, layerZ::piece);
        n->setTpos(hPos(0, 0), false);
        // The slot points at the node before its address is registered, so the holder and the node
        // agree from the start. The hit tests rely on this link when they expect the slot to be
        // null after a removal.
        slot = n;
        n->excall(&slot);
        return n;
    }
    nodenode* slot = nullptr;
};

TEST_F(PieceNode, PicturesComeFromTheResources) {
    nodenode* tile = put(kinds::back, 0);
    // The cast yields null for a missing picture as well as for one of another type, so the ASSERT
    // below covers both before the pointer is used.
    auto* s = dynamic_cast<eng::Sprite*>(tile->mainNode);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize().width, 85.0f) << "p9-01.png was found";
    // The cell is 85 units wide, so 42.5 on both axes is its centre.
    EXPECT_EQ(s->getPosition(), eng::Vec2(42.5f, 42.5f));
    // A "png1" picture stands at its designed place on the cell: the rope's knot at (62, 64).
    nodenode* roped = put(2, pieceBits::rope);
    auto* rope = dynamic_cast<noderope*>(roped->topNode);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->knot()->getPosition(), eng::Vec2(62.0f, 64.0f));
    EXPECT_EQ(rope->getLocalZOrder(), 4);
}

// One row of the drawing test: the type to create and the pictures expected straight after
// creation. The three flags say whether overNode, topNode and glowNode exist.
struct DrawCase {
    const char* name;
    int kind, bits;
    const char* main;  // dynamic type of mainNode: "sprite", "saga", "sold", "mons", "rail" or "-"
    bool over, top, glow;
};

// Each picture has its own place, so combined bits can be predicted from the single ones: hide
// alone fills mainNode, wide alone leaves it empty and fills overNode, and both together fill
// both.
const DrawCase drawCases[] = {
    {"tile", kinds::back, 0, "sprite", false, false, false},
    {"bridge", kinds::bridge, 0, "sprite", false, false, false},
    {"thin ice", kinds::ice, 1, "sprite", false, false, false},
    {"thick ice", kinds::ice, 2, "sprite", true, false, false},
    {"monster", kinds::monster, 0, "mons", false, false, false},
    {"colour-free", kinds::colourFree, pieceBits::glow, "sprite", false, false, true},
    {"spider", kinds::spider, 4, "sprite", true, true, false},
    {"block 1", kinds::solid, 1, "sold", false, false, false},
    {"block 3 with its sprout", kinds::solid, 3, "sold", true, false, false},
    {"rails", kinds::rail, railBits::all, "rail", false, false, false},
    {"plain", 3, 0, "saga", false, false, false},
    {"glow piece", 3, pieceBits::glow, "saga", true, false, true},
    {"key", 2, pieceBits::key, "sprite", false, false, false},
    {"lock", 2, pieceBits::lock, "saga", true, false, false},
    {"bomb", 4, pieceBits::bomb, "sprite", false, false, true},
    {"column prop", 4, pieceBits::hide, "sprite", false, false, true},
    {"row prop", 4, pieceBits::wide, "-", true, false, true},
    {"both line props", 4, pieceBits::wide | pieceBits::hide, "sprite", true, false, true},
    {"netted", 5, pieceBits::nets, "saga", false, true, false},
    {"roped", 5, pieceBits::rope, "saga", false, true, false},
    {"nothing", 0, 0, "-", false, false, false},
};

// Names the dynamic type in the words the table uses. The piece classes are tried before the
// general sprite, so that one which is itself a sprite still gets its own name. "other" matches no
// row, so an unexpected type fails the test.
std::string kindOf(eng::Node* n) {
    if (!n) return "-";
    if (dynamic_cast<nodesaga*>(n)) return "saga";
    if (dynamic_cast<nodesold*>(n)) return "sold";
    if (dynamic_cast<nodemons*>(n)) return "mons";
    if (dynamic_cast<noderail*>(n)) return "rail";
    if (dynamic_cast<eng::Sprite*>(n)) return "sprite";
    return "other";
}

TEST_F(PieceNode, PicturesByKind) {
    for (const DrawCase& c : drawCases) {
        SCOPED_TRACE(c.name);
        // Nodes of earlier rows stay in the same cell. That does no harm because the checks below
        // read only the new node.
        nodenode* n = put(c.kind, c.bits);
        EXPECT_EQ(kindOf(n->mainNode), c.main);
        EXPECT_EQ(n->overNode != nullptr, c.over);
        EXPECT_EQ(n->topNode != nullptr, c.top);
        EXPECT_EQ(n->glowNode != nullptr, c.glow);
        if (n->glowNode) {
            // A negative order puts the glow beneath sibling pictures of order 0 and above.
            EXPECT_EQ(n->glowNode->getLocalZOrder(), -1);
        }
        EXPECT_EQ(n->drawnKind, c.kind);
        EXPECT_EQ(n->drawnBits, c.bits);
    }
}

// Pictures are compared by address: the same pointer after upNode means the child was kept, and a
// different one means it was built anew.
TEST_F(PieceNode, TheSameTypeTwiceRebuildsNothing) {
    nodenode* n = put(3, 0);
    eng::Node* main = n->mainNode;
    n->upNode(false);
    EXPECT_EQ(n->mainNode, main);
    // Rails change in place when only their bits change.
    nodenode* r = put(kinds::rail, railBits::bottom);
    eng::Node* rails = r->mainNode;
    // Writing to type directly changes only the data. The picture follows with the upNode call
    // after it.
    r->type.bits = railBits::bottom | railBits::top;
    r->upNode(false);
    EXPECT_EQ(r->mainNode, rails);
    auto* nr = dynamic_cast<noderail*>(rails);
    ASSERT_NE(nr, nullptr);
    EXPECT_TRUE(nr->rail(0)->isVisible());
    EXPECT_FALSE(nr->rail(1)->isVisible());
    EXPECT_FALSE(nr->rail(2)->isVisible());
    EXPECT_TRUE(nr->rail(3)->isVisible());
    // The record's setters reach the node through its pointer.
    nodetype layer(3, 0);
    // The link is set by hand, as no create_node call made this node for the record. Without it
    // rsType and rsZero would have no node to redraw.
    layer.node = n;
    layer.rsType(4, pieceBits::key);
    EXPECT_EQ(n->type.kind, 4);
    // The first picture may already be destroyed, so its pointer is compared but not followed.
    EXPECT_NE(n->mainNode, main);
    layer.rsZero();
    EXPECT_EQ(n->type.kind, 0);
    EXPECT_EQ(n->mainNode, nullptr);
}

// For a spider the bits hold a counter instead of flags. The label is created even at 1 and merely
// hidden, which is why the cast must succeed in both cases.
TEST_F(PieceNode, SpiderShowsItsCounterFromTwo) {
    nodenode* one = put(kinds::spider, 1);
    auto* label1 = dynamic_cast<eng::Label*>(one->topNode);
    ASSERT_NE(label1, nullptr);
    EXPECT_FALSE(label1->isVisible());
    nodenode* five = put(kinds::spider, 5);
    auto* label5 = dynamic_cast<eng::Label*>(five->topNode);
    ASSERT_NE(label5, nullptr);
    EXPECT_TRUE(label5->isVisible());
    EXPECT_EQ(label5->getString(), "5");
    EXPECT_EQ(label5->getPosition(), eng::Vec2(42.5f, 62.0f));
    EXPECT_EQ(five->mainNode->getColor(), nodenode::nodespidcc3(5));
    EXPECT_EQ(nodenode::nodespidcc3(5), eng::Color3B(125, 100, 0));
    // 16 + 10 is 26, and 26 & 15 leaves 10, so the colour is the one for a counter of 10.
    EXPECT_EQ(nodenode::nodespidcc3(16 + 10), eng::Color3B(0, 52, 255)) << "only the low four bits count";
}

// ---- hits ---------------------------------------------------------------------------------------

struct HitCase {
    const char* name;
    int kind, bits;
    // After each hit: kind, bits, whether the node is going away (-1 ends the list).
    struct After {
        int kind, bits;
        // Compared twice after each hit: with the return value of remover() and with the opposite
        // of isAlive.
        bool gone;
    } after[3];
    int tag;   // the goal tag one hit counts towards (0: none)
    int count; // how often it counts after all hits
};

// A hit counts for what it takes away. The netted row prop counts one net on its first hit while
// its colour stays, and a roped piece of colour 2 counts as a rope. Block 3 fills all three
// entries and needs no -1, because the loop ends with the array.
const HitCase hitCases[] = {
    {"thick ice", kinds::ice, 2, {{kinds::ice, 1, false}, {kinds::ice, 0, true}, {-1, 0, false}}, tags::ice, 2},
    {"thin ice", kinds::ice, 1, {{kinds::ice, 0, true}, {-1, 0, false}}, tags::ice, 1},
    {"block 3", kinds::solid, 3, {{kinds::solid, 2, false}, {kinds::solid, 1, false}, {kinds::solid, 0, true}}, tags::solid, 3},
    {"block 1", kinds::solid, 1, {{kinds::solid, 0, true}, {-1, 0, false}}, tags::solid, 1},
    {"netted row prop", 3, pieceBits::nets | pieceBits::wide, {{3, 0, false}, {3, 0, true}, {-1, 0, false}}, tags::nets, 1},
    {"plain", 3, 0, {{3, 0, true}, {-1, 0, false}}, 3, 1},
    {"roped", 2, pieceBits::rope, {{2, pieceBits::rope, true}, {-1, 0, false}}, tags::rope, 1},
    {"key", 4, pieceBits::key, {{4, pieceBits::key, true}, {-1, 0, false}}, tags::key, 1},
    {"spider", kinds::spider, 3, {{kinds::spider, 3, true}, {-1, 0, false}}, tags::spider, 1},
    {"monster", kinds::monster, 0, {{kinds::monster, 0, true}, {-1, 0, false}}, tags::monster, 1},
    {"colour-free", kinds::colourFree, pieceBits::glow, {{kinds::colourFree, pieceBits::glow, true}, {-1, 0, false}}, tags::colourFree, 1},
    {"rails take no hit", kinds::rail, railBits::top, {{kinds::rail, railBits::top, false}, {-1, 0, false}}, 0, 0},
    {"a tile takes no hit", kinds::back, 0, {{kinds::back, 0, false}, {-1, 0, false}}, 0, 0},
    {"kind 0 just goes", 0, 0, {{0, 0, true}, {-1, 0, false}}, 0, 0},
};

// Plays each row hit by hit. Type and isAlive change within the remover() call, while the slot and
// the parent are checked only after time has passed, since the removal has to play out first.
TEST_F(PieceNode, HitsChangeKindsAndBits) {
    for (const HitCase& c : hitCases) {
        SCOPED_TRACE(c.name);
        // The counters live in a shared object and must start from zero for each row: thin ice
        // expects 1 right after thick ice has counted 2 under the same tag.
        nodecont::getInstance()->clearLevel();
        nodenode* n = put(c.kind, c.bits);
        // The removal takes the node off the board, which could destroy it. This reference keeps
        // it readable for the checks after that.
        eng::RefPtr<nodenode> keep(n);
        for (const auto& a : c.after) {
            if (a.kind < 0) break;
            // Each hit waits for the one before to finish, as the rules do.
            driver->stepSeconds(0.6f);
            bool gone = n->remover(&slot);
            EXPECT_EQ(gone, a.gone);
            EXPECT_EQ(n->type.kind, a.kind);
            EXPECT_EQ(static_cast<int>(n->type.bits), a.bits);
            EXPECT_EQ(n->isAlive, !a.gone);
            if (gone) break;
        }
        // Tag 0 marks rows without a goal, and no counter is compared for them.
        if (c.tag) {
            EXPECT_EQ(nodecont::getInstance()->tagCount[c.tag], c.count);
        }
        driver->stepSeconds(0.8f);
        if (!n->isAlive) {
            EXPECT_EQ(slot, nullptr) << "the slot is cleared at the end of the removal";
            EXPECT_EQ(n->getParent(), nullptr);
        } else {
            EXPECT_EQ(slot, n);
        }
        // Rails and the tile survive their row, so they are taken off before the next row puts its
        // node into the same cell and slot.
        n->removeFromParentAndCleanup(true);
    }
}

TEST_F(PieceNode, ThickIceShowsOneSheetAfterTheFirstHit) {
    nodenode* ice = put(kinds::ice, 2);
    ASSERT_NE(ice->overNode, nullptr);
    // False means that the node stays. The bits of ice are its number of sheets, and this hit
    // takes them from 2 to 1.
    EXPECT_FALSE(ice->remover(&slot));
    EXPECT_EQ(ice->overNode, nullptr) << "only p9-02.png is left";
    EXPECT_NE(ice->mainNode, nullptr);
    // busy is the time in seconds for which the node is still occupied. A caller that hits again
    // should let it run out first.
    EXPECT_GE(ice->busy, 0.3f);
    // An ASSERT rather than an EXPECT, because back() on an empty vector is undefined.
    ASSERT_FALSE(audio->effects.empty());
    EXPECT_EQ(audio->effects.back(), "ice.mp3");
}

// The data runs ahead of the picture: the bits are cleared within the hit, while the net stays on
// screen until its release has played. The bomb goes with the net, so a bare piece of the same
// colour is left for the second hit.
TEST_F(PieceNode, NettedPieceLosesNetAndPropsThenGoes) {
    nodenode* n = put(2, pieceBits::nets | pieceBits::bomb);
    ASSERT_NE(dynamic_cast<nodenets*>(n->topNode), nullptr);
    EXPECT_FALSE(n->remover(&slot));
    EXPECT_EQ(n->type.kind, 2);
    EXPECT_EQ(n->type.bits, 0u);
    EXPECT_GE(n->busy, 0.33f);
    EXPECT_NE(n->topNode, nullptr) << "the net plays its release before the redraw";
    // 0.35 s is just past the 0.33 s of the release, so the delayed redraw has happened.
    driver->stepSeconds(0.35f);
    EXPECT_EQ(n->topNode, nullptr);
    EXPECT_NE(dynamic_cast<nodesaga*>(n->mainNode), nullptr);
    EXPECT_TRUE(n->remover(&slot));
}

TEST_F(PieceNode, RemovalScoresAndShowsThePoints) {
    nodecont* cont = nodecont::getInstance();
    // The rate must be set before the hit, as the score is worked out inside remover(): 90 x 1.5 =
    // 135.
    cont->bonusRate = 1.5f;
    nodenode* n = put(1, pieceBits::rope);
    size_t before = board->getChildrenCount();
    EXPECT_TRUE(n->remover(&slot));
    EXPECT_EQ(cont->score, 135) << "a roped plain piece: 90 points x 1.5";
    // The rate belongs to the shared nodecont, so it is put back by hand.
    cont->bonusRate = 1.0f;
    // The points label and the burst of sparks appear beside the piece.
    EXPECT_EQ(board->getChildrenCount(), before + 2);
    // The points are a group of labels (the text and its rim), each saying "135".
    auto points = [](eng::Node* c) {
        // Counts the direct children that are labels reading "135". The comparison adds 1 when
        // true and 0 when false.
        int found = 0;
        for (eng::Node* part : c->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(part)) found += l->getString() == "135";
        return found;
    };
    int shown = 0;
    for (eng::Node* c : board->getChildren()) shown += points(c);
    EXPECT_GE(shown, 2);
    driver->stepSeconds(1.0f);
    for (eng::Node* c : board->getChildren()) {
        // The piece may be destroyed by now, so only its address is compared.
        EXPECT_NE(c, static_cast<eng::Node*>(n)) << "the piece is gone";
        EXPECT_EQ(points(c), 0) << "the points are gone";
    }
}

// Selection looks different for each sort of piece: a plain one opens its face, a colour-free one
// swaps its glow for a sparkle, and a key keeps the picture it has.
TEST_F(PieceNode, SelectedLook) {
    nodenode* plain = put(3, 0);
    plain->setOpen(true);
    auto* face = dynamic_cast<nodesaga*>(plain->mainNode);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isOpen());
    EXPECT_TRUE(plain->isOpen);
    plain->setOpen(false);
    EXPECT_FALSE(face->isOpen());

    nodenode* cfree = put(kinds::colourFree, pieceBits::glow);
    ASSERT_NE(cfree->glowNode, nullptr);
    cfree->setOpen(true);
    EXPECT_EQ(cfree->glowNode, nullptr) << "the glow gives way to the sparkle";
    // The sparkle is looked for only after a short wait, whereas the glow has to be gone at once.
    driver->stepSeconds(0.2f);
    EXPECT_NE(cfree->getChildByName("open-star"), nullptr);
    cfree->setOpen(false);
    EXPECT_EQ(cfree->getChildByName("open-star"), nullptr);
    EXPECT_NE(cfree->glowNode, nullptr);

    nodenode* key = put(2, pieceBits::key);
    eng::Node* keyPic = key->mainNode;
    key->setOpen(true);
    EXPECT_EQ(key->mainNode, keyPic) << "keys look the same when selected";
}

TEST_F(PieceNode, MovingDropsTheGlowAndLandingBringsBackAPropsGlow) {
    nodenode* n = put(4, pieceBits::bomb);
    ASSERT_NE(n->glowNode, nullptr);
    // With true the node travels to the cell, with false it is placed there directly, as put()
    // does.
    n->setTpos(hPos(0, 1), true);
    EXPECT_EQ(n->glowNode, nullptr);
    EXPECT_TRUE(n->isMoving);
    // The shortest move of one cell takes 0.9 x 0.08 = 0.072 s, and 0.03 s more brings it to 0.102
    // s.
    EXPECT_GE(n->busy, 0.9f * 0.08f + 0.03f);
    driver->stepSeconds(0.4f);
    EXPECT_FALSE(n->isMoving);
    EXPECT_NE(n->glowNode, nullptr);
    EXPECT_EQ(n->getPosition(), __vesk__::ptp(hPos(0, 1)));
}

TEST_F(PieceNode, PathMoveTakesItsTimeAndEndsAtTheDestination) {
    nodenode* n = put(1, 0);
    n->setTpos(hPos(0, 3), false);
    std::vector<hPos> path{{0, 0}, {0, 1}, {0, 2}};
    // The path is listed from its end: the node standing at (0, 3) passes (0, 2) and (0, 1) and
    // stops at (0, 0), the first entry.
    n->setTpos(path, 0.05f);
    // pos names the destination as soon as the move starts, while the position on screen gets
    // there only at the end.
    EXPECT_EQ(n->pos, hPos(0, 0));
    // 0.05 s, then (0.7 + 0.2 r) x 0.08, then two of (0.9 + 0.2 r) x 0.08, plus 0.03.
    EXPECT_GE(n->busy, 0.05f + 0.056f + 2 * 0.072f + 0.03f - 1e-5f);
    // With r from 0 to 1 the total lies between 0.05 + 0.056 + 0.144 + 0.03 = 0.28 s and 0.05 +
    // 0.072 + 0.176 + 0.03 = 0.328 s. The small margin absorbs float rounding.
    EXPECT_LE(n->busy, 0.05f + 0.072f + 2 * 0.088f + 0.03f + 1e-5f);
    driver->stepSeconds(0.6f);
    EXPECT_EQ(n->getPosition(), __vesk__::ptp(hPos(0, 0)));
    EXPECT_FALSE(n->isMoving);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
}

// ---- overlays --------------------------------------------------------------------------------------

TEST_F(PieceNode, GlowOfBothLinePropsHasFourStreams) {
    nodeback* glow = nodeback::create(nodetype(kinds::randomColour, pieceBits::wide | pieceBits::hide));
    int particles = 0;
    // The particle systems are counted among the children, so that partCount() is checked against
    // what is really there.
    for (eng::Node* c : glow->getChildren()) particles += dynamic_cast<eng::ParticleSystem*>(c) ? 1 : 0;
    EXPECT_EQ(particles, 4);
    EXPECT_EQ(glow->partCount(), 4);
    nodeback* bomb = nodeback::create(nodetype(kinds::randomColour, pieceBits::bomb | pieceBits::glow));
    EXPECT_EQ(bomb->partCount(), 2);
}

TEST_F(PieceNode, RailsShowOnlyTheirEdges) {
    // 0x90 has bits 4 and 7 set, the outer two of its upper four, and the outer rails 0 and 3 are
    // the ones that show.
    noderail* r = noderail::create(0x90);
    EXPECT_TRUE(r->rail(0)->isVisible());
    EXPECT_FALSE(r->rail(1)->isVisible());
    EXPECT_FALSE(r->rail(2)->isVisible());
    EXPECT_TRUE(r->rail(3)->isVisible());
    // The place of a rail does not depend on its being shown. Rail 1 is hidden, yet it sits
    // halfway up the left edge, turned by a quarter.
    EXPECT_EQ(r->rail(1)->getPosition(), eng::Vec2(0.0f, 42.5f));
    EXPECT_EQ(r->rail(1)->getRotation(), 90.0f);
}

TEST_F(PieceNode, FlipBookBlinks) {
    nodesold* block = nodesold::create(3);
    board->addChild(block);
    ASSERT_EQ(block->frameCount(), 4u);
    EXPECT_EQ(block->currentIndex(), 0u);
    // The length is copied before time moves on, because frame 0 gets a new one for the next
    // round.
    const float first = block->frame(0).seconds;
    EXPECT_GE(first, 3.0f);
    EXPECT_LE(first, 6.0f);
    driver->stepSeconds(first + 0.05f);
    EXPECT_EQ(block->currentIndex(), 1u) << "the eyes start to shut";
    driver->stepSeconds(0.3f);
    EXPECT_EQ(block->currentIndex(), 0u) << "and open again after three short frames";
    EXPECT_GE(block->frame(0).seconds, 4.0f) << "later rounds rest 4 to 6 s";
    // All the frames are children at the same time and the flip book works by visibility, so
    // exactly one may be shown.
    int shown = 0;
    for (eng::Node* c : block->getChildren()) shown += c->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(PieceNode, ToneSparklesHalfOrFiveOfTheShownCopies) {
    nodetone* tone = nodetone::create();
    board->addChild(tone);
    tone->rsCful({hPos(0, 0)});
    EXPECT_TRUE(tone->sparkle().empty()) << "one copy alone never sparkles";
    std::set<hPos> four{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    tone->rsCful(four);
    // Half of the four shown copies.
    EXPECT_EQ(tone->sparkle().size(), 2u);
    std::set<hPos> ten;
    // Fills the seven cells of row 0 and the first three of row 1.
    for (int i = 0; i < 10; ++i) ten.insert(hPos(i % 7, i / 7));
    tone->rsCful(ten);
    // The earlier sparkle() opened copies too. Closing all 63 makes sure that the open ones found
    // below come from the next call.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) tone->copyAt(hPos(x, y))->setOpen(false);
    std::vector<nodenode*> chosen = tone->sparkle();
    EXPECT_EQ(chosen.size(), 5u);
    // The set drops duplicates, so a size of 5 shows that no copy was chosen twice.
    std::set<nodenode*> distinct(chosen.begin(), chosen.end());
    EXPECT_EQ(distinct.size(), 5u);
    for (nodenode* c : chosen) EXPECT_TRUE(c->isOpen);
    tone->rsShow({hPos(2, 3)});
    EXPECT_TRUE(tone->highlightAt(hPos(2, 3))->isVisible());
    EXPECT_FALSE(tone->highlightAt(hPos(0, 0))->isVisible());
    // An empty set hides the copies and also ends their sparkle, so none is still open when it is
    // next shown.
    tone->rsCful({});
    EXPECT_FALSE(tone->copyAt(hPos(0, 0))->isVisible());
    EXPECT_FALSE(tone->copyAt(hPos(0, 0))->isOpen);
}

TEST_F(PieceNode, MarkersShadeOtherColoursKeysAndLocksIncluded) {
    build("pieces\n1 2 2k 3l S2 C .");
    nodettwo* two = nodettwo::create();
    board->addChild(two);
    two->rsShow({}, rec, 2);
    // For colour 2 the plain 1 and the locked 3 are shaded. The plain 2 and the key of colour 2
    // stay clear, and so do S2, C and the empty cell.
    const bool want[7] = {true, false, false, true, false, false, false};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(two->markerAt(hPos(x, 0))->isVisible(), want[x]) << x;
    // Cells in the first argument are left out of the shading, so the 1 at (0, 0) loses its
    // marker.
    two->rsShow({hPos(0, 0)}, rec, 2);
    EXPECT_FALSE(two->markerAt(hPos(0, 0))->isVisible());
    // rsProp replaces what rsShow left: the given cell is marked although it was clear before, and
    // the lock at x = 3 loses its marker.
    two->rsProp({hPos(4, 0)});
    EXPECT_TRUE(two->markerAt(hPos(4, 0))->isVisible());
    EXPECT_FALSE(two->markerAt(hPos(3, 0))->isVisible());
}

TEST_F(PieceNode, GoalIcons) {
    for (int tag = 0; tag < 28; ++tag) {
        eng::Node* icon = createTagNode(tag);
        ASSERT_NE(icon, nullptr) << tag;
        // Only a label can carry the text "null", which stands for a tag without an icon. Icons of
        // other types pass with the null check alone.
        if (auto* l = dynamic_cast<eng::Label*>(icon)) {
            EXPECT_NE(l->getString(), "null") << tag;
        }
    }
    auto* moves = dynamic_cast<eng::Label*>(createTagNode(0));
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->getString(), "|   |");
    // 28 is the first tag past the range looped over above.
    auto* none = dynamic_cast<eng::Label*>(createTagNode(28));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getString(), "null");
    auto* net = dynamic_cast<nodenets*>(createTagNode(15));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->inner()->getNumberOfRunningActions(), 0u) << "the net icon stands still";
    auto* spider = dynamic_cast<nodenode*>(createTagNode(11));
    ASSERT_NE(spider, nullptr);
    EXPECT_EQ(spider->type.kind, kinds::spider);
    EXPECT_EQ(spider->type.bits, 1u);
}

TEST_F(PieceNode, RefillPieceStandsInItsCellAtTheRightOrder) {
    rec = leveltest::board("tiles\no");
    rec.tagOpen[11] = 0;
    rec.resetSagaType();
    nodenode* n = createnodebypos(board, hPos(3, 8));
    EXPECT_EQ(n->getParent(), board);
    EXPECT_EQ(n->getLocalZOrder(), layerZ::refill);
    EXPECT_EQ(n->pos, hPos(3, 8));
    EXPECT_EQ(n->getPosition(), __vesk__::ptp(hPos(3, 8)));
    // The piece is placed in its cell directly. Any fall into the board is a separate move.
    EXPECT_FALSE(n->isMoving);
}

// ---- building and redrawing -----------------------------------------------------------------------

TEST_F(PieceNode, LevelStartBuildsEveryLayerAtItsOrder) {
    build("tiles\n= o\npieces\n. 3\nice\n. I2\nrails\n. T");
    const nodedata& bridge = rec.board[0][0];
    ASSERT_NE(bridge.back.node, nullptr);
    EXPECT_EQ(bridge.back.node->getLocalZOrder(), layerZ::tile);
    // A bridge cell has a back node but takes no piece.
    EXPECT_EQ(bridge.saga.node, nullptr);
    const nodedata& c = rec.board[0][1];
    // All four nodes are followed below, so the test stops if one is missing.
    ASSERT_TRUE(c.back.node && c.rail.node && c.ices.node && c.saga.node);
    EXPECT_EQ(c.back.node->getLocalZOrder(), 10);
    EXPECT_EQ(c.ices.node->getLocalZOrder(), 20);
    EXPECT_EQ(c.rail.node->getLocalZOrder(), 29);
    EXPECT_EQ(c.saga.node->getLocalZOrder(), 30);
    for (const nodetype* t : {&c.back, &c.ices, &c.saga, &c.rail}) {
        EXPECT_EQ(t->node->pos, hPos(1, 0));
        // holders stores the addresses of the slots that point to a node. The record is read
        // through a const reference, hence the cast to the stored pointer type.
        EXPECT_TRUE(t->node->holders.count(const_cast<nodenode**>(&t->node)));
    }
    nodenode* piece = c.saga.node;
    EXPECT_FLOAT_EQ(piece->getScale(), 0.0f) << "the piece grows in";
    EXPECT_GE(piece->busy, 0.33f);
    driver->stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(piece->getScale(), 1.0f);
}

// create_node makes a node only when the layer has none. Otherwise the existing one is given the
// parent, order, cell and type of the call, and its address stays the same.
TEST_F(PieceNode, CreateNodeKeepsMovesOrMakesTheLayersNode) {
    nodetype layer(3, 0);
    nodenode* n = create_node(layer, board, hPos(1, 1), 30, false);
    ASSERT_EQ(layer.node, n);
    EXPECT_TRUE(n->holders.count(&layer.node));
    EXPECT_EQ(n->getPosition(), __vesk__::ptp(hPos(1, 1)));
    // Unlike rsType, this plain write does not reach the node. The next create_node call passes it
    // on.
    layer.kind = 4; // the record changes while the node stays
    EXPECT_EQ(create_node(layer, board, hPos(2, 1), 31, false), n);
    EXPECT_EQ(n->getLocalZOrder(), 31);
    EXPECT_EQ(n->type.kind, 4);
    EXPECT_EQ(n->pos, hPos(2, 1));
    eng::Node* other = eng::Node::create();
    board->addChild(other);
    // The node changes parent here, from the board to the other node.
    EXPECT_EQ(create_node(layer, other, hPos(0, 0), 30, false), n);
    EXPECT_EQ(n->getParent(), other);
    layer.dofree_node();
    EXPECT_EQ(layer.node, nullptr);
}

TEST_F(PieceNode, ALiveRandomColourIsRepairedAndReported) {
    // Stands in for the platform, so that message boxes are collected as text instead of being
    // shown.
    struct Boxes : QZPlatform {
        void log(const std::string&) override {}
        void msgBox(const std::wstring& title, const std::wstring& text) override {
            shown.push_back(qz_wcharToUtf8(title) + " / " + qz_wcharToUtf8(text));
        }
        std::vector<std::string> shown;
    } boxes;
    QZPlatform* before = qz_osSetPlatform(&boxes);
    nodenode* n = nodenode::create(kinds::randomColour, 0);
    // The old platform is put back before any check. A failing ASSERT leaves the function at once,
    // and boxes is a local that dies with it.
    qz_osSetPlatform(before);
    EXPECT_GE(n->type.kind, 1);
    EXPECT_LE(n->type.kind, 5);
    EXPECT_NE(dynamic_cast<nodesaga*>(n->mainNode), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The title says that there is a series of errors here, the text that the type value 0x100
    // should not exist outside debugging.
    EXPECT_EQ(boxes.shown[0], "该处有一系列错误! / 非调试不应该存在该type(0x100)值!");
}

TEST_F(PieceNode, ShortFlashOfAPiece) {
    nodenode* plain = put(2, 0);
    auto* face = dynamic_cast<nodesaga*>(plain->mainNode);
    ASSERT_NE(face, nullptr);
    size_t children = plain->getChildrenCount();
    plain->setOpenTmp();
    EXPECT_EQ(plain->getChildrenCount(), children + 1) << "an open copy over the face";
    // The normal face is made transparent rather than removed, so ending the flash only has to
    // restore its opacity.
    EXPECT_EQ(face->normalFace()->getOpacity(), 0);
    driver->stepSeconds(0.45f);
    EXPECT_EQ(plain->getChildrenCount(), children);
    EXPECT_EQ(face->normalFace()->getOpacity(), 255);

    nodenode* key = put(2, pieceBits::key);
    key->setOpenTmp();
    EXPECT_GE(key->busy, 0.3f);
    driver->stepSeconds(0.3f);
    // A key has no open face and pulses instead: it has grown to about 1.1 at 0.3 s and is back to
    // 1 by 0.45 s.
    EXPECT_NEAR(key->getScale(), 1.1f, 0.01f);
    driver->stepSeconds(0.15f);
    EXPECT_FLOAT_EQ(key->getScale(), 1.0f);
}

TEST_F(PieceNode, IdleBlinkOfADisplayCopy) {
    nodenode* copy = nodenode::create(5, 0);
    auto* face = dynamic_cast<nodesaga*>(copy->mainNode);
    ASSERT_NE(face, nullptr);
    // uphint takes the seconds that have passed and counts busy down by them. The copy is not on
    // the board, so this test alone drives its clock.
    copy->uphint(0.1f);
    EXPECT_GE(copy->busy, 5.0f) << "a new round of 5 to 8 s";
    EXPECT_LE(copy->busy, 8.0f);
    EXPECT_FALSE(face->isOpen());
    // Leaves 0.5 s of the round. The next call brings that to 0.1 s, and the 0.2 s after it runs
    // past the end, which shuts the face.
    copy->uphint(copy->busy - 0.5f);
    EXPECT_TRUE(face->isOpen()) << "open during the last second";
    copy->uphint(0.4f);
    EXPECT_TRUE(face->isOpen());
    copy->uphint(0.2f);
    EXPECT_FALSE(face->isOpen());
}

TEST_F(PieceNode, SelectedCopyBlinksInTurnWithItsBoardPiece) {
    nodenode* boardPiece = put(3, pieceBits::bomb);
    nodenode* copy = nodenode::create(3, pieceBits::bomb);
    board->addChild(copy, 40);
    copy->upFade(boardPiece, nullptr);
    copy->upFade(boardPiece, nullptr); // once per node
    EXPECT_FALSE(copy->mainNode->isVisible());
    EXPECT_TRUE(__vesk__::hSNode::auto_func_isRuningByTag(copy, 1996));
    auto* timer = __vesk__::hTimer::getInstance();
    bool sawCopy = false, sawBoard = false;
    for (int f = 0; f < 150; ++f) {
        step();
        // The turn follows the shared timer with a period of 2 s: the copy shows while the sine is
        // positive and the board piece while it is negative.
        float s = std::sin(3.14159265f * timer->time);
        ASSERT_NE(copy->glowNode, nullptr);
        ASSERT_NE(boardPiece->glowNode, nullptr);
        // Values between -0.2 and 0.2 are skipped, so a frame close to the change of turn cannot
        // fail the test.
        if (s > 0.2f) {
            EXPECT_TRUE(copy->glowNode->isVisible());
            EXPECT_FALSE(boardPiece->glowNode->isVisible());
            sawCopy = true;
        } else if (s < -0.2f) {
            EXPECT_FALSE(copy->glowNode->isVisible());
            EXPECT_TRUE(boardPiece->glowNode->isVisible());
            sawBoard = true;
        }
    }
    // Without this the loop could pass without having checked either turn.
    EXPECT_TRUE(sawCopy && sawBoard);
    // The blink also works on boardPiece, so the copy is taken off while that piece still exists.
    copy->removeFromParentAndCleanup(true);
}

TEST_F(PieceNode, SparkleAgesOnlyWhileShown) {
    nodestar* star = nodestar::create();
    board->addChild(star);
    driver->stepSeconds(0.5f);
    EXPECT_EQ(star->emitters().size(), size_t(nodestar::emitterCount));
    float age = star->getAge();
    EXPECT_GT(age, 0.0f);
    // The parent is hidden and not the sparkle itself, which has to notice that it cannot be seen.
    board->setVisible(false);
    driver->stepSeconds(0.5f);
    EXPECT_FLOAT_EQ(star->getAge(), age) << "paused while its parent is hidden";
    board->setVisible(true);
    float period = star->getPeriod();
    // The age was already above zero, so one whole period more is sure to pass the end of the
    // burst.
    driver->stepSeconds(period);
    EXPECT_LT(star->getAge(), period) << "a new burst began";
    EXPECT_GE(star->getPeriod(), 1.5f);
    EXPECT_LE(star->getPeriod(), 3.0f);
}

// ---- the falling sound ---------------------------------------------------------------------------

TEST_F(PieceNode, SevenLandingsGiveOneFallingSound) {
    dwonmusic* music = dwonmusic::getInstance();
    auto* timer = __vesk__::hTimer::getInstance();
    step();
    while (timer->frame % 4 != 1) step();
    audio->effects.clear();
    // A landing only sets a flag, so seven within the same four frames leave the same state as
    // one.
    for (int i = 0; i < 7; ++i) music->landed = true;
    step(); // frame % 4 == 2: not yet
    EXPECT_TRUE(audio->effects.empty());
    step(2); // the frame that is a multiple of 4
    ASSERT_EQ(audio->effects.size(), 1u);
    EXPECT_EQ(audio->effects[0], "down0.wav");
    step(4);
    EXPECT_EQ(audio->effects.size(), 1u) << "no landing, no sound";
    // The frame count is a multiple of 4 at this point, so each step of 4 reaches exactly one more
    // check. The four sounds take turns, and after down3 comes down0 again.
    for (const char* next : {"down1.wav", "down2.wav", "down3.wav", "down0.wav"}) {
        music->landed = true;
        step(4);
        EXPECT_EQ(audio->effects.back(), next);
    }
    EXPECT_EQ(audio->effects.size(), 5u);
}

TEST_F(PieceNode, LandingPiecesShareFallingSounds) {
    build(piecestest::fullBoard());
    // settle() returns -1 when the board does not come to rest, so a result above 0 also rules out
    // a timeout.
    ASSERT_GT(settle(), 0);
    for (int x = 0; x < 7; ++x) hit(x, 0);
    // Drops the sounds of the hits and of the first settling, so that only the refill is counted.
    audio->effects.clear();
    ASSERT_GT(settle(2000), 0);
    // A landing is heard only at the next multiple of 4 frames, so the last one may sound after
    // the board has settled.
    driver->stepSeconds(0.5f);
    int falls = 0;
    // rfind with position 0 matches only at the start of the name, which makes it a prefix test.
    // Other effects in the log add 0.
    for (const std::string& e : audio->effects) falls += e.rfind("down", 0) == 0;
    // Sixty-three pieces came down one row each (seven new ones among them) in a few waves.
    EXPECT_GE(falls, 1);
    EXPECT_LT(falls, 20);
}

} // namespace
