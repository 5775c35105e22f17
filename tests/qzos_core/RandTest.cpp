// QZRand against the reference: the 4.3BSD type-3 table rebuilt from its seeding rule, and the C
// library's random() (the same additive generator) run from the same state.
#include "TestSupport.h"

#include "qzos/core/QZRand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>

namespace {

std::vector<uint32_t> stateWords(const QZRand& r)
{
    const std::vector<uint8_t> status = r.getStatus();
    std::vector<uint32_t> words(32);
    std::memcpy(words.data(), status.data(), 128);
    return words;
}

// Runs the C library's random() from the status of `r` (its front index is always rear + 3) and
// returns `count` draws; the library's own state is put back afterwards.
std::vector<int32_t> libcDraws(const QZRand& r, int count)
{
    const std::vector<uint32_t> words = stateWords(r);
    const uint32_t rear = words[0] & 0xFFFF;
    EXPECT_EQ(words[0] >> 16, (rear + 3) % 31);
    alignas(8) int32_t state[32];
    state[0] = static_cast<int32_t>(5 * rear + 3); // MAX_TYPES * rear + TYPE_3
    std::memcpy(state + 1, words.data() + 1, 31 * 4);
    char* previous = setstate(reinterpret_cast<char*>(state));
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<int32_t>(random()));
    setstate(previous);
    return out;
}

std::vector<int32_t> draws(QZRand& r, int count)
{
    std::vector<int32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(r.rand());
    return out;
}

} // namespace

TEST(QZRandReference, InitialTableIsThe43BsdTable)
{
    // 4.3BSD: srandom(1) with x[i] = 1103515245 * x[i-1] + 12345, then 310 draws discarded.
    uint32_t x[31];
    x[0] = 1;
    for (int i = 1; i < 31; ++i)
        x[i] = 1103515245u * x[i - 1] + 12345u;
    int f = 3, r = 0;
    for (int i = 0; i < 310; ++i) {
        x[f] += x[r];
        if (++f >= 31) {
            f = 0;
            ++r;
        } else if (++r >= 31) {
            r = 0;
        }
    }
    ASSERT_EQ(f, 3);
    ASSERT_EQ(r, 0);
    const std::vector<uint32_t> words = stateWords(QZRand());
    EXPECT_EQ(words[0], 3u * 65536u);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(words[1 + i], x[i]) << "word " << i;
}

TEST(QZRandReference, SequenceMatchesLibcRandom)
{
    QZRand fresh;
    QZRand copy(fresh);
    EXPECT_EQ(draws(fresh, 5000), libcDraws(copy, 5000));
    // Mid-sequence (rear index far from 0) and after seeding.
    QZRand again(fresh);
    EXPECT_EQ(draws(fresh, 777), libcDraws(again, 777));
    for (uint32_t s : {0u, 1u, 12345u, 0x7FFFFFFFu}) {
        QZRand seeded;
        seeded.seed(s);
        QZRand twin(seeded);
        EXPECT_EQ(draws(seeded, 1000), libcDraws(twin, 1000)) << "seed " << s;
    }
}

TEST(QZRandSeeding, OwnSeedingRule)
{
    QZRand r;
    r.seed(0x80000005u);
    const std::vector<uint32_t> w = stateWords(r);
    EXPECT_EQ(w[0], 3u * 65536u);
    EXPECT_EQ(w[1], 5u);
    for (int i = 2; i <= 31; ++i)
        EXPECT_EQ(w[i], w[i - 1] * 1103515145u + 12345u);

    // The top bit of the seed does not matter; no draws are discarded.
    QZRand a, b;
    a.seed(77);
    b.seed(77u + 2147483648u);
    EXPECT_EQ(draws(a, 100), draws(b, 100));
    QZRand c;
    c.seed(77);
    const std::vector<uint32_t> before = stateWords(c);
    EXPECT_EQ(c.rand(), static_cast<int32_t>((before[1 + 3] + before[1 + 0]) >> 1)); // front word 3 + rear word 0

    qz_randSeed(1);
    const int32_t first = qz_rand(), second = qz_rand();
    qz_randSeed(1);
    EXPECT_EQ(qz_rand(), first);
    EXPECT_EQ(qz_rand(), second);

    QZRand now;
    now.seedNow();
    const std::vector<uint32_t> n = stateWords(now);
    EXPECT_EQ(n[1] & 0x80000000u, 0u);
    EXPECT_EQ(n[2], n[1] * 1103515145u + 12345u);
}

TEST(QZRandRanges, IntegerRangesIncludeBothEnds)
{
    QZRand r;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(r.randInt(5, 5), 5);

    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        int32_t v = r.randInt(7, 3);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);

    // a + (draw mod span) on unsigned values; the full range adds the raw draw.
    for (auto [a, b] : {std::pair{-10, 10}, std::pair{INT_MIN, INT_MIN + 5}, std::pair{INT_MAX - 3, INT_MAX},
                        std::pair{INT_MIN, INT_MAX}, std::pair{-1, INT_MAX}}) {
        QZRand twin(r);
        const int32_t got = r.randInt(a, b);
        const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
        const uint32_t raw = static_cast<uint32_t>(twin.rand());
        const int32_t want = static_cast<int32_t>(static_cast<uint32_t>(a) + (span ? raw % span : raw));
        EXPECT_EQ(got, want) << a << ".." << b;
    }
}

TEST(QZRandRanges, FloatRangesInThousandths)
{
    QZRand r;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(r.randFloat(0.5f, 0.5f), 0.5f);

    std::set<int> seen;
    for (int i = 0; i < 30000; ++i) {
        const float v = r.randFloat(1.0f, 0.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const int k = static_cast<int>(std::lround(v * 1000.0f));
        ASSERT_NEAR(v, k / 1000.0f, 1e-6f);
        seen.insert(k);
    }
    EXPECT_TRUE(seen.count(0));
    EXPECT_TRUE(seen.count(1000));
    EXPECT_EQ(seen.size(), 1001u);

    // Bounds that are not thousandths are still respected.
    for (int i = 0; i < 1000; ++i) {
        const float v = r.randFloat(0.0004f, 0.0016f);
        ASSERT_GE(v, 0.0004f);
        ASSERT_LE(v, 0.0016f);
    }
}

TEST(QZRandStatus, SaveRestoreCopyAndReset)
{
    QZRand r;
    r.seed(99);
    draws(r, 13);
    const std::vector<uint8_t> status = r.getStatus();
    ASSERT_EQ(status.size(), 128u);
    const std::vector<int32_t> next = draws(r, 50);
    r.setStatus(status);
    EXPECT_EQ(draws(r, 50), next);

    r.setStatus(status);
    r.saveStatus();
    draws(r, 7);
    r.restoreStatus();
    EXPECT_EQ(draws(r, 50), next);

    // reset() goes back to the initial table but keeps the saved status.
    r.reset();
    EXPECT_EQ(r.getStatus(), QZRand().getStatus());
    r.restoreStatus();
    EXPECT_EQ(draws(r, 50), next);

    // Copy construction: same status, empty saved status (restoring it changes nothing).
    r.setStatus(status);
    QZRand copy(r);
    EXPECT_EQ(copy.getStatus(), status);
    {
        qztest::RecordingPlatform platform;
        copy.restoreStatus();
        EXPECT_EQ(platform.logs.size(), 1u);
    }
    EXPECT_EQ(copy.getStatus(), status);

    // Assignment copies the status and keeps the target's saved status (here: the initial one).
    QZRand target;
    target = r;
    EXPECT_EQ(target.getStatus(), status);
    target.restoreStatus();
    EXPECT_EQ(target.getStatus(), QZRand().getStatus());

    // A short buffer is refused.
    QZRand refuse;
    refuse.setStatus(std::vector<uint8_t>(10, 0));
    EXPECT_EQ(refuse.getStatus(), QZRand().getStatus());
}

TEST(QZRandStatus, SharedInstance)
{
    qz_randReset();
    EXPECT_EQ(qz_randGetStatus(), QZRand().getStatus());
    QZRand reference;
    EXPECT_EQ(qz_rand(), reference.rand());
    EXPECT_EQ(qz_randInt(1, 6), reference.randInt(1, 6));
    EXPECT_EQ(qz_randFloat(0.0f, 5.0f), reference.randFloat(0.0f, 5.0f));
    const std::vector<uint8_t> status = qz_randGetStatus();
    const int32_t a = qz_rand();
    qz_randSetStatus(status);
    EXPECT_EQ(qz_rand(), a);
    qz_randSeedNow();
    qz_randReset();
    EXPECT_EQ(qz_randGetStatus(), QZRand().getStatus());
}
