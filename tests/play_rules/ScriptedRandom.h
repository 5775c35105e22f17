// Random sources for the play rule tests: one that plays back what the test wrote, one that must
// not be drawn from.
#pragma once

#include "play/RuleRandom.h"

#include <gtest/gtest.h>

#include <deque>

namespace scripted {

// A random source that plays back what the test wrote and fails the test when it runs dry.
struct Script {
    std::deque<int> nexts;
    std::deque<bool> bits;
    std::deque<float> units;
    std::deque<int> colours;

    template <class T>
    static T take(std::deque<T>& q, const char* what) {
        if (q.empty()) {
            ADD_FAILURE() << "scripted random ran out of " << what;
            return T{};
        }
        T v = q.front();
        q.pop_front();
        return v;
    }

    // The source reads this script, which must outlive it.
    nodemove_rules::RuleRandom random() {
        nodemove_rules::RuleRandom r;
        r.next = [this] { return take(nexts, "next"); };
        r.bit = [this] { return take(bits, "bit"); };
        r.unit = [this] { return take(units, "unit"); };
        r.colour = [this] { return take(colours, "colour"); };
        return r;
    }
};

// A source that must not be drawn from at all.
inline nodemove_rules::RuleRandom noRandom() {
    nodemove_rules::RuleRandom r;
    r.next = [] { ADD_FAILURE() << "unexpected draw"; return 0; };
    r.bit = [] { ADD_FAILURE() << "unexpected coin"; return false; };
    r.unit = [] { ADD_FAILURE() << "unexpected unit draw"; return 0.0f; };
    r.colour = [] { ADD_FAILURE() << "unexpected colour draw"; return 1; };
    return r;
}

} // namespace scripted
