// NodemoveReplay: a recorded game of one level — level, seed and every touch with its frame — as a
// text file, and the result of a game (score, stars, goals, the board) in a form to compare.
#pragma once

#include "board/hPos.h"
#include "board/nodegame.h"
#include "engine/math/Vec2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class nodemove;
namespace eng {
class EventListener;
}

class NodemoveReplay {
public:
    enum class Phase { began, moved, ended, cancelled };
    struct Touch {
        uint64_t frame = 0;  // the director's frame count when the touch arrived
        Phase phase = Phase::began;
        int id = 0;
        eng::Vec2 point;     // design coordinates
    };

    // The longest a recorded level may last: an hour of frames at 60 a second. A larger frame number
    // would have a replay step an empty board for days.
    static constexpr uint64_t maxFrame = 60ull * 60 * 60;

    int level = 1;      // as shown on the map: 1 .. 135
    uint32_t seed = 1;  // seeds the board's generator and every other random source
    std::vector<Touch> touches;

    // The text form:
    //   # comment
    //   level 12
    //   seed 42
    //   <frame> down|move|up|cancel <id> <x> <y>
    // Frames never decrease and never pass maxFrame. On bad text: false, and `error` names the file,
    // the line and the fault.
    static bool parse(const std::string& text, const std::string& file, NodemoveReplay& out, std::string& error);
    std::string format() const;
    static bool load(const std::string& path, NodemoveReplay& out, std::string& error);
    bool save(const std::string& path) const;
};

// Where a game stands: what a replay prints and what two runs of the same replay must share.
struct NodemoveResult {
    int score = 0;
    int stars = 0;
    int moves = 0;
    bool over = false;
    struct Goal {
        int tag = 0;
        int got = 0;
        int required = 0;
    };
    std::vector<Goal> goals;
    // The board, top row first: one token per cell, "kind" or "kind:bits" in hexadecimal, "." for
    // an empty cell, "#" outside the level.
    std::string board;

    static NodemoveResult of(const nodemove& scene);
    // "SCORE: 1234\nSTARS: 2\nMOVES: 3\nGOAL green: 15/15\n..." and the board.
    std::string text() const;
    bool operator==(const NodemoveResult& o) const { return text() == o.text(); }
};

// Driving a running play scene (the one in lastnodemove) by touches. `step` advances the director
// by one frame (the headless driver's or the window's fixed step).
namespace nodemove_drive {

// Asked before each step of the drivers below; when it answers true they return at once (the
// program is quitting). Empty: never.
void setStopCheck(std::function<bool()> stop);
// The board is ready for the next chain (or the level is over).
bool settled(const nodemove& scene);
// Delivers every touch of `replay` on its frame, then steps until the board has settled and the
// level is over or `tailFrames` more frames have passed.
void playReplay(const NodemoveReplay& replay, const std::function<void()>& step, int tailFrames = 3600);
// What is still to collect, per tag (0 when the goal is met or absent).
std::array<int, tags::count> openGoals(const nodemove& scene);
// The scripted player's choice, in drawing order: the longest chain it can draw, colour-free pieces
// joining a chain of any colour; when an open goal asks for a special piece the chain's colour can
// make, the longest chain that makes one instead (five to nine cells ending with the right step),
// if there is one. Empty when no chain can be drawn. Reads the scene only.
std::vector<__vesk__::hPos> scriptedChain(const nodemove& scene);
// What following a lesson's guide did: drew the lit chain, tapped a lit target or pressed the lit
// booster button (acted); nothing yet, the next step is lit once the board has settled (waiting);
// or the guide waits for an ordinary touch, which ends it (free).
enum class Guided { acted, waiting, free };
// One action of a player following the guide of a lesson as it is shown on the scene (the
// overlay's lit cells or the button under its disc), through `touch`.
Guided followGuide(nodemove& scene, const std::function<void(NodemoveReplay::Phase, const eng::Vec2&)>& touch);
// The scripted player in a running game: waits for the board, draws its chain (scriptedChain) cell
// by cell (one cell per frame), and goes on until the level is over, no chain is possible, or `maxFrames` have
// passed. In a lesson it follows the guide. Every touch it makes is appended to `record` (so the game can be replayed).
void playBot(const std::function<void()>& step, NodemoveReplay& record, uint64_t maxFrames = 60 * 60 * 20);
// Appends every touch the director receives to `record` while the returned listener is
// registered (remove it with EventDispatcher::removeEventListener when done).
eng::EventListener* recordTouches(NodemoveReplay& record);

} // namespace nodemove_drive
