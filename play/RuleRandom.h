// RuleRandom: the random sources the play rules draw from, injected so that tests script them.
//
// Built by nodemove (with the timer's coin) and handed to every rule that draws.
#pragma once

#include <functional>

struct nodegame;

namespace nodemove_rules {

struct RuleRandom {
    std::function<int()> next;    // 0..32767: the board generator h_rand
    std::function<bool()> bit;    // the fair coin of the rules: the timer's getRbool
    std::function<float()> unit;  // a float in [0, 1)
    std::function<int()> colour;  // a colour in play: nodegame::randSagaType of the level

    // next() modulo n; 0 when n < 1 (nothing to pick from).
    int below(int n) const { return n > 0 ? next() % n : 0; }

    // Everything from the board generator alone: bit = low bit of h_rand, unit = h_rand / 32768,
    // colour = the generator's colours in play. For tools that run without the timer.
    static RuleRandom board();
};

} // namespace nodemove_rules
