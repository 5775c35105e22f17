// Chains drawn on the play scene: what a release spends and scores, the multiplier with bought
// moves, stepping back, a second finger, and the end of a level on its last move.
#include "tests/play_scene/PlaySceneFixture.h"

namespace {

using namespace playtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

// Yellow and red rows with a green row at the bottom: a chain of green can only run along row 0.
const char* const kStripes =
    "1 3 1 3 1 3 1\n3 1 3 1 3 1 3\n1 3 1 3 1 3 1\n3 1 3 1 3 1 3\n1 3 1 3 1 3 1\n"
    "3 1 3 1 3 1 3\n1 3 1 3 1 3 1\n3 1 3 1 3 1 3\n2 2 2 2 2 2 2\n";

TEST_F(PlaySceneTest, AChainOfThreeGreensSpendsAMoveAndScores132) {
    start(levelSource("moves 20\ncolours green\ngoal green 30", kGreens));
    untilBegun();
    drag({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_TRUE(scene->isRemove);
    EXPECT_EQ(scene->moves, 19);
    driver->step(2);  // the next odd frame removes the chain
    EXPECT_FALSE(scene->isRemove);
    // setRcont(3, 3) adds 4 * 3 + 2 * 3 = 18 at a multiplier of 1.0; each green earns 38.
    EXPECT_EQ(counters().score, 132);
    EXPECT_EQ(counters().tagCount[2], 3);
    untilSettled();
    EXPECT_EQ(counters().score, 132);
    for (int x = 0; x < 7; ++x) EXPECT_EQ(kindAt({x, 0}), 2) << "column " << x << " was refilled";
}

TEST_F(PlaySceneTest, TenCellsWithFiveBoughtMovesAndThreeLeftScoreAsNineAndNine) {
    start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens));
    untilBegun();
    scene->moves = 4;  // the release spends one: three are left when the chain is removed
    scene->addMoves = 5;
    drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {5, 1}, {4, 1}});
    driver->step(2);
    // k = max(0.5, 1 - 0.02 * (5 - 3)) = 0.96 turns (10, 10) into (9, 9).
    auto expected = [](int count, int value) {
        nodecont ref;
        ref.setRcont(count, value);
        for (int i = 0; i < 10; ++i) ref.scoreItem(nodetype(2, 0));
        return ref.score;
    };
    EXPECT_NE(expected(9, 9), expected(10, 10));
    EXPECT_EQ(counters().score, expected(9, 9));
}

TEST_F(PlaySceneTest, TwoOfOneColourAreNoChainAndLeaveTheBoardAsItWas) {
    start(levelSource("moves 20\ncolours green\ngoal green 30", kGreens));
    untilBegun();
    drag({{0, 0}, {1, 0}});
    EXPECT_FALSE(scene->isRemove);
    EXPECT_EQ(scene->moves, 20);
    EXPECT_TRUE(scene->linePos.empty());
    EXPECT_TRUE(scene->tsPos.empty());
    EXPECT_TRUE(piece({0, 0})->isVisible());
    EXPECT_FALSE(scene->showNodes[0][0]->isVisible());
    EXPECT_EQ(nodeline::getInstance()->points().size(), 0u);
}

TEST_F(PlaySceneTest, GoingBackAStepShortensTheChainAndTheLine) {
    start(levelSource("moves 20\ncolours green\ngoal green 30", kGreens));
    untilBegun();
    driver->touchBegan(0, centre({0, 0}));
    driver->touchMoved(0, centre({1, 0}));
    driver->touchMoved(0, centre({2, 0}));
    EXPECT_EQ(scene->linePos.size(), 3u);
    EXPECT_EQ(nodeline::getInstance()->segmentCount(), 2u);
    driver->touchMoved(0, centre({1, 0}));
    EXPECT_EQ(scene->linePos, (std::vector<hPos>{{0, 0}, {1, 0}}));
    EXPECT_EQ(nodeline::getInstance()->segmentCount(), 1u);
    EXPECT_TRUE(piece({2, 0})->isVisible());
    EXPECT_FALSE(scene->showNodes[0][2]->isVisible());
    // Back onto the first cell of the chain is no step: it is already in the chain.
    driver->touchMoved(0, centre({1, 1}));
    driver->touchMoved(0, centre({0, 0}));
    EXPECT_EQ(scene->linePos, (std::vector<hPos>{{0, 0}, {1, 0}, {1, 1}}));
    driver->touchEnded(0, centre({0, 0}));
    EXPECT_TRUE(scene->isRemove);
}

TEST_F(PlaySceneTest, ASecondFingerShowsTheStopSignAndChangesNothing) {
    start(levelSource("moves 20\ncolours green\ngoal green 30", kGreens));
    untilBegun();
    driver->touchBegan(0, centre({0, 0}));
    driver->touchMoved(0, centre({1, 0}));
    driver->touchBegan(7, centre({4, 4}));
    eng::Node* stop = scene->boardNode->getChildByTag(7 + nodemove::stopSignTagBase);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->getPosition(), centre({4, 4}));
    driver->touchEnded(7, centre({4, 4}));
    EXPECT_EQ(scene->linePos.size(), 2u);
    EXPECT_TRUE(scene->isTouch);
    driver->stepSeconds(0.35f);
    EXPECT_EQ(stop->getOpacity(), 0);
    driver->touchMoved(0, centre({2, 0}));
    driver->touchEnded(0, centre({2, 0}));
    EXPECT_TRUE(scene->isRemove);
}

TEST_F(PlaySceneTest, ATouchWhileTheBoardIsBusyStartsNoChain) {
    start(levelSource("moves 20\ncolours green\ngoal green 30", kGreens));
    while (!scene->popup) driver->step();
    // Before play begins input is not ready: the popup's dimmer swallows the touch anyway, so
    // ask the layer directly.
    eng::Touch touch;
    touch.setTouchInfo(0, centre({3, 3}));
    EXPECT_FALSE(scene->onTouchBegan(&touch, nullptr));
    EXPECT_TRUE(scene->linePos.empty());
    EXPECT_GT(piece({3, 3})->getNumberOfRunningActions(), 0u);
}

struct LastMoveCase {
    const char* name;
    int goal;
    const char* firstNotice;
};

class LastMoveTest : public PlaySceneTest, public ::testing::WithParamInterface<LastMoveCase> {};

TEST_P(LastMoveTest, TheLastMoveEndsTheLevel) {
    const LastMoveCase& c = GetParam();
    start(levelSource("moves 1\ncolours green\ngoal green " + std::to_string(c.goal), kStripes));
    std::vector<std::string> notices;
    scene->onLevelEnd = [&](const char* what) { notices.push_back(what); };
    untilBegun();
    drag({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(scene->moves, 0);
    for (int i = 0; i < 600 && notices.empty(); ++i) driver->step();
    ASSERT_FALSE(notices.empty()) << "the level never ended";
    EXPECT_EQ(notices.front(), c.firstNotice);
    EXPECT_TRUE(scene->isOver);
}

const LastMoveCase lastMoveCases[] = {
    {"goal met by the last chain", 3, "won"},
    {"goal still open", 4, "moves"},
};

INSTANTIATE_TEST_SUITE_P(PlayScene, LastMoveTest, ::testing::ValuesIn(lastMoveCases),
                         [](const auto& param) {
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

} // namespace
