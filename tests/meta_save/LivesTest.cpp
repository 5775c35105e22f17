// Lives on the clock (regeneration, the clock turned back, the cap of six, long absences, taking a
// life) and the lives-and-currency display: its countdown, its counting numbers and its buttons.
#include "tests/meta_save/SaveFixture.h"

#include "meta/shared/MNLabel.h"
#include "engine/core/SpriteFrameCache.h"
#include "qzos/ui/QZMenu.h"

#include <climits>

namespace {

using savetest::SaveFixture;

// ---- Regeneration rules ------------------------------------------------------------------------------

using LifeRules = SaveFixture;

// Every case runs one update on a record set by hand. An interval is 1200 s, a life comes once
// more than 1200 s have passed, whole intervals move the start on while the remainder is kept, and
// a full record has start 0. With 3 lives and 2500 s gone, two intervals give 5 lives, the start
// becomes now - 100, and 1100 s are left.
TEST_F(LifeRules, UpLiveByTime)
{
    const int64_t now = 1'500'000'000;
    struct Case {
        const char* name;
        int lives;
        int64_t start;  // stored interval start (0: none)
        int wantLives;
        int64_t wantStart;
        // Seconds left to the next life. It is 0 both for a full record and at exactly 1200 s
        // elapsed, so 0 alone does not mean full.
        int wantSeconds;
    } cases[] = {
        {"two intervals and a bit", 3, now - 2500, 5, now - 100, 1100},
        {"reaches six", 5, now - 3600, 6, 0, 0},
        {"exactly 1200 s: not yet", 4, now - 1200, 4, now - 1200, 0},
        {"1201 s: one life", 4, now - 1201, 5, now - 1, 1199},
        {"just started", 2, now, 2, now, 1200},
        {"no interval yet", 2, 0, 2, now, 1200},
        {"clock turned back: the start stays", 2, now + 5000, 2, now + 5000, 1200},
        {"full", 6, 0, 6, 0, 0},
        {"full with a stale start", 6, now - 50, 6, 0, 0},
        {"above six", 9, now - 10, 6, 0, 0},
        {"many hours away", 0, now - 10 * 3600, 6, 0, 0},
        {"years away", 1, 1, 6, 0, 0},
        {"negative lives", -5, now - 100, 0, now - 100, 1100},
    };
    PageData* d = PageData::getInstance();
    clock = now;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->lives = c.lives;
        d->lifeTime = int32_t(c.start);
        d->livesMax = 3;  // forced back to six by every update
        EXPECT_EQ(LifeGold::upLiveByTime(), c.wantSeconds);
        EXPECT_EQ(d->lives, c.wantLives);
        EXPECT_EQ(d->lifeTime, int32_t(c.wantStart));
        EXPECT_EQ(d->livesMax, 6);
        EXPECT_TRUE(d->isSavePending()) << "every update requests a save";
        // A tick writes the pending save, so the next case's isSavePending() check proves its own
        // request and not this one's.
        driver->step();
    }
}

// The clock moved by the player (or by a wrong network time) between the rules' runs. Each case
// starts with four lives whose interval began at R, then sets the clock to each time in turn and
// brings the lives up to date (a negative entry takes a life at that time instead).
TEST_F(LifeRules, ClockTurnedBackOrForwardMintsNoLives)
{
    const int64_t R = 1'700'000'000, day = 86400, y2038 = int64_t(1) << 31;
    struct Step {
        int64_t t;
        // {t} leaves this false and brings the lives up to date at t; {t, true} calls subLife() at
        // t instead.
        bool takeLife = false;
    };
    struct Case {
        const char* name;
        int64_t start;
        std::vector<Step> steps;
        int wantLives;
        // If an update moved the start back to a turned-back clock, going from R - day to R + 5
        // would count 86405 s, 72 whole intervals, and fill the lives.
        int64_t wantStart;
    } cases[] = {
        {"back a day", R, {{R - day}}, 4, R},
        {"forward an interval", R, {{R + 1201}}, 5, R + 1200},
        {"back a day, then forward one second past it", R, {{R - day}, {R - day + 1}, {R + 1}}, 4, R},
        {"a life lost, back a day, +2 s", R, {{R + 10, true}, {R - day}, {R - day + 2}, {R + 12}}, 3, R},
        {"back and forward ten times", R,
         {{R - day}, {R + 5}, {R - day}, {R + 10}, {R - day}, {R + 15}, {R - day}, {R + 20}, {R - 3600}, {R + 25}}, 4, R},
        {"back while away, real time still counts from the start", R, {{R - day + 600}, {R + 1300}}, 5, R + 1200},
        {"a life taken while the clock is back", R, {{R - day, true}}, 3, R},
        {"across 2038: one interval", y2038 - 100, {{y2038 + 1101}}, 5, y2038 + 1100},
        {"across 2038: back to 2037 and forward", y2038 + 100, {{y2038 - day}, {y2038 + 101}}, 4, y2038 + 100},
        {"after 2038: hours away", y2038 + 5 * day, {{y2038 + 5 * day + 2 * 1200 + 1}}, 6, 0},
    };
    PageData* d = PageData::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->lives = 4;
        // Starts from 2038 on do not fit int32_t as a value, so they go in through timeToStored()
        // and come back through timeFromStored() before the comparison.
        d->lifeTime = PageDataBlob::timeToStored(c.start);
        for (const Step& st : c.steps) {
            clock = st.t;
            if (st.takeLife) LifeGold::subLife();
            else LifeGold::upLiveByTime();
        }
        EXPECT_EQ(d->lives, c.wantLives);
        EXPECT_EQ(PageDataBlob::timeFromStored(d->lifeTime), c.wantStart);
        driver->step();
    }
}

// The stored bytes of a time after 2038 survive a save and a new start, read as the same time.
TEST_F(LifeRules, TimesAfter2038SurviveANewStart)
{
    const int64_t t = (int64_t(1) << 31) + 12345;  // 2038-01-19, just after the signed 32-bit end
    PageData* d = PageData::getInstance();
    clock = t;
    // A fresh player has six lives, so this starts the interval at t; the tick after save() writes
    // it for reopen() to read.
    LifeGold::subLife();
    d->save();
    driver->step();
    clock = t + 600;
    PageData* again = reopen();
    EXPECT_EQ(PageDataBlob::timeFromStored(again->lifeTime), t);
    // Read as a signed number, the stored start would lie more than 2^32 s in the past and the
    // lives would refill to six. Read as unsigned, 600 of the 1200 s have gone.
    EXPECT_EQ(LifeGold::upLiveByTime(), 600) << "half an interval to go, not a refund";
    EXPECT_EQ(again->lives, 5);
    const std::vector<uint8_t> bytes = again->toBytes();
    // lifeTime takes bytes 332 to 335. Here t is 0x80003039, so they are 39 30 00 80; the uint32_t
    // casts keep the top byte's shift by 24 out of the sign bit of int.
    const uint32_t stored = uint32_t(bytes[332]) | uint32_t(bytes[333]) << 8 | uint32_t(bytes[334]) << 16 |
                            uint32_t(bytes[335]) << 24;
    EXPECT_EQ(stored, uint32_t(t)) << "little-endian unsigned seconds";
    EXPECT_EQ(PageDataBlob::timeToStored(1'500'000'000), 1'500'000'000) << "the same bytes as before 2038";
}

// Samples every 300 s show the strict limit: at 1200 s the count is still 3 and at 1500 s it is 4,
// with the start moved to t0 + 1200, not to the time of the update. The same happens at 2400 and
// 3600 s, so the last of the 13 samples reads 5.
TEST_F(LifeRules, LivesComeBackOverAnHourInSteps)
{
    PageData* d = PageData::getInstance();
    d->lives = 3;
    d->lifeTime = int32_t(clock);
    const int64_t t0 = clock;
    std::vector<int> seen;
    for (int64_t t = t0; t <= t0 + 3 * 1200 + 1; t += 300) {
        clock = t;
        LifeGold::upLiveByTime();
        seen.push_back(d->lives);
    }
    clock = t0 + 3 * 1200 + 1;
    EXPECT_EQ(LifeGold::upLiveByTime(), 0);
    EXPECT_EQ(seen, (std::vector<int>{3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}));
    EXPECT_EQ(d->lives, 6);
    EXPECT_EQ(d->lifeTime, 0);
}

// A life taken from a full record starts the interval; one taken while an interval runs leaves its
// start alone, so the 400 s already waited still count. With none left the count stays at 0 and
// the interval begins again from now, and a negative count is treated as none.
TEST_F(LifeRules, SubLife)
{
    const int64_t now = 1'600'000'000;
    struct Case {
        const char* name;
        int lives;
        int64_t start;
        int wantLives;
        int64_t wantStart;
    } cases[] = {
        {"full: the interval starts now", 6, 0, 5, now},
        {"running interval kept", 3, now - 400, 2, now - 400},
        {"none left: the interval restarts", 0, now - 400, 0, now},
        {"negative in the record", -2, now - 400, 0, now},
    };
    PageData* d = PageData::getInstance();
    clock = now;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->lives = c.lives;
        d->lifeTime = int32_t(c.start);
        LifeGold::subLife();
        EXPECT_EQ(d->lives, c.wantLives);
        EXPECT_EQ(d->lifeTime, int32_t(c.wantStart));
    }
}

TEST_F(LifeRules, LivesSurviveANewStartAndRegenerateWhileClosed)
{
    PageData* d = PageData::getInstance();
    LifeGold::subLife();
    LifeGold::subLife();
    d->save();
    driver->step();
    clock += 1300;  // the app was closed for a little more than one interval
    // Loading alone adds no lives: the record still says 4, and the update that follows turns 1300
    // s into one life with 100 s of the next interval gone.
    PageData* again = reopen();
    EXPECT_EQ(again->lives, 4);
    EXPECT_EQ(LifeGold::upLiveByTime(), 1100);
    EXPECT_EQ(again->lives, 5);
}

TEST(LifeTexts, CountdownAndLives)
{
    struct Case {
        int seconds;
        const char* text;
    } times[] = {{1200, "20:00"}, {1199, "19:59"}, {61, "01:01"}, {5, "00:05"}, {0, "00:00"}, {6000, "100:00"}};
    for (const Case& c : times) EXPECT_EQ(LifeGold::timeText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(LifeGold::livesText(5, 6), "5");
    EXPECT_EQ(LifeGold::livesText(0, 6), "0");
    EXPECT_EQ(LifeGold::livesText(6, 6), "Full(6)");
}

// ---- The display ---------------------------------------------------------------------------------------

class LifeDisplay : public SaveFixture {
protected:
    void SetUp() override
    {
        SaveFixture::SetUp();
        // Atlases loaded by an earlier test would not be compiled again, leaving their pictures
        // without a designed place.
        eng::SpriteFrameCache::destroyInstance();
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
        qz_setNewestSceneForMenu(nullptr);
        scene = QZScene::create();
        driver->runScene(scene);
    }
    void TearDown() override
    {
        scene = nullptr;
        qz_setNewestSceneForMenu(nullptr);
        SaveFixture::TearDown();
    }
    // Builds the display and puts it on the scene as the map does.
    LifeGold* show()
    {
        LifeGold* lg = LifeGold::getInstance();
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and
        // this function returns a pointer.
        EXPECT_NE(lg, nullptr);
        lg->setNewPrent(scene, 32, -1);
        return lg;
    }
    // Steps to the next frame whose timer counter has the low four bits 3 (the countdown frame).
    void toCountdownFrame()
    {
        // The do loop steps at least once, so a call made on a countdown frame goes on to the next
        // one, 16 frames later, and sees a clock changed in between.
        do driver->step();
        while ((__vesk__::hTimer::getInstance()->frame & 15u) != 3u);
    }
    QZScene* scene = nullptr;
};

TEST_F(LifeDisplay, ShowsTheStoredValuesAndPlacesTheButtons)
{
    PageData* d = PageData::getInstance();
    // Set before show(), so the labels must carry these values at once; changes made while the
    // display is up are counted towards instead.
    d->gold = 250;
    d->masonry = 41;
    LifeGold* lg = show();
    EXPECT_EQ(lg->getParent(), scene);
    EXPECT_EQ(lg->getLocalZOrder(), 32);
    EXPECT_EQ(lg->livesLabel->getString(), "Full(6)");
    EXPECT_EQ(lg->goldLabel->getString(), "250");
    EXPECT_EQ(lg->masonryLabel->getString(), "41");
    EXPECT_FALSE(lg->timeLabel->isVisible());
    EXPECT_EQ(lg->livesLabel->getAnchorPoint(), eng::Vec2(0.3f, 0.5f));
    EXPECT_EQ(lg->timeLabel->getAnchorPoint(), eng::Vec2(0.0f, 0.5f));
    EXPECT_EQ(lg->livesLabel->getMenu(), lg->heartMenu);
    EXPECT_EQ(lg->timeLabel->getMenu(), lg->heartMenu);
    // The three buttons stand where the layout puts them: left to right along the top.
    EXPECT_LT(lg->heartMenu->getPositionX(), lg->goldMenu->getPositionX());
    EXPECT_LT(lg->goldMenu->getPositionX(), lg->masonryMenu->getPositionX());
    EXPECT_GT(lg->goldMenu->getPositionY(), 1000.0f);
}

TEST_F(LifeDisplay, TakingALifeShowsTheCountdownWithinSixteenFrames)
{
    LifeGold* lg = show();
    driver->step();
    LifeGold::subLife();
    // The label is still hidden because the display refreshes the countdown on one frame in
    // sixteen; the 16 steps below are sure to include it.
    EXPECT_FALSE(lg->timeLabel->isVisible());
    driver->step(16);
    EXPECT_TRUE(lg->timeLabel->isVisible());
    EXPECT_EQ(lg->timeLabel->getString(), "20:00");
    EXPECT_EQ(lg->livesLabel->getString(), "5");

    // 1200 - 75 = 1125 s, which is 18 min 45 s.
    clock += 75;
    toCountdownFrame();
    EXPECT_EQ(lg->timeLabel->getString(), "18:45");
    // The copies on the selected and disabled looks say the same.
    EXPECT_EQ(lg->timeLabel->getSelectedCopy()->getString(), "18:45");

    clock += 1200;  // the life comes back
    toCountdownFrame();
    driver->step(4);
    EXPECT_FALSE(lg->timeLabel->isVisible());
    EXPECT_EQ(lg->livesLabel->getString(), "Full(6)");
}

// The checked moves are a fifth of the remaining gap, rounded down, and at least 1. From 100 to
// 1000 the gap 900 gives 180, then 720 gives 144, then 576 gives 115. Masonry goes from 36 to 40,
// where a fifth rounds to 0, so it takes four moves of 1.
TEST_F(LifeDisplay, NumbersCountTowardsTheStoredValues)
{
    PageData* d = PageData::getInstance();
    LifeGold* lg = show();
    d->gold = 1000;
    d->masonry = 40;
    std::vector<int> golds, masonries;
    for (int i = 0; i < 200 && (lg->showGold != 1000 || lg->showMasonry != 40); ++i) {
        const int g = lg->showGold, m = lg->showMasonry;
        driver->step();
        // Frames on which a number stands still are left out, so the lists hold the moves and do
        // not depend on how often the display counts.
        if (lg->showGold != g) golds.push_back(lg->showGold - g);
        if (lg->showMasonry != m) masonries.push_back(lg->showMasonry - m);
        EXPECT_LE(lg->showGold, 1000) << "never past the stored gold";
    }
    ASSERT_GE(golds.size(), 3u);
    EXPECT_EQ(golds[0], 180);
    EXPECT_EQ(golds[1], 144);
    EXPECT_EQ(golds[2], 115);
    EXPECT_EQ(lg->showGold, 1000);
    EXPECT_EQ(lg->goldLabel->getString(), "1000");
    EXPECT_EQ(masonries, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(lg->masonryLabel->getString(), "40");

    // Spending counts down the same way, and never below the stored value.
    d->gold = 3;
    for (int i = 0; i < 200 && lg->showGold != 3; ++i) {
        driver->step();
        EXPECT_GE(lg->showGold, 3);
    }
    EXPECT_EQ(lg->goldLabel->getString(), "3");
}

TEST_F(LifeDisplay, ShownLivesStepByOneAndSayFullAtSix)
{
    PageData* d = PageData::getInstance();
    d->lives = 2;
    d->lifeTime = int32_t(clock);
    LifeGold* lg = show();
    EXPECT_EQ(lg->livesLabel->getString(), "2");
    d->lives = 6;
    d->lifeTime = 0;
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) {
        driver->step();
        // A text is kept when it differs from the last one, so a skipped number would leave a gap
        // in the list and a step back would add an entry.
        if (texts.empty() || texts.back() != lg->livesLabel->getString()) texts.push_back(lg->livesLabel->getString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "3", "4", "5", "Full(6)"}));
}

TEST_F(LifeDisplay, HeartOpensTheRefillPageOnlyWhenALifeIsMoreThanFiveSecondsAway)
{
    std::vector<int> opened;
    LifeGold::setLifePageOpener([&](eng::Node* parent, int z) {
        EXPECT_EQ(parent, scene);
        opened.push_back(z);
    });
    PageData* d = PageData::getInstance();
    LifeGold* lg = show();
    struct Case {
        const char* name;
        int lives;
        int64_t startAgo;
        // Presses that must reach the opener. A start 1195 s ago leaves 5 s and opens nothing;
        // 1194 s ago leaves 6 s and opens the page.
        size_t opens;
    } cases[] = {
        {"full", 6, 0, 0},
        {"5 s left", 3, 1195, 0},
        {"6 s left", 3, 1194, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        d->lives = c.lives;
        d->lifeTime = c.lives < 6 ? int32_t(clock - c.startAgo) : 0;
        driver->step(10);  // past the press guard of the previous case
        driver->tap(lg->heartMenu->getPosition());
        EXPECT_EQ(opened.size(), c.opens);
        if (!opened.empty()) {
            EXPECT_EQ(opened[0], 42);
        }
    }
}

TEST_F(LifeDisplay, GoldAndMasonryOpenTheirPagesOncePerGuardedPress)
{
    int shops = 0, signIns = 0;
    LifeGold::setShopOpener([&](eng::Node*, int z) {
        EXPECT_EQ(z, 42);
        ++shops;
    });
    LifeGold::setSignInOpener([&](eng::Node*, int) { ++signIns; });
    LifeGold* lg = show();
    driver->step(10);
    driver->tap(lg->goldMenu->getPosition());
    driver->step();
    driver->tap(lg->goldMenu->getPosition());  // within the press guard: ignored
    EXPECT_EQ(shops, 1);
    driver->step(10);
    driver->tap(lg->masonryMenu->getPosition());
    EXPECT_EQ(signIns, 1);
}

TEST_F(LifeDisplay, MovesToANewScreenKeepingItsState)
{
    LifeGold* lg = show();
    driver->step(5);
    QZScene* next = QZScene::create();
    // The new scene starts while the display is still a child of the old one, and lg is used again
    // below, so the display must outlive its parent.
    driver->runScene(next);
    lg->setNewPrent(next, 32, 7);
    EXPECT_EQ(LifeGold::getInstance(), lg) << "one display for the whole run";
    EXPECT_EQ(lg->getParent(), next);
    EXPECT_EQ(lg->getTag(), 7);
    PageData::getInstance()->masonry = 39;
    driver->step(16);
    EXPECT_EQ(lg->masonryLabel->getString(), "39") << "the per-frame update runs on the new screen";
    scene = next;
}

} // namespace
