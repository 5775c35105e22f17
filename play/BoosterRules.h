// BoosterRules: the five boosters on the board — when each is offered, which cells it may target,
// and what it hits when it fires (its clear set, or the recolouring wave of booster 4).
//
// Called by nodemove::upPropShow (boosterAvailable), prop_call_user (boosterBlocked, the cells
// marked on ttwoNode), propTestAndUse (boosterTargetValid) and endPropUse(true) (fireBooster,
// recolourWave).
#pragma once

#include "board/nodegame.h"
#include "play/ClearSet.h"
#include "play/PlayBoard.h"
#include "play/RuleRandom.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace nodemove_rules {

// Booster numbers (propId).
namespace booster {
inline constexpr int hammer = 0;  // one cell
inline constexpr int monsters = 1; // every monster
inline constexpr int colour = 2;  // every piece of one colour
inline constexpr int column = 3;  // one column
inline constexpr int recolour = 4; // new colours for every plain piece
inline constexpr int count = 5;
} // namespace booster

// Whether booster k is offered on level `leve` (0-based): 0 from level 11, 1 while the level's
// monster flag is on and a monster is on the board, 2 from level 49, 3 from level 22, 4 from 47.
bool boosterAvailable(int k, int leve, const uint8_t* flagBytes, const nodegame& board);

// Cells the armed booster k marks as no target (nodettwo::rsProp): keys and locks for 0, cells
// without a monster for 1, cells without a piece of kind 1..5 or 256 for 2; none for 3 and 4.
bool boosterBlocked(int k, const nodegame& board, const hPos& p);

// Whether a touched cell is a target booster k fires on (otherwise the booster is cancelled).
bool boosterTargetValid(int k, const nodegame& board, const hPos& p);

// What a fired booster 0..3 hits.
struct BoosterShot {
    std::vector<hPos> linePos;  // the targets, standing in the chain's place for the removal
    int lineType = 0;           // booster 2: the colour taken
    ClearSet clear;             // what the removal hits
    // Pieces whose props change for good before the removal (booster 3 gives a column-clearer a
    // row prop too); the scene sets these types on the nodes.
    std::vector<std::pair<hPos, nodetype>> typeChanges;
    std::vector<hPos> flights;  // boosters 2 and 3: cells the particle flies to from the button
};

// Booster k (0..3) at propPos on the board copy. Booster 0 on a colour-free piece fires it as a
// cross (row and column) for this computation only; on a piece with a prop it fires that prop;
// on anything else it hits the cell alone (mark 0x4000). Booster 1 takes every monster (mark
// 0x8001). Booster 2 takes every piece of the target's colour but keys and locks, booster 3 every
// piece but keys and locks, and every bare ice, of the target's column.
BoosterShot fireBooster(int k, const hPos& propPos, const nodegame& board, bool spiders, const NearFn& near);

// One piece of booster 4's wave.
struct Recolour {
    hPos cell;
    float delay = 0.0f; // seconds after the firing
    int colour = 0;     // the new colour (bits stay)
};

// Booster 4: every piece of kind 1..5 or 256 that is no key or lock gets a new colour, drawn up to
// six times until it differs from the old one, after a delay that makes a wave over the board.
// Board order; per piece the draws are: unit, the coin (only when unit >= 0.4), the colours.
std::vector<Recolour> recolourWave(const nodegame& board, RuleRandom& rnd);

} // namespace nodemove_rules
