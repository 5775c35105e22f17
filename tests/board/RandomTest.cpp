// The board's random generator and the shuffled digit table.
#include "board/hPermutation.h"
#include "board/h_rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {
// The seed that makes the next draw land on `next` (the generator's step run backwards).
uint32_t seedBefore(uint32_t next) {
    uint32_t a = 214013u, inv = a;
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv; // Newton: inverse of a modulo 2^32
    return (next - 2531011u) * inv;
}
} // namespace

TEST(BoardRandom, LinearCongruentialSequence) {
    __vesk__::h_srand(1);
    EXPECT_EQ(__vesk__::h_rand(), 41);
    EXPECT_EQ(__vesk__::h_rand(), 18467);
    EXPECT_EQ(__vesk__::h_rand(), 6334);
    EXPECT_EQ(__vesk__::h_rand(), 26500);
    // h_drand moves the seed on: seed 0 plus 1 is seed 1 again.
    __vesk__::h_srand(0);
    __vesk__::h_drand(1);
    EXPECT_EQ(__vesk__::h_rand(), 41);
}

TEST(BoardRandom, UnitDrawReachesBothEnds) {
    __vesk__::h_srand(seedBefore(0x7FFF0000u)); // next draw is 32767
    EXPECT_EQ(__vesk__::h_rand_0_1(), 1.0f);
    __vesk__::h_srand(seedBefore(0x80000000u)); // bit 31 is not part of the result: 0
    EXPECT_EQ(__vesk__::h_rand_0_1(), 0.0f);
    __vesk__::h_srand(12345);
    for (int i = 0; i < 10000; ++i) {
        float r = __vesk__::h_rand_0_1();
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
}

TEST(BoardRandom, PermutationHoldsEachDigitOnce) {
    auto& table = __vesk__::hPermutation<0, 9>::getInstance();
    for (int round = 0; round < 20; ++round) {
        int seen[10] = {};
        for (int v : table) {
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 9);
            ++seen[v];
        }
        EXPECT_TRUE(std::all_of(std::begin(seen), std::end(seen), [](int n) { return n == 1; }));
        table.rerand();
    }
}

TEST(BoardRandom, RerandSwapsWithTheDrawnEntry) {
    auto& table = __vesk__::hPermutation<0, 9>::getInstance();
    int before[10];
    for (int i = 0; i < 10; ++i) before[i] = table[i];
    // Replay the pass on a copy with the same draws.
    const uint32_t seed = 777;
    __vesk__::h_srand(seed);
    int want[10];
    std::copy(before, before + 10, want);
    for (int i = 0; i < 10; ++i) {
        int j = __vesk__::h_rand() % 10;
        if (j != i) std::swap(want[i], want[j]);
    }
    __vesk__::h_srand(seed);
    table.rerand();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i], want[i]) << i;
}
