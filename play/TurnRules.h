// TurnRules: the turn effects after a player's move — monsters spread, ropes hop, spiders count
// down, burst and net their neighbours.
//
// Called by nodemove::upExNode after the fall that followed a player's chain; the scene then
// plays what it returns on the piece nodes (monster appearance, rope and net actions, bursts).
#pragma once

#include "board/nodegame.h"
#include "play/PlayBoard.h"
#include "play/RuleRandom.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nodemove_rules {

// Between turns only the number of monsters matters: a turn that ends with as many as the last
// one (none destroyed) lets one spread.
struct TurnState {
    int lastMonsters = 0; // monsters found at the previous pass, the new one included
};

struct TurnOutcome {
    bool noColour = false;           // no coloured piece left: nothing ran, the board is idle
    std::optional<hPos> newMonster;  // the piece that became a monster
    std::vector<hPos> ropeOn;        // pieces that got a rope, in order
    std::vector<hPos> ropeOff;       // pieces that lost theirs, ropeOff[i] paired with ropeOn[i]
    struct Countdown {
        hPos cell;
        int value; // the spider's new counter
    };
    std::vector<Countdown> countdowns;
    struct Burst {
        hPos spider;
        std::vector<hPos> netted; // the neighbours the burst nets, in the order chosen
    };
    std::vector<Burst> bursts;
    // True when the scene waits 0.75 s, recounts the board and then sets isIdle (an animation
    // pass ran); false when isIdle is set at once.
    bool animated = false;
};

// Runs the turn effects on the board copy (changed in place as the nodes will be) and returns what
// the scene has to play. `flagBytes` are the level's flag bytes: a colour's byte lets a piece of
// that colour with a prop turn into a monster. Random draws, in this order: the monster's pick,
// the rope picks (each try up to 15 draws) and the rope each new one replaces, then per bursting
// spider the coin (3 nets when false, else 2) and its picks.
TurnOutcome upExNode(nodegame& board, TurnState& state, const uint8_t* flagBytes, RuleRandom& rnd);

} // namespace nodemove_rules
