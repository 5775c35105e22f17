// One bot game of one level: the scene made, seeded and played to its decision.
#include "tools/levelbot/BotGame.h"

#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/nodefile.h"
#include "board/ptp.h"
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "pieces/nodenode.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"
#include "meta/shared/EmptyMenu.h"
#include "play/drawhint.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace levelbot {

// Drives the real play scene through simulated touches and sums up the result as an Outcome.
// playFast and playDrawn differ only in what advances a frame; both hand playLevel a step function
// and a Player seeded like the game, so a level, seed and player kind give one game. playLevel
// passes the level to the scene through globals, then alternates between stepping, testing for the
// end and sending touches. Outcomes travel as text: line and parseLine must keep the same field
// order.
std::string Outcome::line() const {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d\t%u\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%llu\t%s", level, seed, playerName(player),
                  won ? 1 : 0, moves, movesLeft, chains, score, stars, static_cast<unsigned long long>(frames),
                  end.c_str());
    return buf;
}

// Numbers and the player name are read by whitespace, so the ending, which may hold spaces as in
// "out of moves", has to come last and takes the rest of the line. On false, the outcome may
// already be partly filled. The `result` field is not in the text and stays as it was.
bool Outcome::parseLine(const std::string& s, Outcome& o) {
    std::istringstream in(s);
    std::string player, end;
    int won = 0;
    unsigned long long frames = 0;
    if (!(in >> o.level >> o.seed >> player >> won >> o.moves >> o.movesLeft >> o.chains >> o.score >> o.stars >> frames))
        return false;
    if (!parsePlayer(player, o.player)) return false;
    std::getline(in >> std::ws, end);
    o.won = won != 0;
    o.frames = frames;
    o.end = end;
    return true;
}

// Has to run before the scene is created, so that whatever the scene draws at random while it is
// built already follows the seed.
void seedAll(uint32_t seed) {
    __vesk__::h_srand(seed);
    qz_randSeed(seed);
    eng::ParticleSystem::setDefaultRandomSeed(seed);
}

void prepareResources() {
    nodefile::setSource([] { return eng::FileUtils::getInstance()->getDataFromFile("nodesave.dat"); }, "nodesave.dat");
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
}

namespace {

bool goalsMet(const nodemove& s) {
    const nodecont* cont = nodecont::getInstance();
    // A goal of 20 with 18 counted leaves 2, so it is still open; with 23 counted the difference
    // is -3 and it is met. Overshooting a goal does no harm.
    for (int tag : s.tagIds)
        if (s.game.tagNum[tag] - cont->tagCount[tag] > 0) return false;
    return true;
}

bool unlimited(const nodemove& s) { return s.game.tagNum[0] >= nodemove::unlimitedMoves; }

// Sends input through the director's dispatcher instead of calling the scene, using touch id 0
// throughout so that began, moved and ended belong to one finger. The guide code receives this
// same function as its way to act.
void touch(NodemoveReplay::Phase phase, const eng::Vec2& p) {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    switch (phase) {
    case NodemoveReplay::Phase::began: d->handleTouchBegan(0, p); break;
    case NodemoveReplay::Phase::moved: d->handleTouchMoved(0, p); break;
    default: d->handleTouchEnded(0, p); break;
    }
}

} // namespace

using nodemove_drive::Guided;

Outcome playLevel(int level, uint32_t seed, Player& player, const std::function<void()>& step, uint64_t maxFrames) {
    Outcome o;
    o.level = level;
    o.seed = seed;
    o.player = player.kind();
    seedAll(seed);
    // The scene takes its level from this global, which counts from 0: level 1 is stored as 0. It
    // and the zeroed next_prop entries must be set before createScene, which has no parameters.
    next_leve = level - 1;
    next_prop[0] = next_prop[1] = next_prop[2] = 0;
    eng::Director* director = eng::Director::getInstance();
    QZScene* scene = nodemove::createScene();
    if (!scene) {
        o.end = "no scene";
        return o;
    }
    if (director->getRunningScene() || director->getNextScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    uint64_t frames = 0;
    auto advance = [&] {
        step();
        ++frames;
    };
    // One step runs before lastnodemove is read, giving the director a chance to bring the new
    // scene in. The pointer is then kept for the whole game.
    advance();
    nodemove* s = lastnodemove;
    // Frames in a row in which the board stood ready but no chain could be drawn: the idle help
    // then offers a booster or ends the level; a minute of it is a stuck game.
    int idle = 0;
    int guideTries = 0;  // guided actions so far (a lesson takes a handful)
    while (s && frames < maxFrames) {
        // Goals and moves are judged only on a settled board, because pieces still falling or
        // clearing can change the counters.
        const bool ready = nodemove_drive::settled(*s) && !s->isOver;
        // The win is tested before the moves, so a last move that meets the goals counts as won.
        if (s->isOver || (ready && goalsMet(*s))) {
            o.won = goalsMet(*s);
            o.end = o.won ? "won" : "out of moves";
            break;
        }
        if (ready && !unlimited(*s) && s->moves < 1) {
            o.end = "out of moves";
            break;
        }
        // Until the game has started no chain is tried; the tap is repeated each frame for as long
        // as the popup has a tap handler.
        if (!s->isStart) {
            // The goal popup: a player taps it away as soon as it takes a tap.
            if (s->dimmer && s->dimmer->tapFunc) {
                const eng::Vec2 centre = qz_vsAt(0.5f, 0.5f);
                touch(NodemoveReplay::Phase::began, centre);
                touch(NodemoveReplay::Phase::ended, centre);
            }
            advance();
            continue;
        }
        if (o.moves == 0) o.moves = s->game.tagNum[0];
        if (!ready || !s->isReady()) {
            advance();
            continue;
        }
        // A lesson: both players follow what the guide lights up, as a player does.
        if (s->isGuide) {
            const Guided g = nodemove_drive::followGuide(*s, touch);
            // Anything other than acted or waiting falls through to the player's own choice below.
            // The count of guided actions is never reset, so the 31st ends the game.
            if (g == Guided::acted) {
                // A lit chain that the guide keeps refusing: the lesson cannot go on.
                if (++guideTries > 30) {
                    o.end = "stuck in the lesson";
                    break;
                }
                idle = 0;
                advance();
                continue;
            }
            if (g == Guided::waiting) {
                // 3600 steps of 1/60 s make the minute. Frames in which the board is not ready
                // neither add to this count nor clear it.
                if (++idle > 3600) {
                    o.end = "stuck";
                    break;
                }
                advance();
                continue;
            }
        }
        const std::vector<__vesk__::hPos> c = player.choose(*s);
        if (c.size() < 2) {
            if (++idle > 3600) {
                o.end = "stuck";
                break;
            }
            advance();
            continue;
        }
        idle = 0;
        const int before = s->moves;
        auto at = [s](const __vesk__::hPos& p) { return s->boardNode->convertToWorldSpace(__vesk__::ptp(p)); };
        // A quick finger: the whole chain between two frames, one move event per cell.
        touch(NodemoveReplay::Phase::began, at(c.front()));
        // The began touch covers the first cell, so the moves start at index 1. A chain of four
        // cells gives one began, three moved and one ended, the last two at the same point.
        for (size_t i = 1; i < c.size(); ++i) touch(NodemoveReplay::Phase::moved, at(c[i]));
        touch(NodemoveReplay::Phase::ended, at(c.back()));
        // Counts the chain only if the scene took it: either the moves changed or a removal is
        // under way.
        if (s->moves != before || s->isRemove) ++o.chains;
        advance();
    }
    // No ending was set inside the loop. With the default limit that is 108000 frames, or 30
    // minutes of game time.
    if (o.end.empty()) o.end = "too long";
    if (s) {
        const nodecont* cont = nodecont::getInstance();
        o.movesLeft = unlimited(*s) ? o.moves : s->moves;
        o.score = cont->score;
        o.stars = cont->stars;
        o.result = NodemoveResult::of(*s).text();
    }
    o.frames = frames;
    return o;
}

Outcome playFast(int level, uint32_t seed, PlayerKind kind) {
    eng::HeadlessDriver driver;
    eng::Director::getInstance()->setDrawing(false);
    // The player's generator gets the game's seed too, so the human-like player's random nudges
    // repeat from run to run.
    Player player(kind, seed);
    return playLevel(level, seed, player, [&driver] { driver.step(1); });
}

Outcome playDrawn(int level, uint32_t seed, PlayerKind kind) {
    eng::SdlApp app;
    eng::SdlAppOptions options;
    options.headless = true;
    options.renderDriver = "software";
    // Without a renderer no game is played; the outcome still carries level, seed and player, so
    // the caller can report it like any other.
    if (!app.init(options)) {
        Outcome o;
        o.level = level;
        o.seed = seed;
        o.player = kind;
        o.end = "no renderer";
        return o;
    }
    Player player(kind, seed);
    Outcome o = playLevel(level, seed, player, [&app] { app.step(1); });
    // The app has to outlive playLevel, whose step function refers to it. The outcome holds plain
    // values and strings, so it can be returned after the shutdown.
    app.shutdown();
    return o;
}

} // namespace levelbot
