// The level bot's two players: the scripted one (the longest chain it can draw, colour-free pieces
// included, or the longest that makes a special piece an open goal asks for) and a human-like one (short chains chosen by the goals still open, with some chance).
#pragma once

#include "board/hPos.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class nodemove;

namespace levelbot {

enum class PlayerKind { scripted, human };

const char* playerName(PlayerKind k);
// "scripted" or "human"; false for anything else.
bool parsePlayer(const std::string& s, PlayerKind& out);

class Player {
public:
    Player(PlayerKind kind, uint32_t seed) : m_kind(kind), m_rng(seed * 2654435761u + 97u) {}
    PlayerKind kind() const { return m_kind; }
    // The cells of the next chain in drawing order (consecutive cells are chain neighbours), or
    // nothing when no chain can be drawn. Reads the scene only; draws its own random numbers from
    // a generator of its own, so that choosing never changes the game's random sequence.
    std::vector<__vesk__::hPos> choose(const nodemove& scene);

    // The longest chain is at most this long for the human-like player.
    static constexpr int humanMaxChain = 6;

private:
    std::vector<__vesk__::hPos> chooseScripted(const nodemove& scene);
    std::vector<__vesk__::hPos> chooseHuman(const nodemove& scene);

    PlayerKind m_kind;
    std::mt19937 m_rng;
};

} // namespace levelbot
