// The shop: product ids, what each pack credits (once per completion, never past the cap), purchases
// that fail or are cancelled, the amounts and prices the page shows, and the press guard.
#include "tests/meta_shop/ShopFixture.h"

#include "qzos/android/QZDesktopDialog.h"
#include "meta/MetaPages.h"
#include "meta/PageGold.h"
#include "meta/shared/MNLabel.h"
#include "qzos/core/QZString.h"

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

// A store that tells no price (the desktop sells nothing; a phone whose answer comes later): the
// buttons say what they do, and nothing is stored in the price slots.
TEST_F(ShopTest, WithoutAPriceFromTheStoreThePacksSayBuy)
{
    service.price = "";
    PageGold* page = open();
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(PageData::getInstance()->priceText[i], "");
        EXPECT_EQ(page->prices[size_t(i)]->getString(), "BUY");
    }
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

// The desktop's own store behind the real page: a developer build asks in a dialog of the game and
// credits only after "Buy"; "Cancel" and a release build's refusal credit nothing, and the refusal
// shows only the store's own notice.
TEST_F(ShopTest, DesktopStoreCreditsOnlyWhatThePlayerConfirms)
{
    struct Case {
        bool developer;
        const char* answer;  // caption to press, "" when no dialog is expected to ask
        int goldAfter;
        const char* lastMessage;
    };
    const Case cases[] = {
        {true, QZIapDesktopStore::BUY, 1000 + 320, "|Thank you."},
        {true, QZIapDesktopStore::CANCEL, 1000, "|Purchase failed, Please try later."},
        {false, "", 1000, nullptr},  // the store's notice only: no second dialog
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QZIapDesktopStore store(c.developer);
        qz_osIapSetStore(&store);
        PageData::getInstance()->gold = 1000;
        platform.boxes.clear();
        PageGold* page = PageGold::create();
        scene->addChild(page, 10);
        driver->step(60);
        press(page->packs[1]);
        QZDesktopDialog* dialog = QZDesktopDialog::current();
        ASSERT_NE(dialog, nullptr);
        if (*c.answer) {
            EXPECT_EQ(PageData::getInstance()->gold, 1000) << "nothing credited before the answer";
            EXPECT_NE(dialog->getText().find(ShopGold::productId(2)), std::string::npos);
            size_t choice = 0;
            while (choice < dialog->choiceCount() && dialog->caption(choice) != c.answer) ++choice;
            ASSERT_LT(choice, dialog->choiceCount());
            press(dialog->button(choice));
        } else {
            EXPECT_EQ(dialog->getTitle(), QZIapDesktopStore::REFUSAL_TITLE);
            press(dialog->button(0));
        }
        EXPECT_EQ(QZDesktopDialog::current(), nullptr);
        EXPECT_EQ(PageData::getInstance()->gold, c.goldAfter);
        if (c.lastMessage) {
            ASSERT_FALSE(platform.boxes.empty());
            EXPECT_EQ(platform.boxes.back(), c.lastMessage);
        } else {
            EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.back();
        }
        // The amounts follow a credit that arrived after the press returned.
        const int room = PageData::goldCap - c.goldAfter;
        EXPECT_EQ(page->amounts[3]->getString(), room < 2400 ? qz_format("x%d", room) : "x2400");
        page->removeFromParent();
        qz_osIapSetStore(&service);
    }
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
