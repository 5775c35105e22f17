// ClearSet: the cells a chain or a booster will clear, every seed, wipe, sweep and conversion
// followed to its end, and the prop effects the removal plays.
//
// Called by nodemove::resetTsPos (after every change of the chain, when a booster fires, 0.3 s
// after a removal), which then shows the preview; nodemove::removerPropPart calls
// removerPropPart for the effect of one firing prop.
#pragma once

#include "board/nodegame.h"
#include "engine/math/Vec2.h"
#include "play/ChainModel.h"
#include "play/PlayBoard.h"

#include <map>
#include <set>
#include <vector>

namespace nodemove_rules {

// Marks of the clear set: the prop bits that will fire on a cell, plus these flags.
namespace tsMarkBit {
inline constexpr int hit = 0x8000;          // reached and hit: no prop of its own, or a chain cell
inline constexpr int colourFree = 0x80;     // wiped as a colour-free piece
inline constexpr int blastedFree = 0x8080;  // a colour-free piece reached by a blast
inline constexpr int booster = 0x4000;      // hit by a booster
inline constexpr int reached = 1;           // reached with nothing to fire
inline constexpr int monsterShot = 0x8001;  // a monster taken by booster 1
// A mark with any of these gets its prop effect played by the removal.
inline constexpr int effects = 0x10 | 0x20 | 0x40 | 0x80 | 0x4000;
} // namespace tsMarkBit

struct ClearSet {
    std::set<hPos> tsPos;           // the clear set, in board order (bottom row first)
    CellGrid tsMark{};              // per cell, 0 when untouched
    std::map<hPos, int> tsProp;     // cells whose props still have to be worked out (empty when done)
    std::set<int> tsColors;         // colours wiped from the whole board; 6 = everything
    std::set<int> tsColorsTodo;     // colours still to wipe (empty when done)
    bool rowDone[9] = {};           // rows swept by this computation
    bool colDone[7] = {};           // columns swept
    std::vector<int> sweptRows;     // rows and columns in the order they were swept
    std::vector<int> sweptCols;
    // Selected copies that show a type other than their board piece: the chain's copies with their
    // merged props, and pieces whose prop a sweep converted. The scene shows these copies in place
    // of the board pieces; every other cell of tsPos shows its board piece's type.
    std::map<hPos, nodetype> copyType;

    int mark(const hPos& p) const { return tsMark[p.y][p.x]; }
    int& mark(const hPos& p) { return tsMark[p.y][p.x]; }
    bool contains(const hPos& p) const { return tsPos.count(p) != 0; }
    bool empty() const { return tsPos.empty(); }
};

// The clear set of a player's chain (empty for an empty chain). `spiders` is the level's flag
// byte for spiders (category 11): only then are spiders next to the chain hit. `near` is the
// gravity controller's neighbour test.
ClearSet resetTsPos(const nodegame& board, const ChainModel& chain, bool spiders, const NearFn& near);

// The clear set of a booster whose targets stand in the chain's place (linePos).
ClearSet resetTsPosBooster(const nodegame& board, const std::vector<hPos>& targets, bool spiders, const NearFn& near);

// One cell of a row (horizontal) or column sweep whose blast colour is h: the cell joins the set,
// a prop on it is queued (converted when the sweep runs along its own line), a colour-free piece
// queues the colour h, and a queued prop along the sweep's line turns into the other line.
void resetTsPosWH(const nodegame& board, ClearSet& cs, bool horizontal, const hPos& c, int h);

// The cells the colour wipe previews (nodetone::rsCful): with 6 wiped, every colour piece that is
// no key or lock, every block, spider and monster; otherwise the pieces of the wiped colours that
// are no key or lock. Board order.
std::vector<hPos> colourWipedCells(const nodegame& board, const ClearSet& cs);

// Cells whose mark asks for a prop effect (removerPropPart), board order.
std::vector<hPos> propEffectCells(const ClearSet& cs);

// One visual effect of a firing prop.
struct PropEffect {
    enum class Kind {
        bombBurst,  // a burst at the bomb's cell, one per cell of its block holding a piece or ice
        row,        // a row effect across [from, to] of row `line`, centred between them
        column,     // a column effect across rows [from, to] of column `line`
        boosterHit  // the booster's particle at the cell
    };
    Kind kind = Kind::bombBurst;
    hPos cell;        // the firing prop's cell
    int line = 0;     // the row or column of a line effect
    int from = 0;     // first and last cell of the board along the line
    int to = 0;
    int tintKind = 0; // colour kind to tint with (the burst's cell, or the prop's piece); 0 = none
};

// Rows and columns whose line effect was already drawn in this removal; cleared by the removal
// before it schedules the effects.
struct PropEffectLines {
    bool rowDone[9] = {};
    bool colDone[7] = {};
};

// The effects of one removerPropPart(mark, cell); marks the lines it draws in `lines`.
std::vector<PropEffect> removerPropPart(const nodegame& board, int mark, const hPos& cell, PropEffectLines& lines);

} // namespace nodemove_rules
