// RuleRandom: the board generator bound as the rules' random sources.
#include "play/RuleRandom.h"

#include "board/h_rand.h"
#include "board/nodegame.h"
#include "board/randSaga.h"

namespace nodemove_rules {

namespace {
// [0, 1): 32767 / 32768 is the largest value, so "r < 1" always holds.
float unitFromBoard() { return static_cast<float>(__vesk__::h_rand()) / 32768.0f; }
} // namespace

RuleRandom RuleRandom::board() {
    RuleRandom r;
    r.next = [] { return __vesk__::h_rand(); };
    r.bit = [] { return (__vesk__::h_rand() & 1) != 0; };
    r.unit = unitFromBoard;
    r.colour = [] { return ::randSagaType(); };
    return r;
}

} // namespace nodemove_rules
