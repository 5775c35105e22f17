// The turn effects after a move: monsters spread, ropes hop, spiders count down and burst.
#include "play/TurnRules.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// Indexed by piece colour. With all entries zero, no colour lets its props turn into monsters.
const uint8_t noFlags[32] = {};

} // namespace

// The first four turns share one board and one state, so each call builds on the monster count and
// the pieces left by the call before it. Reordering them changes what every later expectation
// means.
TEST(TurnEffects, MonstersSpreadOnlyAfterAMoveThatDestroyedNone) {
    nodegame g = board(
        "pieces\n"
        "2n 2w 1\n"
        "M 2 2k 3");
    TurnState state;
    // Any draw from this source fails the test, so the turns that use it also check that no random
    // number is consumed.
    RuleRandom none = scripted::noRandom();

    TurnOutcome first = upExNode(g, state, noFlags, none);
    EXPECT_FALSE(first.newMonster) << "the count changed (from nothing): no spread";
    EXPECT_EQ(state.lastMonsters, 1);
    EXPECT_FALSE(first.animated) << "nothing to wait for: idle at once";

    scripted::Script s;
    s.nexts = {0};
    RuleRandom rnd = s.random();
    TurnOutcome second = upExNode(g, state, noFlags, rnd);
    ASSERT_TRUE(second.newMonster) << "same count as last time: one plain neighbour turns";
    EXPECT_EQ(*second.newMonster, hPos(1, 0)) << "the netted piece above is no prey";
    // The board is indexed row first: board[0][1] is hPos(1, 0).
    EXPECT_TRUE(g.board[0][1].saga.isMons());
    // The stored count includes the monster just made. Had it stayed at 1, the next turn would
    // find two monsters, take that for a change and skip the spread.
    EXPECT_EQ(state.lastMonsters, 2);
    EXPECT_TRUE(second.animated);

    // Now the only neighbours are a key, a net and a row-clearer: no prey unless the colour's flag
    // lets props turn too.
    TurnOutcome third = upExNode(g, state, noFlags, none);
    // The plain 1 at (2,1) lies diagonally from the monster at (1,0) and is still no prey:
    // monsters reach only along rows and columns.
    EXPECT_FALSE(third.newMonster);
    uint8_t flags[32] = {};
    flags[2] = 1;
    // rnd reads the script through a pointer, so refilling the queue is enough to feed it again.
    s.nexts = {0};
    TurnOutcome fourth = upExNode(g, state, flags, rnd);
    ASSERT_TRUE(fourth.newMonster);
    EXPECT_EQ(*fourth.newMonster, hPos(1, 1));

    // A move that destroyed a monster: no spread this turn, the next one may.
    nodegame h = board("pieces\nM 2 M 2");
    TurnState two;
    // Three remembered against two on the board stands for one destroyed. The first call only
    // stores 2; the second finds the counts equal and spreads.
    two.lastMonsters = 3;
    EXPECT_FALSE(upExNode(h, two, noFlags, none).newMonster);
    EXPECT_EQ(two.lastMonsters, 2);
    s.nexts = {1};
    TurnOutcome next = upExNode(h, two, noFlags, rnd);
    ASSERT_TRUE(next.newMonster);
    EXPECT_EQ(*next.newMonster, hPos(3, 0)) << "prey (1,0) and (3,0), the second drawn";
}

TEST(TurnEffects, ASpiderAtOneBurstsAndNetsItsNeighbours) {
    struct Case { bool coin; std::size_t nets; } cases[] = {{false, 3}, {true, 2}};
    for (const Case& c : cases) {
        nodegame g = board(
            "pieces\n"
            "2 2 2\n"
            "2 X1 2k\n"
            "3 2n 2");
        TurnState state;
        scripted::Script s;
        s.bits = {c.coin};
        // Each pick is removed from the list and the rest keep their order: 0 takes (0,0), 2 then
        // takes (0,2) from the remaining five, and 0 takes (2,0).
        s.nexts = {0, 2, 0};
        RuleRandom rnd = s.random();
        TurnOutcome out = upExNode(g, state, noFlags, rnd);
        ASSERT_EQ(out.bursts.size(), 1u);
        EXPECT_EQ(out.bursts[0].spider, hPos(1, 1));
        EXPECT_EQ(g.board[1][1].saga.kind, 0) << "the spider is gone";
        // Candidates in keypad order: (0,0) (2,0) (0,1) (0,2) (1,2) (2,2); not the net or the key.
        std::vector<hPos> want = {{0, 0}, {0, 2}, {2, 0}};
        // The nets are listed in the order drawn, so the two-net case expects the first two of the
        // three.
        want.resize(c.nets);
        EXPECT_EQ(out.bursts[0].netted, want) << "coin " << c.coin;
        for (const hPos& p : want) EXPECT_TRUE(g.cell(p).saga.isNets()) << p.x << "," << p.y;
        EXPECT_TRUE(out.animated);
    }

    nodegame counting = board("pieces\nX3 1");
    TurnState state;
    RuleRandom none = scripted::noRandom();
    TurnOutcome out = upExNode(counting, state, noFlags, none);
    ASSERT_EQ(out.countdowns.size(), 1u);
    EXPECT_EQ(out.countdowns[0].value, 2);
    // The spider's remaining count is kept in bits: X3 becomes 2, and there is no burst and no
    // draw.
    EXPECT_EQ(counting.board[0][0].saga.bits, 2u);
    EXPECT_TRUE(out.bursts.empty());
}

TEST(TurnEffects, RopesHopAndASpiderSeesTheNewOnes) {
    nodegame g = board(
        "pieces\n"
        "2 2 2\n"
        "2 X1 2k\n"
        "2r 2n 2");
    TurnState state;
    scripted::Script s;
    // Ropes: piece 2 of the collected list (2,0) fits; the rope it replaces is the only one.
    // Spider: 3 nets; candidates (0,0) (0,1) (0,2) (1,2) (2,2) - (0,0) let go, (2,0) now roped.
    s.nexts = {2, 0, 0, 2, 0};
    s.bits = {false};
    RuleRandom rnd = s.random();
    TurnOutcome out = upExNode(g, state, noFlags, rnd);
    // The first draw, 2, indexes a list that still holds the roped (0,0) and the netted (1,0),
    // which is why it lands on (2,0). The second draw, 0, picks the old rope to release.
    EXPECT_EQ(out.ropeOn, std::vector<hPos>({{2, 0}}));
    EXPECT_EQ(out.ropeOff, std::vector<hPos>({{0, 0}}));
    EXPECT_TRUE(g.board[0][2].saga.isRope());
    ASSERT_EQ(out.bursts.size(), 1u);
    // Ropes must move before spiders burst, or (0,0) would still be roped and (2,0) still free.
    // From the five candidates, 0 takes (0,0), 2 takes (1,2) from the remaining four, and 0 takes
    // (0,1).
    EXPECT_EQ(out.bursts[0].netted, std::vector<hPos>({{0, 0}, {1, 2}, {0, 1}}));
    EXPECT_TRUE(g.board[0][0].saga.isNets());
    EXPECT_FALSE(g.board[0][0].saga.isRope());
    // All five draws are used: two for the rope, three for the nets.
    EXPECT_TRUE(s.nexts.empty());
}

TEST(TurnEffects, ARopeFoundOnlyAtTheFifteenthDrawIsNotTaken) {
    // A fit at draw 14 costs one more draw to choose the rope it replaces, 15 in all. A fit at
    // draw 15 is passed over, and the search runs on to 62 * 15 = 930 draws.
    struct Case { int fitAt; bool taken; int draws; } cases[] = {{14, true, 15}, {15, false, 62 * 15}};
    for (const Case& c : cases) {
        nodegame g = board("pieces\n2r 2");
        TurnState state;
        int calls = 0;
        RuleRandom rnd = scripted::noRandom();
        // The counter runs on through the whole turn, so the plain piece is offered exactly once.
        // Only next is replaced; the other draws still fail the test.
        rnd.next = [&] { return ++calls == c.fitAt ? 1 : 0; }; // 0 is the roped piece, 1 the plain one
        TurnOutcome out = upExNode(g, state, noFlags, rnd);
        EXPECT_EQ(calls, c.draws) << c.fitAt;
        EXPECT_EQ(!out.ropeOn.empty(), c.taken) << c.fitAt;
        EXPECT_EQ(g.board[0][1].saga.isRope(), c.taken) << c.fitAt;
        EXPECT_EQ(g.board[0][0].saga.isRope(), !c.taken) << "the rope count stays";
        // This holds in both cases, even when no rope moved.
        EXPECT_TRUE(out.animated);
    }
}

TEST(TurnEffects, NothingToDo) {
    nodegame blocks = board("pieces\nM X2 S1");
    TurnState state;
    // This matches the one monster on the board, so a changed count is not what stops the spread
    // here.
    state.lastMonsters = 1;
    RuleRandom none = scripted::noRandom();
    TurnOutcome out = upExNode(blocks, state, noFlags, none);
    EXPECT_TRUE(out.noColour) << "no coloured piece: idle at once";
    EXPECT_EQ(state.lastMonsters, 1);
    EXPECT_EQ(blocks.board[0][1].saga.bits, 2u) << "the spider did not count down";

    nodegame plain = board("pieces\n1 2 3");
    // The same state is reused: the remembered count of 1 drops to 0 on a board without monsters.
    out = upExNode(plain, state, noFlags, none);
    EXPECT_FALSE(out.noColour);
    EXPECT_FALSE(out.animated);
    EXPECT_EQ(state.lastMonsters, 0);
}
