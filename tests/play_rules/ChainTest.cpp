// The chain: which cells join and leave, release validity, and the props merged along the chain.
#include "play/ChainModel.h"
#include "play/PropMerge.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// Pushes every cell of `path` in turn, as a finger visiting them would.
ChainModel drag(const nodegame& g, const std::vector<hPos>& path) {
    // Results of the pushes are ignored on purpose, since many paths contain cells that must be
    // refused; callers compare the chain that remains. A path through two plain bombs needs a coin
    // and so cannot use this helper.
    ChainModel chain;
    RuleRandom rnd = scripted::noRandom();
    for (const hPos& p : path) chain.pushPos(p, g, railNears(g), rnd);
    return chain;
}

// Turns positions into text such as "(0,0)(1,0)", so that a failed comparison prints both chains
// readably.
std::string cells(const std::vector<hPos>& v) {
    std::string s;
    for (const hPos& p : v) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

} // namespace

TEST(ChainPush, WhoJoinsAndWhenTheChainIsLongEnough) {
    struct Case {
        const char* name;
        const char* text;
        // `path` is what the finger visits and `chain` what must remain of it. A refused first
        // cell does not end the drag: with "2r 2 2" the chain simply starts at (1,0).
        std::vector<hPos> path;
        std::vector<hPos> chain;
        bool valid;
    } cases[] = {
        {"two of one colour are too few", "pieces\n2 2", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, false},
        {"two with a colour-free piece", "pieces\n2 C", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, true},
        {"two colour-free pieces", "pieces\nC C", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}, true},
        {"three always", "pieces\n2 2 2", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, true},
        {"another colour is refused", "pieces\n2 3 2", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}}, false},
        {"a roped first piece is refused", "pieces\n2r 2 2", {{0, 0}, {1, 0}}, {{1, 0}}, false},
        {"a roped later piece is refused", "pieces\n2 2r 2", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}}, false},
        {"keys and locks join their colour", "pieces\n2k 2 2l", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, true},
        {"a block never starts a chain", "pieces\nS1 2 2", {{0, 0}, {1, 0}}, {{1, 0}}, false},
        {"nor joins one of colour-free pieces", "pieces\nC M C", {{0, 0}, {1, 0}}, {{0, 0}}, false},
        {"a spider after colour-free pieces", "pieces\nC C X3", {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}}, true},
        {"only neighbours", "pieces\n2 1 2", {{0, 0}, {2, 0}}, {{0, 0}}, false},
        {"diagonal neighbours", "pieces\n3 2\n2 3", {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}, false},
        {"a rail closes the edge", "pieces\n2 2 2\nrails\nR", {{0, 0}, {1, 0}}, {{0, 0}}, false},
        {"a diagonal railed both ways round", "pieces\n3 2\n2 3\nrails\nRT", {{0, 0}, {1, 1}}, {{0, 0}}, false},
        {"a diagonal open one way round", "pieces\n3 2\n2 3\nrails\nR", {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}, false},
        {"off the board is nothing", "pieces\n2 2", {{-1, 0}, {0, 0}}, {{0, 0}}, false},
        {"a hole holds nothing", "tiles\n. o\npieces\n. 2", {{0, 0}}, {}, false},
    };
    for (const Case& c : cases) {
        const nodegame g = board(c.text);
        // In the rail cases R shuts (0,0) towards (1,0) and T shuts it towards (0,1). A diagonal
        // step needs just one of these two ways round, so R alone still lets (1,1) join while RT
        // refuses it.
        ChainModel chain = drag(g, c.path);
        EXPECT_EQ(cells(chain.linePos), cells(c.chain)) << c.name;
        EXPECT_EQ(chain.isValid(), c.valid) << c.name;
        // The three lists run parallel to linePos, one entry per cell, and a refused or removed
        // cell must leave them equally long.
        EXPECT_EQ(chain.linePiece.size(), chain.size()) << c.name;
        EXPECT_EQ(chain.lineCopy.size(), chain.size()) << c.name;
        EXPECT_EQ(chain.lineBits.size(), chain.size()) << c.name;
    }
}

TEST(ChainPush, GoingBackLoopsAndTheSameCell) {
    const nodegame g = board("pieces\n2 2 2\n2 2 2");
    RuleRandom rnd = scripted::noRandom();
    const NearFn near = railNears(g);

    ChainModel one;
    EXPECT_TRUE(one.pushPos({0, 0}, g, near, rnd));
    EXPECT_FALSE(one.pushPos({0, 0}, g, near, rnd)) << "touching the only cell again";

    ChainModel c = drag(g, {{0, 0}, {1, 0}});
    // Touching the cell before the head is how a finger goes back: it removes the head instead of
    // adding a cell, and (0,0) becomes the head again.
    auto back = c.pushPos({0, 0}, g, near, rnd);
    EXPECT_EQ(back.change, ChainModel::Change::popped);
    EXPECT_EQ(cells(c.linePos), cells({{0, 0}}));
    EXPECT_EQ(c.pushPos({0, 1}, g, near, rnd).change, ChainModel::Change::added) << "the chain goes on from A";
    EXPECT_EQ(cells(c.linePos), cells({{0, 0}, {0, 1}}));

    ChainModel loop = drag(g, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(loop.size(), 4u);
    // Both cells tried here are neighbours of the head at (0,1), so distance is not what refuses
    // them. Only (1,1), the cell before the head, would be accepted, as a step back.
    EXPECT_FALSE(loop.pushPos({0, 0}, g, near, rnd)) << "a chain never visits a cell twice";
    EXPECT_FALSE(loop.pushPos({1, 0}, g, near, rnd));
    EXPECT_EQ(loop.size(), 4u);
}

TEST(ChainPush, ColourFreePiecesLeaveTheColourOpen) {
    const nodegame g = board("pieces\n3\nC 2");
    RuleRandom rnd = scripted::noRandom();
    const NearFn near = railNears(g);
    ChainModel c;
    ASSERT_TRUE(c.pushPos({0, 0}, g, near, rnd));
    EXPECT_EQ(c.lineType, kinds::colourFree);
    ASSERT_TRUE(c.pushPos({1, 0}, g, near, rnd));
    EXPECT_EQ(c.lineType, 2) << "the first coloured piece fixes the colour";
    // (0,1) touches the head (1,0) diagonally and no rail is in the way, so its colour 3 is the
    // reason for the refusal.
    EXPECT_FALSE(c.pushPos({0, 1}, g, near, rnd));
    // A removal also converts to true, so this assertion passes although the chain gets shorter.
    ASSERT_TRUE(c.pushPos({0, 0}, g, near, rnd)); // back to the colour-free piece
    EXPECT_EQ(c.lineType, kinds::colourFree) << "only colour-free pieces left: open again";
    EXPECT_TRUE(c.pushPos({0, 1}, g, near, rnd));
    EXPECT_EQ(c.lineType, 3);
    EXPECT_EQ(c.lineCFul, 1);
}

TEST(ChainPush, CountersFollowTheBoardPieces) {
    const nodegame g = board("pieces\n2w 2h 2b C 2wh");
    ChainModel c;
    RuleRandom rnd = scripted::noRandom(); // W+H, WH+B, WHB+none, WHB+WH: no coin
    const NearFn near = railNears(g);
    for (int x = 0; x < 5; ++x) ASSERT_TRUE(c.pushPos({x, 0}, g, near, rnd)) << x;
    // The counters count the board's own pieces, not the merged copies: 2w and 2wh make two wide,
    // 2h and 2wh two hide.
    EXPECT_EQ(c.lineWide, 2);
    EXPECT_EQ(c.lineHide, 2);
    EXPECT_EQ(c.lineBomb, 1);
    EXPECT_EQ(c.lineCFul, 1);
    // Four removals for five cells, which leaves only the 2w at (0,0).
    for (int x = 4; x >= 1; --x) c.popShow();
    EXPECT_EQ(c.lineWide, 1);
    EXPECT_EQ(c.lineHide, 0);
    EXPECT_EQ(c.lineBomb, 0);
    EXPECT_EQ(c.lineCFul, 0);
    // This copy had given its prop to the 2h when that joined, so the removals must hand it back
    // and not just shorten the lists.
    EXPECT_EQ(c.lineCopy[0].bits & pieceBits::props, pieceBits::wide) << "the first copy gets its own prop back";
}

TEST(ChainPush, MovesSpentByARelease) {
    // A move is taken off only from 1 up to 187. Zero and negative counts stay as they are, and so
    // do 188 and above.
    struct Case { int before, after; } cases[] = {{1, 0}, {2, 1}, {187, 186}, {188, 188}, {999, 999}, {0, 0}, {-3, -3}};
    for (const Case& c : cases) EXPECT_EQ(movesAfterRelease(c.before), c.after) << c.before;
}

namespace {

// Other characters add nothing, so "-" in the table reads as no props.
uint32_t propsFrom(const std::string& s) {
    uint32_t p = 0;
    for (char ch : s) {
        if (ch == 'W') p |= pieceBits::wide;
        if (ch == 'H') p |= pieceBits::hide;
        if (ch == 'B') p |= pieceBits::bomb;
    }
    return p;
}

} // namespace

TEST(PropsMerge, TheWholeTable) {
    // Rows: the previous head's props; columns: the new piece's. "head/previous"; "?" = the coin.
    const char* cols[] = {"-", "W", "H", "B", "WH", "WB", "HB", "WHB"};
    // No prop is lost in a merge: the head takes up to three and the rest stay on the previous
    // piece. W with W makes two, so the head gets WH; WHB with W makes four, so the head keeps WHB
    // and one H stays behind. A new row must keep this sum.
    const std::map<std::string, std::vector<std::string>> table = {
        {"W", {"W/-", "WH/-", "WH/-", "WB/-", "WHB/-", "WHB/-", "WHB/-", "WHB/W"}},
        {"H", {"H/-", "WH/-", "WH/-", "HB/-", "WHB/-", "WHB/-", "WHB/-", "WHB/H"}},
        {"B", {"B/-", "WB/-", "HB/-", "?", "WHB/-", "WHB/-", "WHB/-", "WHB/B"}},
        {"WH", {"WH/-", "WHB/-", "WHB/-", "WHB/-", "WHB/H", "WHB/H", "WHB/H", "WHB/WH"}},
        {"WB", {"WB/-", "WHB/-", "WHB/-", "WHB/-", "WHB/W", "WHB/W", "WHB/W", "WHB/WB"}},
        {"HB", {"HB/-", "WHB/-", "WHB/-", "WHB/-", "WHB/H", "WHB/H", "WHB/H", "WHB/HB"}},
        {"WHB", {"WHB/-", "WHB/H", "WHB/H", "WHB/H", "WHB/WH", "WHB/WH", "WHB/WH", "WHB/WHB"}},
    };
    RuleRandom none = scripted::noRandom();
    for (const auto& [prev, row] : table) {
        for (int i = 0; i < 8; ++i) {
            // Only bomb with bomb tosses a coin, and the next test covers both outcomes. All other
            // pairs run with a source that expects no draw.
            if (row[i] == "?") continue;
            const std::string& want = row[i];
            const auto slash = want.find('/');
            PropPair got = mergeProps(propsFrom(prev), propsFrom(cols[i]), none);
            EXPECT_EQ(got.head, propsFrom(want.substr(0, slash))) << prev << " + " << cols[i];
            EXPECT_EQ(got.prev, propsFrom(want.substr(slash + 1))) << prev << " + " << cols[i];
        }
    }
    // Nothing on the previous head: the new piece keeps its own props, no coin is drawn.
    for (const char* n : cols) EXPECT_EQ(mergeProps(0, propsFrom(n), none), (PropPair{propsFrom(n), 0})) << n;
}

TEST(PropsMerge, TwoBombsGiveABombAndARandomLine) {
    scripted::Script s;
    // True adds the column prop to the bomb and false the row prop, in the order of the two calls
    // below.
    s.bits = {true, false};
    RuleRandom rnd = s.random();
    EXPECT_EQ(mergeProps(pieceBits::bomb, pieceBits::bomb, rnd), (PropPair{propsFrom("HB"), 0}));
    EXPECT_EQ(mergeProps(pieceBits::bomb, pieceBits::bomb, rnd), (PropPair{propsFrom("WB"), 0}));
}

TEST(PropsMerge, RowClearerIntoRowClearerAndBack) {
    const nodegame g = board("pieces\n2w 2w 2");
    RuleRandom rnd = scripted::noRandom();
    const NearFn near = railNears(g);
    ChainModel c;
    ASSERT_TRUE(c.pushPos({0, 0}, g, near, rnd));
    auto step = c.pushPos({1, 0}, g, near, rnd);
    ASSERT_EQ(step.change, ChainModel::Change::added);
    EXPECT_TRUE(step.merged);
    EXPECT_EQ(c.lineCopy[1].bits & pieceBits::props, propsFrom("WH")) << "the head carries a cross";
    EXPECT_EQ(c.lineCopy[0].bits & pieceBits::props, 0u);
    // The bits of the first cell still say wide although its copy has just passed the prop on, so
    // the two lists cannot stand in for each other.
    EXPECT_EQ(c.lineBits[0], lineBit::wide);
    EXPECT_EQ(c.lineBits[1], lineBit::wide | lineBit::hide);

    // The head's props travel on to a plain piece.
    ASSERT_TRUE(c.pushPos({2, 0}, g, near, rnd));
    EXPECT_EQ(c.lineCopy[2].bits & pieceBits::props, propsFrom("WH"));
    EXPECT_EQ(c.lineCopy[1].bits & pieceBits::props, 0u);

    // Stepping back from (2,0) undoes one merge only: the head at (1,0) gets its cross back, not
    // the single row prop of its board piece.
    auto back = c.pushPos({1, 0}, g, near, rnd);
    ASSERT_EQ(back.change, ChainModel::Change::popped);
    EXPECT_TRUE(back.restored);
    EXPECT_EQ(c.lineCopy[1].bits & pieceBits::props, propsFrom("WH"));
    // The second step back splits the cross again, and the first piece ends with the plain row
    // prop it started with.
    ASSERT_TRUE(c.pushPos({0, 0}, g, near, rnd).restored);
    EXPECT_EQ(c.lineCopy[0].bits & pieceBits::props, pieceBits::wide) << "going back restores the first piece";
    EXPECT_EQ(c.linePiece[0].bits, pieceBits::wide) << "board pieces never change";
}
