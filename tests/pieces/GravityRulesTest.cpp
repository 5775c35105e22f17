// Pure board rules of gravity: fall flags, sources, chain neighbours, feed paths through bridges,
// column entry points and outline sides, on tiny boards written as text.
#include "pieces/GravityMap.h"
#include "pieces/dwonnew.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <string>

using __vesk__::hPos;
using leveltest::board;

namespace {

// Joins the four flags of one cell into text such as "0101", so a failed case shows the whole set
// at once. It reads a global table, so the Built for the board in question has to be made first,
// and a later Built replaces what it sees.
std::string flagsAt(const hPos& p) {
    std::string s;
    // The table is flat with seven cells to a row: cell (0,8) starts at entry 0 + 7 * 8 = 56.
    // Adding the flag to '0' gives a readable digit only while flags stay within 0 to 9.
    for (int i = 0; i < 4; ++i) s += static_cast<char>('0' + dwonnewdatas[p.x + 7 * p.y][i]);
    return s;
}

std::string posText(const hPos& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Keeps a parsed board together with the global rules state and the map made from it. Both refer
// to rec by address, as the tests' comparisons with &b.rec show, so use a Built where it was made:
// a copy's map would still point into the first one's record.
struct Built {
    nodegame rec;
    GravityMap map;
    explicit Built(const std::string& text) : rec(board(text)) {
        dwonnewrsgame(rec);
        map.build(rec);
    }
};

// ---- fall flags ---------------------------------------------------------------------------------

struct FlagCase {
    const char* name;
    const char* board;
    // Column first, then row, with row 0 at the bottom of the board.
    hPos cell;
    const char* flags; // entry, above, up-left, up-right
};

// Board text runs from the top row down and its last line is row 0, in the rails part as well as
// the tiles. A lone "T" under rails therefore sits on (0,0), while "B" followed by "." puts the
// bottom rail on (0,1). Nine tile lines are needed to reach row 8.
const FlagCase flagCases[] = {
    {"top row enters from above", "tiles\no\no\no\no\no\no\no\no\no", {0, 8}, "1000"},
    {"top row with a top rail is closed", "tiles\no\no\no\no\no\no\no\no\no\nrails\nT\n.\n.\n.\n.\n.\n.\n.\n.", {0, 8}, "0000"},
    {"inner cell receives from above", "tiles\no\no\no\no\no\no\no\no\no", {0, 4}, "0100"},
    {"cell under a hole enters from above", "tiles\no\n.\no", {0, 0}, "1000"},
    {"cell under a bridge receives through it", "tiles\no\n=\no", {0, 0}, "0100"},
    {"a bridge itself receives from above", "tiles\no\n=\no", {0, 1}, "0100"},
    {"a bridge in the top row is an entry", "tiles\n=\no\no\no\no\no\no\no\no", {0, 8}, "1000"},
    {"own top rail: only the diagonal round the side", "tiles\no o\no o\nrails\nT", {0, 0}, "0001"},
    {"bottom rail above: only the diagonal round the side", "tiles\no o\no o\nrails\nB\n.", {0, 0}, "0001"},
    {"both corner ways railed: no diagonal", "tiles\no o\no o\nrails\nR\nR", {0, 0}, "0100"},
    {"one corner way railed: diagonal stays open", "tiles\no o\no o\nrails\nR", {0, 0}, "0101"},
    {"railed top and no diagonal: nothing, not even an entry", "tiles\no\no\nrails\nT", {0, 0}, "0000"},
    {"hole above but a diagonal feeds: no entry", "tiles\n. o\no o", {0, 0}, "0001"},
    {"up-left into a hole is no source", "tiles\n. o\no o", {1, 0}, "0100"},
    {"both diagonals under a hole", "tiles\no . o\n. o .", {1, 0}, "0011"},
    {"a hole gets no flags", "tiles\no\n.\no", {0, 1}, "0000"},
};

TEST(GravityFallFlags, Table) {
    for (const FlagCase& c : flagCases) {
        SCOPED_TRACE(c.name);
        Built b(c.board);
        EXPECT_EQ(flagsAt(c.cell), c.flags);
        // The global holds the record's address, not a copy, so it is compared while b is still
        // alive.
        EXPECT_EQ(dwonnewpgame, &b.rec);
    }
}

// ---- sources and chain neighbours ----------------------------------------------------------------

struct NearCase {
    const char* name;
    const char* board;
    // The cell a is the candidate and b the cell it is asked for; a hit returns a's data, so
    // swapping them changes the expected pointer.
    hPos a, b;
    bool near;
};

// A rail closes an edge from whichever of the two cells carries it, so the right rail of (0,0) and
// the left rail of (1,0) have the same effect. A diagonal has two ways round, one by each corner
// cell, and is lost only when both are railed. A hole at a corner does not close the way, though a
// hole or bridge is itself no neighbour.
const NearCase nearCases[] = {
    {"a cell with itself", "tiles\no o o\no o o\no o o", {1, 1}, {1, 1}, false},
    {"two columns apart", "tiles\no o o", {0, 0}, {2, 0}, false},
    {"two rows apart", "tiles\no\no\no", {0, 2}, {0, 0}, false},
    {"orthogonal neighbours", "tiles\no o", {1, 0}, {0, 0}, true},
    {"diagonal neighbours", "tiles\no o\no o", {1, 1}, {0, 0}, true},
    {"a rail on the right edge", "tiles\no o\nrails\nR", {1, 0}, {0, 0}, false},
    {"a rail on the right edge, asked the other way", "tiles\no o\nrails\nR", {0, 0}, {1, 0}, false},
    {"the neighbour's left rail", "tiles\no o\nrails\n. L", {0, 0}, {1, 0}, false},
    {"a top rail between rows", "tiles\no\no\nrails\nT", {0, 1}, {0, 0}, false},
    {"a bottom rail between rows", "tiles\no\no\nrails\nB\n.", {0, 0}, {0, 1}, false},
    {"diagonal with both corner ways railed", "tiles\no o\no o\nrails\nR\nR", {1, 1}, {0, 0}, false},
    {"diagonal with one corner way railed", "tiles\no o\no o\nrails\nR", {1, 1}, {0, 0}, true},
    {"diagonal round a hole corner", "tiles\no .\n. o", {0, 1}, {1, 0}, true},
    {"a hole is no neighbour", "tiles\no . o", {1, 0}, {0, 0}, false},
    {"a bridge is no neighbour", "tiles\no = o", {1, 0}, {0, 0}, false},
    {"off the board", "tiles\no", {-1, 0}, {0, 0}, false},
};

TEST(GravityNeighbours, GetNearTable) {
    for (const NearCase& c : nearCases) {
        SCOPED_TRACE(c.name);
        Built b(c.board);
        nodedata* n = b.map.getNear(c.a, c.b);
        if (c.near) {
            // Stops here on null, so the next check compares real cells only.
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n, &b.rec.cell(c.a));
        } else {
            EXPECT_EQ(n, nullptr);
        }
    }
}

TEST(GravityNeighbours, SourcesIncludeBridgesAndFeedersMirrorThem) {
    Built b("tiles\no o .\n= o o\no . o\nrails\n. R");
    // (0,0): up = bridge (0,1); up-right (1,1) playable and reachable round the left corner way.
    const GravityCell& q = b.map.at({0, 0});
    // Sources are listed left to right along the row above, and the indexed checks rely on it:
    // here straight up comes before up-right, and for (2,0) below up-left comes before straight
    // up.
    ASSERT_EQ(q.sources.size(), 2u);
    EXPECT_EQ(q.sources[0], &b.rec.cell({0, 1}));
    EXPECT_EQ(q.sources[1], &b.rec.cell({1, 1}));
    // Feeders are the same links read backwards: the upper cell lists the cells that draw from it,
    // and a bridge keeps such a list too.
    EXPECT_TRUE(b.map.at({0, 1}).feeders.contains(&b.rec.cell({0, 0})));
    EXPECT_TRUE(b.map.at({1, 1}).feeders.contains(&b.rec.cell({0, 0})));
    // A bridge is a source but never a chain neighbour.
    EXPECT_FALSE(q.nears.contains(&b.rec.cell({0, 1})));
    EXPECT_TRUE(q.nears.contains(&b.rec.cell({1, 1})));
    // (2,0): the hole (1,0) carries a right rail, which closes (1,0)|(2,0) but a hole is no source
    // anyway; up (2,1) is a source, up-left (1,1) only round the upper corner.
    const GravityCell& r = b.map.at({2, 0});
    ASSERT_EQ(r.sources.size(), 2u);
    EXPECT_EQ(r.sources[0], &b.rec.cell({1, 1}));
    EXPECT_EQ(r.sources[1], &b.rec.cell({2, 1}));
    // Holes have no entry at all.
    EXPECT_EQ(b.map.at({1, 0}).cell, nullptr);
    EXPECT_EQ(b.map.at({2, 2}).cell, nullptr);
}

// ---- feed paths --------------------------------------------------------------------------------

std::string feedPathsText(const GravityCell& e) {
    std::string out;
    for (auto* kv : e.feedPaths) {
        if (!out.empty()) out += ' ';
        // A null key stands for a piece entering from above the board, which has no source cell to
        // print.
        out += kv->first ? posText(kv->first->pos) : std::string("entry");
        out += ':';
        // The path starts at the cell to be filled and climbs to the source, with any bridges it
        // crosses in between. An entry path is empty, which leaves just "entry:".
        for (size_t i = 0; i < kv->second.size(); ++i) out += (i ? ">" : "") + posText(kv->second[i]);
    }
    return out;
}

struct PathCase {
    const char* name;
    const char* board;
    hPos cell;
    const char* paths;
};

// Bridges are steps on a path but never its end: from (0,0) under a bridge the key is (0,2) and
// the path 0,0>0,1>0,2. The last case uses the same board and cell as the flag case "cell under a
// hole enters from above": the entry flag is set there, yet no path exists, because the column has
// a higher playable cell.
const PathCase pathCases[] = {
    {"straight above", "tiles\no\no\no", {0, 0}, "0,1:0,0>0,1"},
    {"through a bridge to the piece two rows up", "tiles\no\n=\no", {0, 0}, "0,2:0,0>0,1>0,2"},
    {"through two bridges", "tiles\no\n=\n=\no", {0, 0}, "0,3:0,0>0,1>0,2>0,3"},
    {"a bridge fans out to its three sources", "tiles\no o o\n. = .\n. o .", {1, 0},
     "0,2:1,0>1,1>0,2 1,2:1,0>1,1>1,2 2,2:1,0>1,1>2,2"},
    {"a railed bridge feeds nothing", "tiles\no\n=\no\nrails\nT\n.", {0, 0}, ""},
    {"diagonal sources directly", "tiles\no o o\n. o .", {1, 0}, "0,1:1,0>0,1 1,1:1,0>1,1 2,1:1,0>2,1"},
    {"top of a column: the entry key", "tiles\no\no", {0, 1}, "entry:"},
    {"a hole above gives no path", "tiles\no\n.\no", {0, 0}, ""},
};

TEST(GravityFeedPaths, Table) {
    for (const PathCase& c : pathCases) {
        SCOPED_TRACE(c.name);
        Built b(c.board);
        EXPECT_EQ(feedPathsText(b.map.at(c.cell)), c.paths);
    }
}

// ---- column entry points -------------------------------------------------------------------------

struct EntryCase {
    const char* name;
    const char* board;
    int column;
    bool entry;
};

// The height of a top rail matters when only holes lie above it: in rows 6, 7 and 8 it shuts the
// column, but in row 3 it does not, unless the hole above adds a bottom rail. A bridge overhead
// takes the entry away only if it leads to a source, as from (0,0) through (0,1) to (1,2).
const EntryCase entryCases[] = {
    {"full column", "tiles\no\no\no\no\no\no\no\no\no", 0, true},
    {"top rail in row 8", "tiles\no\no\no\no\no\no\no\no\no\nrails\nT\n.\n.\n.\n.\n.\n.\n.\n.", 0, false},
    {"top rail in row 7", "tiles\n.\no\no\no\no\no\no\no\no\nrails\nT\n.\n.\n.\n.\n.\n.\n.", 0, false},
    {"top rail in row 6", "tiles\n.\n.\no\no\no\no\no\no\no\nrails\nT\n.\n.\n.\n.\n.\n.", 0, false},
    {"top rail lower down, open hole above", "tiles\no\no\no\no\nrails\nT\n.\n.\n.", 0, true},
    {"top rail lower down, bottom rail on the hole above", "tiles\n.\no\no\no\no\nrails\nB\nT\n.\n.\n.", 0, false},
    {"under a dead-end bridge", "tiles\n=\no\no", 0, true},
    {"fed through a bridge from the next column", "tiles\n. o\n= .\no .", 0, false},
    {"a column without playable cells", "tiles\n= o", 0, false},
};

TEST(GravityEntryPoints, Table) {
    for (const EntryCase& c : entryCases) {
        SCOPED_TRACE(c.name);
        Built b(c.board);
        EXPECT_EQ(b.map.hasColumnEntry(c.column), c.entry);
    }
}

TEST(GravityEntryPoints, OnlyTheTopmostPlayableCellGetsTheKey) {
    Built b("tiles\no\no\no");
    // A typed null pointer serves as the key under which the entry path is filed.
    nodedata* none = nullptr;
    EXPECT_NE(b.map.at({0, 2}).feedPaths.find(none), nullptr);
    EXPECT_EQ(b.map.at({0, 1}).feedPaths.find(none), nullptr);
    EXPECT_EQ(b.map.at({0, 0}).feedPaths.find(none), nullptr);
}

// ---- outline sides -------------------------------------------------------------------------------

std::string sidesText(const GravityMap& m, const hPos& p) {
    auto it = m.outline().find(p);
    std::string s;
    if (it == m.outline().end()) return s;
    // Side values 1 to 4 pick L, B, R and T; a value of 0 would show up as "?".
    for (dwontwos::type t : it->second) s += "?LBRT"[t];
    return s;
}

struct OutlineCase {
    const char* name;
    const char* board;
    hPos cell;
    const char* sides; // L B R T in this order
};

// A side is outlined where the board ends or meets a hole or bridge, but a rail on that edge, from
// either cell, takes the side out. Thus the right rail of the hole (0,0) leaves (1,0) with "BRT".
const OutlineCase outlineCases[] = {
    {"a single cell", "tiles\no", {0, 0}, "LBRT"},
    {"left of a pair", "tiles\no o", {0, 0}, "LBT"},
    {"right of a pair", "tiles\no o", {1, 0}, "BRT"},
    {"middle of a full 3 x 3", "tiles\no o o\no o o\no o o", {1, 1}, ""},
    {"own top rail closes the top", "tiles\no\nrails\nT", {0, 0}, "LBR"},
    {"bottom rail of the hole above", "tiles\n.\no\nrails\nB\n.", {0, 0}, "LBR"},
    {"own left rail on the board's edge", "tiles\no\nrails\nL", {0, 0}, "BRT"},
    {"right rail of the hole at the left", "tiles\n. o\nrails\nR", {1, 0}, "BRT"},
    {"a bridge is outside the board's outline", "tiles\n=\no", {0, 0}, "LBRT"},
    {"a hole gets no outline", "tiles\n. o", {0, 0}, ""},
};

TEST(GravityOutline, Table) {
    for (const OutlineCase& c : outlineCases) {
        SCOPED_TRACE(c.name);
        Built b(c.board);
        EXPECT_EQ(sidesText(b.map, c.cell), c.sides);
    }
}

// Builds one map twice, going from four cells to one, so that anything kept from the larger board
// would show in the outline size or at (1,1).
TEST(GravityOutline, RebuildForgetsThePreviousBoard) {
    GravityMap m;
    nodegame a = board("tiles\no o\no o");
    m.build(a);
    EXPECT_EQ(m.outline().size(), 4u);
    nodegame b = board("tiles\no");
    m.build(b);
    EXPECT_EQ(m.outline().size(), 1u);
    EXPECT_EQ(m.at({1, 1}).cell, nullptr);
    // The map points at the record given last, so that record has to outlive its use.
    EXPECT_EQ(m.game(), &b);
}

} // namespace
