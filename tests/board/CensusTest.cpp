// The board census: what each playable cell adds to which count, and cells off the board left out.
#include "board/nodecensus.h"

#include <gtest/gtest.h>

namespace {

// One table of single cells drives both tests: a row holds the layers to put on the board and what
// the nine counts must gain from them. The first test puts each row alone into a reset record, the
// second stacks rows in one column of a single record and compares the sums. The layers have to be
// written after rsData and before ofRecord, which counts from the record it is given.
struct Cell {
    const char* what;
    nodetype back, saga, ice;
    std::array<int, 9> adds;
};

const nodetype kTile(kinds::back, 0);
const nodetype kNone;

// Ice and solids add their level, so ice 2 adds 2 and solid 3 adds 3, but the spider with counter
// 4 adds just 1. A cell whose back is not a tile adds nothing, not even for its ice.
const Cell kCells[] = {
    {"green piece", kTile, nodetype(2, 0), kNone, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"netted red on thick ice", kTile, nodetype(3, pieceBits::nets), nodetype(kinds::ice, 2), {1, 2, 0, 0, 1, 0, 0, 0, 0}},
    {"key", kTile, nodetype(1, pieceBits::key), kNone, {1, 0, 0, 0, 0, 1, 0, 0, 0}},
    {"lock on a rope", kTile, nodetype(4, pieceBits::lock | pieceBits::rope), kNone, {1, 0, 0, 0, 0, 0, 1, 0, 1}},
    {"monster on thin ice", kTile, nodetype(kinds::monster, 0), nodetype(kinds::ice, 1), {0, 1, 1, 0, 0, 0, 0, 0, 0}},
    {"solid of three", kTile, nodetype(kinds::solid, 3), kNone, {0, 0, 0, 3, 0, 0, 0, 0, 0}},
    {"spider", kTile, nodetype(kinds::spider, 4), kNone, {0, 0, 0, 0, 0, 0, 0, 1, 0}},
    {"empty tile", kTile, kNone, kNone, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"piece outside the level", kNone, nodetype(2, pieceBits::nets), nodetype(kinds::ice, 2), {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"piece on a bridge", nodetype(kinds::bridge, 0), nodetype(2, 0), kNone, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(Census, EachCellAddsToItsCounts) {
    for (const Cell& c : kCells) {
        nodegame g;
        g.rsData();
        g.board[4][3].back = c.back;
        g.board[4][3].saga = c.saga;
        g.board[4][3].ices = c.ice;
        const __vesk__::hArray<int, 9> got = nodecensus::ofRecord(g);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], c.adds[i]) << c.what << ", count " << i;
    }
}

TEST(Census, AddsUpOverTheBoard) {
    nodegame g;
    g.rsData();
    int y = 0;
    for (const Cell& c : kCells) {
        g.board[y][0].back = c.back;
        g.board[y][0].saga = c.saga;
        g.board[y][0].ices = c.ice;
        ++y;
        // The board has nine rows and the table ten, so the tenth cell stays out; the sum below
        // stops at nine too and gives 4, 3, 1, 3 and then five ones.
        if (y == 9) break;
    }
    std::array<int, 9> want{};
    for (int i = 0; i < 9 && i < int(std::size(kCells)); ++i)
        for (int k = 0; k < 9; ++k) want[k] += kCells[i].adds[k];
    const __vesk__::hArray<int, 9> got = nodecensus::ofRecord(g);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], want[k]) << "count " << k;
}

} // namespace
