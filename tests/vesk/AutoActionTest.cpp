// The idle wobble: the scales through one wobble for either leading axis, the rest between wobbles,
// the long frame that skips a wobble, menu_action's delay and single entry, and the entry's end
// when its node leaves the stage.
#include "VeskFixture.h"

#include "vesk/AutoAction.h"

#include <cmath>
#include <numbers>

namespace {

using __vesk__::AutoAction;
using __vesk__::AutoActionData;
using vesktest::VeskTest;

class AutoActionTest : public VeskTest {
protected:
    // A running node with an entry whose rest is already over, so the next frame wobbles.
    AutoActionData* wobblingNode(float scaleX, float scaleY, float direction) {
        node = eng::Node::create();
        node->setScale(scaleX, scaleY);
        scene->addChild(node);
        AutoAction* a = AutoAction::getInstance();
        EXPECT_TRUE(a->add(node, 6));
        AutoActionData* d = a->find(node);
        d->start = timer()->time - 3.0f;
        d->direction = direction;
        return d;
    }
    // The next n draws of the board generator from the current state, leaving the state as it was.
    static std::vector<float> peekDraws(uint32_t seed, int n) {
        __vesk__::h_srand(seed);
        std::vector<float> out;
        for (int i = 0; i < n; ++i) out.push_back(__vesk__::h_rand_0_1());
        __vesk__::h_srand(seed);
        return out;
    }
    eng::Node* node = nullptr;
};

float dip(float scale0, double depth, double p) {
    return static_cast<float>(scale0 * (1.0 - depth * std::sin(2.0 * std::numbers::pi * p)));
}

// One wobble in steps that land on the middle of each half-wave: (frame time, phase after it,
// which axis the leading one is for this step, depth, phase within the half-wave).
struct WobbleStep {
    float dt;
    float phase;
    bool leadAxis;
    double depth;
    double p;
};
const WobbleStep kWobble[] = {
    {0.25f, 0.25f, true, 0.05, 0.25},
    {0.5f, 0.75f, false, 0.05, 0.25},
    {0.5f, 1.25f, true, 0.08, 0.25},
    {0.5f, 1.75f, false, 0.08, 0.25},
};

TEST_F(AutoActionTest, OneWobbleDipsEachAxisInTurnAndEndsAtTheRememberedScales) {
    struct Variant {
        float sx, sy, direction;
    };
    for (Variant v : {Variant{1, 1, 1}, Variant{1, 1, -1}, Variant{2, 0.5f, 1}, Variant{2, 0.5f, -0.2f}}) {
        SCOPED_TRACE(testing::Message() << "scale " << v.sx << "x" << v.sy << " direction " << v.direction);
        AutoActionData* d = wobblingNode(v.sx, v.sy, v.direction);
        const bool horizontalLeads = v.direction > 0;
        float expectX = v.sx, expectY = v.sy;
        for (const WobbleStep& s : kWobble) {
            stepDt(s.dt);
            EXPECT_EQ(d->phase, s.phase);
            const bool horizontal = s.leadAxis == horizontalLeads;
            if (horizontal)
                expectX = dip(v.sx, s.depth, s.p);
            else
                expectY = dip(v.sy, s.depth, s.p);
            EXPECT_FLOAT_EQ(node->getScaleX(), expectX) << "phase " << s.phase;
            EXPECT_FLOAT_EQ(node->getScaleY(), expectY) << "phase " << s.phase;
        }
        if (v.sx == 1 && v.sy == 1 && horizontalLeads) {
            EXPECT_FLOAT_EQ(node->getScaleX(), 0.92f);  // from phase 1.25, the leading axis
            EXPECT_FLOAT_EQ(node->getScaleY(), 0.92f);  // phase 1.75
        }

        // Past 2: exactly the remembered scales, a new rest from now + r1, a new lead from r2.
        const std::vector<float> r = peekDraws(555, 2);
        stepDt(0.5f);
        EXPECT_GT(d->phase, 2.0f);
        EXPECT_EQ(node->getScaleX(), v.sx);
        EXPECT_EQ(node->getScaleY(), v.sy);
        EXPECT_EQ(d->start, timer()->time + r[0]);
        EXPECT_EQ(d->direction, 0.5f - r[1]);
        node->removeFromParent();
        step();
    }
}

TEST_F(AutoActionTest, TheNextWobbleStartsAfterTheRest) {
    AutoActionData* d = wobblingNode(1, 1, 1);
    stepDt(0.5f, 5);  // the whole wobble
    ASSERT_GT(d->phase, 2.0f);
    int frames = 0;
    // The same arithmetic as the entry's own test of the rest: e = time - start.
    while ((timer()->time + 0.1f) - d->start <= 3.0f) {
        stepDt(0.1f);
        ++frames;
        ASSERT_GT(d->phase, 2.0f) << "resting";
        ASSERT_EQ(node->getScaleX(), 1.0f);
        ASSERT_EQ(node->getScaleY(), 1.0f);
    }
    EXPECT_GE(frames, 29);
    // The first frame past the rest (e between 3 and 3.33) begins at phase 0.
    stepDt(0.1f);
    EXPECT_FLOAT_EQ(d->phase, 0.1f);
}

TEST_F(AutoActionTest, AFrameThatJumpsPastTheStartWindowSkipsTheWobble) {
    AutoActionData* d = wobblingNode(1, 1, 1);
    stepDt(0.5f, 5);
    ASSERT_GT(d->phase, 2.0f);
    node->setScale(1.5f, 0.7f);  // shows whether the skipping frame restores the scales
    const std::vector<float> r = peekDraws(31337, 2);
    stepDt(5.0f);  // e reaches at least 4 s in one frame
    EXPECT_GT(d->phase, 2.0f) << "no new wobble began";
    EXPECT_EQ(node->getScaleX(), 1.0f);
    EXPECT_EQ(node->getScaleY(), 1.0f);
    EXPECT_EQ(d->start, timer()->time + r[0]) << "a new rest begins at once";
    EXPECT_EQ(d->direction, 0.5f - r[1]);
}

TEST_F(AutoActionTest, MenuActionAddsOneEntryTwoFramesLater) {
    node = eng::Node::create();
    scene->addChild(node);
    stepToFrame(10);
    EXPECT_EQ(__vesk__::menu_action(node, 6), node);
    step();  // frame 11
    EXPECT_EQ(AutoAction::peekInstance(), nullptr) << "nothing before the second frame";
    const std::vector<float> r = peekDraws(2024, 2);
    step();  // frame 12
    AutoAction* a = AutoAction::peekInstance();
    ASSERT_NE(a, nullptr);
    AutoActionData* d = a->find(node);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(a->count, 1u);
    EXPECT_EQ(d->kind, 6u);
    EXPECT_EQ(d->speed, 1.0f);
    EXPECT_EQ(d->phase, 0.0f);
    EXPECT_EQ(d->start, timer()->time + (0.5f - r[0]) * 5.0f);
    const float start = d->start;

    // A second request changes nothing and draws nothing.
    __vesk__::menu_action(node, 6);
    step(2);
    EXPECT_EQ(a->count, 1u);
    EXPECT_EQ(a->find(node)->start, start);
    EXPECT_EQ(__vesk__::h_rand_0_1(), r[1]);
}

TEST_F(AutoActionTest, EntryEndsWhenItsNodeLeavesTheStageAndReleasesIt) {
    eng::RefPtr<eng::Node> held(eng::Node::create());
    scene->addChild(held.get());
    AutoAction* a = AutoAction::getInstance();
    a->add(held.get(), 6);
    step();
    ASSERT_NE(a->find(held.get()), nullptr) << "kept while on stage";
    held->removeFromParent();
    step();
    EXPECT_EQ(a->find(held.get()), nullptr);
    EXPECT_EQ(a->count, 0u);
    EXPECT_EQ(held->getReferenceCount(), 1u) << "the entry let go of its node";

    // Back on stage, it gets a fresh entry.
    scene->addChild(held.get());
    __vesk__::menu_action(held.get(), 6);
    step(2);
    ASSERT_NE(a->find(held.get()), nullptr);
    EXPECT_EQ(a->count, 1u);
}

TEST_F(AutoActionTest, EntriesAreReleasedWithTheTimer) {
    eng::RefPtr<eng::Node> held(eng::Node::create());
    scene->addChild(held.get());
    AutoAction::getInstance()->add(held.get(), 6);
    driver.reset();
    EXPECT_EQ(AutoAction::peekInstance(), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 1u);
}

} // namespace
