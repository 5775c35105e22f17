// The census of a board's playable cells, one walk for every caller: the gravity code over the live
// nodes (_gettypecount), the rules and the boosters over the record's layers (gettypecount).
//   [0] colour pieces  [1] ice layers  [2] monsters  [3] solid hits  [4] nets  [5] keys
//   [6] locks          [7] spiders     [8] ropes
#pragma once

#include "board/hArray.h"
#include "board/nodegame.h"

namespace nodecensus {

// Counts one playable cell from its piece and its ice. Nets, keys, locks and ropes are counted on
// colour pieces, which are the only ones that carry them.
inline void addCell(const nodetype& saga, const nodetype& ice, __vesk__::hArray<int, 9>& out) {
    if (ice.isIces()) out[1] += static_cast<int>(ice.bits);
    if (isColourKind(saga.kind)) {
        ++out[0];
        if (saga.isNets()) ++out[4];
        if (saga.isKeys()) ++out[5];
        if (saga.isLock()) ++out[6];
        if (saga.isRope()) ++out[8];
    } else if (saga.isMons()) {
        ++out[2];
    } else if (saga.isSold()) {
        out[3] += static_cast<int>(saga.bits);
    } else if (saga.isSpid()) {
        ++out[7];
    }
}

// Every playable cell of `g`, its piece and ice taken by `typesOf(cell, saga, ice)`.
template <class TypesOf>
void count(const nodegame& g, TypesOf typesOf, __vesk__::hArray<int, 9>& out) {
    out = 0;
    for (const auto& row : g.board)
        for (const nodedata& c : row) {
            if (!c.back.isBack()) continue;
            nodetype saga, ice;
            typesOf(c, saga, ice);
            addCell(saga, ice, out);
        }
}

// The census of the record's own layers.
inline __vesk__::hArray<int, 9> ofRecord(const nodegame& g) {
    __vesk__::hArray<int, 9> out;
    count(g, [](const nodedata& c, nodetype& saga, nodetype& ice) { saga = c.saga, ice = c.ices; }, out);
    return out;
}

} // namespace nodecensus
