// The board's own pseudo-random generator: every board draw goes through these, never std::rand.
#pragma once

#include <cstdint>

namespace __vesk__ {

namespace detail {
// The seed starts as its own run-time address, so sequences differ from run to run without a
// seeding step (the game never seeds). Set before main; a draw made by another static
// initialiser before that simply starts from 0. Main thread only.
inline uint32_t h_seed_value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&h_seed_value));
inline uint32_t& h_seed() { return h_seed_value; }
} // namespace detail

// Linear congruential step; returns bits 16..30 of the new seed: 0..32767.
inline int h_rand() {
    uint32_t& s = detail::h_seed();
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) & 0x7FFFu);
}

// h_rand() / 32767 as a float: 0.0 to 1.0, both ends included.
inline float h_rand_0_1() { return static_cast<float>(h_rand() / 32767.0); }

inline void h_srand(uint32_t s) { detail::h_seed() = s; }
inline void h_drand(uint32_t s) { detail::h_seed() += s; }

} // namespace __vesk__
