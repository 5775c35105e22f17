// Board geometry: cell centre <-> point in the board layer (cells are 85 units square).
#pragma once

#include "board/hPos.h"
#include "engine/math/Vec2.h"

namespace __vesk__ {

// Side of one cell in board-layer units.
inline constexpr float cellSize = 85.0f;

// Bottom-left corner of cell (0,0) in the space of the node that holds the pieces. The play
// scene sets it before it creates pieces.
extern eng::Vec2 ptp_opos;

// Centre of cell p.
eng::Vec2 ptp(const hPos& p);

// The cell that contains point v. Each axis is truncated towards zero and then lowered by 1
// when negative, so every point left of or below the origin gives a negative index.
hPos ptp(const eng::Vec2& v);

// True for a cell of the 7 x 9 board.
constexpr bool okpos(const hPos& p) { return p.x >= 0 && p.x <= 6 && p.y >= 0 && p.y <= 8; }

} // namespace __vesk__
