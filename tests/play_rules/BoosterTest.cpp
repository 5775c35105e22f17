// The five boosters: when they are offered, their target tests and what each one hits.
#include "play/BoosterRules.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// Checks the booster rules on small text boards: first whether a booster is offered, then which
// cells it accepts, and last what a shot hits. Shots go through one helper that supplies the
// rail-aware neighbour test, and their result separates the cells aimed at (linePos), the cells
// cleared with their marks, and the type changes to be made on the board. Cleared cells come out
// of a set ordered by row and then column, so expected lists start at row 0 and run left to right.
// The recolouring test instead feeds scripted random values, whose order must match the order of
// the draws.
std::vector<hPos> cellsOf(const std::set<hPos>& s) { return {s.begin(), s.end()}; }

BoosterShot fire(int k, hPos at, const nodegame& g) { return fireBooster(k, at, g, false, railNears(g)); }

} // namespace

TEST(Boosters, WhenEachIsOffered) {
    const nodegame withMonster = board("pieces\nM 1");
    const nodegame without = board("pieces\n1 1");
    uint8_t on[32] = {}, off[32] = {};
    on[tags::monster] = 1;
    // Boosters 0, 2, 3 and 4 are tried on both sides of their first level, for example 10 and 11
    // for booster 0. Booster 1 is offered even at 0 but needs both the flag and a monster on the
    // board; either one alone is refused. Index 5 is past the last booster and is refused with
    // both present.
    struct Case { int k, leve; const uint8_t* flags; const nodegame* g; bool want; } cases[] = {
        {0, 10, off, &without, false}, {0, 11, off, &without, true},
        {1, 0, on, &withMonster, true}, {1, 99, on, &without, false}, {1, 99, off, &withMonster, false},
        {2, 48, off, &without, false}, {2, 49, off, &without, true},
        {3, 21, off, &without, false}, {3, 22, off, &without, true},
        {4, 46, off, &without, false}, {4, 47, off, &without, true},
        {5, 134, on, &withMonster, false},
    };
    for (const Case& c : cases) EXPECT_EQ(boosterAvailable(c.k, c.leve, c.flags, *c.g), c.want) << c.k << " " << c.leve;
}

TEST(Boosters, TargetTests) {
    const nodegame g = board("tiles\no o o o o o .\npieces\n1 3k M . . C\nice\n. . . I1");
    // Per cell (0..6): blocked for boosters 0, 1, 2; valid target for 0, 1, 2, 3.
    struct Case { int x; bool blocked[3]; bool valid[4]; } cases[] = {
        {0, {false, true, false}, {true, false, true, true}},    // a plain piece
        {1, {true, true, false}, {false, false, true, true}},    // a key: a colour piece, but no hammer target
        {2, {false, false, true}, {true, true, false, true}},    // a monster
        {3, {false, true, true}, {true, false, false, true}},    // bare ice
        {4, {false, true, true}, {false, false, false, true}},   // an empty cell
        {5, {false, true, true}, {true, false, false, true}},    // colour-free: not a colour piece
        {6, {false, true, true}, {false, false, false, false}},  // a hole
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(boosterBlocked(k, g, {c.x, 0}), c.blocked[k]) << "blocked " << k << " x " << c.x;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(boosterTargetValid(k, g, {c.x, 0}), c.valid[k]) << "valid " << k << " x " << c.x;
    }
    EXPECT_FALSE(boosterBlocked(3, g, {1, 0}));
    EXPECT_FALSE(boosterTargetValid(3, g, {-1, 0}));
}

TEST(Boosters, HammerHitsOneCellOrFiresWhatIsThere) {
    const nodegame g = board(
        "pieces\n"
        "1 1 1 1\n"
        "2 C 3h 4\n"
        "1 1 1 .\n"
        "ice\n"
        ". . . I1\n"
        ". . . I2");
    BoosterShot plain = fire(booster::hammer, {0, 1}, g);
    EXPECT_EQ(cellsOf(plain.clear.tsPos), std::vector<hPos>({{0, 1}}));
    EXPECT_EQ(plain.clear.mark({0, 1}), tsMarkBit::booster);
    EXPECT_TRUE(plain.linePos.empty());

    BoosterShot ice = fire(booster::hammer, {3, 0}, g);
    EXPECT_EQ(cellsOf(ice.clear.tsPos), std::vector<hPos>({{3, 0}}));
    EXPECT_EQ(ice.clear.mark({3, 0}), tsMarkBit::booster);

    // Row 1 gives (0,1) to (3,1), column 1 adds (1,0) and (1,2), and the 3h met at (2,1) adds
    // (2,0) and (2,2): eight cells.
    BoosterShot cross = fire(booster::hammer, {1, 1}, g);
    EXPECT_EQ(cellsOf(cross.clear.tsPos),
              std::vector<hPos>({{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}}))
        << "a colour-free piece fires as a cross; the column-clearer its row sweep meets fires too";
    EXPECT_EQ(cross.linePos, std::vector<hPos>({{1, 1}}));
    EXPECT_TRUE(cross.typeChanges.empty()) << "the cross is for this computation only";

    BoosterShot column = fire(booster::hammer, {2, 1}, g);
    EXPECT_EQ(cellsOf(column.clear.tsPos), std::vector<hPos>({{2, 0}, {2, 1}, {2, 2}})) << "its own prop fires";
}

TEST(Boosters, MonstersColourAndColumn) {
    const nodegame g = board(
        "pieces\n"
        "M 1 M\n"
        "2 3 2k 2w\n"
        "2 1 1 1 M");
    // The cell aimed at does not limit this shot: firing at (0,2) also hits the monsters at (2,2)
    // and (4,0).
    BoosterShot monsters = fire(booster::monsters, {0, 2}, g);
    EXPECT_EQ(cellsOf(monsters.clear.tsPos), std::vector<hPos>({{4, 0}, {0, 2}, {2, 2}}));
    for (const hPos& p : monsters.clear.tsPos) EXPECT_EQ(monsters.clear.mark(p), tsMarkBit::monsterShot);

    // The 2w at (3,1) sweeps row 1, which adds (1,1) but spares the key at (2,1). The monster at
    // (0,2) is hit because it lies directly above the target (0,1); those at (2,2) and (4,0) have
    // no target beside them and stay.
    BoosterShot colour = fire(booster::colour, {0, 0}, g);
    EXPECT_EQ(colour.linePos, std::vector<hPos>({{0, 0}, {0, 1}, {3, 1}})) << "every 2 but the key";
    EXPECT_EQ(colour.flights, colour.linePos);
    EXPECT_EQ(colour.lineType, 2);
    EXPECT_EQ(cellsOf(colour.clear.tsPos), std::vector<hPos>({{0, 0}, {0, 1}, {1, 1}, {3, 1}, {0, 2}}))
        << "the row-clearer among them fires, the monster above a target is hit; the key stays";

    const nodegame c = board(
        "pieces\n"
        ". . .\n"
        "1 2h 1\n"
        "1 2n 1\n"
        "1 3k 1\n"
        "ice\n"
        ". I1\n"
        ".\n"
        ".\n"
        ".");
    BoosterShot col = fire(booster::column, {1, 2}, c);
    EXPECT_EQ(col.linePos, std::vector<hPos>({{1, 1}, {1, 2}, {1, 3}})) << "pieces but the key, and bare ice";
    // Unlike the hammer's cross, this change is reported to the caller. The row prop added to the
    // 2h at (1,2) is what brings (0,2) and (2,2) into the cleared cells.
    ASSERT_EQ(col.typeChanges.size(), 1u);
    EXPECT_EQ(col.typeChanges[0].first, hPos(1, 2));
    EXPECT_EQ(col.typeChanges[0].second.bits, pieceBits::wide | pieceBits::hide) << "a column-clearer fires as a cross";
    EXPECT_EQ(cellsOf(col.clear.tsPos), std::vector<hPos>({{1, 1}, {0, 2}, {1, 2}, {2, 2}, {1, 3}}));

    const nodegame netted = board("pieces\n1 2nh 1");
    EXPECT_TRUE(fire(booster::column, {1, 0}, netted).typeChanges.empty()) << "a netted piece gets no row prop";
}

TEST(Boosters, RecolourWave) {
    const nodegame g = board("pieces\n1 2k 3 C 4 S1 4n\nice\n. . . . I1");
    scripted::Script s;
    // One value for each recoloured cell, in column order. Only the two values of 0.5 reach the
    // second formula and toss a coin, so two bits are enough.
    s.units = {0.1f, 0.5f, 0.5f, 0.39f};
    s.bits = {true, false};
    // A draw equal to the old colour is repeated, up to six draws: the first cell rejects 1 twice
    // and takes 2, while the 3 at column 2 draws 3 six times and keeps it. The last cell, a 4,
    // rejects 4 and takes 1.
    s.colours = {1, 1, 2, /**/ 3, 3, 3, 3, 3, 3, /**/ 5, /**/ 4, 1};
    RuleRandom rnd = s.random();
    auto wave = recolourWave(g, rnd);
    ASSERT_EQ(wave.size(), 4u) << "the key, the colour-free piece and the block stay";
    // Every cell lies on row 0, so the row terms vanish: column 2 waits 0.7 + 0.16 = 0.86 and
    // column 4 waits 1.3 - 0.32 = 0.98.
    struct Want { hPos cell; float delay; int colour; } want[] = {
        {{0, 0}, 0.9f, 2},                  // r < 0.4: 0.9 - 0.1 row
        {{2, 0}, 0.7f + 0.08f * 2, 3},      // the coin true: 0.7 - 0.07 row + 0.08 column; six draws of 3
        {{4, 0}, 1.3f - 0.08f * 4, 5},      // the coin false: 1.3 - 0.07 row - 0.08 column
        {{6, 0}, 0.9f, 1},                  // a netted piece is recoloured too
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(wave[i].cell, want[i].cell) << i;
        EXPECT_NEAR(wave[i].delay, want[i].delay, 1e-5) << i;
        EXPECT_EQ(wave[i].colour, want[i].colour) << i;
    }
    EXPECT_TRUE(s.units.empty() && s.bits.empty() && s.colours.empty()) << "every scripted draw used, no more";
}
