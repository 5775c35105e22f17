// The piece generator: colours in play, refill pieces (rope, spider or plain) for one level.
#pragma once

#include "board/hArray.h"
#include "board/nodetype.h"

#include <vector>

struct nodegame;

// Process-wide generator state, one level at a time (set by nodegame::resetSagaType; refills of
// the running level change only _glast_rope).
extern nodegame* _glast_game;         // the record last prepared
extern std::vector<int> _glast_type;  // colours in play, ascending, a subset of 1..5
extern int _glast_spid;               // counter for spawned spiders; 0 = refills make no spiders
extern int _glast_rope;               // roped pieces still to be spawned by refills

// A colour drawn uniformly from _glast_type. A level with no colour in play is broken data;
// rather than leave holes, any of the five colours is drawn then.
int randSagaType();

// What the next refill piece is (the pieces library turns it into a node: randSagaNode()):
// a roped piece while ropes remain (1 in 5), else possibly a spider when the level spawns them,
// judged against the board census (typeCount entries 0 colour pieces, 4 nets, 7 spiders), else a
// plain piece. Each test draws a fresh random number, in that order.
nodetype randSagaNodeType(const __vesk__::hArray<int, 9>& census);
// The same with the census of the level counters (nodecont::typeCount).
nodetype randSagaNodeType();
