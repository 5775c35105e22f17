// The clear set: seeds, colour wipes, bombs, line sweeps and their conversions, blocks and spiders
// next to the chain, the preview lists and the prop effects.
#include "play/ChainModel.h"
#include "play/ClearSet.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// The lowest `rows` rows of a cell set, top row first, 'X' in the set: compared with a picture.
std::string picture(const std::set<hPos>& s, int rows) {
    // Row 0 is the bottom of the board, so the loop runs down from rows - 1 to print the highest
    // row first. Cells at or above `rows` are left out of the text: a set that reaches higher than
    // the picture shows would still compare equal, so pass enough rows for the board in hand.
    std::string out;
    for (int y = rows - 1; y >= 0; --y) {
        for (int x = 0; x < 7; ++x) {
            out += s.count(hPos(x, y)) ? 'X' : '.';
            if (x < 6) out += ' ';
        }
        out += '\n';
    }
    return out;
}

// Path order matters: the last cell pushed becomes the chain's head, and that is where the props
// of the earlier pieces fire. The check is a non-fatal EXPECT, so after a refused cell the rest of
// the path is still pushed and the clear set is worked out from a shorter chain; read the first
// failure first.
ChainModel drag(const nodegame& g, const std::vector<hPos>& path, RuleRandom rnd = scripted::noRandom()) {
    ChainModel chain;
    for (const hPos& p : path) EXPECT_TRUE(chain.pushPos(p, g, railNears(g), rnd)) << p.x << "," << p.y;
    return chain;
}

// The rails are read from the same board for the drag and for the clear set, so both stages agree
// on which neighbours are cut off. Spiders stay out unless a test asks for them.
ClearSet clearOf(const nodegame& g, const std::vector<hPos>& path, bool spiders = false) {
    return resetTsPos(g, drag(g, path), spiders, railNears(g));
}

// Used as a path from left to right, which makes (2,0) the head; a prop written at (0,0) or (1,0)
// is therefore expected to act from (2,0).
const std::vector<hPos> row0 = {{0, 0}, {1, 0}, {2, 0}};

} // namespace

TEST(ClearSet, PlainChainClearsItsCells) {
    const nodegame g = board("pieces\n2 2 2 1");
    ClearSet cs = clearOf(g, row0);
    EXPECT_EQ(picture(cs.tsPos, 1), "X X X . . . .\n");
    // The mark is compared whole, not masked, so a stray prop bit on a plain piece would fail here
    // as well.
    for (const hPos& p : row0) EXPECT_EQ(cs.mark(p), tsMarkBit::hit);
    EXPECT_TRUE(cs.tsProp.empty());
    EXPECT_TRUE(cs.tsColors.empty());
    EXPECT_TRUE(propEffectCells(cs).empty());
    EXPECT_TRUE(resetTsPos(g, ChainModel(), false, railNears(g)).empty()) << "no chain, no clear set";
}

// The prop at (0,0) moves to the head (2,0) and sweeps row 0. That sweep meets the row prop at
// (5,0) and turns 0x10 into 0x20, so (5,0) clears column 5 from y 0 to 2 instead of clearing row 0
// a second time.
TEST(ClearSet, RowClearerConvertsAnotherIntoAColumnClearer) {
    const nodegame g = board(
        "pieces\n"
        "1 1 1 1 1 4 1\n"
        "1 1 1 1 1 1 1\n"
        "2w 2 2 3 1 4w 1");
    ClearSet cs = clearOf(g, row0);
    EXPECT_EQ(picture(cs.tsPos, 3),
              ". . . . . X .\n"
              ". . . . . X .\n"
              "X X X X X X X\n");
    EXPECT_EQ(cs.sweptRows, std::vector<int>({0}));
    EXPECT_EQ(cs.sweptCols, std::vector<int>({5}));
    ASSERT_TRUE(cs.copyType.count({5, 0}));
    EXPECT_EQ(cs.copyType.at({5, 0}).bits & pieceBits::props, pieceBits::hide) << "its copy shows the new prop";
    // The conversion changes the prop bits and keeps the colour: the copy is still kind 4.
    EXPECT_EQ(cs.copyType.at({5, 0}).kind, 4);
    // The mask 0x70 covers the three prop bits 0x10, 0x20 and 0x40, leaving other mark bits out of
    // the comparison.
    EXPECT_EQ(cs.mark({5, 0}) & 0x70, 0x20);
    EXPECT_EQ(cs.mark({2, 0}) & 0x70, 0x10) << "the chain's head carries the row prop";
}

// Row 0 turns (3,0) and (5,0) into column props. Column 3 then runs up into (3,1), whose row prop
// crosses that line and so keeps its direction; it sweeps row 1, which converts (0,1) and (6,1).
// That gives columns 3 and 5 from row 0, 0 and 6 from row 1, and 2 from the head's cross.
TEST(ClearSet, TheSameRowIsNeverSweptTwice) {
    // The head fires a cross; three more row props lie in rows 0 and 1; all of them turn into
    // column props when their row is swept, and every column they stand in is swept once.
    const nodegame g = board(
        "pieces\n"
        "1 1 1 1 1 1 1\n"
        "5w 1 1 3w 1 1 1w\n"
        "2w 2w 2 3w 1 4w 1");
    ClearSet cs = clearOf(g, row0);
    EXPECT_EQ(cs.sweptRows, std::vector<int>({0, 1})) << "rows in the order swept, each once";
    // Sorting drops the order of the column sweeps from the check but keeps duplicates, so a
    // column swept twice would still make the vectors differ.
    std::vector<int> cols = cs.sweptCols;
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, std::vector<int>({0, 2, 3, 5, 6}));
    EXPECT_EQ(picture(cs.tsPos, 3),
              "X . X X . X X\n"
              "X X X X X X X\n"
              "X X X X X X X\n");
    for (hPos p : {hPos(3, 0), hPos(5, 0), hPos(0, 1), hPos(6, 1)})
        EXPECT_EQ(cs.mark(p) & 0x70, 0x20) << p.x << "," << p.y;
    EXPECT_EQ(cs.mark({3, 1}) & 0x70, 0x10) << "swept along its column first: its row (1) was already done";
}

// Colour-free pieces are written C. In the first case the wipe of colour 3 reaches (4,0), (0,1)
// and the netted (5,1) but passes over the key at (2,1). In the second the bare ice at (2,0) is
// cleared too, and the recorded value is 6, which is not one of the colours 1 to 5. In the third
// the bomb fires from the head (2,0), touches the C at (1,1), and that adds the 2s at (0,1) and
// (5,0), far outside the blast.
TEST(ClearSet, ColourFreeWipes) {
    struct Case { const char* name; const char* text; std::vector<hPos> path; const char* want; std::vector<int> colours; } cases[] = {
        {"one colour-free and two of colour 3 wipe colour 3",
         "pieces\n"
         "3 1 3k 2 . 3n\n"
         "C 3 3 1 3 2",
         row0,
         "X . . . . X .\n"
         "X X X . X . .\n",
         {3}},
        {"two colour-free pieces wipe everything but keys and locks",
         "tiles\n"
         "o o o o o o\n"
         "o o o o o .\n"
         "pieces\n"
         "C C 2 3k 4l\n"
         "1 S2 . X3\n"
         "ice\n"
         ". . I1",
         {{0, 1}, {1, 1}},
         "X X X . . . .\n"
         "X X X X . . .\n",
         {6}},
        {"a bomb next to a colour-free piece: that piece wipes the bomb's colour",
         "pieces\n"
         "2 C 4 4 . 3\n"
         "2b 2 2 1 4 2",
         row0,
         "X X X X . . .\n"
         "X X X X . X .\n",
         {2}},
        {"a colour-free piece in a chain of two wipes its partner's colour",
         "pieces\n"
         "1 1 . 5\n"
         "C 5 . 1",
         {{0, 0}, {1, 0}},
         ". . . X . . .\n"
         "X X . . . . .\n",
         {5}},
    };
    for (const Case& c : cases) {
        const nodegame g = board(c.text);
        ClearSet cs = clearOf(g, c.path);
        EXPECT_EQ(picture(cs.tsPos, 2), c.want) << c.name;
        EXPECT_EQ(std::vector<int>(cs.tsColors.begin(), cs.tsColors.end()), c.colours) << c.name;
        // A colour waits in tsColorsTodo until its wipe is carried out. Both this queue and tsProp
        // must be drained when resetTsPos returns, since a leftover entry would be a clear that
        // was asked for and not applied.
        EXPECT_TRUE(cs.tsColorsTodo.empty()) << c.name;
        EXPECT_TRUE(cs.tsProp.empty()) << c.name;
    }
}

// The preview is a vector, so its order is part of the result: bottom row first, left to right
// within a row.
TEST(ClearSet, PreviewOfTheWipedColour) {
    const nodegame one = board(
        "pieces\n"
        "3 1 3k 2 . 3n\n"
        "C 3 3 1 3 2");
    ClearSet cs = clearOf(one, row0);
    // The chain's own 3s at (1,0) and (2,0) are listed, while the colour-free piece at (0,0) that
    // causes the wipe is not.
    std::vector<hPos> want = {{1, 0}, {2, 0}, {4, 0}, {0, 1}, {5, 1}};
    EXPECT_EQ(colourWipedCells(one, cs), want) << "pieces of colour 3, the key left out";

    const nodegame all = board(
        "pieces\n"
        "C C 2 3k 4l .\n"
        "1 S2 . X3 M C\n"
        "ice\n"
        ". . I1");
    ClearSet everything = clearOf(all, {{0, 1}, {1, 1}});
    // Missing from the list are the colour-free pieces, including (5,0) outside the chain, the
    // key, the lock and the bare ice at (2,0). The preview is thus narrower than the clear set,
    // which takes bare ice in a full wipe.
    want = {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {2, 1}};
    EXPECT_EQ(colourWipedCells(all, everything), want) << "colour pieces, blocks, spiders, monsters";
}

// In the first case the T rail lies between (2,0) and (2,1), so the monster above the head is
// spared while the blocks at (0,1) and (3,0) are hit. In the second the only block stands above
// the netted (0,0), and the other two chain pieces do not touch it.
TEST(ClearSet, BlocksAndMonstersNextToTheChain) {
    struct Case { const char* name; const char* text; const char* want; } cases[] = {
        {"above and beside, not across a rail", "pieces\nS1 . M\n2 2 2 S3\nrails\n. . T",
         "X . . . . . .\n"
         "X X X X . . .\n"},
        {"a netted chain piece hits nothing around it", "pieces\nS1 . .\n2n 2 2",
         ". . . . . . .\n"
         "X X X . . . .\n"},
        {"diagonals do not count", "pieces\n. . . S1\n2 2 2 .",
         ". . . . . . .\n"
         "X X X . . . .\n"},
    };
    for (const Case& c : cases) {
        const nodegame g = board(c.text);
        EXPECT_EQ(picture(clearOf(g, row0).tsPos, 2), c.want) << c.name;
    }
}

// The spiders at (3,1) and (4,0) do not touch the chain; they touch the block at (3,0), which the
// chain adds to the set. Spiders must therefore be looked for after the blocks have joined. X5 at
// (5,1) has no neighbour in the set apart from a diagonal one and stays.
TEST(ClearSet, SpidersNextToTheSetOnlyWithTheirFlag) {
    const nodegame g = board(
        "pieces\n"
        "X2 . . X1 . X5\n"
        "2 2 2 S1 X3 .");
    ClearSet on = clearOf(g, row0, true);
    EXPECT_EQ(picture(on.tsPos, 2),
              "X . . X . . .\n"
              "X X X X X . .\n");
    for (hPos p : {hPos(0, 1), hPos(3, 1), hPos(4, 0)}) EXPECT_EQ(on.mark(p), tsMarkBit::hit);
    ClearSet off = clearOf(g, row0, false);
    EXPECT_EQ(picture(off.tsPos, 2),
              ". . . . . . .\n"
              "X X X X . . .\n");
}

// Being marked and being in the set are separate: the sweep marks the key and the lock as hit
// without adding them. It also does not stop at them, as (5,0) beyond them is cleared.
TEST(ClearSet, KeysAndLocksAreSweptButNeverJoin) {
    const nodegame g = board("pieces\n2w 2 2 3k 3l 1");
    ClearSet cs = clearOf(g, row0);
    EXPECT_EQ(picture(cs.tsPos, 1), "X X X . . X .\n");
    EXPECT_EQ(cs.mark({3, 0}), tsMarkBit::hit);
    EXPECT_EQ(cs.mark({4, 0}), tsMarkBit::hit);
}

// The bomb widens the row prop by one row on either side of the head's row 2, giving rows 1 to 3,
// listed from the bottom up. There is no column prop in the chain, so no column may be swept.
TEST(ClearSet, BombWithALineSweepsThreeLines) {
    const nodegame g = board(
        "pieces\n"
        "1 1 1 1 1 1 1\n"
        "1 1 1 1 1 1 1\n"
        "2b 2w 2 1 1 1 1\n"
        "1 1 1 1 1 1 1\n"
        "1 1 1 1 1 1 1");
    ClearSet cs = clearOf(g, {{0, 2}, {1, 2}, {2, 2}});
    EXPECT_EQ(cs.sweptRows, std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(cs.sweptCols.empty());
    EXPECT_EQ(picture(cs.tsPos, 5),
              ". . . . . . .\n"
              "X X X X X X X\n"
              "X X X X X X X\n"
              "X X X X X X X\n"
              ". . . . . . .\n");
}

TEST(ClearSet, BombHitsItsBlockAndSkipsHoles) {
    const nodegame g = board(
        "tiles\n"
        "o o . o\n"
        "o o o o\n"
        "o o o o\n"
        "pieces\n"
        "1 1 . 1\n"
        "2b 2 2 1\n"
        ". 1 1 1\n"
        "ice\n"
        ". . I2");
    ClearSet cs = clearOf(g, {{0, 1}, {1, 1}, {2, 1}});
    // The bomb travelled to the head (2,1): its eight neighbours, the hole marked but not set.
    EXPECT_EQ(picture(cs.tsPos, 3),
              ". X . X . . .\n"
              "X X X X . . .\n"
              ". X X X . . .\n");
    // A hole gets a mark although nothing can be cleared there, so code that wants the cells to
    // clear must ask the set, not the marks.
    EXPECT_EQ(cs.mark({2, 2}), tsMarkBit::hit) << "not part of the board";
}

// Rule for a queued prop: the bit that runs along the sweep is traded for the crossing one, and if
// the crossing bit or the bomb was there already the result holds crossing bit plus bomb. A row
// sweep turns 0x10 into 0x20, 0x30 into 0x60 and 0x50 into 0x60. A prop with no bit along the
// sweep keeps its value, and 0x8000 is carried through.
TEST(ClearSet, OneCellOfASweep) {
    const nodegame g = board("tiles\no o o o o o .\npieces\n2 C S2 3k\nice\n. . . . I1");
    const int W = 0x10, H = 0x20, B = 0x40;
    // A queued prop meets a sweep along one of its lines.
    struct Queued { int f; bool row; int want; } queued[] = {
        {W, true, H}, {W | H, true, H | B}, {W | H | B, true, H | B}, {W | B, true, H | B},
        {H, true, H}, {B, true, B}, {H, false, W}, {W | H, false, W | B}, {W | 0x8000, true, H | 0x8000},
    };
    for (const Queued& q : queued) {
        ClearSet cs;
        // A queued cell needs both the mark and the tsProp entry; the mark on its own means the
        // cell is finished, as the `done` case below shows.
        cs.mark({0, 0}) = q.f;
        cs.tsProp[{0, 0}] = q.f;
        resetTsPosWH(g, cs, q.row, {0, 0}, 2);
        EXPECT_EQ(cs.tsProp.at({0, 0}), q.want) << std::hex << q.f << (q.row ? " row" : " column");
        EXPECT_EQ(cs.mark({0, 0}), q.want);
        // A copy is recorded just where the prop changed, so the two rows of the table that keep
        // their value, H and B under a row sweep, expect none.
        EXPECT_EQ(cs.copyType.count({0, 0}), q.want != q.f ? 1u : 0u);
    }
    // A cell already worked out (marked, no longer queued) is left alone.
    ClearSet done;
    // With a tsProp entry this same W would become H. Without that check a prop that has already
    // fired could be converted and fire again.
    done.mark({0, 0}) = W;
    resetTsPosWH(g, done, true, {0, 0}, 2);
    EXPECT_EQ(done.mark({0, 0}), W);
    EXPECT_FALSE(done.contains({0, 0}));

    // Untouched cells.
    struct Fresh { hPos c; bool joins; int mark; bool queued; } fresh[] = {
        {{0, 0}, true, 0, true},                       // a plain piece: queued with its bits
        {{1, 0}, true, tsMarkBit::blastedFree, false}, // colour-free: wipes the blast colour
        {{2, 0}, true, tsMarkBit::hit, false},         // a block
        {{3, 0}, false, tsMarkBit::hit, false},        // a key
        {{4, 0}, true, tsMarkBit::hit, false},         // bare ice
        {{5, 0}, false, tsMarkBit::hit, false},        // an empty cell
        {{6, 0}, false, tsMarkBit::hit, false},        // not part of the board
    };
    // The plain piece ends with mark 0, the same as a cell that was not visited, so its queue
    // entry is what tells the two apart. The last argument, 4, is the blast colour: the
    // colour-free cell at x 1 puts it in tsColorsTodo and leaves the wipe for later.
    for (const Fresh& f : fresh) {
        ClearSet cs;
        resetTsPosWH(g, cs, true, f.c, 4);
        EXPECT_EQ(cs.contains(f.c), f.joins) << f.c.x;
        EXPECT_EQ(cs.mark(f.c), f.mark) << f.c.x;
        EXPECT_EQ(cs.tsProp.count(f.c) != 0, f.queued) << f.c.x;
        EXPECT_EQ(cs.tsColorsTodo.count(4) != 0, f.c.x == 1) << f.c.x;
    }
}

// `lines` remembers which rows and columns have been drawn and is passed on from call to call.
// Reusing it is what suppresses repeats, and a new one starts with nothing drawn.
TEST(ClearSet, PropEffectsDrawEachLineOnce) {
    const nodegame g = board(
        "tiles\n"
        ". o o o . o o\n"
        ". o o o o . .\n"
        ". o o o o o o\n"
        "pieces\n"
        ". 1 1 1\n"
        ". 2 2 2 1\n"
        ". 1 1 1\n"
        "ice\n"
        ". . . . I1\n"
        ".");
    PropEffectLines lines;
    auto row = removerPropPart(g, 0x10 | 0x8000, {2, 1}, lines);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].kind, PropEffect::Kind::row);
    EXPECT_EQ(row[0].line, 1);
    // The effect spans the playable cells of row 1, x 1 to 4, not the board's full width of 7. Its
    // tint is the colour of the piece at the starting cell.
    EXPECT_EQ(row[0].from, 1);
    EXPECT_EQ(row[0].to, 4);
    EXPECT_EQ(row[0].tintKind, 2);
    EXPECT_TRUE(removerPropPart(g, 0x10, {3, 1}, lines).empty()) << "the row was drawn already";

    // The prop holds row, column and bomb bits, but row 1 is in `lines` from the first call. What
    // remains is the column widened by the bomb, starting one to the left of x 2.
    auto cross = removerPropPart(g, 0x10 | 0x20 | 0x40, {2, 1}, lines);
    ASSERT_EQ(cross.size(), 3u) << "the row is done; three columns";
    for (const PropEffect& e : cross) EXPECT_EQ(e.kind, PropEffect::Kind::column);
    EXPECT_EQ(cross[0].line, 1);
    EXPECT_EQ(cross[0].from, 0);
    EXPECT_EQ(cross[0].to, 2);

    PropEffectLines fresh;
    // The bomb looks at the nine cells from (3,0) to (5,2), its own included. Holes and empty
    // cells give no burst, which leaves four.
    auto bomb = removerPropPart(g, 0x40, {4, 1}, fresh);
    EXPECT_EQ(bomb.size(), 4u) << "bursts for (3,0) (3,1) (3,2) and the ice (4,1); (4,0) is empty";
    auto hit = removerPropPart(g, tsMarkBit::booster, {1, 1}, fresh);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].kind, PropEffect::Kind::boosterHit);
    EXPECT_TRUE(removerPropPart(g, tsMarkBit::hit, {1, 1}, fresh).empty());
}
