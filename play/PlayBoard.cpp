// PlayBoard: the live board copy, the census and the rail-aware neighbour test.
// Called by nodemove (liveBoard before every rule), pushPos, chick_gettypecount.
#include "play/PlayBoard.h"

#include "board/NodeBinding.h"
#include "board/nodecensus.h"

#include <cstdlib>

namespace nodemove_rules {

nodegame liveBoard(const nodegame& game) {
    nodegame out = game;
    for (auto& row : out.board) {
        for (nodedata& c : row) {
            // Pieces and ice change during play and their nodes hold the truth; tiles and rails
            // never change, so the level's values stand even where a tile node is attached.
            for (nodetype* t : {&c.ices, &c.saga}) {
                const nodetype live = t->node ? NodeBinding::typeOf(t->node) : nodetype();
                t->kind = live.kind;
                t->bits = live.bits;
            }
            c.back.node = c.ices.node = c.saga.node = c.rail.node = nullptr;
        }
    }
    return out;
}

int getSagaType(const nodegame& g, const hPos& p) {
    if (!isPart(g, p)) return 0;
    const nodetype& s = g.cell(p).saga;
    return isPieceKind(s.kind) ? s.kind : 0;
}

__vesk__::hArray<int, 9> gettypecount(const nodegame& g) { return nodecensus::ofRecord(g); }

namespace {

// Rails are read on every cell of the 7 x 9 grid, playable or not; off the grid there are none.
nodetype railAt(const nodegame& g, const hPos& p) { return okpos(p) ? g.cell(p).rail : nodetype(); }

// The edge between two orthogonal neighbours is closed by a rail on either side of it.
bool edgeOpen(const nodegame& g, const hPos& a, const hPos& b) {
    const hPos& lo = a.y < b.y || (a.y == b.y && a.x < b.x) ? a : b;
    const hPos& hi = &lo == &a ? b : a;
    nodetype l = railAt(g, lo), h = railAt(g, hi);
    if (lo.x == hi.x) return !l.isRailT() && !h.isRailB(); // lo below hi
    return !l.isRailR() && !h.isRailL();                   // lo left of hi
}

bool stepOpen(const nodegame& g, const hPos& q, const hPos& d) {
    if (q.x == d.x || q.y == d.y) return edgeOpen(g, q, d);
    hPos viaH(d.x, q.y), viaV(q.x, d.y);
    return (edgeOpen(g, q, viaH) && edgeOpen(g, viaH, d)) || (edgeOpen(g, q, viaV) && edgeOpen(g, viaV, d));
}

} // namespace

bool railNear(const nodegame& g, const hPos& a, const hPos& from) {
    if (a == from || !okpos(a) || !okpos(from)) return false;
    if (std::abs(a.x - from.x) > 1 || std::abs(a.y - from.y) > 1) return false;
    if (g.cell(from).back.kind == 0 || !g.cell(a).back.isBack()) return false;
    return stepOpen(g, from, a);
}

NearFn railNears(const nodegame& g) {
    return [&g](const hPos& a, const hPos& from) { return railNear(g, a, from); };
}

} // namespace nodemove_rules
