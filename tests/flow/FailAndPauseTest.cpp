// The losing side and the pause menu on the headless driver: the out-of-moves offer's price,
// countdown, purchase and refusal, the fail screen taking a life that then counts down; the pause
// menu's restart and leave with and without a score, the sound switch kept across a restart, and
// the pause button after the end.
#include "tests/flow/FlowFixture.h"

#include "board/nodecont.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"

namespace {

using namespace flowtest;

// Nine rows of seven pieces, all of the colour the level scripts call green. A drag over
// neighbouring cells is therefore a valid chain, and the script's moves and goal alone decide how
// a level ends.
const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

class OutOfMoves : public FlowTest {
protected:
    // Level `index` (an unguided one) with one move and a goal one chain cannot meet; the chain
    // opens the offer.
    static constexpr int index = 40;
    // The chain clears 3 of the 30 greens and spends the only move, so the level is neither won
    // nor playable and the offer has to open.
    void runOut() {
        start(levelSource("moves 1\ncolours green\ngoal green 30", kGreens), index);
        untilBegun();
        chainRowZero();
        ASSERT_TRUE(until([&] { return flow()->offerLayer != nullptr; }, 10)) << "no offer";
    }
    // The price label is the buy button's last child. A last child of another type gives an empty
    // string, which fails the caller's comparison; gtest's fatal assertions can't be used in a
    // function that returns a value.
    std::string priceText() const {
        auto* label = dynamic_cast<QZLabel*>(flow()->offerBuyButton->getChildren().back());
        return label ? label->getString() : "";
    }
};

// Close, give up and letting the countdown run out must all end the same way, so the three share
// every check after the refusal itself.
TEST_F(OutOfMoves, RefusingFailsTakesALifeAndStartsItsCountdown) {
    for (const char* how : {"close", "give up", "countdown"}) {
        SCOPED_TRACE(how);
        // gtest has already run SetUp once, so each case tears that down first and then begins
        // with an emptied save folder and six lives.
        TearDown();
        SetUp();
        ASSERT_EQ(data->lives, 6);
        runOut();
        EXPECT_FALSE(flow()->isOver);
        EXPECT_EQ(priceText(), std::to_string(flowrules::movesPrice(index, 0)));
        const double opened = driver->time();
        if (std::string(how) == "close") press(flow()->offerCloseButton);
        if (std::string(how) == "give up") press(flow()->offerGiveUpButton);
        if (std::string(how) == "countdown") {
            driver->stepSeconds(1.35f);
            EXPECT_EQ(flow()->offerCount->getString(), "9");
            EXPECT_EQ(flow()->offerCount->getColor(), eng::Color3B(255, 225, 225));
            // The limit counts from here, 1.35 s after the opening, so it leaves room beyond the
            // 11.3 s at which the next line expects the end.
            ASSERT_TRUE(until([&] { return flow()->isOver; }, 12));
            EXPECT_NEAR(driver->time() - opened, 11.3, 0.1);
        }
        ASSERT_TRUE(until([&] { return flow()->lost && flow()->overLayer; }, 2));
        EXPECT_EQ(flow()->offerLayer, nullptr);
        EXPECT_EQ(data->lives, 5);
        driver->step(2);
        // Drops the record in memory and reads it back from the settings, so the checks below
        // prove that the loss was stored.
        restartProgram();
        EXPECT_EQ(data->lives, 5);
        // The fixture's clock moves only when a test moves it, hence the exact match. SetUp
        // doesn't reset it, so later cases start 200 s further on and must compare with `clock`,
        // not with a constant.
        EXPECT_EQ(data->lifeTime, clock);
        clock += 200;
        EXPECT_EQ(LifeGold::upLiveByTime(), 1000);  // the next life comes 1200 s after the loss
    }
}

TEST_F(OutOfMoves, BuyingFiveMovesNeedsThePriceAndRaisesTheNext) {
    struct Case {
        int masonry;
        bool bought;
    };
    const int price = flowrules::movesPrice(index, 0);  // 18
    // One masonry short and exactly enough: 17 leaves the offer standing with nothing spent, 18 is
    // used up to 0 and brings five moves.
    for (const Case& c : {Case{price - 1, false}, Case{price, true}}) {
        SCOPED_TRACE(c.masonry);
        TearDown();
        SetUp();
        data->masonry = c.masonry;
        runOut();
        press(flow()->offerBuyButton);
        // Long enough for a paid offer to go away, yet far short of the countdown's end, so an
        // unpaid offer is still open and isOver still false.
        driver->stepSeconds(1.5f);
        EXPECT_EQ(data->masonry, c.bought ? 0 : c.masonry);
        EXPECT_EQ(flow()->offerLayer != nullptr, !c.bought);
        EXPECT_EQ(flow()->moves, c.bought ? 5 : 0);
        EXPECT_EQ(flow()->addMoves, c.bought ? 5 : 0);
        EXPECT_FALSE(flow()->isOver);
        if (c.bought) {
            EXPECT_FALSE(flow()->isPause);
            // The moves already bought in this level feed the next price: five of them raise 18 to
            // 19.
            EXPECT_EQ(flowrules::movesPrice(index, flow()->addMoves), 19);
        }
    }
}

TEST_F(OutOfMoves, AFingerDownWhenTheOfferOpensLeavesNoChainBehind) {
    start(levelSource("moves 3\ncolours green\ngoal green 30", kGreens), index);
    untilBegun();
    untilSettled();
    // The finger is on the board, a chain begun, when the last move is gone and the offer opens.
    driver->touchBegan(0, centre({3, 4}));
    driver->step();
    ASSERT_TRUE(flow()->isLink);
    // Set by hand, because playing out the moves would need the finger lifted. The touch then ends
    // only after the offer is up.
    flow()->moves = 0;
    ASSERT_TRUE(until([&] { return flow()->offerLayer != nullptr; }, 2));
    driver->touchEnded(0, centre({3, 4}));
    driver->step();
    EXPECT_EQ(flow()->chain.size(), 0u);
    data->masonry = flowrules::movesPrice(index, 0);
    press(flow()->offerBuyButton);
    driver->stepSeconds(1.5f);
    ASSERT_EQ(flow()->moves, 5);
    // Five more moves, and a chain anywhere on the board is taken.
    chainRowZero();
    // The count falls from 5 to 4 only if the new chain was accepted; a leftover from the
    // interrupted one would show here.
    EXPECT_EQ(flow()->moves, 4);
}

// The offer's and the fail screen's sheets are decoded while the moves run low and the offer
// stands, not in the frames that open them.
TEST_F(OutOfMoves, TheOfferAndFailScreensSheetsAreDecodedAheadOfThem) {
    runOut();
    // Comparing with an empty list makes a failure print the names of the late picture files.
    EXPECT_EQ(picturesNotAhead(flow()->offerLayer, nodeflow::offerPictureFiles()), std::vector<std::string>{});
    press(flow()->offerGiveUpButton);
    ASSERT_TRUE(until([&] { return flow()->lost && flow()->overLayer; }, 2));
    EXPECT_EQ(picturesNotAhead(flow()->overLayer, nodeflow::failPictureFiles()), std::vector<std::string>{});
}

TEST(FlowRules, PricesRewardsAndPasses) {
    EXPECT_EQ(flowrules::movesPrice(0, 0), 10);
    EXPECT_EQ(flowrules::movesPrice(134, 0), 36);
    EXPECT_EQ(flowrules::movesPrice(0, 5), 11);
    // At level 10 the factor 1.0 pays 12, so 0.4 gives 4.8, paid as 4, and 1.5 gives 18. Scores of
    // 2000 and 9000 against a target of 1000 both pay 18, which pins the upper limit.
    struct Reward {
        int level, score, target, reward;
    };
    // f = 0.4 (score 0, and any ratio below), 1.0, 1.5 (twice the target and above).
    for (const Reward& r : {Reward{10, 0, 1000, 4}, Reward{10, 200, 1000, 4}, Reward{10, 1000, 1000, 12},
                            Reward{10, 2000, 1000, 18}, Reward{10, 9000, 1000, 18}, Reward{0, 700, 1000, 4}}) {
        SCOPED_TRACE(r.score);
        EXPECT_EQ(flowrules::winReward(r.level, r.score, r.target), r.reward);
    }
    // Up to 10 moves left each give a pass. From 11 on it is half, rounded down, and no more than
    // 7: 11 gives 5, 13 gives 6, and 20 gives 7 instead of 10.
    for (auto [moves, n] : std::vector<std::pair<int, int>>{{0, 0}, {2, 2}, {10, 10}, {11, 5}, {12, 6}, {13, 6}, {14, 7}, {20, 7}})
        EXPECT_EQ(flowrules::bonusPassCount(moves), n) << moves;
}

class PauseMenu : public FlowTest {
protected:
    // One chain takes 3 of the 60 greens, so a test can score and still be in the middle of the
    // level.
    void startPlaying() {
        start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens), 40);
        untilBegun();
    }
    void openPause() {
        press(flow()->pauseButton);
        ASSERT_NE(flow()->pauseLayer, nullptr);
        driver->stepSeconds(1.0f);
    }
};

TEST_F(PauseMenu, RestartAndLeaveBeforeScoringCostNothing) {
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart);
        TearDown();
        SetUp();
        startPlaying();
        openPause();
        // Keeps the play scene alive while its fields are read after the press, since leaving
        // replaces it with the map scene.
        eng::RefPtr<nodeflow> f(flow());
        press(restart ? f->restartButton : f->leaveButton);
        EXPECT_EQ(f->confirmLayer, nullptr);
        EXPECT_TRUE(f->leaving);
        // Both ways out set `leaving` and enter the map once; this flag is what tells a restart
        // from a plain leave, and mapsleve names the level to replay.
        EXPECT_EQ(LevelFlow::isreplay, restart);
        if (restart) {
            EXPECT_EQ(LevelFlow::mapsleve, 40);
        }
        EXPECT_EQ(data->lives, 6);
        driver->stepSeconds(1.0f);
        EXPECT_EQ(mapsEntered, 1);
    }
}

TEST_F(PauseMenu, LeavingAfterScoringAsksAndCostsALife) {
    startPlaying();
    chainRowZero();
    untilSettled();
    // The score is what makes the menu ask first, so without it the checks below would test the
    // wrong path.
    ASSERT_GT(counters().score, 0);
    openPause();
    eng::RefPtr<nodeflow> f(flow());
    press(f->leaveButton);
    ASSERT_NE(f->confirmLayer, nullptr);
    // The question hides the pause menu instead of closing it, so No can bring the same menu back
    // at no cost. The life goes only on Yes.
    EXPECT_FALSE(f->pauseLayer->isVisible());
    driver->stepSeconds(1.0f);
    press(f->confirmNo);
    EXPECT_EQ(f->confirmLayer, nullptr);
    EXPECT_TRUE(f->pauseLayer->isVisible());
    EXPECT_EQ(data->lives, 6);
    press(f->leaveButton);
    driver->stepSeconds(1.0f);
    press(f->confirmYes);
    EXPECT_EQ(data->lives, 5);
    EXPECT_TRUE(f->leaving);
    EXPECT_FALSE(LevelFlow::isreplay);
    driver->stepSeconds(1.0f);
    EXPECT_EQ(mapsEntered, 1);
}

TEST_F(PauseMenu, ResumeGoesBackToPlay) {
    startPlaying();
    openPause();
    EXPECT_TRUE(flow()->isPause);
    press(flow()->resumeButton);
    driver->stepSeconds(0.5f);
    EXPECT_EQ(flow()->pauseLayer, nullptr);
    EXPECT_FALSE(flow()->isPause);
    EXPECT_TRUE(flow()->isReady());
}

TEST_F(PauseMenu, SoundSwitchActsAtOnceAndIsKeptAcrossARestart) {
    startPlaying();
    openPause();
    ASSERT_TRUE(flow()->soundOnButton->isVisible());
    press(flow()->soundOnButton);
    EXPECT_FALSE(__vesk__::hSNode::getInstance()->soundOn);
    EXPECT_TRUE(flow()->soundOffButton->isVisible());
    EXPECT_FALSE(flow()->soundOnButton->isVisible());
    driver->step(2);
    // Only the stored record is read anew. The scene, its open menu and the hSNode instance carry
    // on, so data->soundOn is the check that the switch was saved.
    restartProgram();
    EXPECT_EQ(data->soundOn, 0);
    press(flow()->resumeButton);
    driver->stepSeconds(0.5f);
    // The menu was closed and is built again here, so its buttons must take their state from the
    // setting, not from the earlier press.
    openPause();
    EXPECT_TRUE(flow()->soundOffButton->isVisible());
    EXPECT_FALSE(flow()->soundOnButton->isVisible());
    press(flow()->soundOffButton);
    EXPECT_TRUE(__vesk__::hSNode::getInstance()->soundOn);
    EXPECT_EQ(data->soundOn, 1);
}

TEST_F(PauseMenu, PauseButtonDoesNothingOnceTheLevelHasEnded) {
    start(levelSource("moves 5\ncolours green\ngoal green 3", kGreens), 40);
    untilBegun();
    chainRowZero();
    ASSERT_TRUE(until([&] { return flow()->isOver; }, 10));
    // Calls the handler directly, so the refusal has to come from game_pause itself and not from a
    // covered button or the press guard.
    flow()->game_pause();
    EXPECT_EQ(flow()->pauseLayer, nullptr);
}

} // namespace
