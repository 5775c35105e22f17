// NewProp: the special piece a chain creates where it ends — the decision of upVnode.
//
// Called by nodemove::upVnode: with `final` false after every change of the chain (the preview
// on propNode), with `final` true in the removal frame (the piece placed on an odd frame).
#pragma once

#include "board/nodegame.h"
#include "play/ChainModel.h"

#include <optional>

namespace nodemove_rules {

struct NewProp {
    hPos pos{-1, -1}; // the cell the piece is created on
    nodetype type;    // its kind and bits
};

// Chain length at which levels from index 6 on make a colour-free piece, and at which levels from
// index 2 on make a line or bomb piece.
inline constexpr int colourFreeChain = 10;
inline constexpr int propChain = 5;

// The special piece the chain would create on level `leve` (0-based): none on levels 0 and 1; a
// colour-free piece for 10 cells from level 6; from level 2, for 5 cells of one colour, a piece of
// that colour with a column prop (last step vertical), a row prop (last step horizontal) or, from
// level 4, a bomb (last step diagonal). It goes on the last chained cell whose board piece is no
// key or lock; with no such cell nothing is created.
std::optional<NewProp> upVnode(const ChainModel& chain, int leve, const nodegame& board);

} // namespace nodemove_rules
