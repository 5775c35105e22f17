// nodedata: one board cell, its four layers (tile, ice, piece, rails) and its position.
#pragma once

#include "board/hPos.h"
#include "board/nodetype.h"

#include <cstdint>

class nodenode;

struct nodedata {
    nodetype back; // layer 0: 9 playable tile, 11 bridge, 0 no cell
    nodetype ices; // layer 1: 8 ice or 0
    nodetype saga; // layer 2: the piece or blocker (1..7, 10, 12, 256) or 0
    nodetype rail; // layer 3: 13 rails or 0
    __vesk__::hPos pos; // recomputed from the cell's place whenever records are loaded
    uint32_t reserved[2] = {0, 0}; // kept as found, never used

    // Node building (createNodeByType, createnodebypos) and the chain helpers are added by the
    // pieces and play code next to their node types.
};

static_assert(sizeof(nodedata) == 80, "nodedata must stay 80 bytes: it is the level file's cell record");
