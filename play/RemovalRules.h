// RemovalRules: what the removal frame hits and how it scores — the multiplier, keys and locks,
// the order of the hits, the goal a removed item flies to, the recount and the goal countdown.
//
// Called by nodemove::removerByTsPos (removal frame, bonus time), nodemove::isTagetByNode and
// isTagetByPos (fly to the goal), nodemove::chick_gettypecount (after every fall) and the goal
// panel of nodemove's even frames (GoalTrack).
#pragma once

#include "board/hArray.h"
#include "board/nodecont.h"
#include "board/nodegame.h"
#include "play/ClearSet.h"
#include "play/PlayBoard.h"

#include <functional>
#include <vector>

namespace nodemove_rules {

// The two numbers the removal passes to nodecont::setRcont before its hits.
struct RcontArgs {
    int count = 0; // chain length
    int value = 0; // clear set size
    bool operator==(const RcontArgs&) const = default;
};

// n = chain length, t = clear set size, moves = moves left, addMoves = moves bought this level.
// During play bought moves weaken the bonus while more were bought than are left; in bonus time
// (isOver) the numbers come from the moves that remain.
RcontArgs rcontArgs(int n, int t, int moves, int addMoves, bool isOver);

// Keys and locks of the chain open each other in pairs: with k keys and l locks chained, the first
// min(k, l) of each, in chain order, are hit; the rest stay. Chain order.
std::vector<hPos> keysAndLocksHit(const nodegame& board, const std::vector<hPos>& linePos);

enum class HitLayer { piece, ice };

// The scene's side of a removal: fly sends an item to its goal (csTagetByNode) before it is hit;
// hit is nodenode::remover and says whether the item goes away.
struct RemovalHits {
    std::function<void(const hPos&, HitLayer)> fly;
    std::function<bool(const hPos&, HitLayer)> hit;
};

// What a removal decided besides its hits.
struct RemovalOutcome {
    RcontArgs rcont;               // passed to setRcont before the hits ((0, 0) after them)
    std::vector<hPos> propParts;   // cells whose removerPropPart is scheduled, board order
    bool propSound = false;        // "user_prop3.mp3" (a line or bomb fires) instead of "remover.wav"
    std::vector<hPos> keysLocks;   // keys and locks hit, chain order
};

// removerByTsPos: sets the multiplier, hits the paired keys and locks, then every cell of the
// clear set in set order (an empty cell's ice; a piece, and the ice under it when the piece went
// away and was of a chainable kind), and puts the multiplier back. Reads the board as it was
// before the first hit; the hits themselves happen through `hits`.
RemovalOutcome removerByTsPos(const nodegame& board, const std::vector<hPos>& linePos, const ClearSet& cs, int moves,
                              int addMoves, bool isOver, nodecont& counters, const RemovalHits& hits);

// nodenode::remover on a bare type: a netted piece loses its net and props and stays; ice and
// blocks lose one level and go at 0; other pieces, spiders, monsters and an empty layer go; any
// other kind is left alone. True when the item goes away (the type is then cleared).
bool hitType(nodetype& t);

// Hits played on a board copy: every hit is scored into `counters` (nodecont::scoreItem) and
// applied with hitType. For tools, bots and tests that play without nodes. Both references must
// outlive the result.
RemovalHits boardHits(nodegame& board, nodecont& counters);

// The goal an item counts toward, as an index into `goalTags` (the goal panel's categories, in
// panel order), or -1: with one category its first goal; a netted piece only a net goal;
// otherwise the categories from the last to the first, the first one with a goal winning.
int isTagetByType(const nodetype& t, const std::vector<int>& goalTags, nodecont& counters);
// The same for a cell: its piece, or, on an empty cell, the ice under it.
int isTagetByPos(const nodegame& board, const hPos& p, const std::vector<int>& goalTags, nodecont& counters);

// chick_gettypecount's raise: for ice, monsters, keys, nets and ropes with their flag byte on and a
// goal R, a counter is raised so that no more remain to collect than the board still holds.
void chick_gettypecount(const __vesk__::hArray<int, 9>& census, const uint8_t* flagBytes, const int32_t* tagNum,
                        int* tagCount);

// One goal of the goal panel: counts its label down one step per pass after a pause.
struct GoalTrack {
    static constexpr float pause = 0.45f; // seconds before the label starts counting

    int tag = 0;
    int required = 0;   // R
    int shown = 0;      // the remaining count last shown
    int animated = 0;   // the remaining count the label is counting down
    float timer = 0.0f; // seconds since the real count moved away from the shown one
    bool doneShown = false;

    enum class Event {
        none,
        counted, // the label shows R - animated of R
        done     // the count reached 0: "tagover.wav", the label hidden, the done mark shown
    };

    // A goal of `tag` needing `required`, with `counter` already collected.
    static GoalTrack make(int tag, int required, int counter);
    // One pass of the even frame: dt = seconds since the last pass, counter = collected so far.
    Event step(float dt, int counter);
};

} // namespace nodemove_rules
