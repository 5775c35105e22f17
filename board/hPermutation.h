// hPermutation: a process-wide shuffled table of the integers Lo..Hi (the game uses 0..9).
#pragma once

#include "board/h_rand.h"

#include <utility>

namespace __vesk__ {

// Display code picks one of ten variants through it; the board rules do not use it.
template <int Lo, int Hi>
class hPermutation {
public:
    static constexpr int count = Hi - Lo + 1;
    static_assert(count > 0, "hPermutation needs Lo <= Hi");

    // First use: the values in order, then ten shuffles.
    static hPermutation& getInstance() {
        static hPermutation instance;
        return instance;
    }

    // One pass: entry i swaps with entry h_rand() % count unless that is i itself.
    void rerand() {
        for (int i = 0; i < count; ++i) {
            int j = h_rand() % count;
            if (j != i) std::swap(m_values[i], m_values[j]);
        }
    }

    int operator[](int i) const { return m_values[i]; }
    static constexpr int size() { return count; }
    const int* begin() const { return m_values; }
    const int* end() const { return m_values + count; }

private:
    hPermutation() {
        for (int i = 0; i < count; ++i) m_values[i] = Lo + i;
        for (int k = 0; k < 10; ++k) rerand();
    }

    int m_values[count];
};

} // namespace __vesk__
