// The removal: multiplier, scoring through the level counters, keys and locks, what a hit does to
// each cell, the goal an item flies to, the recount and the goal countdown.
#include "board/nodecont.h"
#include "play/ChainModel.h"
#include "play/ClearSet.h"
#include "play/RemovalRules.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// A released chain on a board copy, removed with hits played on that copy.
struct Removal {
    // This copy is changed by the hits, so after construction it shows the board after the
    // removal, while `chain` and `cs` still describe the state before it.
    nodegame g;
    ChainModel chain;
    ClearSet cs;
    nodecont counters;
    RemovalOutcome out;
    std::vector<std::string> log; // "fly piece (x,y)", "hit ice (x,y)"

    // The order matters: the chain and the clear set are worked out on the untouched board, and
    // the removal runs last because its hits empty cells in `g`. The same `counters` go to
    // boardHits and to removerByTsPos, so whatever either one counts ends up in one place.
    Removal(const char* text, const std::vector<hPos>& path, int moves = 20, int addMoves = 0, bool isOver = false)
        : g(board(text)) {
        RuleRandom rnd = scripted::noRandom();
        for (const hPos& p : path) EXPECT_TRUE(chain.pushPos(p, g, railNears(g), rnd));
        cs = resetTsPos(g, chain, false, railNears(g));
        RemovalHits sim = boardHits(g, counters);
        RemovalHits hits;
        hits.fly = [this](const hPos& p, HitLayer l) { log.push_back("fly " + name(p, l)); };
        // Wraps the board's own hit: the log line is written first, then the call is passed on and
        // its result returned, so the removal sees the real outcome. `fly` above just logs and
        // leaves the board alone.
        hits.hit = [this, sim](const hPos& p, HitLayer l) {
            log.push_back("hit " + name(p, l));
            return sim.hit(p, l);
        };
        out = removerByTsPos(g, chain.linePos, cs, moves, addMoves, isOver, counters, hits);
    }

    static std::string name(const hPos& p, HitLayer l) {
        return std::string(l == HitLayer::piece ? "piece" : "ice") + " (" + std::to_string(p.x) + "," +
               std::to_string(p.y) + ")";
    }
};

} // namespace

// The sum is 18 for the chain and 3 * 38 = 114 for the pieces, 132 together. The piece of colour 1
// at (3,0) is outside the clear set and must survive.
TEST(Removal, ThreeOfColourTwoScore132) {
    Removal r("pieces\n2 2 2 1", {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(r.out.rcont, (RcontArgs{3, 3}));
    EXPECT_EQ(r.counters.score, 132) << "4*3 + 2*3 from the chain, then 38 for each piece at 1.0";
    EXPECT_EQ(r.counters.tagCount[2], 3);
    EXPECT_EQ(r.counters.bonusRate, 1.0f) << "the multiplier is back at rest";
    EXPECT_FALSE(r.out.propSound);
    EXPECT_TRUE(r.out.propParts.empty());
    for (int x = 0; x < 3; ++x) EXPECT_EQ(r.g.board[0][x].saga.kind, 0) << x;
    EXPECT_EQ(r.g.board[0][3].saga.kind, 1);
    const std::vector<std::string> want = {"fly piece (0,0)", "hit piece (0,0)", "fly piece (1,0)",
                                           "hit piece (1,0)", "fly piece (2,0)", "hit piece (2,0)"};
    EXPECT_EQ(r.log, want) << "each piece flies to its goal before it is hit";
}

TEST(Removal, MultiplierDuringPlayAndBonusTime) {
    struct Case { int n, t, moves, addMoves; bool isOver; RcontArgs want; const char* why; } cases[] = {
        {10, 10, 3, 5, false, {9, 9}, "5 bought, 3 left: k = 0.96"},
        {3, 3, 20, 0, false, {3, 3}, "no moves bought"},
        {7, 12, 5, 5, false, {7, 12}, "no more bought than left"},
        {10, 20, 0, 40, false, {5, 10}, "k never below 0.5"},
        {4, 6, 0, 10, false, {3, 4}, "k = 0.8"},
        {9, 9, 5, 0, true, {10, 15}, "bonus time, none bought: 0.5 m + 7.5 and m + 10"},
        {9, 9, 0, 0, true, {6, 10}, "bonus time with no moves"},
        {9, 9, 3, 5, true, {3, 5}, "bought more than left: k = 0.9"},
        {9, 9, 0, 20, true, {2, 3}, "k = 0: 0.5 * 4 and 0.6 * 6"},
        {9, 9, 5, 5, true, {6, 10}, "bought as many as left"},
    };
    for (const Case& c : cases) EXPECT_EQ(rcontArgs(c.n, c.t, c.moves, c.addMoves, c.isOver), c.want) << c.why;
}

// Keys and locks go in pairs: two keys and one lock make one pair, and the first key in chain
// order is the one used. They are not in the clear set, so the removal handles them apart from it.
TEST(Removal, TwoKeysAndOneLockRemoveOneKeyAndTheLock) {
    Removal r("pieces\n2k 2k 2l", {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(r.out.keysLocks, std::vector<hPos>({{0, 0}, {2, 0}}));
    EXPECT_EQ(r.g.board[0][0].saga.kind, 0);
    EXPECT_TRUE(r.g.board[0][1].saga.isKeys()) << "the second key stays";
    EXPECT_EQ(r.g.board[0][2].saga.kind, 0);
    EXPECT_EQ(r.counters.tagCount[tags::key], 1);
    EXPECT_EQ(r.counters.tagCount[2], 1) << "a lock counts as its colour";
    // The chain part counts the three cells dragged, although just two of them are removed: 18 +
    // 102 + 201 = 321.
    EXPECT_EQ(r.counters.score, 18 + 102 + 201) << "chain 4*3 + 2*3, key 64+38, lock 163+38";
    const std::vector<std::string> want = {"fly piece (0,0)", "hit piece (0,0)", "hit piece (2,0)"};
    EXPECT_EQ(r.log, want) << "only keys fly; the clear set leaves keys and locks alone";
}

// Within a cell the piece is handled before the ice, and the ice is hit only when nothing is left
// above it: the S2 block drops to S1 and the layer under it stays whole.
TEST(Removal, WhatAHitDoesToEachCell) {
    struct Case { const char* why; const char* text; std::vector<hPos> path; std::vector<std::string> log; const char* after; } cases[] = {
        {"a piece on ice takes one ice layer with it", "pieces\n2 2 2\nice\n. . I2", {{0, 0}, {1, 0}, {2, 0}},
         {"fly piece (0,0)", "hit piece (0,0)", "fly piece (1,0)", "hit piece (1,0)", "fly piece (2,0)", "hit piece (2,0)",
          "fly ice (2,0)", "hit ice (2,0)"},
         "tiles\no o o\nice\n. . I1"},
        {"a block on ice loses a hit point and leaves the ice", "pieces\n2 2 2 S2\nice\n. . . I1", {{0, 0}, {1, 0}, {2, 0}},
         {"fly piece (0,0)", "hit piece (0,0)", "fly piece (1,0)", "hit piece (1,0)", "fly piece (2,0)", "hit piece (2,0)",
          "fly piece (3,0)", "hit piece (3,0)"},
         "pieces\n. . . S1\nice\n. . . I1"},
        {"a netted piece loses its net and props and stays", "pieces\n2w 2 2 3nh", {{0, 0}, {1, 0}, {2, 0}},
         {"fly piece (0,0)", "hit piece (0,0)", "fly piece (1,0)", "hit piece (1,0)", "fly piece (2,0)", "hit piece (2,0)",
          "fly piece (3,0)", "hit piece (3,0)"},
         "pieces\n. . . 3"},
        {"swept bare ice is hit, an empty cell is not", "pieces\n2w 2 2 . .\nice\n. . . I1", {{0, 0}, {1, 0}, {2, 0}},
         {"fly piece (0,0)", "hit piece (0,0)", "fly piece (1,0)", "hit piece (1,0)", "fly piece (2,0)", "hit piece (2,0)",
          "fly ice (3,0)", "hit ice (3,0)"},
         "tiles\no o o o o"},
    };
    for (const Case& c : cases) {
        Removal r(c.text, c.path);
        EXPECT_EQ(r.log, c.log) << c.why;
        // The expected board is written in the same notation as the start. Colours, flags and ice
        // layers are compared for the seven cells of row 0, the only row these cases use.
        const nodegame want = board(c.after);
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(r.g.board[0][x].saga.kind, want.board[0][x].saga.kind) << c.why << " x " << x;
            EXPECT_EQ(r.g.board[0][x].saga.bits, want.board[0][x].saga.bits) << c.why << " x " << x;
            EXPECT_EQ(r.g.board[0][x].ices.bits, want.board[0][x].ices.bits) << c.why << " x " << x;
        }
    }
    Removal netted("pieces\n2w 2 2 3nh", {{0, 0}, {1, 0}, {2, 0}});
    EXPECT_EQ(netted.counters.tagCount[tags::nets], 1);
    EXPECT_EQ(netted.counters.tagCount[3], 0) << "a netted piece counts as a net only";
    EXPECT_TRUE(netted.out.propSound) << "a row prop fired";
    // The net keeps the piece on the board but does not stop its prop from firing, so (3,0) is
    // listed even though the cell is not emptied.
    EXPECT_EQ(netted.out.propParts, std::vector<hPos>({{2, 0}, {3, 0}})) << "the head's row prop and the netted piece's column prop";
}

// hitType changes its argument in place and returns true when nothing is left. For kinds 7 and 8
// the bits are a count that falls by one a hit, and the item goes when 1 is hit. For a netted
// colour piece they are flags, stripped together: 0x170 becomes 0 and the piece stays. An empty
// cell reports true, and kind 13 comes back unchanged.
TEST(Removal, HitTypeMirrorsTheNodesRemover) {
    struct Case { nodetype before; bool gone; nodetype after; } cases[] = {
        {{2, 0}, true, {}},
        {{2, 0x170}, false, {2, 0}},
        {{6, 0x80}, true, {}},
        {{8, 2}, false, {8, 1}},
        {{8, 1}, true, {}},
        {{7, 3}, false, {7, 2}},
        {{7, 1}, true, {}},
        {{10, 4}, true, {}},
        {{12, 0}, true, {}},
        {{0, 0}, true, {}},
        {{13, 0xF0}, false, {13, 0xF0}},
    };
    for (const Case& c : cases) {
        nodetype t = c.before;
        EXPECT_EQ(hitType(t), c.gone) << c.before.kind << "/" << c.before.bits;
        EXPECT_EQ(t.kind, c.after.kind) << c.before.kind << "/" << c.before.bits;
        EXPECT_EQ(t.bits, c.after.bits) << c.before.kind << "/" << c.before.bits;
    }
}

// The result is a position in `goals`, not a tag, and -1 means no goal. Position 0 is a valid
// answer, so a caller must not test the result as true or false. For {2, 0x40} the matching goals
// are at 0, 1 and 4, and the last one wins.
TEST(Removal, TheGoalAnItemFliesTo) {
    nodecont c;
    const std::vector<int> goals = {2, tags::bomb, tags::nets, tags::ice, 24};
    struct Case { nodetype t; int want; const char* why; } cases[] = {
        {{2, 0}, 0, "one category"},
        {{3, 0}, -1, "no goal for colour 3"},
        {{3, 0x100}, 2, "a netted piece: its net goal"},
        {{2, 0x40}, 4, "colour 2, bomb, bomb of colour 2: the last with a goal"},
        {{3, 0x40}, 1, "colour 3, bomb, bomb of colour 3: the bomb goal"},
        {{8, 1}, 3, "ice"},
        {{2, 0x04}, -1, "a key and no key goal"},
    };
    for (const Case& k : cases) EXPECT_EQ(isTagetByType(k.t, goals, c), k.want) << k.why;
    const std::vector<int> colourOnly = {3};
    EXPECT_EQ(isTagetByType({3, 0x100}, colourOnly, c), -1) << "a netted piece never flies to its colour";

    const nodegame g = board("pieces\n2 . 3 .\nice\n. I1 I1");
    EXPECT_EQ(isTagetByPos(g, {1, 0}, goals, c), 3) << "an empty cell with ice";
    EXPECT_EQ(isTagetByPos(g, {2, 0}, goals, c), -1) << "the piece decides, not the ice under it";
    EXPECT_EQ(isTagetByPos(g, {3, 0}, goals, c), -1);
}

TEST(Removal, RecountRaisesGoalsTheBoardCannotMeet) {
    __vesk__::hArray<int, 9> census;
    // The assignment of 0 clears the array before single entries are set; the entries not named
    // below must read as none on the board.
    census = 0;
    census[1] = 6; // ice layers
    census[5] = 2; // keys
    uint8_t flags[32] = {};
    int32_t tagNum[32] = {};
    flags[tags::ice] = 1;
    tagNum[tags::ice] = 10;
    tagNum[tags::key] = 5; // flag off: left alone
    flags[tags::monster] = 1; // on, but no monster goal
    int counts[32] = {};
    // Ice: 10 wanted and none counted leaves 10 to go, but the board holds 6, so the count is
    // raised to 10 - 6 = 4. The key goal would be short in the same way, 5 wanted with 2 on the
    // board, but its flag is off.
    chick_gettypecount(census, flags, tagNum, counts);
    EXPECT_EQ(counts[tags::ice], 4) << "6 remain on a board holding 6";
    EXPECT_EQ(counts[tags::key], 0);
    EXPECT_EQ(counts[tags::monster], 0);
    // With 5 counted, 5 remain and 6 are available. The count must not be pulled back to 4: the
    // recount raises counts and does not lower them.
    counts[tags::ice] = 5;
    chick_gettypecount(census, flags, tagNum, counts);
    EXPECT_EQ(counts[tags::ice], 5) << "5 to go, 6 on the board";
}

// The second argument of step is the total counted so far, not an increase. Passing 5 ten times
// therefore keeps the target at 8 - 5 = 3, and `animated` walks down to it and stops.
TEST(Removal, GoalCountsDownAfterAPause) {
    GoalTrack g = GoalTrack::make(2, 8, 0);
    EXPECT_EQ(g.step(0.1f, 0), GoalTrack::Event::none);
    // The count drops by 5 at once (8 to go, 3 left): four quiet passes, then one step a pass.
    std::vector<GoalTrack::Event> events;
    std::vector<int> shown;
    for (int i = 0; i < 10; ++i) {
        events.push_back(g.step(0.1f, 5));
        shown.push_back(g.animated);
    }
    EXPECT_EQ(shown, std::vector<int>({8, 8, 8, 8, 7, 6, 5, 4, 3, 3}));
    EXPECT_EQ(events[3], GoalTrack::Event::none);
    EXPECT_EQ(events[4], GoalTrack::Event::counted);
    EXPECT_EQ(events[8], GoalTrack::Event::counted);
    EXPECT_EQ(g.shown, 3) << "the shown count follows once they meet";
    EXPECT_EQ(events[9], GoalTrack::Event::none);

    // Nine counted against a goal of 8 takes the remainder to -1, which is why the last check
    // allows values below zero. Twenty passes leave room for the pause, the last steps and several
    // idle passes, in which a repeated done event would show up.
    int dones = 0;
    for (int i = 0; i < 20; ++i) dones += g.step(0.1f, 9) == GoalTrack::Event::done ? 1 : 0;
    EXPECT_EQ(dones, 1) << "the done mark shows once";
    EXPECT_LE(g.shown, 0);
}
