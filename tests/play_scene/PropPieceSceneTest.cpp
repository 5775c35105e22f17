// Special pieces and boosters on the play scene, and the help for an idle player: the piece a long
// chain leaves behind, a booster's stock and targets, a stuck board's message and free booster.
#include "tests/play_scene/PlaySceneFixture.h"

#include "play/nodemove_replay.h"

namespace {

using namespace playtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

struct NewPieceCase {
    const char* name;
    int leve;
    std::vector<hPos> chain;
    int kind;       // of the piece left on the chain's last cell
    uint32_t bits;  // its props
};

class NewPieceTest : public PlaySceneTest, public ::testing::WithParamInterface<NewPieceCase> {};

TEST_P(NewPieceTest, ALongChainLeavesItsSpecialPieceOnTheLastCell) {
    const NewPieceCase& c = GetParam();
    start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens), c.leve);
    untilBegun();
    // These levels are lessons, whose guide would take the touch; the rules hold once it is over.
    scene->_endhint();
    drag(c.chain);
    untilSettled();
    const nodetype t = piece(c.chain.back())->type;
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.bits & 0xF0u, c.bits);
    EXPECT_FALSE(scene->propNode->isVisible());
}

const NewPieceCase newPieceCases[] = {
    {"level 3 vertical step: column clearer", 2, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, 2, 0x20},
    {"level 3 horizontal step: row clearer", 2, {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}, 2, 0x10},
    {"level 3 diagonal step: nothing new", 2, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}, 2, 0x00},
    {"level 5 diagonal step: bomb", 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}, 2, 0x40},
    {"level 7 ten cells: colour free",
     6,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {5, 1}, {4, 1}},
     6,
     0x80},
};

INSTANTIATE_TEST_SUITE_P(PlayScene, NewPieceTest, ::testing::ValuesIn(newPieceCases), [](const auto& param) {
    std::string n = param.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(PlaySceneTest, TheColumnBoosterClearsAColumnAndUsesOneFromTheStock) {
    start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens), 30);
    untilBegun();
    scene->_endhint();  // level 30 is a lesson; the booster works as here once it is over
    nodemove::propStock(3) = 2;
    driver->step(4);
    ASSERT_TRUE(scene->propUser[3]->isVisible());
    EXPECT_FALSE(scene->propBuy[3]->isVisible());
    EXPECT_FALSE(scene->propUser[2]->isVisible());  // booster 2 only from level 50
    __vesk__::hSNode::raiseLockTime(0);
    driver->step(8);
    scene->prop_call_user(3);
    ASSERT_TRUE(scene->propUse);
    EXPECT_TRUE(scene->propWait);
    EXPECT_TRUE(scene->propMenu->isVisible());
    driver->tap(centre({4, 6}));
    EXPECT_FALSE(scene->propWait);
    EXPECT_EQ(nodemove::propStock(3), 1);
    EXPECT_EQ(scene->tsPos.size(), 9u);  // the whole column
    const int movesBefore = scene->moves;
    driver->step(40);  // the frame update stops for 0.5 s after a booster fires
    untilSettled();
    EXPECT_EQ(counters().tagCount[2], 9);
    EXPECT_EQ(scene->moves, movesBefore);  // a booster spends no move
    EXPECT_FALSE(scene->propUse);
    EXPECT_FALSE(scene->propMenu->isVisible());
}

TEST_F(PlaySceneTest, AnInvalidBoosterTargetCancelsWithoutUsingIt) {
    start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens), 30);
    untilBegun();
    scene->_endhint();  // level 30 is a lesson; the booster works as here once it is over
    nodemove::propStock(3) = 1;
    driver->step(8);
    scene->prop_call_user(3);
    ASSERT_TRUE(scene->propWait);
    driver->tap(qz_vsAt(0.5f, 0.98f));  // off the board
    EXPECT_FALSE(scene->propUse);
    EXPECT_FALSE(scene->propMenu->isVisible());
    EXPECT_EQ(nodemove::propStock(3), 1);
}

TEST_F(PlaySceneTest, AStuckBoardShowsTheMessageThenGetsAFreeRecolouring) {
    // Two greens next to each other and nothing else that chains: no possible chain.
    const std::string pieces =
        "S1 S1 S1 S1 S1 S1 S1\nS1 S1 S1 S1 S1 S1 S1\nS1 S1 S1 S1 S1 S1 S1\nS1 S1 S1 S1 S1 S1 S1\n"
        "S1 S1 S1 S1 S1 S1 S1\nS1 S1 S1 S1 S1 S1 S1\nS1 S1 S1 S1 S1 S1 S1\nS1 S1 S1 S1 S1 S1 S1\n2 2 S1 S1 S1 S1 S1\n";
    start(levelSource("moves 20\ncolours green red\ngoal green 9", pieces));
    untilBegun();
    nodemove::propStock(4) = 0;
    EXPECT_TRUE(scene->findChains().empty());
    driver->stepSeconds(3.2f);
    auto* message = dynamic_cast<QZLabel*>(scene->getChildByTag(nodemove::stuckMessageTag));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "You need use a prop!");
    EXPECT_TRUE(scene->autoBoost);
    EXPECT_EQ(scene->autoBoostStep, 0);
    driver->stepSeconds(6.2f);
    EXPECT_EQ(scene->autoBoostStep, 1) << "the free recolouring fires 6 s after the message";
    EXPECT_EQ(nodemove::propStock(4), 0) << "a free booster leaves the stock alone";
}

TEST_F(PlaySceneTest, AnIdlePlayerIsShownAPossibleChainAfterThreeSeconds) {
    start(levelSource("moves 20\ncolours green\ngoal green 9", kGreens));
    untilBegun();
    driver->stepSeconds(2.5f);
    EXPECT_FALSE(scene->toneNode->isVisible());
    driver->stepSeconds(0.8f);
    EXPECT_TRUE(scene->toneNode->isVisible());
    EXPECT_FALSE(scene->possibleChains.empty());
    EXPECT_EQ(scene->getChildByTag(nodemove::stuckMessageTag), nullptr);
    driver->stepSeconds(0.6f);
    EXPECT_FALSE(scene->toneNode->isVisible()) << "the highlight goes 0.5 s later";
}

TEST_F(PlaySceneTest, AMonsterSpreadsOnlyAfterAMoveThatDestroyedNone) {
    // A monster in the top right corner, greens all around, and a row of reds at the bottom that a
    // chain can take without touching the monster.
    const std::string pieces =
        "2 2 2 2 2 2 M\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
        "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n3 3 3 3 3 3 3\n";
    start(levelSource("moves 20\ncolours green\ngoal monster 5", pieces));
    untilBegun();
    auto monsters = [&] {
        int n = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) n += kindAt({x, y}) == kinds::monster;
        return n;
    };
    EXPECT_EQ(monsters(), 1);
    drag({{0, 0}, {1, 0}, {2, 0}});
    untilSettled();
    EXPECT_EQ(monsters(), 2) << "no monster was destroyed: one next to it turned";
    drag({{3, 0}, {4, 0}, {5, 0}});
    untilSettled();
    EXPECT_EQ(monsters(), 3);
}

TEST_F(PlaySceneTest, TheSameSeedAndTouchesGiveTheSameGame) {
    const std::string source = levelSource(
        "moves 6\ncolours yellow green red\ngoal green 20",
        "? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n? ? ? ? ? ? ?\n");
    auto play = [&](NodemoveReplay* record, const NodemoveReplay* replay) {
        driver.reset();
        seed(99);
        driver = std::make_unique<eng::HeadlessDriver>();
        start(source);
        auto step = [this] { driver->step(); };
        if (replay)
            nodemove_drive::playReplay(*replay, step);
        else
            nodemove_drive::playBot(step, *record, 60 * 60);
        nodemove_drive::playReplay(NodemoveReplay{}, step, 600);
        return NodemoveResult::of(*scene);
    };
    NodemoveReplay record;
    const NodemoveResult first = play(&record, nullptr);
    EXPECT_TRUE(first.over);
    EXPECT_GT(first.score, 0);
    const NodemoveResult second = play(nullptr, &record);
    EXPECT_EQ(second.text(), first.text());
}

} // namespace
