// nodegame: one level record (5216 bytes): the 9 x 7 starting board, tag numbers and flags, index.
#pragma once

#include "board/hArray.h"
#include "board/nodedata.h"

#include <cstddef>
#include <cstdint>

// Tags 0..27 number the level goals, the goal counters and the goal icons:
// 0 moves, 1..5 colours, 6 row props, 7 column props, 8 bomb props, 9 colour-free, 10 ice,
// 11 spiders, 12 monsters, 13 solid blocks, 14 keys, 15 nets, 16 ropes, 17 line props,
// 18..22 line props by colour, 23..27 bomb props by colour. 28..31 are reserved.
namespace tags {
inline constexpr int moves = 0;
inline constexpr int colourFirst = 1;
inline constexpr int row = 6;
inline constexpr int column = 7;
inline constexpr int bomb = 8;
inline constexpr int colourFree = 9;
inline constexpr int ice = 10;
inline constexpr int spider = 11;
inline constexpr int monster = 12;
inline constexpr int solid = 13;
inline constexpr int key = 14;
inline constexpr int nets = 15;
inline constexpr int rope = 16;
inline constexpr int line = 17;
inline constexpr int lineColourFirst = 18; // + colour - 1
inline constexpr int bombColourFirst = 23; // + colour - 1
inline constexpr int count = 28;           // tags in use
inline constexpr int slots = 32;           // tag slots in the record and the counters
} // namespace tags

// Moves above this mean the level has no move limit.
inline constexpr int32_t unlimitedMovesAbove = 187;

struct nodegame {
    static constexpr int rows = 9;
    static constexpr int columns = 7;
    static constexpr std::size_t byteSize = 5216;

    __vesk__::hArray<__vesk__::hArray<nodedata, 7>, 9> board; // board[y][x], row 0 at the bottom
    int32_t tagNum[tags::slots] = {};  // [0] moves, [1..27] goal numbers, [28..31] reserved
    uint8_t tagOpen[tags::slots] = {}; // per tag: 0 off, non-zero on; [28..31] reserved
    int32_t leveId = 0;                // the record's own level index, 0..134
    uint8_t reserved[12] = {};

    nodedata& cell(const __vesk__::hPos& p) { return board[p.y][p.x]; }
    const nodedata& cell(const __vesk__::hPos& p) const { return board[p.y][p.x]; }

    // Every cell: pos = its place, node pointers cleared; kinds and bits kept. Run after a copy
    // from bytes.
    void rsData();
    // Every cell: pos = its place, kinds and bits zeroed (empty board); node pointers kept.
    void rsUion();
    // Every cell: pos = its place, attached nodes detached and forgotten; kinds and bits kept.
    void rsFree();

    // Prepares the piece generator for this record (colours in play, spider counter, ropes
    // still to spawn); see randSaga.h.
    void resetSagaType();
    // A colour drawn from this record's colours in play (prepares it first if needed).
    int randSagaType();

    // The level file form: exactly byteSize bytes, little-endian. The node words of every layer
    // are written as zero and ignored when read, so the in-memory pointers (8 bytes on 64-bit)
    // never reach the file; every other byte, reserved ones included, is kept as it was read.
    // `fromBytes` leaves positions and node pointers as rsData() does.
    void toBytes(uint8_t* out) const;
    void fromBytes(const uint8_t* in);
};

// The in-memory record has the file's layout, so a whole-record copy between records is cheap;
// the file itself is still read and written field by field (toBytes/fromBytes).
static_assert(sizeof(nodegame) == nodegame::byteSize, "nodegame must stay 5216 bytes");
static_assert(offsetof(nodegame, board) == 0);
static_assert(offsetof(nodegame, tagNum) == 5040);
static_assert(offsetof(nodegame, tagOpen) == 5168);
static_assert(offsetof(nodegame, leveId) == 5200);
static_assert(offsetof(nodegame, reserved) == 5204);
static_assert(offsetof(nodedata, back) == 0 && offsetof(nodedata, ices) == 16 && offsetof(nodedata, saga) == 32 &&
              offsetof(nodedata, rail) == 48 && offsetof(nodedata, pos) == 64 && offsetof(nodedata, reserved) == 72);
static_assert(offsetof(nodetype, kind) == 0 && offsetof(nodetype, bits) == 4 && offsetof(nodetype, node) == 8);
