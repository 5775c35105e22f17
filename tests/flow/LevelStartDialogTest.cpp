// The level start dialog over a stand-in map: lives 0 opens the refill page instead, which boosters
// each level offers, the first offer's gift, toggling, buying for gold, and the stock taken once
// per chosen booster when play applies it.
#include "tests/flow/FlowFixture.h"

#include "meta/MapHooks.h"
#include "meta/PageGold.h"
#include "meta/PageLife.h"
#include "meta/PageReady.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/sceneTip.h"
#include "qzos/ui/QZMenu.h"

namespace {

using namespace flowtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

class LevelStartDialog : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        MapHooks::resetAll();
        installLevel(levelSource("moves 20\ncolours green\ngoal green 30", kGreens), 0);
        map = qz_sceneCreateForScreen("MapStandIn", {});
        driver->runScene(map);
    }
    PageReady* openAt(int level) {
        MapHooks::openLevelStart(map, level);
        driver->stepSeconds(2.5f);  // slid in, every element entered
        for (eng::Node* c : map->getChildren())
            if (auto* d = dynamic_cast<PageReady*>(c)) return d;
        return nullptr;
    }
    QZScene* map = nullptr;
};

TEST_F(LevelStartDialog, ZeroLivesOpensTheRefillPageAndKeepsTheLevel) {
    data->lives = 0;
    next_leve = 3;
    EXPECT_EQ(openAt(20), nullptr);
    bool refill = false;
    for (eng::Node* c : map->getChildren())
        if (dynamic_cast<PageLife*>(c)) refill = c->getLocalZOrder() == PageReady::pageZ;
    EXPECT_TRUE(refill);
    EXPECT_EQ(next_leve, 3);
}

TEST_F(LevelStartDialog, OffersTheBoostersOfTheLevel) {
    struct Case {
        int level;
        std::vector<int> offered;  // booster indices k with a slot
    };
    for (const Case& c : {Case{6, {}}, Case{7, {1}}, Case{18, {1, 2}}, Case{27, {0, 1, 2}}, Case{134, {0, 1, 2}}}) {
        SCOPED_TRACE(c.level);
        PageReady* d = openAt(c.level);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(next_leve, c.level);
        std::vector<int> offered;
        for (int k = 0; k < 3; ++k)
            if (d->slots[size_t(k)].k == k) offered.push_back(k);
        EXPECT_EQ(offered, c.offered);
        // Each slot stands between the goals' plate and the play button, touching neither.
        for (int k : offered) {
            const eng::Rect slot = d->slots[size_t(k)].slot->getBoundingBox();
            ASSERT_NE(d->goalPlate, nullptr);
            EXPECT_LT(slot.origin.y + slot.size.height, d->goalPlate->getBoundingBox().origin.y) << "booster " << k;
            const eng::Rect play = d->playButton->getBoundingBox();
            EXPECT_GT(slot.origin.y, play.origin.y + play.size.height) << "booster " << k;
        }
        d->removeFromParentAndCleanup(true);
    }
}

TEST_F(LevelStartDialog, FirstOfferGivesThreeAndSpentStockShowsOneAgain) {
    PageReady* d = openAt(7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(data->preIntro[1], 1);
    EXPECT_EQ(data->preProps[1], 3);
    EXPECT_NE(d->introLayer, nullptr);  // introduced on its first offer
    d->removeFromParentAndCleanup(true);
    data->preProps[1] = 0;
    d = openAt(7);
    EXPECT_EQ(data->preProps[1], 1);
    EXPECT_TRUE(d->slots[1].slot->isVisible());
    EXPECT_FALSE(d->slots[1].buy->isVisible());
}

TEST_F(LevelStartDialog, SelectingTogglesTheChoiceWithoutTouchingStock) {
    data->preIntro[1] = 4;  // introduced and used: no introduction layer
    data->preProps[1] = 2;
    PageReady* d = openAt(7);
    ASSERT_EQ(d->introLayer, nullptr);
    press(d->slots[1].slot);
    EXPECT_EQ(next_prop[1], 1);
    EXPECT_TRUE(d->slots[1].selected->isVisible());
    press(d->slots[1].selected);
    EXPECT_EQ(next_prop[1], 0);
    EXPECT_EQ(data->preProps[1], 2);
}

TEST_F(LevelStartDialog, BuyingForGoldNeeds188) {
    struct Case {
        int gold;
        bool bought;
    };
    for (const Case& c : {Case{187, false}, Case{188, true}}) {
        SCOPED_TRACE(c.gold);
        data->preIntro[2] = 4;
        data->preIntro[1] = 4;
        data->preProps[2] = 0;
        data->gold = c.gold;
        next_prop[2] = 0;
        PageReady* d = openAt(18);
        ASSERT_TRUE(d->slots[2].buy->isVisible());
        press(d->slots[2].buy);
        ASSERT_NE(d->buyButton, nullptr);
        driver->stepSeconds(1.0f);
        press(d->buyButton);
        bool shop = false;
        for (eng::Node* ch : map->getChildren()) shop = shop || dynamic_cast<PageGold*>(ch);
        EXPECT_EQ(shop, !c.bought);
        EXPECT_EQ(data->gold, c.bought ? 0 : 187);
        EXPECT_EQ(data->preProps[2], c.bought ? 3 : 0);
        EXPECT_EQ(next_prop[2], c.bought ? 1 : 0);
        map->removeAllChildren();
    }
}

TEST_F(LevelStartDialog, BuyDialogKeepsItsWordsClear) {
    data->preIntro[2] = 4;
    data->preIntro[1] = 4;
    data->preProps[2] = 0;
    PageReady* d = openAt(18);
    ASSERT_TRUE(d->slots[2].buy->isVisible());
    press(d->slots[2].buy);
    driver->stepSeconds(1.0f);
    ASSERT_NE(d->buyGoldButton, nullptr);
    const eng::Sprite* panel = nullptr;
    for (eng::Node* c : d->buyLayer->getChildren())
        if (c->getLocalZOrder() == -10) panel = dynamic_cast<eng::Sprite*>(c);
    ASSERT_NE(panel, nullptr);
    // The panel's title ribbon fills its top 96 units; the gold pill stands under it.
    const eng::Rect p = panel->getBoundingBox();
    const eng::Rect gold = d->buyGoldButton->getBoundingBox();
    EXPECT_LE(gold.origin.y + gold.size.height, p.origin.y + p.size.height - 96);
    EXPECT_GE(gold.origin.x, p.origin.x);
    // The price starts right of the coin in the middle of the buy button (radius 0.36 of its height).
    const eng::Size button = d->buyButton->getContentSize();
    const eng::Node* price = nullptr;
    for (eng::Node* c : d->buyButton->getChildren())
        if (dynamic_cast<QZLabel*>(c)) price = c;
    ASSERT_NE(price, nullptr);
    const eng::Rect label = price->getBoundingBox();
    EXPECT_GT(label.origin.x, button.width / 2 + 0.36f * button.height);
    EXPECT_LT(label.origin.x + label.size.width, button.width);
}

TEST_F(LevelStartDialog, PlayLeadsThroughTheTipScreenOnce) {
    eng::RefPtr<PageReady> d(openAt(3));  // the map goes with the replacement
    press(d->playButton);
    EXPECT_TRUE(d->starting);
    driver->tap(d->playButton->getParent()->convertToWorldSpace(d->playButton->getPosition()));
    EXPECT_EQ(next_leve, 3);
}

// Chosen boosters land when play begins; each takes one unit of its stock, however many pieces it
// converts.
TEST_F(LevelStartDialog, ChosenBoostersTakeOneUnitOfStockEach) {
    data->preProps[0] = 5;
    data->preProps[1] = 5;
    data->preProps[2] = 0;  // nothing to take: stays 0
    next_prop[0] = next_prop[1] = next_prop[2] = 1;
    start(levelSource("moves 20\ncolours green\ngoal green 30", kGreens), 30);
    untilBegun(1200);
    EXPECT_EQ(data->preProps[0], 4);
    EXPECT_EQ(data->preProps[1], 4);
    EXPECT_EQ(data->preProps[2], 0);
    EXPECT_EQ(next_prop[0] | next_prop[1] | next_prop[2], 0);
    EXPECT_EQ(scene->addMoves, 5);
    EXPECT_EQ(scene->moves, 25);
    int props = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) props += piece({x, y})->type.isProp() ? 1 : 0;
    EXPECT_EQ(props, 4);  // two hide-or-wide pieces and two bombs
}

} // namespace
