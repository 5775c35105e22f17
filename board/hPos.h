// hPos: a board grid position (column, row; row 0 at the bottom) with its neighbour lookups.
#pragma once

#include <cstdint>

namespace __vesk__ {

// The board only ever needs positions of signed 32-bit integers, so this is a plain value type
// rather than a template: `std::set<hPos>` and friends read naturally everywhere. Positions off
// the 7 x 9 board (neighbours of edge cells) are ordinary values of the type.
struct hPos {
    int32_t x = 0; // column, 0..6 on the board
    int32_t y = 0; // row, 0..8 on the board, 0 at the bottom

    constexpr hPos() = default;
    constexpr hPos(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    // Row-major from the bottom row: every ordered container of positions walks the board
    // bottom row first, left to right within a row; board algorithms depend on that order.
    constexpr bool operator<(const hPos& o) const { return y < o.y || (y == o.y && x < o.x); }
    constexpr bool operator==(const hPos& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const hPos& o) const { return !(*this == o); }

    // Neighbour in one of four directions picked by d & 3 (any integer is accepted):
    // 0 below, 1 left, 2 right, 3 above.
    constexpr hPos getArrowId(int d) const {
        switch (d & 3) {
        case 0: return {x, y - 1};
        case 1: return {x - 1, y};
        case 2: return {x + 1, y};
        default: return {x, y + 1};
        }
    }

    // Neighbour at numeric-keypad digit n (5 is this cell, 1..3 the row below, 7..9 the row
    // above); any other n gives this cell.
    constexpr hPos getNumId(int n) const {
        if (n < 1 || n > 9) return *this;
        int dx = (n - 1) % 3 - 1;
        int dy = (n - 1) / 3 - 1;
        return {x + dx, y + dy};
    }
};

} // namespace __vesk__
