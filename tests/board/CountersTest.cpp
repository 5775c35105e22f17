// Level counters: bonus tables, chain scoring, points per item, goal counting, stars, thresholds.
#include "board/NodeBinding.h"
#include "board/nodecont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// These tests feed item types and whole level records to the level counters and compare points,
// tags, stars and star thresholds with figures worked out by hand. A chain first sets the bonus
// rate through setRcont, then its items are scored at that rate, and stars come from comparing the
// score with thresholds that setRgame derives from a record. Most tests use a local nodecont, but
// the angle source, the node binding, the creation hook and the shared instance outlive a test, so
// whoever sets them has to put them back.
nodetype T(int32_t kind, uint32_t bits = 0) { return nodetype(kind, bits); }

// Counts an item into fresh counters and returns the tags that grew, with how much.
std::map<int, int> counted(const nodetype& t) {
    nodecont c;
    c.reset(t);
    std::map<int, int> out;
    // Reads 32 tags, which covers the highest one expected below, 25. Zero tags are left out, so
    // an unexpected tag shows up as an extra map entry.
    for (int i = 0; i < 32; ++i)
        if (c.tagCount[i]) out[i] = c.tagCount[i];
    return out;
}

} // namespace

TEST(Counters, BonusTablesHaveTheirTellingValues) {
    nodecont c;
    struct Case { const float* table; int i; float want; } cases[] = {
        {c.lenBonus, 0, 0.0f}, {c.lenBonus, 1, 0.0f}, {c.lenBonus, 2, 0.1f}, {c.lenBonus, 3, 0.0f},
        {c.lenBonus, 4, 0.05f}, {c.lenBonus, 5, 0.131f}, {c.lenBonus, 6, 0.2079f}, {c.lenBonus, 8, 0.3505f},
        {c.lenBonus, 20, 0.957f}, {c.lenBonus, 75, 1.6275f}, {c.lenBonus, 79, 1.6354f},
        {c.extBonus, 5, 0.0f}, {c.extBonus, 6, 0.0563f}, {c.extBonus, 8, 0.1524f}, {c.extBonus, 16, 0.386f},
        {c.extBonus, 75, 0.5621f},
    };
    for (const Case& k : cases) EXPECT_NEAR(k.table[k.i], k.want, 6e-4) << (k.table == c.lenBonus ? "len " : "ext ") << k.i;
    // Growth starts only at length 5: below that the table goes 0.1, 0, 0.05, so a check from
    // index 1 would fail. The second table is flat at 0 up to 5 and is checked from 6 on.
    for (int i = 6; i < 80; ++i) EXPECT_GT(c.lenBonus[i], c.lenBonus[i - 1]) << i;
    for (int i = 7; i < 80; ++i) EXPECT_GT(c.extBonus[i], c.extBonus[i - 1]) << i;
    EXPECT_EQ(c.bonusRate, 1.0f);
}

TEST(Counters, SetRcontClampsAndScores) {
    // The gain is 4 points per count and 2 per extra. The count is clamped to 75 before it scores,
    // so 80 gives 300, while the extra is clamped only as a table index. A negative extra takes
    // points off, as in 48 - 8, and reads index 0. A count of zero or less scores nothing,
    // whatever the extra.
    struct Case { int count, extra, scoreGain, lenIndex, extIndex; bool rest; } cases[] = {
        {80, 0, 300, 75, 0, false},
        {0, 9, 0, 0, 0, true},         // nothing but the multiplier back to 1
        {-5, 10, 0, 0, 0, true},
        {3, 3, 18, 3, 3, false},
        {5, 0, 20, 5, 0, false},
        {10, 100, 40 + 200, 10, 75, false}, // the extra count scores unclamped
        {12, -4, 48 - 8, 12, 0, false},
    };
    for (const Case& k : cases) {
        nodecont c;
        // A stale rate shows whether setRcont replaces the old value; if it added to or multiplied
        // it, the expected rates would not come out.
        c.bonusRate = 7.0f;
        c.setRcont(k.count, k.extra);
        EXPECT_EQ(c.score, k.scoreGain) << k.count << "," << k.extra;
        float want = k.rest ? 1.0f : 1.0f + c.lenBonus[k.lenIndex] + c.extBonus[k.extIndex];
        EXPECT_FLOAT_EQ(c.bonusRate, want) << k.count << "," << k.extra;
    }
}

TEST(Counters, BasePointsOfEachItem) {
    // A coloured piece is worth 38 and each of the bits 0x10, 0x20 and 0x40 adds 36, so 0x70 gives
    // 38 + 108 = 146. A rope adds 52 and a net 20. The colour-free bomb starts from 100 instead of
    // 38, hence 136 with 0x40.
    struct Case { nodetype t; int points; } cases[] = {
        {T(2), 38},
        {T(2, 0x200), 90},
        {T(256), 38},
        {T(3, 0x04), 102},  // key and its colour
        {T(3, 0x05), 201},  // lock and its colour
        {T(1, 0x40), 74},
        {T(1, 0x70), 146},
        {T(4, 0x30), 110},
        {T(5, 0x80), 38},   // glow counts as plain
        {T(6, 0x80), 100},
        {T(6, 0xC0), 136},
        {T(3, 0x150), 58},  // netted: props do not add
        {T(8, 1), 50}, {T(8, 2), 50}, {T(10, 4), 50}, {T(12), 50},
        {T(7, 3), 66},
        {T(8, 3), 0},       // out-of-range ice is nothing special
        {T(0), 0}, {T(13, 0xF0), 0}, {T(9), 0},
    };
    for (const Case& k : cases) EXPECT_EQ(nodecont::basePoints(k.t), k.points) << k.t.kind << " 0x" << std::hex << k.t.bits;
}

TEST(Counters, ChainOfThreeOnAFreshLevel) {
    nodecont c;
    c.setRcont(3, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.scoreItem(T(2)), 38);
    c.setRcont(0, 0);
    // The chain itself gives 4 * 3 + 2 * 3 = 18 and the pieces 3 * 38 = 114. Closing it with
    // setRcont(0, 0) adds no points.
    EXPECT_EQ(c.score, 132);
    EXPECT_EQ(c.tagCount[2], 3);
    EXPECT_EQ(c.bonusRate, 1.0f);
}

TEST(Counters, PointsAreTruncatedAfterTheBonus) {
    nodecont c;
    c.bonusRate = 1.5f;
    EXPECT_EQ(c.scoreItem(T(3, 0x200)), 135);
    c.bonusRate = 1.0f + c.lenBonus[5] + c.extBonus[6]; // 1.1873...
    EXPECT_EQ(c.scoreItem(T(1)), 45); // 45.1
}

TEST(Counters, CountingFirstMatchWins) {
    using M = std::map<int, int>;
    // Tags that depend on the colour are offsets: 17 + colour for bits 0x10 and 0x20, 22 + colour
    // for 0x40. Colour 5 with 0x30 therefore raises tag 22 twice, once per bit, and tag 17 twice
    // as well. The two ranges, 18 to 22 and 23 to 27, do not overlap.
    struct Case { nodetype t; M want; } cases[] = {
        {T(3, 0x04), {{14, 1}}},
        {T(3, 0x204), {{14, 1}}},           // a roped key is a key
        {T(2, 0x05), {{2, 1}}},             // a lock counts as its colour
        {T(7, 2), {{13, 1}}},
        {T(12), {{12, 1}}},
        {T(10, 3), {{11, 1}}},
        {T(8, 2), {{10, 1}}},
        {T(6, 0x80), {{9, 1}}},
        {T(6, 0xC0), {{9, 1}}},             // a colour-free bomb counts as colour-free only
        {T(2), {{2, 1}}},
        {T(2, 0x40), {{2, 1}, {8, 1}, {24, 1}}},
        {T(4, 0x20), {{4, 1}, {7, 1}, {17, 1}, {21, 1}}},
        {T(1, 0x10), {{1, 1}, {6, 1}, {17, 1}, {18, 1}}},
        {T(5, 0x30), {{5, 1}, {6, 1}, {7, 1}, {17, 2}, {22, 2}}},
        {T(3, 0x240), {{3, 1}, {8, 1}, {25, 1}, {16, 1}}},
        {T(3, 0x140), {{15, 1}}},           // netted: the net only
        {T(256, 0x240), {{8, 1}, {16, 1}}}, // no colour tag for an unresolved colour
        {T(0), {}}, {T(13, 0xF0), {}}, {T(9), {}}, {T(8, 3), {}}, {T(6, 0x00), {}},
    };
    for (const Case& k : cases) EXPECT_EQ(counted(k.t), k.want) << k.t.kind << " 0x" << std::hex << k.t.bits;
}

TEST(Counters, CstypeListsEveryTagInOrder) {
    using V = std::vector<int>;
    // Order matters here: colour first, then the entries of 0x20 before those of 0x10, with the
    // rope or the net last. Repeated tags stay in the list, so 0x30 names 17 and 22 twice. Unlike
    // the counting above, a net does not hide the colour and the props.
    struct Case { nodetype t; V want; } cases[] = {
        {T(3, 0x04), {14}},
        {T(7, 1), {13}},
        {T(12), {12}},
        {T(10, 1), {11}},
        {T(8, 1), {10}},
        {T(6, 0x80), {9}},
        {T(3, 0x100), {3, 15}},             // a netted piece lists its colour too
        {T(3, 0x110), {3, 6, 17, 20, 15}},
        {T(5, 0x30), {5, 7, 17, 22, 6, 17, 22}},
        {T(1, 0x240), {1, 8, 23, 16}},
        {T(256, 0x40), {8}},
        {T(0), {}}, {T(9), {}},
    };
    nodecont c;
    for (const Case& k : cases) {
        EXPECT_EQ(c.cstype(k.t), k.want) << k.t.kind << " 0x" << std::hex << k.t.bits;
        // The result is a reference to the member list, not a copy, so the next call on the same
        // counters replaces what an earlier caller still holds.
        EXPECT_EQ(&c.cstype(k.t), &c.tagList);
    }
}

TEST(Counters, StarsFollowTheThresholds) {
    nodecont c;
    c.starScore[0] = 100;
    c.starScore[1] = 200;
    c.starScore[2] = 300;
    // A star needs more than its threshold: a score of exactly 100 gives none, 101 gives the
    // first.
    struct Case { int score, stars; } cases[] = {{0, 0}, {100, 0}, {101, 1}, {200, 1}, {201, 2}, {300, 2}, {301, 3}, {9999, 3}};
    for (const Case& k : cases) {
        c.score = k.score;
        c.updateStars();
        EXPECT_EQ(c.stars, k.stars) << k.score;
    }
}

TEST(Counters, StarsWithoutThresholdsFollowTheTimerAngle) {
    nodecont c;
    struct Case { float angle; int stars; } cases[] = {{0.0f, 0}, {0.2f, 0}, {0.3f, 1}, {-0.7f, 2}, {1.5707964f, 3}, {4.71f, 3}};
    for (const Case& k : cases) {
        // The angle is captured by value, so the source does not depend on the loop variable after
        // this round.
        nodecont::setAngleSource([a = k.angle] { return a; });
        c.updateStars();
        EXPECT_EQ(c.stars, k.stars) << k.angle;
    }
    // The source is static and would otherwise go on feeding the last angle to later tests.
    nodecont::setAngleSource(nullptr);
}

namespace {
// Stands in for a scene node. The counters only pass the pointer on to the binding's callbacks,
// which cast it back, so it must never be used as a real nodenode. The -1 tells a missing
// showPoints call from a display of 0 points.
struct FakeNode {
    nodetype live;
    int shown = -1;
};
FakeNode& fake(const nodenode* n) { return *reinterpret_cast<FakeNode*>(const_cast<nodenode*>(n)); }
} // namespace

TEST(Counters, ResetOfANodeScoresItsLiveTypeAndShowsThePoints) {
    NodeBinding b;
    b.liveType = [](const nodenode* n) { return fake(n).live; };
    b.showPoints = [](nodenode* n, int points) { fake(n).shown = points; };
    NodeBinding::install(b);
    FakeNode f;
    f.live = nodetype(3, 0x200);
    nodecont c;
    c.bonusRate = 1.5f;
    c.reset(reinterpret_cast<nodenode*>(&f));
    // The binding is global, so it is emptied before the checks; later tests must not reach
    // callbacks that cast to FakeNode.
    NodeBinding::install(NodeBinding{});
    EXPECT_EQ(f.shown, 135);
    EXPECT_EQ(c.score, 135);
    EXPECT_EQ(c.tagCount[3], 1);
    EXPECT_EQ(c.tagCount[16], 1);
    EXPECT_EQ(c.countType.kind, 3);
    EXPECT_EQ(c.countType.bits, 0x200u);
}

TEST(Counters, InstanceIsCreatedOnceWithItsHook) {
    // An instance left by an earlier test would be handed out again and the hook would never run,
    // so release comes first and the hook is set before getInstance.
    nodecont::release();
    int created = 0;
    nodecont::setOnCreate([&] { ++created; });
    nodecont* a = nodecont::getInstance();
    EXPECT_EQ(nodecont::getInstance(), a);
    EXPECT_EQ(created, 1);
    a->score = 5;
    a->tagCount[3] = 2;
    a->starScore[2] = 9;
    a->stars = 1;
    a->clearLevel();
    EXPECT_EQ(a->score + a->tagCount[3] + a->starScore[2] + a->stars, 0);
    nodecont::release();
    // The hook holds a reference to the local variable created, so it has to go before this test
    // returns.
    nodecont::setOnCreate(nullptr);
}

namespace {

// Fills the top rows with playable tiles and pieces of unresolved colour; rows below stay as
// constructed and do not belong to the level. Slot 0 of tagNum holds the move limit, the later
// slots hold goals.
std::unique_ptr<nodegame> board(int playableRows, int moves, int leveId) {
    auto g = std::make_unique<nodegame>();
    for (int y = 0; y < playableRows; ++y)
        for (int x = 0; x < 7; ++x) {
            g->board[y][x].back = T(9);
            g->board[y][x].saga = T(256);
        }
    g->tagNum[0] = moves;
    g->leveId = leveId;
    return g;
}

int threshold(const nodegame& g, int i) {
    nodecont c;
    c.setRgame(g);
    return c.starScore[i];
}

} // namespace

TEST(StarThresholds, PlainFullBoard) {
    auto g = board(9, 20, 0); // F 0.9, G 1.1
    nodecont c;
    c.setRgame(*g);
    // With 20 moves the three bases are 80, 120 and 150 plain pieces at 38 points, that is 3040,
    // 4560 and 5700.
    EXPECT_EQ(c.starScore[0], 3160); // 0.99 * 3040 * 1.05
    EXPECT_NEAR(c.starScore[1], 0.99 * 4560 * (1 + c.lenBonus[6] + c.extBonus[8]), 1.0);
    EXPECT_NEAR(c.starScore[2], 0.99 * 5700 * (1 + c.lenBonus[8] + c.extBonus[16]), 1.0);
}

TEST(StarThresholds, EmptyBoardAndLevelFactor) {
    auto g = board(0, 30, 67); // A = 0: G 0.8
    // 30 moves give a base of 4560. Level 67 fits a factor of 0.9 + 0.2 * 67 / 135 = 0.99926, and
    // 0.99926 * 0.8 * 4560 * 1.05 = 3827.56.
    EXPECT_NEAR(threshold(*g, 0), 3827.56, 1.0);
}

TEST(StarThresholds, ObstaclesAddTheirWeight) {
    // One obstacle on a plain board raises the first threshold by Q * weight * 1.05.
    const double q = 0.9 * 1.1 * 1.05;
    struct Case { nodetype ice, saga; int weight; } cases[] = {
        {T(8, 2), T(256), 100},
        {T(8, 3), T(256), 0},          // not ice
        {T(0), T(10, 4), 100},         // spiders weigh 100
        {T(0), T(12), 50},
        {T(0), T(3, 0x100), 20},       // nets
        {T(0), T(3, 0x140), 20},       // a netted prop counts as a net only
        {T(0), T(3, 0x10), 96},
        {T(0), T(3, 0x04), 99},
        {T(0), T(3, 0x05), 99},
        {T(0), T(6, 0xC0), 0},         // a colour-free prop is no colour kind
        {T(0), T(3, 0x200), 0},
    };
    int base = threshold(*board(9, 20, 0), 0);
    for (const Case& k : cases) {
        auto g = board(9, 20, 0);
        g->board[4][3].ices = k.ice;
        g->board[4][3].saga = k.saga;
        // Both thresholds are whole numbers, so their difference may be off by a fraction. A
        // weight of 100 should add 103.95.
        EXPECT_NEAR(threshold(*g, 0) - base, q * k.weight, 1.0) << k.saga.kind << " 0x" << std::hex << k.saga.bits;
    }
    // Obstacles on cells that are not part of the board do not count.
    auto g = board(8, 20, 0);
    int rows8 = threshold(*g, 0);
    g->board[8][0].saga = T(12);
    g->board[8][0].back = T(11);
    EXPECT_EQ(threshold(*g, 0), rows8);
}

TEST(StarThresholds, BlocksLowerTheBoardFactor) {
    auto g = board(9, 10, 134);
    for (int x = 0; x < 4; ++x) g->board[2][x].saga = T(7, 4);
    // Four blocks of level 4 add 16 * 66 = 1056 to the base of 1520. Level 134 fits a factor of
    // 1.0985 and the 59 cells left without blocks fit 0.9 + 0.2 * 59 / 63 = 1.0873, which times
    // 1.05 gives 3230.67.
    EXPECT_NEAR(threshold(*g, 0), 3230.67, 1.0);
}

TEST(StarThresholds, NoMoveLimitUsesTheFirstFourColourGoals) {
    // 200 moves stand for no limit, so the base comes from the goals: (10 + 20 + 30 + 40) * 38 =
    // 3800. The fifth goal of 50 is not in it, which the change to 5000 confirms.
    auto g = board(9, 200, 0);
    int goals[6] = {0, 10, 20, 30, 40, 50};
    for (int k = 1; k <= 5; ++k) g->tagNum[k] = goals[k];
    nodecont c;
    c.setRgame(*g);
    EXPECT_NEAR(c.starScore[0], 0.99 * 1.1 * 3800, 1.0);
    EXPECT_NEAR(c.starScore[1], 0.99 * 1.2 * 3800, 1.0);
    EXPECT_NEAR(c.starScore[2], 0.99 * 1.3 * 3800, 1.0);
    g->tagNum[5] = 5000;
    EXPECT_EQ(threshold(*g, 2), c.starScore[2]);
    g->tagNum[1] = 2000000000; // damaged numbers: no overflow, a huge threshold
    g->tagNum[2] = 2000000000;
    EXPECT_GT(threshold(*g, 0), 1000000000);
}
