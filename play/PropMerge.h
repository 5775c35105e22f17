// PropMerge: how the props of the chain's head pass to the next piece and merge with its own.
//
// Called by nodemove::pushShow (through ChainModel::pushShow) when a cell joins the chain.
#pragma once

#include "play/RuleRandom.h"

#include <cstdint>

namespace nodemove_rules {

// Props as the piece bits carry them: 0x10 row-clearing W, 0x20 column-clearing H, 0x40 bomb B.
struct PropPair {
    uint32_t head = 0; // props of the new head's selected copy
    uint32_t prev = 0; // props the previous head's copy keeps
    bool operator==(const PropPair&) const = default;
};

// The merge of the previous head's props `prev` with the new piece's props `next` (both masks of
// 0x70; other bits are ignored). Two bombs draw the coin: true gives HB, false WB; no other case
// draws. With nothing on the previous head, or a new piece carrying all three, nothing changes.
PropPair mergeProps(uint32_t prev, uint32_t next, RuleRandom& rnd);

} // namespace nodemove_rules
