// The life refill page: the price by lives, a refill that takes the masonry and fills every life,
// the refusal without enough masonry, the price following a life that comes back while it is open,
// and the page closing once lives are full.
#include "tests/meta_shop/ShopFixture.h"

#include "meta/Manasy.h"
#include "meta/PageLife.h"
#include "meta/shared/MNLabel.h"

namespace {

using shoptest::PageFixture;

class LifePageTest : public PageFixture {
protected:
    PageLife* open(int lives, int masonry)
    {
        PageData* d = PageData::getInstance();
        d->lives = lives;
        d->lifeTime = lives < 6 ? int32_t(clock - 100) : 0;
        d->masonry = masonry;
        PageLife* page = PageLife::create();
        EXPECT_NE(page, nullptr);
        page->setCloseFunc([this](PageLife*) { ++closed; });
        scene->addChild(page, 42);
        driver->stepSeconds(1.5f);
        return page;
    }
    int closed = 0;
};

TEST_F(LifePageTest, PriceIs88Less11PerLifeLeft)
{
    const int prices[] = {88, 77, 66, 55, 44, 33};
    for (int lives = 0; lives < 6; ++lives) EXPECT_EQ(PageLife::refillPrice(lives), prices[lives]);
    PageLife* page = open(5, 100);
    EXPECT_EQ(page->priceLabel->getString(), "33");
    EXPECT_EQ(page->priceLabel->getColor(), eng::Color3B(0, 255, 0));
    EXPECT_EQ(page->masonryLabel->getString(), "100");
    EXPECT_EQ(page->timeLabel->getString(), "18:20");
}

TEST_F(LifePageTest, RefillTakesThePriceFillsEveryLifeAndCloses)
{
    eng::RefPtr<PageLife> page(open(0, 88));
    press(page->refillMenu);
    PageData* d = PageData::getInstance();
    EXPECT_EQ(d->masonry, 0);
    EXPECT_EQ(d->lives, 6);
    EXPECT_EQ(d->lifeTime, 0);
    EXPECT_FALSE(page->refillMenu->isItemEnabled());
    EXPECT_EQ(reopen()->lives, 6);  // saved
    driver->step(16);               // the next check sees full lives
    EXPECT_TRUE(page->isClosing());
    EXPECT_EQ(closed, 1);
    driver->stepSeconds(0.7f);
    EXPECT_EQ(page->getParent(), nullptr);
}

TEST_F(LifePageTest, WithoutEnoughMasonryOnlyTheMessageShows)
{
    PageLife* page = open(2, 65);
    EXPECT_EQ(page->priceLabel->getString(), "66");
    EXPECT_EQ(page->priceLabel->getColor(), eng::Color3B(255, 64, 64));
    press(page->refillMenu);
    PageData* d = PageData::getInstance();
    EXPECT_EQ(d->masonry, 65);
    EXPECT_EQ(d->lives, 2);
    auto* text = dynamic_cast<eng::Label*>(scene->getChildByTag(PageLife::noMasonryTag));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "No more masonry!");
    EXPECT_EQ(text->getLocalZOrder(), 100);
    EXPECT_TRUE(page->refillMenu->isItemEnabled());
    // Pressing again reuses the one message.
    press(page->refillMenu);
    int messages = 0;
    for (eng::Node* c : scene->getChildren()) messages += c->getTag() == PageLife::noMasonryTag;
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(page->isClosing());
}

TEST_F(LifePageTest, ALifeComingBackLowersThePriceWithin16Frames)
{
    PageLife* page = open(4, 50);
    EXPECT_EQ(page->priceLabel->getString(), "44");
    clock += 1101;  // the interval that began 100 s ago is over
    driver->step(16);
    EXPECT_EQ(PageData::getInstance()->lives, 5);
    EXPECT_EQ(page->priceLabel->getString(), "33");
    EXPECT_EQ(page->priceLabel->getColor(), eng::Color3B(0, 255, 0));
    // The last life back: the page closes by itself.
    clock += 1200;
    driver->step(16);
    EXPECT_TRUE(page->isClosing());
    EXPECT_EQ(closed, 1);
}

TEST_F(LifePageTest, CloseButtonCallsBackOnceAndTheMasonryButtonOpensTheSignIn)
{
    eng::RefPtr<PageLife> page(open(3, 10));
    press(page->masonryMenu);
    Manasy* signIn = nullptr;
    for (eng::Node* c : page->getChildren())
        if (auto* m = dynamic_cast<Manasy*>(c)) signIn = m;
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->getLocalZOrder(), Manasy::pageZ);
    signIn->removeFromParent();
    press(page->closeMenu);
    press(page->closeMenu);
    EXPECT_EQ(closed, 1);
    driver->stepSeconds(0.5f);
    EXPECT_EQ(page->getParent(), nullptr);
}

} // namespace
