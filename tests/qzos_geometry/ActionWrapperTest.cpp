// QZSequence, QZSpawn and QZExtraAction: lists folded into nested pairs, one action padded with the
// no-op, timing on a running node, reverses and clones.
#include "GeometryTestSupport.h"

#include "qzos/ui/QZExtraAction.h"
#include "qzos/ui/QZSequence.h"
#include "qzos/ui/QZSpawn.h"

using namespace eng;

namespace {

using Strings = std::vector<std::string>;

// Each test gets its own driver with a running scene and one node in it. Actions are started on
// the node, time advances only when the test steps the driver, and the node's position, its
// running actions or the log then show the result. The driver is declared first and so destroyed
// last, after the references to the node and the scene.
struct ActionWrappers : ::testing::Test {
    void SetUp() override
    {
        scene = Scene::create();
        driver.runScene(scene.get());
        node = Node::create();
        scene->addChild(node.get());
    }
    CallFunc* note(const std::string& what)
    {
        // The text is captured by value because the action outlives this call, and the frame
        // number is read when the action fires, not when it is made. The captured this ties the
        // action to the fixture's lifetime.
        return CallFunc::create([this, what] { log.push_back(what + "@" + std::to_string(driver.frames())); });
    }
    bool busy() const { return node->getNumberOfRunningActions() > 0; }

    HeadlessDriver driver;
    RefPtr<Scene> scene;
    RefPtr<Node> node;
    Strings log;
};

} // namespace

TEST_F(ActionWrappers, OneActionRunsAndTheSequenceEndsWithIt)
{
    QZSequence* s = QZSequence::create(MoveBy::create(0.1f, {12, 0}), nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(dynamic_cast<MoveBy*>(s->getFirst()), nullptr);
    EXPECT_NE(dynamic_cast<QZExtraAction*>(s->getSecond()), nullptr);
    // The padding action has zero duration, so the total stays that of the move.
    EXPECT_FLOAT_EQ(s->getDuration(), 0.1f);
    node->runAction(s);
    // The move takes 0.1 s, which is six frames; after five it is still running.
    driver.step(5);
    EXPECT_TRUE(busy());
    driver.step(1);  // 6 frames of 1/60 s
    EXPECT_FLOAT_EQ(node->getPositionX(), 12);
    EXPECT_FALSE(busy());

    // The list ends at the first null.
    QZSequence* cut = QZSequence::create(MoveBy::create(0.1f, {1, 0}), nullptr, MoveBy::create(5.0f, {1, 0}));
    // The 5 s move stands behind the null and adds nothing to the duration.
    EXPECT_FLOAT_EQ(cut->getDuration(), 0.1f);
    // A null in first place means an empty list, which gives no sequence at all.
    EXPECT_EQ(QZSequence::create(static_cast<FiniteTimeAction*>(nullptr)), nullptr);
}

TEST_F(ActionWrappers, ListsFoldFromTheLeftAndRunInOrder)
{
    QZSequence* s = QZSequence::create(note("a"), DelayTime::create(0.05f), note("b"), DelayTime::create(0.05f),
                                       note("c"), nullptr);
    ASSERT_NE(s, nullptr);
    // ((((a, delay), b), delay), c)
    auto* inner = dynamic_cast<QZSequence*>(s->getFirst());
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(dynamic_cast<CallFunc*>(s->getSecond()), nullptr);
    int depth = 1;
    // The count starts at 1 for the outer pair and follows the first halves inward. It stops at
    // the innermost pair, whose first half is a CallFunc, so five actions give four pairs.
    for (auto* q = inner; q; q = dynamic_cast<QZSequence*>(q->getFirst()))
        ++depth;
    EXPECT_EQ(depth, 4);
    EXPECT_FLOAT_EQ(s->getDuration(), 0.1f);

    const uint64_t start = driver.frames();
    node->runAction(s);
    driver.stepSeconds(0.2f);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "a@" + std::to_string(start));
    // Each 0.05 s delay lasts three frames. Counting from start + 0, the third frame is start + 2
    // and the sixth start + 5.
    EXPECT_EQ(log[1], "b@" + std::to_string(start + 2));
    EXPECT_EQ(log[2], "c@" + std::to_string(start + 5));
}

TEST_F(ActionWrappers, VectorForms)
{
    EXPECT_EQ(QZSequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(QZSpawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    QZSequence* one = QZSequence::create(std::vector<FiniteTimeAction*>{DelayTime::create(0.2f)});
    EXPECT_NE(dynamic_cast<QZExtraAction*>(one->getSecond()), nullptr);
    QZSpawn* oneSpawn = QZSpawn::create(std::vector<FiniteTimeAction*>{DelayTime::create(0.2f)});
    EXPECT_NE(dynamic_cast<QZExtraAction*>(oneSpawn->getSecond()), nullptr);
    EXPECT_FLOAT_EQ(oneSpawn->getDuration(), 0.2f);
    QZSpawn* three = QZSpawn::create(
        std::vector<FiniteTimeAction*>{DelayTime::create(0.1f), DelayTime::create(0.3f), DelayTime::create(0.2f)});
    ASSERT_NE(dynamic_cast<QZSpawn*>(three->getFirst()), nullptr);
    // The longest delay sits in the inner spawn, so this shows that its duration carries through
    // to the outer one.
    EXPECT_FLOAT_EQ(three->getDuration(), 0.3f);
    // Both halves are required here; a null second half is not padded.
    EXPECT_EQ(QZSequence::createWithTwoActions(DelayTime::create(1), nullptr), nullptr);
}

TEST_F(ActionWrappers, SpawnRunsTogetherForTheLongestDuration)
{
    node->runAction(QZSpawn::create(MoveBy::create(0.2f, {10, 0}), ScaleTo::create(0.1f, 2.0f), nullptr));
    driver.step(6);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    // The scaling is finished after 0.1 s, while the 0.2 s move is only halfway, at 5 of 10.
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4);
    EXPECT_TRUE(busy());
    driver.step(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_FALSE(busy());
}

TEST_F(ActionWrappers, ReversesSwapTheSequenceButNotTheSpawn)
{
    QZSequence* s = QZSequence::create(MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10}), nullptr);
    // The reversed sequence first moves by (0, -10) and then by (-10, 0), so after six frames only
    // y has changed.
    QZSequence* back = s->reverse();
    ASSERT_NE(back, nullptr);
    node->runAction(back);
    driver.step(6);
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), -10.0f, 1e-4) << "the second half is reversed first";
    driver.step(6);
    EXPECT_NEAR(node->getPositionX(), -10.0f, 1e-4);

    QZSpawn* p = QZSpawn::create(MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.2f, {0, 10}), nullptr);
    QZSpawn* pb = p->reverse();
    ASSERT_NE(pb, nullptr);
    EXPECT_NE(dynamic_cast<MoveBy*>(pb->getFirst()), nullptr);
    EXPECT_FLOAT_EQ(static_cast<MoveBy*>(pb->getFirst())->getDuration(), 0.1f) << "halves keep their order";
    // MoveTo has no reverse, so the whole sequence has none and the result is null.
    EXPECT_EQ(QZSequence::create(MoveTo::create(0.1f, {1, 1}), nullptr)->reverse(), nullptr)
        << "a half without a reverse";
}

TEST_F(ActionWrappers, ClonesAreFreshAndIndependent)
{
    QZSequence* s = QZSequence::create(MoveBy::create(0.1f, {10, 0}), MoveBy::create(0.1f, {0, 10}), nullptr);
    // The clone is held by a reference because it is run only after the driver has stepped.
    RefPtr<QZSequence> c = s->clone();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->getFirst(), s->getFirst());
    EXPECT_NE(c->getSecond(), s->getSecond());
    RefPtr<Node> other = Node::create();
    scene->addChild(other.get());
    node->runAction(s);
    driver.step(6);
    // The clone starts when the original is halfway. Twelve more frames cover its full 0.2 s, so
    // both nodes end at (10, 10), which would fail if the clone shared the original's progress.
    other->runAction(c.get());
    driver.step(12);
    EXPECT_EQ(node->getPosition(), other->getPosition());
    QZSpawn* sp = QZSpawn::create(DelayTime::create(0.1f), DelayTime::create(0.2f), nullptr);
    QZSpawn* spc = sp->clone();
    EXPECT_NE(spc->getFirst(), sp->getFirst());
    EXPECT_FLOAT_EQ(spc->getDuration(), 0.2f);
}

TEST_F(ActionWrappers, TheExtraActionDoesNothingAndIsDoneAtOnce)
{
    QZExtraAction* a = QZExtraAction::create();
    EXPECT_FLOAT_EQ(a->getDuration(), 0.0f);
    EXPECT_TRUE(a->isDone());
    QZExtraAction* c = a->clone();
    QZExtraAction* r = a->reverse();
    // Even this no-op returns new objects from clone and reverse, not itself.
    EXPECT_NE(c, a);
    EXPECT_NE(r, a);
    node->setPosition(3, 4);
    node->runAction(a);
    // A single step is enough for the action to finish and leave the node, with the position
    // untouched.
    driver.step();
    EXPECT_FALSE(busy());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}
