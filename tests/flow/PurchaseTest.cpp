// Buying a booster during play: with none left, the booster bar's add button opens the purchase
// panel; paying its masonry price adds three to the stock, stores both and arms the booster; a
// purchase the masonry cannot pay changes nothing and says so.
#include "tests/flow/FlowFixture.h"

#include "qzos/ui/QZMenu.h"

namespace {

using namespace flowtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

// Every start of the game after the first pays 5 masonry.
constexpr int kStartBonus = 5;

class BoosterPurchase : public FlowTest {
protected:
    // Level index 40 (no lesson) offers the hammer, booster 0, at 3 masonry.
    static constexpr int kind = 0;
    void startWithout(int masonry) {
        data->masonry = masonry;
        nodemove::propStock(kind) = 0;
        start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens), 40);
        untilBegun();
        untilSettled();
        driver->step(4);  // the booster bar has caught up with the stock
    }
    // The purchase panel's buy button: the last thing the panel receives.
    QZMenu* buyButton() const {
        if (!flow()->buyPanel->isVisible() || flow()->buyPanel->getChildren().empty()) return nullptr;
        return dynamic_cast<QZMenu*>(flow()->buyPanel->getChildren().back());
    }
};

TEST_F(BoosterPurchase, PaidFromTheBarAddsThreeStoresAndArms) {
    ASSERT_EQ(nodeflow::propPrices[kind], 3);
    startWithout(3);  // exactly the price
    ASSERT_TRUE(flow()->propAvailable(kind));
    ASSERT_TRUE(flow()->propBuy[kind]->isVisible()) << "no add button with the stock at 0";
    EXPECT_FALSE(flow()->propUser[kind]->isVisible());
    press(flow()->propBuy[kind]);
    driver->stepSeconds(1.0f);
    QZMenu* buy = buyButton();
    ASSERT_NE(buy, nullptr) << "no purchase panel";
    press(buy);
    EXPECT_EQ(data->masonry, 0);
    EXPECT_EQ(nodemove::propStock(kind), 3);
    EXPECT_FALSE(flow()->buyPanel->isVisible());
    // The bought booster is armed at once: its targets are offered.
    driver->stepSeconds(0.5f);
    EXPECT_TRUE(flow()->propUse);
    EXPECT_TRUE(flow()->propWait);
    EXPECT_EQ(flow()->propId, kind);
    driver->step(4);
    EXPECT_TRUE(flow()->propUser[kind]->isVisible());
    EXPECT_FALSE(flow()->propBuy[kind]->isVisible());
    // Both are in the save a new start reads.
    driver->step(2);
    restartProgram();
    EXPECT_EQ(data->masonry, 0 + kStartBonus) << "what was left and a new start's bonus";
    EXPECT_EQ(nodemove::propStock(kind), 3);
}

TEST_F(BoosterPurchase, UnpaidChangesNothingAndSaysSo) {
    startWithout(2);
    press(flow()->propBuy[kind]);
    driver->stepSeconds(1.0f);
    QZMenu* buy = buyButton();
    ASSERT_NE(buy, nullptr);
    for (int again = 0; again < 2; ++again) {  // pressing again only shows the text again
        press(buy);
        EXPECT_EQ(data->masonry, 2);
        EXPECT_EQ(nodemove::propStock(kind), 0);
        EXPECT_TRUE(flow()->buyPanel->isVisible()) << "the panel stays for another choice";
        eng::Node* text = flow()->getChildByTag(nodeflow::propNoMasonryTag);
        ASSERT_NE(text, nullptr) << "no word that the masonry is short";
        EXPECT_GT(text->getNumberOfRunningActions(), 0);
    }
    EXPECT_FALSE(flow()->propWait) << "nothing was armed";
    driver->step(2);
    restartProgram();
    EXPECT_EQ(data->masonry, 2 + kStartBonus);
    EXPECT_EQ(nodemove::propStock(kind), 0);
}

} // namespace
