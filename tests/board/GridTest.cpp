// Grid positions, board geometry, the fixed array and the small containers of the helper library.
#include "board/hArray.h"
#include "board/hPos.h"
#include "board/hVeset.h"
#include "board/hVlist.h"
#include "board/memory_cache.h"
#include "board/ptp.h"
#include "board/rMap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using __vesk__::hPos;

// The low two bits pick the neighbour: 0 is y-1, 1 is x-1, 2 is x+1, 3 is y+1. Any int is
// accepted, so 7 (binary 111) acts as 3, and -1, with all bits set in two's complement, does too.
TEST(Grid, ArrowIdUsesOnlyTheLowTwoBits) {
    const hPos p(3, 4);
    struct Case { int d; hPos want; } cases[] = {
        {0, {3, 3}}, {1, {2, 4}}, {2, {4, 4}}, {3, {3, 5}},
        {4, {3, 3}}, {-1, {3, 5}}, {7, {3, 5}}, {-4, {3, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(p.getArrowId(c.d), c.want) << "d=" << c.d;
}

TEST(Grid, NumIdFollowsTheKeypad) {
    const hPos p(3, 4);
    // Counting from zero, key 7 is column 6 % 3 = 0 and row 6 / 3 = 2, hence x-1 and y+1. Numbers
    // outside 1..9 give the position itself, as 5 does.
    struct Case { int n; hPos want; } cases[] = {
        {7, {2, 5}}, {8, {3, 5}}, {9, {4, 5}}, {4, {2, 4}}, {5, {3, 4}},
        {6, {4, 4}}, {1, {2, 3}}, {2, {3, 3}}, {3, {4, 3}},
        {0, {3, 4}}, {10, {3, 4}}, {-3, {3, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(p.getNumId(c.n), c.want) << "n=" << c.n;
}

TEST(Grid, PositionsOrderByRowThenColumn) {
    // y is compared first, so (6,0) precedes (0,1) despite its larger x.
    EXPECT_TRUE(hPos(6, 0) < hPos(0, 1));
    EXPECT_FALSE(hPos(0, 1) < hPos(6, 0));
    EXPECT_TRUE(hPos(2, 3) < hPos(3, 3));
    // Equal positions must compare false both ways, or std::set could not recognise duplicates.
    EXPECT_FALSE(hPos(3, 3) < hPos(3, 3));
    std::set<hPos> s = {{1, 2}, {0, 2}, {6, 0}, {0, 1}, {5, 8}};
    std::vector<hPos> walk(s.begin(), s.end());
    std::vector<hPos> want = {{6, 0}, {0, 1}, {0, 2}, {1, 2}, {5, 8}};
    EXPECT_EQ(walk, want);
}

TEST(Grid, CellCentresAndCellsOfPoints) {
    // Both directions of ptp read this global origin. Cells are 85 wide, so the centre of column 0
    // lies at 100 + 42.5 = 142.5.
    __vesk__::ptp_opos = eng::Vec2(100.0f, 50.0f);
    EXPECT_EQ(__vesk__::ptp(hPos(0, 0)), eng::Vec2(142.5f, 92.5f));
    EXPECT_EQ(__vesk__::ptp(hPos(6, 8)), eng::Vec2(100.0f + 6.5f * 85.0f, 50.0f + 8.5f * 85.0f));

    // Offsets are from the origin, and results are not clamped to the board: 595 / 85 = 7 gives
    // column 7, one past the last. For -170.5 the quotient is about -2.006, truncated to -2 and
    // lowered to -3.
    struct Case { eng::Vec2 d; hPos want; } cases[] = {
        {{-0.1f, 10.0f}, {-1, 0}},  // just left of the origin
        {{0.0f, 0.0f}, {0, 0}},
        {{84.9f, 85.0f}, {0, 1}},
        {{10.0f, -0.01f}, {0, -1}},
        {{-100.0f, -170.5f}, {-2, -3}}, // truncation towards zero, then one lower
        {{594.9f, 764.9f}, {6, 8}},
        {{595.0f, 765.0f}, {7, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(__vesk__::ptp(__vesk__::ptp_opos + c.d), c.want) << c.d.x << "," << c.d.y;
    // Round trip over the whole board.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(__vesk__::ptp(__vesk__::ptp(hPos(x, y))), hPos(x, y));
    // The origin outlives this test, so it is reset to keep the shift out of later ones.
    __vesk__::ptp_opos = eng::Vec2();
}

TEST(Grid, OkposIsTheSevenByNineBoard) {
    struct Case { hPos p; bool ok; } cases[] = {
        {{0, 0}, true}, {{6, 8}, true}, {{0, -1}, false}, {{7, 0}, false}, {{-1, 4}, false}, {{3, 9}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(__vesk__::okpos(c.p), c.ok) << c.p.x << "," << c.p.y;
}

TEST(Containers, ArrayAssignsOneValueToEveryCell) {
    __vesk__::hArray<__vesk__::hArray<int, 7>, 9> grid;
    for (const auto& row : grid)
        for (int v : row) EXPECT_EQ(v, 0);
    // The outer array passes the value to each row, which passes it to its seven cells.
    grid = 5;
    int sum = 0;
    for (const auto& row : grid)
        for (int v : row) sum += v;
    EXPECT_EQ(sum, 5 * 63);
    // The nesting adds no padding or bookkeeping to the 63 ints.
    static_assert(sizeof(__vesk__::hArray<__vesk__::hArray<int, 7>, 9>) == 63 * sizeof(int));
}

namespace {
// Counts live objects. The implicit copy constructor does not raise the count while the destructor
// lowers it, so a container that copied elements would upset the totals.
struct Tracked {
    static int alive;
    int value = 0;
    Tracked() { ++alive; }
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;
struct PoolItem { // its own type, so this test owns the pool it counts
    int a = 0;
};
} // namespace

TEST(Containers, VlistOwnsItsElements) {
    {
        // The inner scope ends the list's life before the last check, with one element still in it
        // for the destructor to release.
        __vesk__::hVlist<Tracked> list;
        list.push_back().value = 1;
        Tracked* first = &list[0];
        for (int i = 0; i < 100; ++i) list.push_back().value = i + 2;
        EXPECT_EQ(first, &list[0]); // elements do not move as the list grows
        EXPECT_EQ(list.size(), 101u);
        EXPECT_EQ(list.back().value, 101);
        EXPECT_EQ(Tracked::alive, 101);
        list.clear();
        EXPECT_EQ(Tracked::alive, 0);
        list.push_back();
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Containers, PooledVlistReturnsClearedSets) {
    using Set = std::set<hPos>;
    auto& pool = __vesk__::memory_cache<Set>::getInstance();
    __vesk__::hVlist<Set, true> list;
    list.push_back().insert({1, 1});
    list.push_back().insert({2, 2});
    // Read after the pushes, since those may take sets from the pool. Comparing with this count
    // keeps the test independent of earlier use of the shared pool.
    size_t freeBefore = pool.freeCount();
    list.clear();
    EXPECT_EQ(pool.freeCount(), freeBefore + 2);
    EXPECT_TRUE(list.push_back().empty()); // a reused set comes back empty
}

TEST(Containers, MemoryCacheGrowsBy64) {
    auto& pool = __vesk__::memory_cache<PoolItem>::getInstance();
    EXPECT_EQ(pool.blockCount(), 0u);
    std::vector<PoolItem*> taken;
    for (int i = 0; i < 64; ++i) {
        taken.push_back(pool.take());
        // Dirties each item, so the later check for 0 proves that reuse cleared it.
        taken.back()->a = 7;
    }
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_EQ(pool.freeCount(), 0u);
    taken.push_back(pool.take()); // the 65th
    EXPECT_EQ(pool.blockCount(), 2u);
    // Two blocks hold 128 items, and 65 are taken.
    EXPECT_EQ(pool.freeCount(), 63u);
    pool.give(taken[0]);
    PoolItem* again = pool.take();
    EXPECT_EQ(again, taken[0]); // the last one given back comes first
    EXPECT_EQ(again->a, 0);     // and cleared
}

TEST(Containers, RMapAndVesetKeepInsertionOrder) {
    __vesk__::rMap<int, std::string> m;
    m[5] = "five";
    m[1] = "one";
    // An existing key is updated in place and keeps its position.
    m[5] += "!";
    EXPECT_EQ(m.size(), 2u);
    std::vector<int> keys;
    // Iteration yields pointers to the pairs, 5 before 1, where a sorted map would give 1 first.
    for (auto* p : m) keys.push_back(p->first);
    EXPECT_EQ(keys, (std::vector<int>{5, 1}));
    EXPECT_EQ(m[5], "five!");
    // Reading through the index operator inserts the missing key, hence the size of 3 below.
    EXPECT_EQ(m[9], ""); // a new key gets a default value
    EXPECT_EQ(m.size(), 3u);

    __vesk__::hVeset<int> s;
    EXPECT_TRUE(s.insert(3));
    EXPECT_TRUE(s.insert(1));
    // A duplicate is refused and leaves the first 3 where it was.
    EXPECT_FALSE(s.insert(3));
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{3, 1}));
}
