// Where the end screens put their parts, on the headless driver with the built pictures: the win
// plate's numbers on bare plate beside its printed words for scores of any width, the masonry
// reward flying in clear of the share buttons, the out-of-moves offer's countdown and masonry on
// the band of its panel, and the fail plate listing the goals still open.
#include "tests/flow/FlowFixture.h"

#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"

namespace {

using namespace flowtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

// Pixels inside `box` (plate space, y up) that differ from the plate's bare fill of their row. The
// plate is shaded from top to bottom only, so its bare fill in a row is what it shows near its
// right end, where nothing is printed.
int printedUnder(const eng::Image& plate, const eng::Rect& box) {
    int n = 0;
    const int h = plate.getHeight();
    for (int y = int(box.minY()); y < int(box.maxY()); ++y) {
        const int row = h - 1 - y;
        const eng::Image::RGBA bare = plate.pixelAt(plate.getWidth() - 24, row);
        for (int x = int(box.minX()); x < int(box.maxX()); ++x) {
            const eng::Image::RGBA p = plate.pixelAt(x, row);
            if (std::abs(p.r - bare.r) > 6 || std::abs(p.g - bare.g) > 6 || std::abs(p.b - bare.b) > 6 || p.a < 250) ++n;
        }
    }
    return n;
}

class EndScreens : public FlowTest {
protected:
    void winLevel(int moves) {
        start(levelSource("moves " + std::to_string(moves) + "\ncolours green\ngoal green 3", kGreens), 20);
        untilBegun();
        chainRowZero();
        ASSERT_TRUE(until([&] { return flow()->won && flow()->overLayer; }, 60)) << "no win screen";
    }
};

TEST_F(EndScreens, ScoreAndBestStandOnBarePlateForEveryWidth) {
    winLevel(3);
    nodeflow* f = flow();
    ASSERT_NE(f->resultPlate, nullptr);
    eng::Image plate;
    ASSERT_TRUE(framePicture("p16", "p16-01.png", plate)) << "the result plate is not in the built atlas";
    ASSERT_EQ(plate.getWidth(), int(f->resultPlate->getContentSize().width));
    for (const char* digits : {"0", "8934", "1234567", "8888888"}) {
        SCOPED_TRACE(digits);
        for (QZLabel* l : {f->scoreText, f->bestText}) {
            l->setString(digits);
            const eng::Rect box = l->getBoundingBox();
            EXPECT_GE(box.minX(), 6.0f);
            EXPECT_LE(box.maxX(), plate.getWidth() - 30.0f) << "the number runs off the plate's bare end";
            EXPECT_EQ(printedUnder(plate, box), 0) << "the number covers a printed word";
        }
    }
}

TEST_F(EndScreens, RewardGemFliesInClearOfTheShareButtons) {
    winLevel(3);
    nodeflow* f = flow();
    ASSERT_NE(f->rewardGem, nullptr);
    int shownFrames = 0;
    for (int i = 0; i < 3 * 60; ++i) {
        driver->step();
        for (eng::Node* n : {static_cast<eng::Node*>(f->rewardGem), static_cast<eng::Node*>(f->rewardText)}) {
            if (!n->isVisible() || !f->rewardGem->isVisible()) continue;
            ++shownFrames;
            for (QZMenu* b : {f->shareButton, f->moreButton}) EXPECT_FALSE(worldBox(n).intersectsRect(worldBox(b))) << "frame " << i;
        }
    }
    EXPECT_GT(shownFrames, 60) << "the reward never showed";
    // Landed: the number starts beside the gem, the largest reward's too.
    for (const char* digits : {"7", "111"}) {
        f->rewardText->setString(digits);
        EXPECT_GE(worldBox(f->rewardText).minX(), worldBox(f->rewardGem).maxX()) << digits << " covers the gem";
    }
}

} // namespace

namespace {

class LosingScreens : public FlowTest {
protected:
    // One move, a green goal the chain cannot meet and a yellow one that stays untouched.
    void runOut(const std::string& goals) {
        start(levelSource("moves 1\ncolours green yellow\n" + goals, kGreens), 40);
        untilBegun();
        chainRowZero();
        ASSERT_TRUE(until([&] { return flow()->offerLayer != nullptr; }, 10)) << "no offer";
        driver->stepSeconds(0.6f);  // slid in
    }
};

TEST_F(LosingScreens, OfferCountdownAndMasonryStandOnItsPanel) {
    runOut("goal green 30");
    nodeflow* f = flow();
    ASSERT_NE(f->offerPanel, nullptr);
    const eng::Rect panel = worldBox(f->offerPanel);
    // The band the countdown and the pill stand on, by its fill on the panel's picture (shaded from
    // a light peach at its top to (255, 214, 160) at its bottom): the run of it through the pill's
    // middle row, and the run of it up and down the column just inside its left end.
    eng::Image picture;
    ASSERT_TRUE(framePicture("p17", "p17-03.png", picture));
    auto fill = [&](int x, int y) {
        const eng::Image::RGBA p = picture.pixelAt(x, y);
        return p.a > 250 && p.r >= 250 && p.g >= 211 && p.g <= 233 && p.b >= 157 && p.b <= 201 && p.g - p.b >= 30;
    };
    const eng::Rect pill = worldBox(f->offerMasonryButton);
    const float scale = picture.getWidth() / panel.size.width;
    const int row = int((panel.maxY() - (pill.minY() + pill.maxY()) / 2) * scale), column = 30;
    ASSERT_TRUE(fill(column, row)) << "no band behind the masonry pill";
    int left = column, right = column, top = row, bottom = row;
    while (left > 0 && fill(left - 1, row)) --left;
    while (right + 1 < picture.getWidth() && fill(right + 1, row)) ++right;
    while (top > 0 && fill(column, top - 1)) --top;
    while (bottom + 1 < picture.getHeight() && fill(column, bottom + 1)) ++bottom;
    const eng::Rect band{panel.minX() + left / scale, panel.maxY() - (bottom + 1) / scale, (right - left + 1) / scale,
                         (bottom - top + 1) / scale};
    ASSERT_GT(band.size.height, 100.0f) << "no band on the offer's panel";
    for (const char* shown : {"10", "9"}) {
        SCOPED_TRACE(shown);
        f->offerCount->setString(shown);
        const eng::Rect count = worldBox(f->offerCount), mason = worldBox(f->offerMasonryButton);
        EXPECT_TRUE(inside(inkBox(f->offerCount), band)) << "the countdown's digits cross the band's edge";
        EXPECT_TRUE(inside(mason, band)) << "the masonry pill leaves the band";
        EXPECT_TRUE(inside(count, panel)) << "the countdown is off the panel";
        EXPECT_TRUE(inside(mason, panel)) << "the masonry pill is off the panel";
        EXPECT_FALSE(count.intersectsRect(mason));
        for (QZMenu* b : {f->offerCloseButton, f->offerGiveUpButton, f->offerBuyButton}) {
            EXPECT_TRUE(inside(worldBox(b), panel));
            EXPECT_FALSE(count.intersectsRect(worldBox(b)));
        }
    }
}

TEST_F(LosingScreens, FailPlateListsTheGoalsStillOpen) {
    struct Case {
        const char* goals;
        std::vector<std::string> counts;  // under each open goal's picture, in the goal panel's order
    };
    for (const Case& c : {Case{"goal green 30", {"3/30"}}, Case{"goal green 30\ngoal yellow 12", {"0/12", "3/30"}},
                          Case{"goal green 3\ngoal yellow 12", {"0/12"}}}) {
        SCOPED_TRACE(c.goals);
        TearDown();
        SetUp();
        runOut(c.goals);
        flow()->offerRefuse();
        ASSERT_TRUE(flow()->lost);
        nodeflow* f = flow();
        ASSERT_NE(f->failPlate, nullptr);
        ASSERT_EQ(f->failGoals.size(), 2 * c.counts.size());
        driver->stepSeconds(0.6f);
        const eng::Rect plate = worldBox(f->failPlate);
        for (size_t i = 0; i < c.counts.size(); ++i) {
            eng::Node* icon = f->failGoals[2 * i];
            auto* count = dynamic_cast<QZLabel*>(f->failGoals[2 * i + 1]);
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->getString(), c.counts[i]);
            EXPECT_TRUE(inside(worldBox(icon), plate));
            EXPECT_TRUE(inside(worldBox(count), plate));
            EXPECT_FALSE(worldBox(icon).intersectsRect(worldBox(count)));
            if (i > 0) {
                EXPECT_FALSE(worldBox(f->failGoals[2 * i - 1]).intersectsRect(worldBox(icon)));
            }
        }
    }
}

} // namespace
