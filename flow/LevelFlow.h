// LevelFlow: what joins a level to the level map — the map's arrival flags, the ways out of a level
// that the map's own library provides (installed once at start-up, since the map links this library
// and not the other way round), and the plain rules of a level's end: bonus passes, the price of
// five moves, the masonry reward and what a win stores.
#pragma once

#include "qzos/core/QZScene.h"

#include <functional>

struct PageDataBlob;

namespace eng {
class Node;
}

class LevelFlow {
public:
    // Where the map goes when it is entered next (it reads and clears them on arrival).
    static int mapsleve;   // the level to open the level start dialog for
    static bool isreplay;  // ... to play it again
    static bool istonext;  // ... as the next level
    static bool isudlock;  // the last win unlocked a new level

    // The level map's scene factory; the sign-in page opener (over `parent`); the share and
    // more-games actions of the host.
    static void setMapFactory(QZScene::CloneCallback f);
    static void setSignInOpener(std::function<void(eng::Node* parent)> f);
    static void setShareScreen(std::function<void()> f);
    static void setShowMoreApps(std::function<void()> f);

    // Play scenes made from now on run the level flow (nodemove::createScene makes a nodeflow).
    static void install();
    // Back to the play scene alone (tests of play that want no flow).
    static void uninstall();
    static bool installed();

    // Replaces the running scene with the tip screen (0.5 s) leading to the level map. Without a
    // map factory (a play scene run on its own) nothing happens but a log line.
    static void goToMap();
    static void openSignIn(eng::Node* parent);
    static void shareScreen();
    static void showMoreApps();

    // Developer aids of the desktop host. `hook` runs as each play scene is made, before its board
    // is built (the host seeds every random source there). `report` hears each screen of a level
    // once it has settled, its entries over and before any idle wobble can have begun: "dialog"
    // (the level start dialog), "win", "offer" (out of moves), "fail" and "pause".
    static void setLevelStartHook(std::function<void()> hook);
    static void setScreenReport(std::function<void(const char* screen)> report);
    static void levelStarting();
    // With a report installed: names `screen` to it `seconds` from now, while `node` still runs.
    static void reportSettled(eng::Node* node, float seconds, const char* screen);

    // Forgets every exit and the flags (tests).
    static void resetAll();
};

namespace flowrules {

// Level index of the last level.
inline constexpr int lastLevel = 134;
// moves at or above this mean no move limit.
inline constexpr int unlimitedMoves = 188;

// How many pieces one bonus pass converts with `moves` left: all of them below 11, else half of
// them (truncated) and at most 7 once that is above 6.
int bonusPassCount(int moves);

// Masonry price of five moves on level index `level` with `addMoves` bought so far:
// trunc((level x 29 / 135 + 12) x (0.9 + 0.01 x addMoves)).
int movesPrice(int level, int addMoves);

// f = score / target clamped to [0.4, 1.5]; a level without a target counts as 1.5 when it scored
// and 0.4 when it did not.
float rewardFactor(int score, int target);
// trunc((level x 0.5 + 7) x f).
int winReward(int level, int score, int target);

struct WinResult {
    bool unlocked = false;  // the furthest level was won: the next one opened
    int reward = 0;         // masonry paid
    int bestScore = 0;      // the stored best after the win
    int bestStars = 0;
};
// Everything a win stores, at once: the next level unlocked when this was the furthest one, the
// best score and stars kept when higher, the masonry reward added. Requests no save.
WinResult recordWin(PageDataBlob& d, int level, int score, int stars, int target);

} // namespace flowrules
