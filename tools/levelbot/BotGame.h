// One game of one level played by a bot player, on whatever drives the director: the fast path
// (no drawing, fixed steps back to back) or the drawn path of the game's own window runtime.
#pragma once

#include "tools/levelbot/BotPlayers.h"

#include <cstdint>
#include <functional>
#include <string>

namespace levelbot {

struct Outcome {
    int level = 0;  // 1 .. 135, as the map shows it
    uint32_t seed = 0;
    PlayerKind player = PlayerKind::scripted;
    bool won = false;
    int moves = 0;      // the level's moves (above 187: no limit)
    int movesLeft = 0;  // at the end; for a level without a limit, the level's moves
    int chains = 0;     // chains released (moves spent)
    int score = 0;
    int stars = 0;
    uint64_t frames = 0;  // fixed steps from the scene's creation to the decision
    // How the game ended: "won", "out of moves", "stuck" (no chain and nothing changed for a
    // minute of game time), "stuck in the lesson" (the lit chain of a lesson is refused again
    // and again) or "too long".
    std::string end;
    // The board and counters at the end, to compare two runs of the same game.
    std::string result;

    // One line of text, tab-separated, in the order of the fields above (without `result`).
    std::string line() const;
    static bool parseLine(const std::string& s, Outcome& out);
};

// Seeds every random source of the game with `seed` (the board's generator, the framework's
// numbers, the particles), as the game's --seed does.
void seedAll(uint32_t seed);

// Makes the level store read the level file through the engine's files ("nodesave.dat" in the
// resource folder) and records the pictures' atlases, as the game's start-up does.
void prepareResources();

// Creates the play scene of `level` on the director that is current, runs it with `step` (one
// fixed step of 1/60 s) and plays it with `player` until the game is decided or `maxFrames` have
// passed. The game is decided when the board has settled with every goal met (won) or with no
// moves left and a goal open (lost), which is the moment the end test of the scene decides it.
Outcome playLevel(int level, uint32_t seed, Player& player, const std::function<void()>& step,
                  uint64_t maxFrames = 60ull * 60 * 30);

// The fast path: a fresh headless director drawing nothing, stepped back to back.
Outcome playFast(int level, uint32_t seed, PlayerKind player);
// The drawn path: the game's window runtime, headless on the software renderer, every frame
// drawn as in a window.
Outcome playDrawn(int level, uint32_t seed, PlayerKind player);

} // namespace levelbot
