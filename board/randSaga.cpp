// The piece generator's state, its preparation from a record and the refill decisions.
#include "board/randSaga.h"

#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/nodegame.h"

#include <algorithm>
#include <limits>

// Holds the refill generator's state and draws pieces from it. resetSagaType() fills these globals
// from one record, and later draws read them, with the rope count falling as roped pieces are
// handed out. The free functions use whichever record was prepared last.
nodegame* _glast_game = nullptr;
std::vector<int> _glast_type;
int _glast_spid = 0;
int _glast_rope = 0;

void nodegame::resetSagaType() {
    _glast_game = this;
    _glast_type.clear();
    for (int k = 1; k <= 5; ++k)
        if (tagOpen[k]) _glast_type.push_back(k);

    _glast_spid = 0;
    if (tagOpen[tags::spider]) {
        // The highest counter on the board wins, but never less than 3: counters 2 and 7 give 7.
        _glast_spid = 3;
        for (const auto& row : board)
            for (const nodedata& c : row)
                if (c.saga.isSpid()) _glast_spid = std::max(_glast_spid, static_cast<int>(c.saga.bits));
    }

    _glast_rope = 0;
    if (tagOpen[tags::rope]) {
        int placed = 0;
        for (const auto& row : board)
            for (const nodedata& c : row)
                if (c.back.isBack() && c.saga.isRope()) ++placed;
        // A goal of 10 with 4 ropes placed leaves 6 to spawn; a surplus on the board gives 0.
        _glast_rope = std::max(0, tagNum[tags::rope] - placed);
    }
}

int nodegame::randSagaType() {
    // Compares addresses only, so a record edited in place needs an explicit resetSagaType().
    if (_glast_game != this) resetSagaType();
    return ::randSagaType();
}

int randSagaType() {
    if (_glast_type.empty()) return __vesk__::h_rand() % 5 + 1;
    return _glast_type[static_cast<std::size_t>(__vesk__::h_rand()) % _glast_type.size()];
}

nodetype randSagaNodeType(const __vesk__::hArray<int, 9>& census) {
    using __vesk__::h_rand;
    using __vesk__::h_rand_0_1;
    if (_glast_rope > 0 && h_rand_0_1() < 0.2f) {
        --_glast_rope;
        return {randSagaType(), pieceBits::rope};
    }
    if (_glast_spid != 0 && h_rand_0_1() > 0.75f) {
        float colours = static_cast<float>(census[0]);
        float spiders = static_cast<float>(census[7]);
        float nets = static_cast<float>(census[4]);
        // With no colour piece on the board the ratio is unbounded: no spider.
        float d = colours != 0.0f ? (8.0f * spiders + 2.0f * nets) / colours : std::numeric_limits<float>::infinity();
        // With 40 colour pieces, 2 spiders and 4 nets, d is 24 / 40 = 0.6, so a crowded board
        // makes spiders rarer.
        if (h_rand_0_1() > d) {
            // A value of 8 gives 5 plus 0..2; values up to 5 are used directly, which also avoids
            // a remainder by zero.
            int counter = _glast_spid <= 5 ? _glast_spid : 5 + h_rand() % (_glast_spid - 5);
            return {kinds::spider, static_cast<uint32_t>(counter)};
        }
        return {randSagaType(), 0};
    }
    return {randSagaType(), 0};
}

nodetype randSagaNodeType() { return randSagaNodeType(nodecont::getInstance()->typeCount); }
