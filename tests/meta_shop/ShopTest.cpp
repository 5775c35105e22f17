// The shop: product ids, what each pack credits (once per completion, never past the cap), purchases
// that fail or are cancelled, the amounts and prices the page shows, and the press guard.
#include "tests/meta_shop/ShopFixture.h"

#include "meta/DesktopPurchaseService.h"
#include "meta/MetaPages.h"
#include "meta/PageGold.h"
#include "meta/shared/MNLabel.h"

#include <cstring>

namespace {

using shoptest::PageFixture;
using shoptest::ScriptedService;
using Outcome = ScriptedService::Outcome;

class ShopTest : public PageFixture {
protected:
    PageGold* open()
    {
        PageGold* page = PageGold::create();
        EXPECT_NE(page, nullptr);
        scene->addChild(page, 42);
        driver->stepSeconds(1.5f);  // slide and entries over
        return page;
    }
    static std::vector<std::string> amountTexts(const PageGold* page)
    {
        std::vector<std::string> out;
        for (const NumLabel* l : page->amounts) out.push_back(l->getString());
        return out;
    }
};

TEST_F(ShopTest, ProductIdsAreFourDigitsAndThePackNumber)
{
    EXPECT_EQ(ShopGold::productId(1), "0001_01");
    EXPECT_EQ(ShopGold::productId(4), "0001_04");
    EXPECT_EQ(ShopGold::packOf("0001_03"), 3);
    for (const char* other : {"", "0001_05", "0001_00", "0002_01", "0001_01 "}) EXPECT_EQ(ShopGold::packOf(other), 0) << other;
    EXPECT_EQ(ShopGold::productIds().size(), 4u);
}

TEST_F(ShopTest, EachPackCreditsItsGoldOnceAndSaves)
{
    PageGold* page = open();
    const int gold[] = {100, 320, 1000, 2400};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PageData* d = PageData::getInstance();
        d->gold = 500;
        d->saveNow();
        platform.boxes.clear();
        service.outcome = i % 2 ? Outcome::CompleteTwice : Outcome::Complete;  // a repeated report of the same completion
        press(page->packs[size_t(i)]);
        ASSERT_EQ(service.purchases.size(), size_t(i + 1));
        EXPECT_EQ(service.purchases.back(), ShopGold::productId(i + 1));
        EXPECT_EQ(PageData::getInstance()->gold, 500 + gold[i]);
        EXPECT_EQ(ShopGold::getInstance()->pending(), "");
        EXPECT_GE(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes.front(), "|Thank you.");
        // Written: a new start sees the credit.
        EXPECT_EQ(reopen()->gold, 500 + gold[i]);
    }
}

TEST_F(ShopTest, FailedCancelledOrForeignPurchasesChangeNothing)
{
    struct Case {
        Outcome outcome;
        const char* box;
    } cases[] = {
        {Outcome::Cancel, "|Purchase failed, Please try later."},
        {Outcome::Fail, "|Purchase failed, Please try later."},
        {Outcome::UnknownId, "|Thank you."},
        {Outcome::Later, nullptr},
    };
    PageGold* page = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        PageData* d = PageData::getInstance();
        d->gold = 700;
        d->saveNow();
        platform.boxes.clear();
        service.outcome = c.outcome;
        press(page->packs[2]);
        EXPECT_EQ(d->gold, 700);
        EXPECT_FALSE(d->isSavePending());
        if (c.box) {
            ASSERT_EQ(platform.boxes.size(), 1u);
            EXPECT_EQ(platform.boxes[0], c.box);
        } else {
            EXPECT_TRUE(platform.boxes.empty());
        }
    }
    // A failure forgets the purchase: a stray success report after it credits nothing.
    service.outcome = Outcome::Cancel;
    press(page->packs[3]);
    ShopGold::getInstance()->iapOnPurchaseOK();
    EXPECT_EQ(PageData::getInstance()->gold, 700);
}

TEST_F(ShopTest, ASuccessArrivingAfterThePageIsGoneStillCredits)
{
    PageGold* page = open();
    PageData::getInstance()->gold = 100;
    service.outcome = Outcome::Later;
    press(page->packs[1]);
    EXPECT_EQ(ShopGold::getInstance()->pending(), "");  // the service has not said anything yet
    ShopGold::getInstance()->iapOnPurchase(ShopGold::productId(2));
    page->removeFromParent();
    driver->step(2);
    ShopGold::getInstance()->iapOnPurchaseOK();
    EXPECT_EQ(PageData::getInstance()->gold, 420);
}

TEST_F(ShopTest, AmountsShowTheRoomUnderTheCap)
{
    PageData* d = PageData::getInstance();
    d->gold = PageData::goldCap - 888;
    PageGold* page = open();
    EXPECT_EQ(amountTexts(page), (std::vector<std::string>{"x100", "x320", "x888", "x888"}));
    press(page->packs[3]);
    EXPECT_EQ(d->gold, PageData::goldCap);
    EXPECT_EQ(amountTexts(page), (std::vector<std::string>{"x0", "x0", "x0", "x0"}));
    for (const QZMenu* m : page->packs) EXPECT_FALSE(m->isItemEnabled());
}

// At the cap a purchase would take the money and add nothing, so the packs cannot be pressed.
TEST_F(ShopTest, AtTheCapThePacksCannotBeBought)
{
    PageData::getInstance()->gold = PageData::goldCap;
    PageGold* page = open();
    EXPECT_EQ(amountTexts(page), (std::vector<std::string>{"x0", "x0", "x0", "x0"}));
    press(page->packs[0]);
    EXPECT_TRUE(service.purchases.empty());
    EXPECT_EQ(PageData::getInstance()->gold, PageData::goldCap);
}

TEST_F(ShopTest, PricesDeliveredWhileBuildingShowOnThePage)
{
    service.price = "$0.99";
    PageGold* page = open();
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(PageData::getInstance()->priceText[i], "$0.99");
        EXPECT_EQ(page->prices[size_t(i)]->getString(), "$0.99");
        EXPECT_EQ(page->prices[size_t(i)]->getDisabledCopy()->getString(), "$0.99");
    }
    EXPECT_FALSE(PageData::getInstance()->isSavePending());  // stored with the next save
}

TEST_F(ShopTest, ALongPriceIsCutTo63BytesOnACharacterBoundary)
{
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string price;
        size_t kept;
    } cases[] = {
        {std::string(63, '9'), 63},
        {std::string(70, '9'), 63},
        {std::string(62, '9') + euro, 62},   // the sign would pass byte 63: left out whole
        {std::string(60, '9') + euro, 63},
    };
    for (const Case& c : cases) {
        ShopGold::getInstance()->iapOnProductInfo(ShopGold::productId(2), c.price);
        const char* slot = PageData::getInstance()->priceText[1];
        EXPECT_EQ(strnlen(slot, 64), c.kept);
        EXPECT_EQ(std::string(slot), c.price.substr(0, c.kept));
    }
    ShopGold::getInstance()->iapOnProductInfo("0001_09", "x");
    EXPECT_EQ(std::string(PageData::getInstance()->priceText[1]).size(), 63u);
}

TEST_F(ShopTest, PressGuardLetsOneOfTwoQuickTapsThrough)
{
    PageGold* page = open();
    PageData::getInstance()->gold = 0;
    driver->tap(onScreen(page->packs[0]));
    driver->step(1);
    driver->tap(onScreen(page->packs[0]));
    driver->step(8);
    EXPECT_EQ(service.purchases.size(), 1u);
    EXPECT_EQ(PageData::getInstance()->gold, 100);
    // While the input is locked nothing is bought at all.
    __vesk__::hSNode::raiseLockTime(1.0f);
    driver->tap(onScreen(page->packs[0]));
    EXPECT_EQ(service.purchases.size(), 1u);
}

TEST_F(ShopTest, CloseSlidesAwayAndRemovesThePage)
{
    PageGold* page = open();
    int closed = 0;
    page->setCloseFunc([&](PageGold* p) {
        EXPECT_EQ(p, page);
        ++closed;
    });
    eng::RefPtr<PageGold> keep(page);
    press(page->closeMenu);
    EXPECT_EQ(closed, 1);
    driver->stepSeconds(0.35f);
    EXPECT_EQ(page->panel->getPosition(), eng::Vec2(0, 1280));
    driver->stepSeconds(0.5f);
    EXPECT_EQ(page->getParent(), nullptr);
}

TEST_F(ShopTest, OpensOverTheMapDisplayFromItsGoldButton)
{
    registerMetaPages();
    LifeGold* lg = LifeGold::getInstance();
    lg->setNewPrent(scene, 32, -1);
    driver->step(10);
    driver->tap(onScreen(lg->goldMenu));
    driver->step(2);
    PageGold* page = nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* p = dynamic_cast<PageGold*>(child)) page = p;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), 42);
    lg->setNewPrent(nullptr, 0, 0);
}

TEST(DesktopPurchase, DeveloperBuildCompletesAtOnceOtherBuildsRefuse)
{
    struct Recorder : PurchaseDelegate {
        std::vector<std::string> calls;
        void iapOnPurchase(const std::string& id) override { calls.push_back("purchase " + id); }
        void iapOnPurchaseCancel(const std::string& id) override { calls.push_back("cancel " + id); }
        void iapOnPurchaseOK() override { calls.push_back("ok"); }
        void iapOnPurchaseFailed() override { calls.push_back("failed"); }
        void iapOnProductInfo(const std::string& id, const std::string& p) override { calls.push_back(id + "=" + p); }
        void iapOnProductInfoOK() override { calls.push_back("info ok"); }
        void iapcbProductInfoFailed() override { calls.push_back("info failed"); }
    };
    Recorder dev, shipped;
    DesktopPurchaseService(true).purchase("0001_02", &dev);
    DesktopPurchaseService(true).requestInfo({"0001_02", "0001_01"}, &dev);
    DesktopPurchaseService(true).requestInfo({}, &dev);
    EXPECT_EQ(dev.calls, (std::vector<std::string>{"purchase 0001_02", "ok", "0001_01=FREE", "0001_02=FREE", "info ok",
                                                   "info ok"}));
    DesktopPurchaseService(false).purchase("0001_02", &shipped);
    DesktopPurchaseService(false).requestInfo({"0001_01"}, &shipped);
    EXPECT_EQ(shipped.calls, (std::vector<std::string>{"cancel 0001_02", "failed", "info failed"}));
}

} // namespace

namespace {

// The three pages drawn by the real renderer (software, headless): each gives a picture.
TEST(PageShots, EachPageIsDrawnToAPicture)
{
    uitest::TempDir out, save;
    const std::string cmd = std::string("QZ_SAVE_DIR=") + save.path() + " QZ_RESOURCE_DIR=" QZ_BINARY_DIR "/res " +
                            "SDL_AUDIODRIVER=dummy " QZ_SHOP_SHOTS " " + out.path() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name : {"shop.png", "life.png", "signin.png"}) {
        std::ifstream f(out.path() + name, std::ios::binary | std::ios::ate);
        ASSERT_TRUE(f.good()) << name;
        EXPECT_GT(int(f.tellg()), 20000) << name;  // a drawn page, not an empty frame
    }
}

} // namespace
