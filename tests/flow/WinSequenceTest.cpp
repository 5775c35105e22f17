// The end of a won level on the headless driver: the BONUS banner and the bonus passes by the moves
// left, what of the bonus time shows once the win screen opens, a level without a move limit, the
// win screen's stored results and reward, the share counter, the way on to the map and the last
// level's next button.
#include "tests/flow/FlowFixture.h"

#include "board/nodecont.h"
#include "engine/core/ParticleSystem.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/NumLabel.h"
#include "play/nodeoversprite.h"
#include "qzos/ui/QZMenu.h"

namespace {

using namespace flowtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

std::string greens(int moves) { return levelSource("moves " + std::to_string(moves) + "\ncolours green\ngoal green 3", kGreens); }

class WinSequence : public FlowTest {
protected:
    // Wins level `index` with one chain of three and steps until the win screen stands.
    void winWith(int moves, int index = 20) {
        start(greens(moves), index);
        untilBegun();
        chainRowZero();
        ASSERT_TRUE(until([&] { return flow()->isOver; }, 10)) << "the goal was met but the level did not end";
        ASSERT_TRUE(until([&] { return flow()->won && flow()->overLayer; }, 60)) << "no win screen";
    }
};

TEST_F(WinSequence, BonusPassesFollowTheMovesLeft) {
    struct Case {
        int moves;  // of the level; one is spent on the winning chain
        std::vector<int> passes;
    };
    for (const Case& c : {Case{1, {2}}, Case{19, {7, 6, 7}}, Case{9, {10}}, Case{10, {5, 6}}}) {
        SCOPED_TRACE(c.moves);
        TearDown();
        SetUp();
        winWith(c.moves);
        EXPECT_TRUE(flow()->bonusShown);
        EXPECT_EQ(flow()->bonusPasses, c.passes);
        EXPECT_EQ(flow()->moves, 0);
    }
}

TEST_F(WinSequence, TheWinScreensSheetsAreDecodedAheadOfIt) {
    winWith(5);
    EXPECT_EQ(picturesNotAhead(flow()->overLayer, nodeflow::winPictureFiles()), std::vector<std::string>{});
}

// The bonus loop thins the particles of the specials it fires, and only while it fires them: the
// screen's own budget comes back when it ends or when the scene goes mid-loop; a screen already
// held to fewer stays so.
TEST_F(WinSequence, TheBonusLoopsParticleBudgetHoldsOnlyWhileItFires) {
    const size_t bonus = nodeflow::bonusParticleBudget;
    ASSERT_GT(bonus, 0u);
    // The screen's budget set back for the tests after this one, however this one ends.
    struct Restore {
        ~Restore() { eng::ParticleSystem::setScreenParticleBudget(eng::ParticleSystem::kDefaultScreenBudget); }
    } restore;
    struct Case {
        size_t screen, during;
        bool leaveMidLoop;
    };
    for (const Case& c : {Case{eng::ParticleSystem::kDefaultScreenBudget, bonus, false}, Case{0, bonus, false},
                          Case{bonus / 2, bonus / 2, false}, Case{eng::ParticleSystem::kDefaultScreenBudget, bonus, true}}) {
        SCOPED_TRACE(::testing::Message() << c.screen << (c.leaveMidLoop ? " left mid-loop" : ""));
        TearDown();
        SetUp();
        eng::ParticleSystem::setScreenParticleBudget(c.screen);
        start(greens(19));
        untilBegun();
        chainRowZero();
        ASSERT_TRUE(until([&] { return !flow()->bonusPasses.empty(); }, 20)) << "no bonus pass";
        EXPECT_EQ(eng::ParticleSystem::screenParticleBudget(), c.during);
        if (c.leaveMidLoop) {
            TearDown();
            EXPECT_EQ(eng::ParticleSystem::screenParticleBudget(), c.screen);
            SetUp();
        } else {
            ASSERT_TRUE(until([&] { return flow()->won && flow()->overLayer; }, 60)) << "no win screen";
            EXPECT_EQ(eng::ParticleSystem::screenParticleBudget(), c.screen);
        }
    }
}

TEST_F(WinSequence, NoMoveLimitShowsNoBannerAndConvertsNothing) {
    winWith(200);
    EXPECT_FALSE(flow()->bonusShown);
    EXPECT_TRUE(flow()->bonusPasses.empty());
    EXPECT_EQ(flow()->getChildByTag(nodeflow::bonusBannerTag), nullptr);
}

TEST_F(WinSequence, BonusTimeStaysOnThePlayScreenAndLeavesTheWinScreenClear) {
    start(greens(10), 20);
    untilBegun();
    chainRowZero();
    ASSERT_TRUE(until([&] { return flow()->getChildByTag(nodeflow::bonusBannerTag) != nullptr; }, 10)) << "no banner";
    nodeflow* f = flow();
    // The word on the moves card stays inside the card's dark box (20 units in from either side).
    ASSERT_EQ(f->movesLabel->getString(), "BONUS");
    const eng::Rect card = worldBox(f->movesPanel);
    const eng::Rect word = inkBox(f->movesLabel);
    EXPECT_GE(word.minX(), card.minX() + 20.0f) << "BONUS runs over the card's edge";
    EXPECT_LE(word.maxX(), card.maxX() - 20.0f) << "BONUS runs over the card's edge";
    EXPECT_GT(f->getChildByTag(nodeflow::bonusBannerTag)->getLocalZOrder(), f->boardNode->getLocalZOrder());
    // The win screen opens with nothing of the bonus time in front of its dimmer: the banner is
    // gone, the figures hop behind the panel, the sparks and fireworks fall behind it.
    ASSERT_TRUE(until([&] { return f->won && f->overLayer; }, 60)) << "no win screen";
    for (int frame = 0; frame < 3 * 60; frame += 30) {
        SCOPED_TRACE(frame);
        const eng::Node* banner = f->getChildByTag(nodeflow::bonusBannerTag);
        EXPECT_TRUE(!banner || !banner->isVisible());
        int figures = 0;
        for (const eng::Node* c : f->getChildren()) {
            if (c == f->overLayer || c == f->overDim || c == f->noticeButton) continue;
            if (dynamic_cast<const nodeoversprite*>(c)) ++figures;
            EXPECT_LT(c->getLocalZOrder(), nodeflow::dimmerZ) << "a part of the bonus time is drawn over the win screen";
        }
        EXPECT_GE(figures, 4) << "the four figures (and the passes' carrier) stay, behind the dimmer";
        driver->step(30);
    }
}

TEST_F(WinSequence, StoresUnlockBestValuesAndRewardOnceAndSaves) {
    data->unlockedLevel = 20;
    const int masonry = data->masonry;
    winWith(5, 20);
    const nodecont& c = counters();
    EXPECT_TRUE(LevelFlow::isudlock);
    EXPECT_EQ(flow()->winScore, c.score);
    driver->step(2);
    restartProgram();
    EXPECT_EQ(data->unlockedLevel, 21);
    EXPECT_EQ(data->bestScore[20], flow()->winScore);
    EXPECT_EQ(data->bestStars[20], flow()->winStars);
    EXPECT_EQ(data->masonry, masonry + flow()->winResult.reward + 5);  // each start of the program adds 5
    EXPECT_GT(flow()->winResult.reward, 0);
}

TEST_F(WinSequence, BelowTheFurthestLevelNothingUnlocksAndHigherBestsStay) {
    data->unlockedLevel = 40;
    data->bestScore[20] = 999999;
    data->bestStars[20] = 3;
    winWith(5, 20);
    EXPECT_FALSE(LevelFlow::isudlock);
    EXPECT_EQ(data->unlockedLevel, 40);
    EXPECT_EQ(data->bestScore[20], 999999);
    EXPECT_EQ(data->bestStars[20], 3);
    EXPECT_GT(flow()->winResult.reward, 0);  // paid from the new score anyway
}

TEST_F(WinSequence, NextReplayAndCloseLeaveOnceThroughTheTipScreen) {
    struct Case {
        const char* button;
        bool replay, next;
        int mapsleve;
    };
    for (const Case& c : {Case{"next", false, true, 21}, Case{"replay", true, false, 20}, Case{"close", false, false, 0}}) {
        SCOPED_TRACE(c.button);
        TearDown();
        SetUp();
        winWith(5, 20);
        // The scene goes with the replacement: hold it to look at it afterwards.
        eng::RefPtr<nodeflow> f(flow());
        eng::RefPtr<QZMenu> b(std::string(c.button) == "next"     ? f->nextButton
                              : std::string(c.button) == "replay" ? f->replayButton
                                                                  : f->closeButton);
        press(b.get());
        EXPECT_TRUE(f->leaving);
        // A second press during the transition does nothing.
        driver->tap(b->getParent()->convertToWorldSpace(b->getPosition()));
        EXPECT_EQ(LevelFlow::isreplay, c.replay);
        EXPECT_EQ(LevelFlow::istonext, c.next);
        EXPECT_EQ(LevelFlow::mapsleve, c.mapsleve);
        driver->stepSeconds(1.5f);
        EXPECT_EQ(mapsEntered, 1);
    }
}

TEST_F(WinSequence, WinShareButtonPaysThreeTwoOneThenNothing) {
    winWith(5, 20);
    std::vector<int> paid;
    for (int i = 0; i < 4; ++i) {
        const int before = data->masonry;
        press(flow()->shareButton);
        paid.push_back(data->masonry - before);
    }
    EXPECT_EQ(paid, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(WinSequence, LastLevelKeepsNextDisabledUntilTheNoticeHasLanded) {
    data->unlockedLevel = 134;
    winWith(5, 134);
    EXPECT_FALSE(LevelFlow::isudlock);
    EXPECT_EQ(data->unlockedLevel, 134);
    ASSERT_NE(flow()->noticeButton, nullptr);
    EXPECT_FALSE(flow()->nextButton->isItemEnabled());
    driver->stepSeconds(2.0f);
    EXPECT_FALSE(flow()->nextButton->isItemEnabled());
    driver->stepSeconds(0.7f);
    EXPECT_TRUE(flow()->nextButton->isItemEnabled());
    press(flow()->nextButton);
    EXPECT_FALSE(flow()->nextButton->isItemEnabled());
    EXPECT_FALSE(flow()->leaving);
    EXPECT_EQ(mapsEntered, 0);
}

} // namespace
