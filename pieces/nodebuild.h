// Building the piece nodes of a level, refill pieces, the board census and the goal icons.
#pragma once

#include "board/hArray.h"
#include "board/hPos.h"
#include "board/nodegame.h"
#include "engine/core/Node.h"

class nodenode;

// Drawing orders of the cell layers under the board node.
namespace layerZ {
inline constexpr int tile = 10;
inline constexpr int ice = 20;
inline constexpr int rail = 29;
inline constexpr int piece = 30;
inline constexpr int refill = 31; // a refill piece of a piece kind
} // namespace layerZ

// nodedata::createNodeByType: the nodes of one cell at level start, under `parent`. A cell that is
// not playable shows only its bridge tile, if it is one. A playable cell gets its tile, rails, ice
// and piece; the piece grows in over 0.3 s (busy at least 0.33 s), and a "random colour" piece
// takes a colour in play for its node (the record keeps kind 256). Every new node holds the
// layer's pointer.
void createNodeByType(nodedata& cell, eng::Node* parent);

// nodedata::createnodebypos: a refill piece (randSagaNode) under `parent` at the centre of p,
// drawing order 31 for a piece kind and 30 otherwise; a spider calls out after 0.2 s. The caller
// makes it a cell's piece.
nodenode* createnodebypos(eng::Node* parent, const __vesk__::hPos& p);

// A new piece node for a refill, from the level's generator and the counters' census.
nodenode* randSagaNode();

// nodegame::_gettypecount: the census of the playable cells from their live nodes: [0] colour
// pieces, [1] ice thickness, [2] monsters, [3] block strength, [4] nets, [5] keys, [6] locks,
// [7] spiders, [8] ropes.
void _gettypecount(const nodegame& rec, __vesk__::hArray<int, 9>& out);

// nodecont::createTagNode: a new node picturing a goal tag 0..27 (a "null" label for any other).
eng::Node* createTagNode(int tag);
