// Scene-graph nodes: child order, lookup, safe removal, transforms, colour cascade, lifecycle.
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// Records the draw order of its nodes and can run a hook while drawn.
struct Probe : Node {
    // The autorelease pool takes over the creation reference, so a returned raw pointer stays
    // valid until the pool is cleared, and after that only while a parent or a RefPtr holds the
    // node. The log must outlive the probe, because the overrides below write to it without a
    // check.
    static Probe* make(std::vector<std::string>* log, const std::string& name) {
        auto* p = new Probe();
        p->m_log = log;
        p->setName(name);
        p->autorelease();
        return p;
    }
    // The name goes into the log before the hook runs, so whatever the hook causes, such as a
    // "cleanup" entry, stands after the name of the node that caused it.
    void draw(Renderer&, const AffineTransform&, uint32_t) override {
        m_log->push_back(getName());
        if (onDraw) onDraw();
    }
    // The base call comes first, so the node has already entered by the time the entry is written
    // and the hook starts changing the tree.
    void onEnter() override {
        Node::onEnter();
        m_log->push_back("enter " + getName());
        if (onEnterHook) onEnterHook();
    }
    // Logged before the base call, the reverse of onEnter, so the entry is written while the node
    // has yet to leave.
    void onExit() override {
        m_log->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        m_log->push_back("cleanup " + getName());
        Node::cleanup();
    }
    std::vector<std::string>* m_log = nullptr;
    std::function<void()> onDraw, onEnterHook;
};

struct NodeFixture : ::testing::Test {
    // A destructor body runs before the members are destroyed, so probes released here can still
    // write to log. Clearing here also keeps pooled nodes of one test from reaching the next.
    ~NodeFixture() override { AutoreleasePool::current().clear(); }
    // Clearing the log first drops whatever setup wrote. The result holds every entry made during
    // the visit, not just draws, so nodes removed by a hook show up in it too. It is a copy, which
    // a later call leaves unchanged.
    std::vector<std::string> drawOrder(Node* root) {
        log.clear();
        NullRenderer r;
        root->visit(r, AffineTransform{}, 0);
        return log;
    }
    std::vector<std::string> log;
};

} // namespace

using NodeTree = NodeFixture;

// Nodes at -1 draw first in arrival order (b, e), then the parent itself, then 0 (d), then 1 (a,
// c). The children are added out of z order, so insertion order alone would not give this result.
TEST_F(NodeTree, ChildrenDrawByZThenArrivalAndNegativeZBeforeParent) {
    RefPtr<Probe> root = Probe::make(&log, "root");
    root->addChild(Probe::make(&log, "a"), 1);
    root->addChild(Probe::make(&log, "b"), -1);
    root->addChild(Probe::make(&log, "c"), 1);
    root->addChild(Probe::make(&log, "d"), 0);
    root->addChild(Probe::make(&log, "e"), -1);
    EXPECT_EQ(drawOrder(root.get()), (std::vector<std::string>{"b", "e", "root", "d", "a", "c"}));
    // A reorder counts as a new arrival: "a" moves behind "c" at equal z.
    root->reorderChild(root->getChildByName("a"), 1);
    EXPECT_EQ(drawOrder(root.get()), (std::vector<std::string>{"b", "e", "root", "d", "c", "a"}));
    // Changing z on the child itself has to reach the parent's ordering as well: 5 is above the 1
    // of "c" and "a", so "d" moves from just after the root to the end.
    root->getChildByName("d")->setLocalZOrder(5);
    EXPECT_EQ(drawOrder(root.get()).back(), "d");
}

TEST_F(NodeTree, LookupByTagAndNameAndParent) {
    RefPtr<Node> root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    // The type of the third argument picks the overload: a number sets the tag, a string sets the
    // name.
    root->addChild(a, 0, 7);
    root->addChild(b, 0, "bee");
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("bee"), b);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(a->getParent(), root.get());
    // The raw pointers stay valid after these removals, because the pool still holds a reference
    // to both nodes until the fixture clears it.
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->removeChildByName("bee");
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeTree, RemovingSiblingsWhileDrawingIsSafe) {
    RefPtr<Probe> root = Probe::make(&log, "root");
    Probe* a = Probe::make(&log, "a");
    Probe* b = Probe::make(&log, "b");
    Probe* c = Probe::make(&log, "c");
    root->addChild(a, 1);
    root->addChild(b, 2);
    root->addChild(c, 3);
    // While "a" draws it removes its later sibling and itself; both are freed by then (the
    // pool is empty), so a walk over stale pointers would touch freed memory under ASan.
    AutoreleasePool::current().clear();
    // The hook runs in the middle of root's walk over its children, with "a" current and "b" next.
    // The walk has to skip "b", survive the loss of "a" and still reach "c".
    a->onDraw = [&] {
        root->removeChild(b);
        a->removeFromParent();
    };
    // The root draws first since all its children have z above 0. No "exit" entries appear because
    // root was never entered, so its children are not running when they are removed.
    EXPECT_EQ(drawOrder(root.get()), (std::vector<std::string>{"root", "a", "cleanup b", "cleanup a", "c"}));
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(NodeTree, RemovingAChildDuringOnEnterOfASiblingIsSafe) {
    RefPtr<Node> root = Node::create();
    Probe* a = Probe::make(&log, "a");
    Probe* b = Probe::make(&log, "b");
    root->addChild(a);
    root->addChild(b);
    AutoreleasePool::current().clear();
    // "b" is removed while root is still passing onEnter down its children and before its own
    // turn. With the pool cleared, root held the last reference to it.
    a->onEnterHook = [&] { root->removeChild(b); };
    root->onEnter();
    // "b" gets neither "enter" nor "exit": it left before it was entered, so only its clean-up is
    // logged.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "cleanup b"}));
    EXPECT_TRUE(a->isRunning());
    // Balances the manual onEnter. It follows the log check because the exit of "a" adds another
    // entry.
    root->onExit();
}

// Notes its destruction.
struct Mortal : Node {
    // The constructor autoreleases, so a plain new is enough and the caller must not delete the
    // node. Once the pool is cleared, the parent's reference is what keeps it.
    explicit Mortal(bool* gone) : m_gone(gone) { autorelease(); }
    ~Mortal() override { *m_gone = true; }
    bool* m_gone;
};

TEST_F(NodeTree, ChildrenTakenAwayDuringAWalkLiveUntilItEndsThenGo) {
    RefPtr<Probe> root = Probe::make(&log, "root");
    RefPtr<Node> elsewhere = Node::create();
    Probe* mover = Probe::make(&log, "mover");
    bool dropped = false, moved = false;
    auto* drop = new Mortal(&dropped);
    auto* move = new Mortal(&moved);
    root->addChild(mover, 1);
    root->addChild(drop, 2);
    root->addChild(move, 3);
    AutoreleasePool::current().clear();
    // While its parent walks, a child draws: it takes two siblings away and gives one a new
    // parent outside the walk, then takes itself away. The pool holds none of them.
    bool aliveDuringWalk = false;
    // keep holds "move" across the gap between its two parents, when neither of them does. The
    // flags are read last, after all three removals, so they show whether any destructor ran while
    // the walk was still going on.
    mover->onDraw = [&] {
        root->removeChild(drop);
        RefPtr<Node> keep(move);
        move->removeFromParent();
        elsewhere->addChild(move);
        mover->removeFromParent();
        aliveDuringWalk = !dropped && !moved && mover->getName() == "mover";
    };
    // "drop" and "move" stay alive until the walk ends, but being alive does not earn them a draw.
    // A Mortal logs nothing, so only the mover's clean-up appears.
    EXPECT_EQ(drawOrder(root.get()), (std::vector<std::string>{"root", "mover", "cleanup mover"}));
    EXPECT_TRUE(aliveDuringWalk);
    EXPECT_TRUE(dropped) << "the removed child outlived the walk";
    EXPECT_FALSE(moved) << "the child given a new parent was freed";
    EXPECT_EQ(move->getParent(), elsewhere.get());
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

// Each step changes one thing and visits again, so a world transform kept from an earlier visit
// would show up as a stale origin.
TEST_F(NodeTree, WorldTransformsFollowEveryChangeAboveAndBelow) {
    RefPtr<Node> root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 50);
    child->setPosition(10, 5);
    NullRenderer r;
    // Reads the transform stored by the last visit instead of computing a new one, so each change
    // needs a visit before the result is checked.
    auto origin = [&] { return child->getLastWorldTransform().apply({0, 0}); };
    root->visit(r, AffineTransform{}, 0);
    // The translations add up: 100 + 10 and 50 + 5.
    EXPECT_EQ(origin(), (Vec2{110, 55}));
    // The child's own transform read (and so composed) between frames, then moved: still seen.
    child->setPosition(20, 5);
    (void)child->getBoundingBox();
    root->visit(r, AffineTransform{}, 0);
    EXPECT_EQ(origin(), (Vec2{120, 55}));
    // The parent turns: its unchanged child follows.
    parent->setRotation(90);
    root->visit(r, AffineTransform{}, 0);
    // A clockwise turn by 90 degrees maps (x, y) to (y, -x), so the child's offset (20, 5) becomes
    // (5, -20). Added to the parent's (100, 50) this gives (105, 30).
    EXPECT_NEAR(origin().x, 105, 1e-4);
    EXPECT_NEAR(origin().y, 30, 1e-4);
    // Drawn under another transform (a render texture's, a page turn's) and back again.
    parent->setRotation(0);
    // No node changes between this visit and the next, only the incoming transform does, so the
    // child must follow that as well: 120 - 100 = 20.
    root->visit(r, AffineTransform::translation(-100, 0), 0);
    EXPECT_EQ(origin(), (Vec2{20, 55}));
    root->visit(r, AffineTransform{}, 0);
    EXPECT_EQ(origin(), (Vec2{120, 55}));
    // Moved to another parent.
    RefPtr<Node> hold(child);
    // Removal drops the old parent's reference; hold covers the time until the new parent takes
    // its own.
    child->removeFromParent();
    Node* other = Node::create();
    other->setPosition(0, 500);
    root->addChild(other);
    other->addChild(child);
    root->visit(r, AffineTransform{}, 0);
    // The child keeps its own position (20, 5), and the new parent adds (0, 500).
    EXPECT_EQ(origin(), (Vec2{20, 505}));
}

TEST_F(NodeTree, AddingToARunningParentEntersAndRemovingExitsAndCleansUp) {
    RefPtr<Node> root = Node::create();
    // Entering by hand makes root a running parent without a scene or a director.
    root->onEnter();
    Probe* p = Probe::make(&log, "p");
    root->addChild(p);
    EXPECT_TRUE(p->isRunning());
    RefPtr<Probe> keep(p);
    // With false the node leaves the stage but is not cleaned up, which is why the log has "exit
    // p" and no "cleanup p". The keep reference lets it be added again below.
    p->removeFromParentAndCleanup(false);
    EXPECT_FALSE(p->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"enter p", "exit p"}));
    root->addChild(p);
    // Removal without an argument does clean up, and that entry comes after the exit.
    root->removeAllChildren();
    EXPECT_EQ(log.back(), "cleanup p");
    root->onExit();
}

TEST_F(NodeTree, DescendantCountAndScene) {
    RefPtr<Scene> scene = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    a->addChild(b);
    // The count covers all levels below the scene but not the scene itself: a and b.
    EXPECT_EQ(scene->getDescendantCount(), 2u);
    EXPECT_EQ(b->getScene(), scene.get());
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

// ---- transforms ----------------------------------------------------------------------------

struct TransformCase {
    // The table rows fill this struct by position, so a field moved or inserted here shifts the
    // values in each row. The text is printed when a case fails.
    const char* what;
    Vec2 position, anchor;
    Size size;
    bool ignoreAnchor;
    float scaleX, scaleY, rotation, skewX, skewY;
    // The first point is in the node's own space, the second is where it must land in the parent's
    // space.
    Vec2 local, expectParent;
};

class NodeTransform : public ::testing::TestWithParam<TransformCase> {
protected:
    ~NodeTransform() override { AutoreleasePool::current().clear(); }
};

TEST_P(NodeTransform, MapsNodePointsToParentAndBack) {
    const TransformCase& c = GetParam();
    RefPtr<Node> n = Node::create();
    n->setContentSize(c.size);
    n->setAnchorPoint(c.anchor);
    // When the anchor is ignored, the position places the corner (0, 0). In the second row that
    // corner lands on (100, 50); with the anchor in force it would land on (80, 40).
    n->ignoreAnchorPointForPosition(c.ignoreAnchor);
    n->setPosition(c.position);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    n->setSkewX(c.skewX);
    n->setSkewY(c.skewY);
    // Scale and rotation work about the anchor. In the scale row the anchor is (20, 10), so the
    // point (40, 20) is (20, 10) away from it, which times (2, 3) gives (40, 30). Scale comes
    // before rotation: in the last row (1, 0) becomes (2, 0) and then (0, 2), while the other
    // order would give (0, 1).
    Vec2 p = n->getNodeToParentTransform().apply(c.local);
    EXPECT_NEAR(p.x, c.expectParent.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.expectParent.y, 1e-3) << c.what;
    // The node has no parent, so world space and parent space are the same and p can be passed
    // straight back to test the inverse.
    Vec2 back = n->convertToNodeSpace(p);
    EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.what;
    EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    ::testing::Values(
        TransformCase{"anchor centre sits on position", {100, 50}, {0.5f, 0.5f}, {40, 20}, false, 1, 1, 0, 0, 0, {20, 10}, {100, 50}},
        TransformCase{"ignored anchor: position is the corner", {100, 50}, {0.5f, 0.5f}, {40, 20}, true, 1, 1, 0, 0, 0, {0, 0}, {100, 50}},
        TransformCase{"scale about the anchor", {0, 0}, {0.5f, 0.5f}, {40, 20}, false, 2, 3, 0, 0, 0, {40, 20}, {40, 30}},
        TransformCase{"90 degrees turns clockwise (y up)", {0, 0}, {0, 0}, {10, 10}, false, 1, 1, 90, 0, 0, {1, 0}, {0, -1}},
        TransformCase{"rotation about the anchor", {5, 5}, {0.5f, 0.5f}, {10, 10}, false, 1, 1, 180, 0, 0, {10, 10}, {0, 0}},
        TransformCase{"skewX 45 slants verticals", {0, 0}, {0, 0}, {10, 10}, false, 1, 1, 0, 45, 0, {0, 10}, {10, 10}},
        TransformCase{"skewY 45 slants horizontals", {0, 0}, {0, 0}, {10, 10}, false, 1, 1, 0, 0, 45, {10, 0}, {10, 10}},
        TransformCase{"scale then rotate", {0, 0}, {0, 0}, {10, 10}, false, 2, 1, -90, 0, 0, {1, 0}, {0, 2}}));

TEST(NodeTransformCache, ChangesAfterEarlierComposingGiveWhatAFreshNodeGives) {
    // One node changed step by step and composed after each step (the cosine and sine of its
    // rotation are kept while the rotation stays), against a node given the same values anew.
    struct Step {
        // Rows build on one another through the kept node, so their order matters: "moved only"
        // and "scaled only" repeat the rotation of the row before, while "upright again" and
        // "turned back" change it.
        const char* what;
        float x, y, rotation, scale, skewX;
    } steps[] = {
        {"turned", 10, 20, 30, 1, 0},        {"moved only", 15, 25, 30, 1, 0},  {"scaled only", 15, 25, 30, 2, 0},
        {"upright again", 15, 25, 0, 2, 0},  {"turned back", 15, 25, 30, 2, 0}, {"negative zero", 15, 25, -0.0f, 1, 0},
        {"skewed and turned", 0, 0, 45, 1, 20}, {"unskewed, same turn", 0, 0, 45, 1, 0}, {"a small turn", 3, 4, 1e-3f, 1, 0},
    };
    RefPtr<Node> kept = Node::create();
    kept->setContentSize({8, 6});
    kept->setAnchorPoint({0.25f, 0.5f});
    for (const Step& st : steps) {
        kept->setPosition(st.x, st.y);
        kept->setRotation(st.rotation);
        kept->setScale(st.scale);
        kept->setSkewX(st.skewX);
        RefPtr<Node> fresh = Node::create();
        fresh->setContentSize({8, 6});
        fresh->setAnchorPoint({0.25f, 0.5f});
        fresh->setPosition(st.x, st.y);
        fresh->setRotation(st.rotation);
        fresh->setScale(st.scale);
        fresh->setSkewX(st.skewX);
        // The comparison is exact, with no tolerance, so a kept cosine or sine must lead to the
        // same floats as a newly computed one. Reading the transform here is also what composes
        // the kept node before the next step.
        EXPECT_EQ(kept->getNodeToParentTransform(), fresh->getNodeToParentTransform()) << st.what;
    }
}

TEST(NodeSpaces, WorldConversionsAndBoundingBox) {
    RefPtr<Node> root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100, 200);
    parent->setScale(2.0f);
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    Vec2 w = child->convertToWorldSpace({0, 0});  // child's corner: parent (5, 0) -> world (110, 200)
    EXPECT_NEAR(w.x, 110, 1e-4);
    EXPECT_NEAR(w.y, 200, 1e-4);
    Vec2 ar = child->convertToWorldSpaceAR({0, 0});  // the anchor: parent (10, 10)
    EXPECT_NEAR(ar.x, 120, 1e-4);
    EXPECT_NEAR(ar.y, 220, 1e-4);
    // The inverse of the conversion above: the world position of the anchor must come back as (0,
    // 0).
    Vec2 n = child->convertToNodeSpaceAR({120, 220});
    EXPECT_NEAR(n.x, 0, 1e-4);
    EXPECT_NEAR(n.y, 0, 1e-4);
    child->setRotation(90);
    Rect bb = child->getBoundingBox();  // 10 x 20 turned: 20 wide, 10 high, centred on (10, 10)
    // The box is in the parent's space, so the parent's scale of 2 plays no part: 10 - 20 / 2 = 0
    // and 10 - 10 / 2 = 5.
    EXPECT_NEAR(bb.origin.x, 0, 1e-4);
    EXPECT_NEAR(bb.origin.y, 5, 1e-4);
    EXPECT_NEAR(bb.size.width, 20, 1e-4);
    EXPECT_NEAR(bb.size.height, 10, 1e-4);
    // A plain TEST has no fixture to empty the pool, so it is done here.
    AutoreleasePool::current().clear();
}

TEST(NodeColor, OpacityAndColourCascadeOnlyWhereEnabled) {
    RefPtr<Node> parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // no cascade by default
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child does not cascade
    child->setCascadeOpacityEnabled(true);
    // A node's own opacity stays as set; the displayed one is its product with what the parent
    // passes down: 128 * 128 / 255 is 64. The grandchild, at 255 itself, shows the same 64.
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setCascadeOpacityEnabled(false);
    // With the parent's cascade off, the child shows its own 128 again, and the change has to
    // travel on to the grandchild, since the child still cascades.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    Node* late = Node::create();
    late->setColor({128, 128, 128});
    parent->addChild(late);  // joins under the parent's colour
    // Each channel is multiplied on its own: 128 * 255 / 255 = 128, 128 * 0 = 0, and 128 * 128 /
    // 255 gives 64.
    EXPECT_EQ(late->getDisplayedColor(), Color3B(128, 0, 64));
    AutoreleasePool::current().clear();
}
