// The save record: its bytes against a hand-built record, the fresh player, range checks of stored
// values, loading in a new process state, damaged records, and the deferred, coalesced write.
#include "tests/meta_save/SaveFixture.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace testutil {
std::string slurpFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace testutil

namespace {

using savetest::SaveFixture;

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine: 300 becomes 2C 01 00 00. The vector is indexed unchecked, so offset + 3 must lie inside
// it.
void putLe32(std::vector<uint8_t>& b, int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[size_t(offset + i)] = uint8_t(v >> (8 * i));
}
void putI32(std::vector<uint8_t>& b, int offset, int32_t v) { putLe32(b, offset, uint32_t(v)); }
void putF32(std::vector<uint8_t>& b, int offset, float f)
{
    // The bits are copied with memcpy because reading a float through an integer pointer is
    // undefined; -0.5f is BF000000 and is stored 00 00 00 BF.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    putLe32(b, offset, v);
}

// The record of a fresh player, written out by hand from the layout.
std::vector<uint8_t> freshBytes()
{
    // What is not set below stays zero. The 1464 bytes are two flags, four price texts of 64 bytes
    // (2 to 257), six reserved bytes, then 4-byte fields from 264 on; scores and stars hold 135
    // entries each, at 376 and 916, and the two sign-in fields end the record.
    std::vector<uint8_t> b(1464, 0);
    b[0] = 1;
    b[1] = 1;
    for (int i = 0; i < 8; ++i) putI32(b, 264 + 4 * i, 3);  // in-play and pre-level stocks
    putI32(b, 324, 6);
    putI32(b, 328, 6);
    putI32(b, 336, 100);
    putI32(b, 340, 36);
    for (int i = 0; i < 8; ++i) putI32(b, 344 + 4 * i, 3);
    return b;
}

// ---- Layout ------------------------------------------------------------------------------------------

TEST(SaveLayout, FreshRecordMatchesTheHandBuiltBytes)
{
    PageDataBlob blob;
    blob.reset();
    EXPECT_EQ(blob.toBytes(), freshBytes());
}

TEST(SaveLayout, EveryFieldLandsAtItsOffsetLittleEndian)
{
    PageDataBlob blob;
    blob.reset();
    blob.musicOn = 0;
    blob.soundOn = 0;
    std::strcpy(blob.priceText[0], "$0.99");
    std::strcpy(blob.priceText[3], "FREE");
    for (int i = 0; i < 5; ++i) blob.props[i] = 0x01020300 + i;
    for (int i = 0; i < 3; ++i) blob.preProps[i] = -1 - i;
    blob.preIntro[2] = 0x203;
    blob.unlockedLevel = 134;
    blob.focusLevel = 77;
    blob.mapOffset[0] = -0.5f;
    blob.mapOffset[1] = -12345.25f;
    blob.lives = 2;
    blob.lifeTime = 0x5A0B0C0D;
    blob.gold = 888888;
    blob.masonry = 0x7FFFFFFF;
    blob.rewards[7] = 1;
    blob.bestScore[0] = 1;
    // Index 134 is the last one: its score sits at 376 + 536 = 912, directly before the stars at
    // 916, so an array length off by one would shift what follows.
    blob.bestScore[134] = 0x11223344;
    blob.bestStars[134] = 3;
    blob.signTime = 1'400'000'000;
    blob.signCount = 9;

    // Starts from zeros, not from freshBytes(), so values left by reset(), such as livesMax at 328
    // and the first seven reward counters, have to be spelled out.
    std::vector<uint8_t> want(1464, 0);
    std::memcpy(&want[2], "$0.99", 5);
    std::memcpy(&want[2 + 3 * 64], "FREE", 4);
    for (int i = 0; i < 5; ++i) putI32(want, 264 + 4 * i, 0x01020300 + i);
    for (int i = 0; i < 3; ++i) putI32(want, 284 + 4 * i, -1 - i);
    putI32(want, 304, 0x203);
    putI32(want, 308, 134);
    putI32(want, 312, 77);
    putF32(want, 316, -0.5f);
    putF32(want, 320, -12345.25f);
    putI32(want, 324, 2);
    putI32(want, 328, 6);
    putI32(want, 332, 0x5A0B0C0D);
    putI32(want, 336, 888888);
    putI32(want, 340, 0x7FFFFFFF);
    for (int i = 0; i < 7; ++i) putI32(want, 344 + 4 * i, 3);
    putI32(want, 372, 1);
    putI32(want, 376, 1);
    putI32(want, 376 + 134 * 4, 0x11223344);
    putI32(want, 916 + 134 * 4, 3);
    putI32(want, 1456, 1'400'000'000);
    putI32(want, 1460, 9);
    // A byte-order slip shows here: 0x01020300 is stored 00 03 02 01.
    EXPECT_EQ(want[264], 0x00);
    EXPECT_EQ(want[265], 0x03);
    EXPECT_EQ(blob.toBytes(), want);

    PageDataBlob back;
    back.reset();
    // fromBytes() returns how many bytes it used. The target begins with fresh values, so a field
    // that is not read would differ in the second comparison.
    EXPECT_EQ(back.fromBytes(want.data(), int(want.size())), 1464);
    EXPECT_EQ(back.toBytes(), want);
}

// Reading ends with the last whole field that fits, returns where that field ends, and leaves the
// rest at their fresh values. The first price text spans bytes 2 to 65, so 65 bytes yield 2 and 66
// yield 66; 342 bytes end inside masonry at 340, so gold is read as 5000 and masonry stays 36.
TEST(SaveLayout, AShortRecordGivesOnlyItsWholeFields)
{
    std::vector<uint8_t> src = freshBytes();
    putI32(src, 336, 5000);  // gold
    putI32(src, 340, 77);    // masonry, cut in half below
    struct Case {
        int length;
        int read;
        int gold;
        int masonry;
    } cases[] = {
        {0, 0, 100, 36},   {1, 1, 100, 36},     {65, 2, 100, 36},   {66, 66, 100, 36},
        {339, 336, 100, 36}, {340, 340, 5000, 36}, {342, 340, 5000, 36}, {344, 344, 5000, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        PageDataBlob blob;
        blob.reset();
        EXPECT_EQ(blob.fromBytes(src.data(), c.length), c.read);
        EXPECT_EQ(blob.gold, c.gold);
        EXPECT_EQ(blob.masonry, c.masonry);
    }
}

TEST(SaveLayout, SanitizeBringsDamagedValuesIntoRange)
{
    PageDataBlob blob;
    blob.reset();
    blob.lives = -4;
    blob.gold = -1;
    blob.masonry = INT_MIN;
    blob.props[1] = -7;
    blob.rewards[2] = 1000;
    blob.bestStars[5] = 9;
    blob.bestStars[6] = -1;
    blob.unlockedLevel = 500;
    blob.focusLevel = -3;
    // Ordered comparisons with NaN are false, so a plain minimum and maximum check would let it
    // through.
    blob.mapOffset[1] = std::numeric_limits<float>::quiet_NaN();
    blob.lifeTime = -100;  // bytes of an unsigned time in 2106: a time like any other
    // Fills the whole field with no terminator, so strlen would run on past it until sanitize()
    // has put a zero in its last byte.
    std::memset(blob.priceText[1], 'x', 64);
    const std::vector<std::string> notes = blob.sanitize();
    EXPECT_EQ(blob.lives, 0);
    EXPECT_EQ(blob.gold, 0);
    EXPECT_EQ(blob.masonry, 0);
    EXPECT_EQ(blob.props[1], 0);
    EXPECT_EQ(blob.rewards[2], 3);
    EXPECT_EQ(blob.bestStars[5], 3);
    EXPECT_EQ(blob.bestStars[6], 0);
    EXPECT_EQ(blob.unlockedLevel, 134);
    EXPECT_EQ(blob.focusLevel, 0);
    EXPECT_EQ(blob.mapOffset[1], 0.0f);
    EXPECT_EQ(blob.lifeTime, -100);
    EXPECT_EQ(std::strlen(blob.priceText[1]), 63u);
    // One note for each of the eleven changed values and none for lifeTime. The price text is the
    // earliest of them in the record, and its note comes first.
    EXPECT_EQ(notes.size(), 11u);
    EXPECT_EQ(notes[0], "priceText[1]: not terminated, cut to 63 bytes");

    PageDataBlob fresh;
    fresh.reset();
    EXPECT_TRUE(fresh.sanitize().empty()) << "a fresh record needs no change";
}

// ---- Loading -----------------------------------------------------------------------------------------

using SaveLoad = SaveFixture;

TEST_F(SaveLoad, FirstStartIsAFreshPlayerAndWritesNothing)
{
    PageData* d = PageData::getInstance();
    EXPECT_EQ(d->loadResult(), PageData::LoadResult::Fresh);
    // The masonry is still 36: a first start does not get the five that loading a stored record
    // adds.
    EXPECT_EQ(d->toBytes(), freshBytes());
    EXPECT_FALSE(d->isSavePending());
    driver->step(2);
    EXPECT_TRUE(stored().empty());
}

TEST_F(SaveLoad, ANewProcessSeesTheSameDataWithFiveMoreMasonry)
{
    PageData* d = PageData::getInstance();
    d->gold = 4321;
    d->masonry = 50;
    d->unlockedLevel = 12;
    d->bestScore[11] = 98765;
    d->bestStars[11] = 2;
    d->mapOffset[1] = -2500.5f;
    // The literal is split because a hex escape takes in every hex digit after it, and the 1 would
    // become part of \xAC. The three bytes are the euro sign in UTF-8.
    std::strcpy(d->priceText[2], "\xE2\x82\xAC" "1,99");
    d->save();
    driver->step();
    const std::vector<uint8_t> written = d->toBytes();

    PageData* again = reopen();
    EXPECT_NE(eng::UserDefault::getInstance()->loadSource(), eng::UserDefault::LoadSource::Fresh);
    EXPECT_EQ(again->loadResult(), PageData::LoadResult::Stored);
    EXPECT_EQ(again->masonry, 55);
    // Takes back the five added on loading, so that the whole record can be compared with what was
    // written.
    again->masonry = 50;
    EXPECT_EQ(again->toBytes(), written);
}

// A second copy of the game on the same save folder: it plays with the stored progress, says so
// in a message box, and nothing it does reaches the disk.
TEST_F(SaveLoad, ASecondCopyOfTheGameSaysItDoesNotSaveAndLeavesTheStoreAlone)
{
    PageData* d = PageData::getInstance();
    d->gold = 4321;
    d->saveNow();
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
    const std::string store = saveDir.path() + "/UserDefault.store";
    const std::string before = testutil::slurpFile(store);

    const int first = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT, 0600);  // the first copy
    ASSERT_GE(first, 0);
    // A flock lock belongs to the open file description, so this separate open can stand for
    // another process although the test runs in one. LOCK_NB makes the call fail instead of
    // waiting if the lock is held.
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    d = PageData::getInstance();
    EXPECT_EQ(d->gold, 4321) << "the progress is read";
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_NE(platform.boxes[0].find("will not be saved"), std::string::npos) << platform.boxes[0];
    d->gold = 1;
    d->save();
    driver->step(3);
    // Destroyed before the comparison so that a write made on destruction would be caught as well.
    PageData::destroyInstance();
    EXPECT_EQ(testutil::slurpFile(store), before);
    ::close(first);

    // With the lock given up, a new UserDefault reads the store; 4321 shows that the 1 set above
    // was lost.
    eng::UserDefault::destroyInstance();
    EXPECT_EQ(PageData::getInstance()->gold, 4321);
}

TEST_F(SaveLoad, MaximumLivesIsSixWhateverWasStored)
{
    std::vector<uint8_t> b = freshBytes();
    putI32(b, 328, 99);
    storeBytes(b);
    EXPECT_EQ(reopen()->livesMax, 6);
}

TEST_F(SaveLoad, DamagedValuesAreRepairedAndLogged)
{
    std::vector<uint8_t> b = freshBytes();
    putI32(b, 324, -3);           // lives
    putI32(b, 336, -50);          // gold
    putI32(b, 340, INT_MAX - 2);  // masonry: the start bonus must not wrap
    storeBytes(b);
    PageData* d = reopen();
    EXPECT_EQ(d->lives, 0);
    EXPECT_EQ(d->gold, 0);
    EXPECT_EQ(d->masonry, INT_MAX);
    const auto logs = saveLogs();
    // Masonry was in range as stored, so its capped bonus is not logged. The size is asserted
    // first because logs[0] and logs[1] are read next.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("SAVE: stored \"data\": lives: -3 -> 0"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("gold: -50 -> 0"), std::string::npos) << logs[1];
}

TEST_F(SaveLoad, ARecordOfAnotherLengthKeepsItsWholeFieldsAndTheStoredText)
{
    std::vector<uint8_t> full = freshBytes();
    putI32(full, 308, 40);    // highest unlocked level
    putI32(full, 336, 7000);  // gold
    putI32(full, 340, 200);   // masonry
    putI32(full, 1460, 6);    // sign-in count: the last field, lost when cut
    struct Case {
        const char* name;
        size_t length;
        int signCount;
    } cases[] = {{"one byte short", 1463, 0}, {"one byte long", 1465, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = full;
        // Cuts the record for 1463 and pads it with AB for 1465. A missing last byte costs the
        // whole sign-in count, which falls back to 0, while an extra byte is ignored.
        bytes.resize(c.length, 0xAB);
        storeBytes(bytes);
        const std::string text = eng::UserDefault::getInstance()->getStringForKey("data");
        platform.logs.clear();
        PageData* d = reopen();
        EXPECT_EQ(d->loadResult(), PageData::LoadResult::Salvaged);
        EXPECT_EQ(d->unlockedLevel, 40);
        EXPECT_EQ(d->gold, 7000);
        // A salvaged record gets the start bonus as well: 200 + 5.
        EXPECT_EQ(d->masonry, 205);
        EXPECT_EQ(d->signCount, c.signCount);
        EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(PageData::damagedKey), text);
        ASSERT_FALSE(saveLogs().empty());
        EXPECT_NE(saveLogs()[0].find(std::to_string(c.length) + " bytes, want 1464"), std::string::npos);
        // Frees the key for the next case, as a different damaged text goes to a numbered key
        // while the first one is taken.
        eng::UserDefault::getInstance()->deleteValueForKey(PageData::damagedKey);
    }
}

TEST_F(SaveLoad, TextThatIsNotBase64GivesAFreshPlayerAndIsKept)
{
    storeText("!!not a record!!");
    PageData* d = reopen();
    EXPECT_EQ(d->loadResult(), PageData::LoadResult::Salvaged);
    // Nothing of the text could be used, so there is no start bonus either and masonry stays 36.
    EXPECT_EQ(d->toBytes(), freshBytes());
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(PageData::damagedKey), "!!not a record!!");

    // A second, different damage does not overwrite the first copy.
    storeText("@@also broken");
    reopen();
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(PageData::damagedKey), "!!not a record!!");
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("data.damaged-2"), "@@also broken");
}

// ---- Deferred write ----------------------------------------------------------------------------------

using SaveWrite = SaveFixture;

TEST_F(SaveWrite, IsWrittenOneTickAfterTheRequestAndOnceForAFrame)
{
    PageData* d = PageData::getInstance();
    d->gold = 1;
    d->save();
    d->gold = 2;
    d->save();  // same frame: no second write
    EXPECT_TRUE(d->isSavePending());
    EXPECT_TRUE(stored().empty()) << "nothing is written before the tick";
    driver->step();
    EXPECT_FALSE(d->isSavePending());
    ASSERT_EQ(stored().size(), 1464u);
    EXPECT_EQ(stored(), d->toBytes()) << "the write carries the changes made up to the tick";

    // Nothing else was scheduled: a change without a request stays unwritten.
    d->gold = 3;
    driver->step(3);
    EXPECT_EQ(stored()[336], 2);
    // A request after the write makes another write.
    d->save();
    driver->step();
    EXPECT_EQ(stored()[336], 3);
}

TEST_F(SaveWrite, APendingRequestIsWrittenWhenTheFrameLoopEnds)
{
    PageData* d = PageData::getInstance();
    d->gold = 77;
    d->save();
    driver.reset();  // the director and its timer go away before the tick
    // The pending flag falls and the value is stored without a step, so the write happens while
    // the driver is being destroyed.
    EXPECT_FALSE(d->isSavePending());
    EXPECT_EQ(stored()[336], 77);

    // The next director takes requests again.
    driver = std::make_unique<eng::HeadlessDriver>();
    d->gold = 78;
    d->save();
    driver->step();
    EXPECT_EQ(stored()[336], 78);
}

TEST_F(SaveWrite, WritesTheWholeRecordAsBase64)
{
    PageData* d = PageData::getInstance();
    d->save();
    driver->step();
    const std::string text = eng::UserDefault::getInstance()->getStringForKey("data");
    EXPECT_EQ(text.size(), 1952u);  // 1464 bytes: 488 groups of four characters, no line breaks
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

// ---- Currency operations ---------------------------------------------------------------------------------

using SaveCurrency = SaveFixture;

TEST_F(SaveCurrency, MasonryAndRewardCounters)
{
    PageData* d = PageData::getInstance();
    d->_addexgold(0);
    d->_addexgold(-3);
    EXPECT_EQ(d->masonry, 36);
    d->_addexgold(4);
    EXPECT_EQ(d->masonry, 40);
    // _addexgold() changes the number and leaves asking for a save to its caller.
    EXPECT_FALSE(d->isSavePending());

    // A counter pays 3, 2, 1 and then nothing.
    int paid[5];
    // Each payment equals the counter, which then drops by one: 3 + 2 + 1 = 6 takes masonry from
    // 40 to 46. The rewardWinMore counter keeps its own 3, and an index outside 0 to 7 pays
    // nothing.
    for (int& p : paid) p = d->payReward(PageDataBlob::rewardWinShare);
    EXPECT_EQ(std::vector<int>(std::begin(paid), std::end(paid)), (std::vector<int>{3, 2, 1, 0, 0}));
    EXPECT_EQ(d->masonry, 46);
    EXPECT_EQ(d->rewards[PageDataBlob::rewardWinShare], 0);
    EXPECT_EQ(d->rewards[PageDataBlob::rewardWinMore], 3);
    EXPECT_EQ(d->payReward(8), 0);
    EXPECT_EQ(d->payReward(-1), 0);

    d->masonry = INT_MAX - 1;
    d->_addexgold(100);
    EXPECT_EQ(d->masonry, INT_MAX);
}

TEST_F(SaveCurrency, GoldCapAndSpendingNeverGoBelowZero)
{
    PageData* d = PageData::getInstance();
    struct Case {
        int gold, add, want;
    } adds[] = {{100, 2400, 2500}, {888000, 1000, 888888}, {900000, 100, 900000}, {5, -10, 5}};
    // 888000 + 1000 passes the cap and stops at 888888, but 900000, already above it, is neither
    // raised nor cut back. A negative amount is ignored.
    for (const Case& c : adds) {
        d->gold = c.gold;
        d->addGoldCapped(c.add);
        EXPECT_EQ(d->gold, c.want) << c.gold << " + " << c.add;
    }
    d->gold = 50;
    // Refused spending leaves the gold alone, as the full 50 can still be spent afterwards. A
    // negative price is refused too, since subtracting it would add gold.
    EXPECT_FALSE(d->spendGold(51));
    EXPECT_FALSE(d->spendGold(-1));
    EXPECT_TRUE(d->spendGold(50));
    EXPECT_EQ(d->gold, 0);
    d->masonry = 10;
    EXPECT_FALSE(d->spendMasonry(11));
    EXPECT_TRUE(d->spendMasonry(10));
    EXPECT_EQ(d->masonry, 0);
}

TEST_F(SaveCurrency, ReservedBytesStayZero)
{
    PageData* d = PageData::getInstance();
    d->payReward(0);
    d->addGoldCapped(10);
    LifeGold::subLife();
    LifeGold::upLiveByTime();
    driver->step();
    const std::vector<uint8_t> b = stored();
    ASSERT_EQ(b.size(), 1464u);
    // The reserved gap lies between the end of the price texts, 2 + 4 * 64 = 258, and the first
    // stock at 264.
    for (int i = 258; i < 264; ++i) EXPECT_EQ(b[size_t(i)], 0) << i;
}

} // namespace
