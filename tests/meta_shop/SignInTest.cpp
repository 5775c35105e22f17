// The daily sign-in: the ladder by local calendar date, days skipped, the clock turned back, the
// page's tiles before and after signing, and presses on two pages at once.
#include "tests/meta_shop/ShopFixture.h"

#include "meta/Manasy.h"
#include "meta/PageGold.h"
#include "meta/shared/NumLabel.h"
#include "qzos/ui/QZSprite.h"

namespace {

using shoptest::PageFixture;

// Signing is tested here at two levels. Through signAt the tests call the static signIn directly
// with a chosen time, while through open they show a page on the fixture's scene and press its
// tiles. Both end in the one shared PageData, whose masonry, signCount and signTime the tests
// compare, so tests that replay several sequences reset those fields themselves. The tile helpers
// read the page's node tree to check what the player sees.
class SignInTest : public PageFixture {
protected:
    // Signs at `t` and returns what it paid.
    int signAt(int64_t t)
    {
        clock = t;
        return Manasy::signIn(t);
    }
    Manasy* open()
    {
        Manasy* page = Manasy::showthis(scene);
        EXPECT_NE(page, nullptr);
        // The page's slides and entries take up to 1.6 s, so 1.8 s leaves the tiles at rest before
        // a test presses one.
        driver->stepSeconds(1.8f);
        return page;
    }
    // A tile that can be pressed is a menu item with its label under the normal node; other tiles
    // hold the label directly. Only direct children are searched, and the result is null when none
    // is a NumLabel.
    static const NumLabel* rewardLabel(const eng::Node* tile)
    {
        const eng::Node* n = tile;
        if (auto* m = dynamic_cast<const QZMenu*>(tile)) n = m->getNormalNode();
        for (eng::Node* c : n->getChildren())
            if (auto* l = dynamic_cast<const NumLabel*>(c)) return l;
        return nullptr;
    }
    // Counts every QZSprite directly under the node, so for a menu item pass one of its state
    // nodes, not the item itself.
    static int checks(const eng::Node* n)
    {
        int count = 0;
        for (eng::Node* c : n->getChildren()) count += dynamic_cast<QZSprite*>(c) != nullptr;
        return count;
    }
    // Mid-morning leaves room on both sides: an hour more stays on the same date, and adding 86400
    // s lands on the next date even if a daylight saving change shifts the hour by one.
    const int64_t day1 = local(2024, 3, 9, 10, 0, 0);
};

TEST_F(SignInTest, OncePerDayUpTheLadderThen100EveryDay)
{
    const int paid[] = {5, 12, 20, 32, 50, 72, 100, 100, 100};
    PageData* d = PageData::getInstance();
    int masonry = d->masonry;
    for (int day = 0; day < 9; ++day) {
        SCOPED_TRACE(day);
        const int64_t t = day1 + day * 86400;
        EXPECT_EQ(signAt(t), paid[day]);
        masonry += paid[day];
        EXPECT_EQ(signAt(t + 3600), 0);  // the same day again
        EXPECT_EQ(d->masonry, masonry);
        // The count runs on past the top of the ladder: after the ninth day it is 9, though the
        // reward has stayed at 100 since the seventh.
        EXPECT_EQ(d->signCount, day + 1);
        // The refused attempt an hour later must not overwrite the time of the paid one.
        EXPECT_EQ(d->signTime, int32_t(t));
    }
    EXPECT_EQ(reopen()->signCount, 9);
}

TEST_F(SignInTest, LocalMidnightSeparatesTwoDays)
{
    EXPECT_EQ(signAt(local(2024, 3, 9, 23, 59, 59)), 5);
    // Two seconds after the previous sign-in this pays, while the next line, almost 24 hours
    // later, does not: the date decides, not the time elapsed.
    EXPECT_EQ(signAt(local(2024, 3, 10, 0, 0, 1)), 12);
    EXPECT_EQ(signAt(local(2024, 3, 10, 23, 59, 59)), 0);
    // Across a year's end the day of the year starts again but the year differs.
    EXPECT_EQ(signAt(local(2024, 12, 31, 12, 0, 0)), 20);
    // The same month and day one year on; comparing those two alone would pay 0 here instead of
    // 32.
    EXPECT_EQ(signAt(local(2025, 12, 31, 12, 0, 0)), 32);
    EXPECT_TRUE(Manasy::sameLocalDate(local(2024, 3, 9, 0, 0, 0), local(2024, 3, 9, 23, 59, 59)));
}

TEST_F(SignInTest, SkippedDaysKeepTheLadderGoing)
{
    EXPECT_EQ(signAt(day1), 5);
    // The second sign-in pays the second step, 12. Counting calendar days from the first would
    // give 32, and starting over would give 5.
    EXPECT_EQ(signAt(day1 + 3 * 86400), 12);
    EXPECT_EQ(signAt(day1 + 30 * 86400), 20);
}

// The clock moved between sign-ins. Each case signs the first four days (count 4, last sign-in at
// 10:00 of day 4), then tries to sign at each time in turn: what was paid in total, the count and the
// stored time afterwards. A date already paid is never paid again and the ladder keeps its count.
TEST_F(SignInTest, ClockTurnedBackOrForwardPaysNoDateTwice)
{
    const int64_t d4 = day1 + 3 * 86400, day = 86400;
    // Widened before the shift, because 1 << 31 does not fit a signed 32-bit int.
    const int64_t y2038 = int64_t(1) << 31;  // 2038-01-19 03:14:08 UTC
    struct Case {
        const char* name;
        std::vector<int64_t> tries;
        int wantPaid;
        int wantCount;
        int64_t wantLast;
    } cases[] = {
        {"back the same date", {d4 - 3600}, 0, 4, d4},
        {"back two days", {d4 - 2 * day, d4 - 2 * day + 60}, 0, 4, d4},
        {"forward a day", {d4 + day}, 50, 5, d4 + day},
        {"back a day, then forward to the same date", {d4 - day, d4 + 60}, 0, 4, d4},
        {"toggled back and forward five times", {d4 - day, d4 + 1, d4 - day, d4 + 2, d4 - day, d4 + 3, d4 - day,
                                                 d4 + 4, d4 - day, d4 + 5}, 0, 4, d4},
        {"back, then the next real day", {d4 - 5 * day, d4 + day}, 50, 5, d4 + day},
        {"forward two days, then back to the next", {d4 + 2 * day, d4 + day}, 50, 5, d4 + 2 * day},
        {"across midnight", {local(2024, 3, 12, 23, 59, 59), local(2024, 3, 13, 0, 0, 1)}, 50, 5,
         local(2024, 3, 13, 0, 0, 1)},
    };
    PageData* d = PageData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PageData is shared by all the cases, so without this reset a case would carry on from
        // the previous one's count and date.
        d->signTime = 0;
        d->signCount = 0;
        // These four pay 5, 12, 20 and 32, which is why a case that reaches one new date expects
        // 50.
        for (int k = 0; k < 4; ++k) signAt(day1 + k * day);
        ASSERT_EQ(PageDataBlob::timeFromStored(d->signTime), d4);
        int paid = 0;
        // Only the sum is compared. For "forward two days, then back to the next" the first try
        // pays 50 and the second, earlier than the last sign-in, adds 0.
        for (int64_t t : c.tries) paid += signAt(t);
        EXPECT_EQ(paid, c.wantPaid);
        EXPECT_EQ(d->signCount, c.wantCount);
        EXPECT_EQ(PageDataBlob::timeFromStored(d->signTime), c.wantLast);
    }

    // Across 2038: the stored time reads as unsigned, so the day after the signed 32-bit end is a
    // later date, and signing twice in two minutes after it pays once.
    d->signTime = 0;
    d->signCount = 0;
    // These are 2^31 - 72000 and 2^31 + 14400, one day apart on either side of the signed limit.
    // The second is stored as -2147469248.
    const int64_t before = y2038 - 20 * 3600, after = before + day;
    EXPECT_EQ(signAt(before), 5);
    EXPECT_EQ(signAt(after), 12);
    EXPECT_LT(d->signTime, 0) << "stored bytes past the signed end";
    EXPECT_EQ(signAt(after + 60), 0);
    EXPECT_EQ(signAt(after + 120), 0);
    EXPECT_EQ(signAt(after + day), 20);
    EXPECT_EQ(reopen()->signCount, 3);
    EXPECT_EQ(PageDataBlob::timeFromStored(PageData::getInstance()->signTime), after + day);
}

TEST_F(SignInTest, AFreshPlayerSignsDayOneAndSeesItCheckedTheSameDay)
{
    clock = day1;
    PageData* d = PageData::getInstance();
    const int masonry = d->masonry;
    Manasy* page = open();
    ASSERT_NE(page->todayMenu, nullptr);
    EXPECT_EQ(page->todayIndex, 0);
    EXPECT_EQ(rewardLabel(page->todayMenu)->getString(), "5");
    press(page->todayMenu);
    EXPECT_EQ(d->masonry, masonry + 5);
    EXPECT_EQ(d->signCount, 1);
    EXPECT_FALSE(page->todayMenu->isItemEnabled());
    EXPECT_EQ(checks(page->todayMenu->getDisabledNode()), 1);
    EXPECT_EQ(reopen()->signCount, 1);  // saved

    page->removeFromParent();
    clock += 3600;
    Manasy* again = open();
    EXPECT_EQ(again->todayMenu, nullptr);
    // Tiles are tagged dayTagBase plus a day index counted from 0.
    const eng::Node* tile0 = again->panel->getChildByTag(Manasy::dayTagBase);
    const eng::Node* tile1 = again->panel->getChildByTag(Manasy::dayTagBase + 1);
    // Once today is signed, a reopened page builds this tile as a plain node, not a menu item.
    EXPECT_EQ(dynamic_cast<const QZMenu*>(tile0), nullptr);
    EXPECT_EQ(rewardLabel(tile0)->getString(), "5");
    EXPECT_EQ(checks(tile0), 1);
    EXPECT_EQ(rewardLabel(tile1)->getString(), "??");
    EXPECT_EQ(rewardLabel(tile1)->getColor(), eng::Color3B(127, 127, 127));
    EXPECT_EQ(checks(tile1), 0);
}

TEST_F(SignInTest, AfterSevenDaysTheLastTileIsSignedEveryDay)
{
    for (int day = 0; day < 7; ++day) signAt(day1 + day * 86400);
    clock = day1 + 7 * 86400;
    Manasy* page = open();
    ASSERT_NE(page->todayMenu, nullptr);
    // Seven sign-ins would point at index 7, but the index stops at the last tile, 6.
    EXPECT_EQ(page->todayIndex, 6);
    EXPECT_EQ(rewardLabel(page->todayMenu)->getString(), "100");
    for (int j = 0; j < 6; ++j) EXPECT_EQ(checks(page->panel->getChildByTag(Manasy::dayTagBase + j)), 1) << j;
    const int masonry = PageData::getInstance()->masonry;
    press(page->todayMenu);
    EXPECT_EQ(PageData::getInstance()->masonry, masonry + 100);
    EXPECT_EQ(PageData::getInstance()->signCount, 8);
}

TEST_F(SignInTest, TwoPagesOpenAtOncePayOnce)
{
    clock = day1;
    Manasy* first = open();
    // The second page is a child of the first, so removing it later leaves the first on screen
    // with a tile built before the payment.
    Manasy* second = Manasy::showthis(first);
    driver->stepSeconds(1.8f);
    ASSERT_NE(second->todayMenu, nullptr);
    const int masonry = PageData::getInstance()->masonry;
    press(second->todayMenu);
    second->removeFromParent();
    driver->step(2);
    press(first->todayMenu);
    EXPECT_EQ(PageData::getInstance()->masonry, masonry + 5);
    EXPECT_FALSE(first->todayMenu->isItemEnabled());
}

TEST_F(SignInTest, PressGuardAndCloseSlideAway)
{
    clock = day1;
    // Closing detaches the page from its parent; this reference keeps it alive for the getParent
    // check afterwards.
    eng::RefPtr<Manasy> page(open());
    // Both taps fall within this one-second lock and must do nothing; the 1.1 s step below
    // outlasts it.
    __vesk__::hSNode::raiseLockTime(1.0f);
    driver->tap(onScreen(page->todayMenu));
    driver->tap(onScreen(page->closeMenu));
    EXPECT_EQ(PageData::getInstance()->signCount, 0);
    EXPECT_TRUE(page->todayMenu->isItemEnabled());
    driver->stepSeconds(1.1f);
    press(page->closeMenu);
    driver->stepSeconds(0.5f);
    EXPECT_EQ(page->getParent(), nullptr);
    EXPECT_EQ(PageData::getInstance()->signCount, 0);
}

} // namespace

namespace {

// The developer settings of qz.ini: gold on entering the shop, masonry on entering the sign-in page;
// absent or 0 they change nothing.
class DeveloperOverrides : public PageFixture {
protected:
    void TearDown() override
    {
        // The paths go back first, then the directory cache is dropped, so that the reload finds
        // the usual qz.ini and not the temporary one.
        eng::FileUtils::getInstance()->setSearchPaths(m_paths);
        qz_fileResetDirCache();
        qz_iniReload("qz.ini");
        PageFixture::TearDown();
    }
    void useIni(const std::string& utf8)
    {
        // Saved on the first call only; by a second call the engine's list already contains the
        // temporary folder.
        if (m_paths.empty()) m_paths = eng::FileUtils::getInstance()->getSearchPaths();
        // The keys are Chinese text, written in UTF-8 here and converted to GBK for the ini file.
        ini.write("qz.ini", qz_utf8ToGbk(utf8));
        std::vector<std::string> paths = m_paths;
        // In front, so that this qz.ini is found before any other in the search paths.
        paths.insert(paths.begin(), ini.path());
        eng::FileUtils::getInstance()->setSearchPaths(paths);
        qz_fileResetDirCache();
        qz_iniReload("qz.ini");
    }
    uitest::TempDir ini;
    std::vector<std::string> m_paths;
};

TEST_F(DeveloperOverrides, GoldAndMasonryAreSetOnlyByAValueAbove0)
{
    struct Case {
        const char* ini;
        int gold, masonry;
    } cases[] = {
        {"; nothing\n", 77, 55},
        {"进入商店强制金币 = 0\n进入签到强制钻石 = 0\n", 77, 55},
        {"进入商店强制金币 = -5\n进入签到强制钻石 = -5\n", 77, 55},
        {"进入商店强制金币 = 4321\n进入签到强制钻石 = 999\n", 4321, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        useIni(c.ini);
        PageData* d = PageData::getInstance();
        d->gold = 77;
        d->masonry = 55;
        scene->addChild(PageGold::create(), 42);
        EXPECT_EQ(d->gold, c.gold);
        // Opening the shop must leave masonry alone even when the ini sets it: in the last case it
        // is still 55 here and becomes 999 only with the sign-in page.
        EXPECT_EQ(d->masonry, 55);
        Manasy::showthis(scene);
        EXPECT_EQ(d->masonry, c.masonry);
        scene->removeAllChildren();
        driver->step(2);
    }
}

} // namespace
