// PlayBoard: the play rules' view of the board — a copy of the scene's record holding live types.
//
// Called by nodemove before every rule of the chain, the clear set, the removal and the turn
// effects (liveBoard), by chick_gettypecount and the booster code (gettypecount), and by pushPos
// (getSagaType, the neighbour test).
//
// Every rule in play/ works on a plain `nodegame` value whose `saga` and `ices` layers hold the
// live kind and bits of the piece and ice nodes (kind 0 where no node is attached), and whose
// `back` and `rail` layers are the level's. Nothing in that copy points anywhere: a rule never
// touches a node, it says what should happen and the scene does it.
#pragma once

#include "board/hArray.h"
#include "board/hPos.h"
#include "board/nodegame.h"
#include "board/ptp.h"

#include <functional>

namespace nodemove_rules {

using __vesk__::hPos;
using __vesk__::okpos;

// A per-cell integer grid, indexed [row][column].
using CellGrid = __vesk__::hArray<__vesk__::hArray<int, 7>, 9>;

// The board copy the rules read: `game` with every attached node's live type copied into its
// layer, and the piece and ice layers emptied where no node is attached (a destroyed piece's
// record entry may still hold its last kind). Node pointers of the copy are null.
nodegame liveBoard(const nodegame& game);

// A cell that is on the 7 x 9 board and part of the level (a playable tile).
inline bool isPart(const nodegame& g, const hPos& p) { return okpos(p) && g.cell(p).back.isBack(); }

// The piece or blocker on a cell; kind 0 when there is none or the cell is off the board.
inline nodetype pieceAt(const nodegame& g, const hPos& p) { return okpos(p) ? g.cell(p).saga : nodetype(); }
inline bool hasPiece(const nodegame& g, const hPos& p) { return okpos(p) && g.cell(p).saga.kind != 0; }
inline bool hasIce(const nodegame& g, const hPos& p) { return okpos(p) && g.cell(p).ices.isIces(); }

// The kind a chain sees on a cell: the piece's kind when the cell is part of the board and its
// piece has a chainable kind (1..6, 256), otherwise 0. Keys and locks answer their colour.
int getSagaType(const nodegame& g, const hPos& p);

// Census of the board, counted over the playable cells: [0] colour pieces (keys, locks, netted
// and roped ones included), [1] ice thickness, [2] monsters, [3] block strength, [4] netted
// pieces, [5] keys, [6] locks, [7] spiders, [8] roped pieces.
__vesk__::hArray<int, 9> gettypecount(const nodegame& g);

// The chain's neighbour test: true when `a` is a cell a chain may step to from `from`. The scene
// passes the gravity controller's getNear; railNear is the same rule computed from the tiles and
// rails alone, for tools and tests.
using NearFn = std::function<bool(const hPos& a, const hPos& from)>;

// a and from differ, lie at most one column and one row apart, from has a tile or a bridge, a is
// playable and no rail closes the step (a diagonal step is open when either way round its corner
// is open).
bool railNear(const nodegame& g, const hPos& a, const hPos& from);
// railNear bound to a board that must outlive the returned function.
NearFn railNears(const nodegame& g);

} // namespace nodemove_rules
