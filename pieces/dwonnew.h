// Fall flags and the rail rules of a board: which edges rails close, which diagonal steps stay open,
// and from where each cell receives falling pieces.
#pragma once

#include "board/hPos.h"
#include "board/nodegame.h"

#include <cstdint>
#include <map>

// Fall flags of one cell, index x + 7 y of dwonnewdatas.
namespace fallFlag {
inline constexpr int entry = 0;   // new pieces enter here from above
inline constexpr int above = 1;   // receives from the cell directly above
inline constexpr int upLeft = 2;  // receives from the cell up-left
inline constexpr int upRight = 3; // receives from the cell up-right
} // namespace fallFlag

// Process-wide tables, one board at a time (the board on screen).
extern nodegame* dwonnewpgame;             // the record last prepared by dwonnewrsgame
extern uint8_t dwonnewdatas[63][4];        // fall flags per cell, index x + 7 y
extern std::map<__vesk__::hPos, float> dwonnewlockps; // reserved cells -> seconds still reserved

// Fills dwonnewdatas for `rec` and records it as dwonnewpgame. Cells that are neither playable nor a
// bridge get no flags.
void dwonnewrsgame(nodegame& rec);

// The rail rules, read from the rail layer of every cell (playable or not). Positions off the board
// have no rails.
namespace railrules {

// True when `rec` has a rail of `bit` (railBits) on cell p; false off the board.
bool hasRail(const nodegame& rec, const __vesk__::hPos& p, uint32_t bit);
// The edge between two orthogonal neighbours a and b is closed when a's rail faces b or b's rail
// faces a. Anything that is not an orthogonal pair counts as closed.
bool edgeOpen(const nodegame& rec, const __vesk__::hPos& a, const __vesk__::hPos& b);
// A diagonal step from q to d (one column and one row apart) is open when one of the two ways round
// the corner has both of its edges open: through (d.x, q.y) or through (q.x, d.y).
bool diagonalOpen(const nodegame& rec, const __vesk__::hPos& q, const __vesk__::hPos& d);
// Whether a piece may pass between neighbouring cells a and b (orthogonal or diagonal); false for
// cells that are not neighbours.
bool stepOpen(const nodegame& rec, const __vesk__::hPos& a, const __vesk__::hPos& b);

} // namespace railrules

// Tile predicates of a record cell (false off the board).
bool isPlayableAt(const nodegame& rec, const __vesk__::hPos& p);
bool isBridgeAt(const nodegame& rec, const __vesk__::hPos& p);
