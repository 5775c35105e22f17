// runPlayLevel: one level of the game on its own — a window, a headless replay or a scripted player.
// What --level, --replay and --bot do with a level, from its start to its end, is all in this file.
#include "host/PlayLevelRunner.h"

#include "board/hPermutation.h"
#include "board/h_rand.h"
#include "board/nodefile.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/ParticleSystem.h"
#include "flow/nodeflow.h"
#include "host/GameStart.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"
#include "vesk/hTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

struct Args {
    HostOptions host;
    int level = 0;  // 1..135; 0 = not given
    uint32_t seed = 1;
    bool seedGiven = false;
    std::string replay, record;  // absolute
    bool bot = false;
    long long until = -1;  // headless: stop at this frame (after the touches up to it)
};

void usage() {
    std::fprintf(stderr,
                 "usage: linkgame --level N [--seed S] [--record FILE]\n"
                 "       linkgame --level N [--seed S] --bot [--record FILE] [--screenshot OUT.png]\n"
                 "       linkgame --replay FILE [--until FRAME] [--screenshot OUT.png]\n"
                 "  N: the level as the map shows it, 1 to 135; S: the seed of every random source\n"
                 "  and the shared options: --headless, --frames N, --screenshot F, --script S, --renderer R\n");
}

bool number(const char* s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseArgs(int argc, char** argv, Args& a) {
    a.host.app.title = gameTitle();
    for (int i = 1; i < argc; ++i) {
        const OptionResult r = parseHostOption(argc, argv, i, a.host, "PLAY");
        if (r == OptionResult::bad) return false;
        if (r == OptionResult::taken) continue;
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "PLAY: %s needs %s\n", arg.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        long long v = 0;
        if (arg == "--level") {
            const char* s = value("a level number");
            if (!s || !number(s, 1, nodefile::levelCount, v)) {
                std::fprintf(stderr, "PLAY: --level takes a level from 1 to %d\n", nodefile::levelCount);
                return false;
            }
            a.level = static_cast<int>(v);
        } else if (arg == "--seed") {
            const char* s = value("a number");
            if (!s || !number(s, 0, 0xFFFFFFFFll, v)) {
                std::fprintf(stderr, "PLAY: --seed takes a number from 0 to 4294967295\n");
                return false;
            }
            a.seed = static_cast<uint32_t>(v);
            a.seedGiven = true;
        } else if (arg == "--replay" || arg == "--record") {
            const char* s = value("a file name");
            if (!s) return false;
            (arg == "--replay" ? a.replay : a.record) = callerPath(s);
        } else if (arg == "--until") {
            const char* s = value("a frame number");
            if (!s || !number(s, 0, 1ll << 40, v)) {
                std::fprintf(stderr, "PLAY: --until takes a frame number\n");
                return false;
            }
            a.until = v;
        } else if (arg == "--bot") {
            a.bot = true;
        } else {
            std::fprintf(stderr, "PLAY: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    if (a.level == 0 && a.replay.empty()) {
        std::fprintf(stderr, "PLAY: give --level N or --replay FILE\n");
        return false;
    }
    return true;
}

} // namespace

bool wantsPlayLevel(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--level") || !std::strcmp(argv[i], "--replay") || !std::strcmp(argv[i], "--bot"))
            return true;
    return false;
}

int runPlayLevel(int argc, char** argv) {
    Args a;
    if (!parseArgs(argc, argv, a)) {
        usage();
        return 2;
    }
    NodemoveReplay replay;
    if (!a.replay.empty()) {
        std::string error;
        if (!NodemoveReplay::load(a.replay, replay, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        if ((a.level && a.level != replay.level) || (a.seedGiven && a.seed != replay.seed)) {
            std::fprintf(stderr, "PLAY: %s records level %d with seed %u; --level and --seed must agree or be left out\n",
                         a.replay.c_str(), replay.level, replay.seed);
            return 2;
        }
    } else {
        replay.level = a.level;
        replay.seed = a.seed;
    }

    const bool driven = !a.replay.empty() || a.bot;
    if (driven) a.host.app.headless = true;
    eng::SdlApp app;
    // A level played by hand starts as from the start dialog: its pictures decoding ahead, here
    // while the window opens. The drivers' runs leave the workers out of their figures.
    if (!driven) prefetchFirstScreen(&nodemove::pictureFiles);
    if (!startGame(app, a.host)) return 1;
    nodefile::getInstance();
    seedAll(replay.seed);
    next_leve = replay.level - 1;
    QZScene* scene = nodemove::createScene();
    if (!scene) {
        app.shutdown();
        return 1;
    }
    eng::Director::getInstance()->runWithScene(scene);

    // SIGTERM, SIGINT or a closed window end the drivers at once.
    auto step = [&app] { app.step(1); };
    // The drivers also hand over when the out-of-moves offer opens: the level flow refuses it below.
    nodemove_drive::setStopCheck([&app] { return app.quitRequested() || flowdrive::offerOpen(); });
    NodemoveReplay recorded;
    recorded.level = replay.level;
    recorded.seed = replay.seed;
    int status = 0;
    if (!a.replay.empty() && a.until >= 0) {
        // A moment of the game, for a screenshot: the touches up to that frame, nothing after it.
        NodemoveReplay upTo = replay;
        std::erase_if(upTo.touches, [&](const NodemoveReplay::Touch& t) { return static_cast<long long>(t.frame) > a.until; });
        nodemove_drive::playReplay(upTo, step, 0);
        while (static_cast<long long>(eng::Director::getInstance()->getTotalFrames()) < a.until) step();
    } else if (!a.replay.empty()) {
        nodemove_drive::playReplay(replay, step);
    } else if (a.bot) {
        nodemove_drive::playBot(step, recorded);
        nodemove_drive::playReplay(NodemoveReplay{}, step, 600);
    } else {
        // A recorded window game also says where it stood when the window closed, to compare with
        // its replay.
        std::string last;
        bool begun = false;
        if (!a.record.empty()) nodemove_drive::recordTouches(recorded);
        app.onStep = [&last, &begun, &a, level = replay.level](uint64_t frame) {
            if (!lastnodemove) return;
            if (!begun && lastnodemove->isStart) {
                begun = true;
                std::fprintf(stderr, "PLAY: level %d begins at frame %llu\n", level, static_cast<unsigned long long>(frame));
                std::fflush(stderr);
            }
            if (!a.record.empty()) last = NodemoveResult::of(*lastnodemove).text();
        };
        status = runHostLoop(app, a.host, "PLAY");
        app.onStep = nullptr;
        std::printf("%s", last.c_str());
    }
    nodemove_drive::setStopCheck({});
    // Through the end sequence to the end screen, so that the save holds the result as a player's
    // game would have stored it.
    if (driven && !app.quitRequested() && (a.replay.empty() || a.until < 0)) flowdrive::finishLevel(step);
    if (driven && lastnodemove) std::printf("%s", NodemoveResult::of(*lastnodemove).text().c_str());
    if (driven && !a.host.screenshot.empty() && !app.saveScreenshot(a.host.screenshot)) {
        std::fprintf(stderr, "PLAY: %s: the screenshot could not be written\n", a.host.screenshot.c_str());
        status = 1;
    }
    if (!a.record.empty() && !recorded.save(a.record)) {
        std::fprintf(stderr, "PLAY: %s: the record could not be written\n", a.record.c_str());
        status = 1;
    }
    endGame(app);
    return status;
}

} // namespace host
