// TouchZones: which cell a moving finger asks the chain to take — the geometry of the move handler.
//
// Called by nodemove::onTouchMoved: moveByTouch runs the passes of one move event and calls the
// scene's pushPos for each cell it tries.
#pragma once

#include "board/nodegame.h"
#include "engine/math/Vec2.h"
#include "play/PlayBoard.h"

#include <functional>
#include <optional>

namespace nodemove_rules {

// Zone sizes in board-layer units (a cell is 85 units square).
namespace touchZone {
inline constexpr float centre = 40.0f;      // within this distance of a cell's centre: that cell
inline constexpr float middleLine = 13.0f;  // this close to a middle line: that cell, or a step toward it
inline constexpr float cornerHold = 62.0f;  // in a corner zone this close to the head: stay
inline constexpr float clearlyAcross = 2.5f; // |dx| / |dy| above this: the move is horizontal
inline constexpr float clearlyAlong = 0.4f;  // below this: vertical
inline constexpr float aroundSq = 2.2f;      // dx^2 + dy^2 above this: not one of the eight around
} // namespace touchZone

// One pass: the cell the finger at P (board-layer space, the space of ptp) asks for, given the
// chain's head `curPos` and colour `lineType`; nullopt when this pass stops. The cell returned
// may be off the board (the caller stops then).
std::optional<hPos> moveTarget(const eng::Vec2& P, const hPos& curPos, int lineType, const nodegame& board);

// One move event: up to `passes` passes (2 normally, 1 in guided mode); the next pass runs only
// when `tryCell` (the scene's pushPos, with the guide's test in guided mode) changed the chain.
// `lineType` is read again before each pass, since the first cell may fix the colour. curPos
// follows every accepted cell. Returns how many cells were accepted.
int moveByTouch(const eng::Vec2& P, hPos& curPos, const nodegame& board, const std::function<int()>& lineType,
                const std::function<bool(const hPos&)>& tryCell, int passes = 2);

} // namespace nodemove_rules
