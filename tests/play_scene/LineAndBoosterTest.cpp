// The connection line's segments (place, turn, size, pool) and the other boosters on the scene:
// the hammer on a plain piece and on a colour-free one, the monster shot, the colour bomb and the
// recolouring wave.
#include "tests/play_scene/PlaySceneFixture.h"

namespace {

using namespace playtest;

TEST_F(PlaySceneTest, LineSegmentsStandBetweenCentresTurnedAlongTheStep) {
    start(levelSource("moves 20\ncolours green\ngoal green 9",
                      "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
                      "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"));
    nodeline* line = nodeline::getInstance();
    EXPECT_EQ(line->getParent(), scene->boardNode);
    EXPECT_EQ(line->getZOrder(), nodeline::boardZOrder);
    struct Step {
        hPos to;
        float rotation;
        float scale;
    };
    const hPos from{3, 3};
    const Step steps[] = {
        {{4, 3}, 0.0f, 1.0f},     // right
        {{3, 4}, -90.0f, 1.0f},   // up (the engine turns clockwise)
        {{2, 3}, 180.0f, 1.0f},   // left
        {{4, 4}, -45.0f, 1.2f},   // up-right, drawn longer
        {{2, 2}, 135.0f, 1.2f},   // down-left
    };
    for (const Step& s : steps) {
        line->clearPart();
        line->addEpos(from);
        line->addEpos(s.to);
        ASSERT_EQ(line->segmentCount(), 1u);
        linenodepart* seg = line->segment(0);
        EXPECT_EQ(seg->getParent(), scene->boardNode);
        const eng::Vec2 mid = (centre(from) + centre(s.to)) * 0.5f;
        EXPECT_NEAR(seg->getPositionX(), mid.x, 1e-3);
        EXPECT_NEAR(seg->getPositionY(), mid.y, 1e-3);
        EXPECT_NEAR(seg->getRotation(), s.rotation, 1e-3) << s.to.x << "," << s.to.y;
        EXPECT_FLOAT_EQ(seg->getScale(), s.scale);
    }
    // Taken off the line a segment waits in the pool, detached, and is the next one used.
    linenodepart* seg = line->segment(0);
    line->subEpos();
    EXPECT_EQ(line->segmentCount(), 0u);
    EXPECT_EQ(line->points().size(), 1u);
    EXPECT_EQ(seg->getParent(), nullptr);
    const size_t pooled = line->poolSize();
    line->addEpos(hPos{3, 2});
    EXPECT_EQ(line->segment(0), seg);
    EXPECT_EQ(line->poolSize(), pooled - 1);
    line->clearPart();
    EXPECT_TRUE(line->points().empty());
}

// Greens with a colour-free piece in the middle and a monster in a corner.
const char* const kMixed =
    "2 2 2 2 2 2 M\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 C 2 2 2\n"
    "2 2 2 2 2 2 2\n3 3 3 3 3 3 3\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

class BoosterSceneTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        start(levelSource("moves 20\ncolours green red\ngoal green 60\ngoal monster 3", kMixed), 60);
        untilBegun();
        for (int k = 0; k < 5; ++k) nodemove::propStock(k) = 3;
    }
    // Arms booster k (and, for 0..3, touches `target`); steps past the pause of the frame update.
    void fire(int k, const hPos& target) {
        driver->step(8);
        scene->prop_call_user(k);
        ASSERT_TRUE(scene->propUse || k == 4);
        if (k != 4) driver->tap(centre(target));
    }
};

TEST_F(BoosterSceneTest, TheHammerHitsOnePlainPieceAlone) {
    fire(0, {1, 1});
    EXPECT_EQ(scene->tsPos, (std::set<hPos>{{1, 1}}));
    EXPECT_EQ(scene->tsMark[1][1], 0x4000);
    EXPECT_EQ(nodemove::propStock(0), 2);
    driver->step(40);
    untilSettled();
    EXPECT_EQ(counters().tagCount[2], 1);
}

TEST_F(BoosterSceneTest, TheHammerFiresAColourFreePieceAsACross) {
    fire(0, {3, 4});
    // Its row and its column, and through the colour-free piece every piece of a wiped colour.
    for (int x = 0; x < 7; ++x) EXPECT_TRUE(scene->tsPos.count({x, 4})) << x;
    for (int y = 0; y < 9; ++y) EXPECT_TRUE(scene->tsPos.count({3, y})) << y;
    EXPECT_EQ(piece({3, 4})->type.bits & 0x30u, 0u) << "the cross is lent for one computation only";
}

TEST_F(BoosterSceneTest, TheMonsterShotTakesEveryMonsterAndHidesItsButtons) {
    fire(1, {6, 8});
    EXPECT_EQ(scene->tsPos, (std::set<hPos>{{6, 8}}));
    EXPECT_EQ(scene->tsMark[8][6], 0x8001);
    EXPECT_FALSE(scene->propUser[1]->isVisible());
    driver->step(40);
    untilSettled();
    EXPECT_NE(kindAt({6, 8}), kinds::monster);
    // One monster shot; the goal of three is then raised to what the board can still give: none.
    EXPECT_EQ(counters().tagCount[tags::monster], 3);
}

TEST_F(BoosterSceneTest, TheColourBombTakesEveryPieceOfTheTouchedColour) {
    fire(2, {0, 2});  // a red
    EXPECT_EQ(scene->lineType, 3);
    for (int x = 0; x < 7; ++x) EXPECT_TRUE(scene->tsPos.count({x, 2})) << x;
    driver->step(40);
    untilSettled();
    EXPECT_EQ(counters().tagCount[3], 7);
}

TEST_F(BoosterSceneTest, TheRecolouringWaveChangesColoursAndRemovesNothing) {
    fire(4, {});
    EXPECT_FALSE(scene->propUse);
    EXPECT_TRUE(scene->isDwon);
    EXPECT_EQ(nodemove::propStock(4), 2);
    driver->stepSeconds(2.0f);
    untilSettled();
    int reds = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) reds += kindAt({x, y}) == 3;
    // With two colours in play every green became red and every red green.
    EXPECT_EQ(reds, 63 - 7 - 1 - 1);
    EXPECT_EQ(counters().score, 0);
    EXPECT_EQ(kindAt({3, 4}), kinds::colourFree);
    EXPECT_EQ(kindAt({6, 8}), kinds::monster);
}

} // namespace
