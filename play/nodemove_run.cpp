// runPlayLevel: one level of the game on its own — a window, a headless replay or a scripted player.
#include "play/nodemove_run.h"

#include "board/h_rand.h"
#include "board/nodefile.h"
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Plays one game of one level from the command line, in a window, from a replay file or by the
// scripted player. runPlayLevel parses the options into Args, takes level and seed from the replay
// file or the options, starts the app, prepares the resources, seeds the random sources and only
// then creates the scene. The chosen driver steps the director, and the result, screenshot and
// record are written before the app shuts down. Status 2 means bad arguments or an unreadable
// replay, 1 a failed start or output file.
struct Args {
    int level = 0;  // 1..135; 0 = not given
    uint32_t seed = 1;
    bool seedGiven = false;
    std::string replay, record, screenshot;
    bool bot = false;
    std::string renderer;
    long long until = -1;  // headless: stop at this frame (after the touches up to it)
};

void usage() {
    std::fprintf(stderr,
                 "usage: linkgame --level N [--seed S] [--record FILE]\n"
                 "       linkgame --level N [--seed S] --bot [--record FILE] [--screenshot OUT.png]\n"
                 "       linkgame --replay FILE [--until FRAME] [--screenshot OUT.png]\n"
                 "  N: the level as the map shows it, 1 to 135; S: the seed of every random source\n");
}

// Leaves `out` untouched unless the whole string is a number within lo..hi. `*s` rejects the empty
// string and `*end` rejects trailing text such as "12x". An overflowing number comes back from
// strtoll as a limit of long long, which lies outside the ranges passed here and so fails too.
bool number(const char* s, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    const long long v = std::strtoll(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseArgs(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the option's value, so the loop does not read that value as an option of
        // its own.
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
        } else if (arg == "--replay" || arg == "--record" || arg == "--screenshot" || arg == "--renderer") {
            // One branch serves four options: the conditional chain picks the member that receives
            // the name, and --renderer is the case left over.
            const char* s = value("a file name");
            if (!s) return false;
            (arg == "--replay" ? a.replay : arg == "--record" ? a.record : arg == "--screenshot" ? a.screenshot : a.renderer) = s;
        } else if (arg == "--until") {
            const char* s = value("a frame number");
            if (!s || !number(s, 0, 1ll << 40, v)) {
                std::fprintf(stderr, "PLAY: --until takes a frame number\n");
                return false;
            }
            // Takes effect only together with --replay; the bot and the window do not read it.
            a.until = v;
        } else if (arg == "--bot") {
            a.bot = true;
        } else {
            std::fprintf(stderr, "PLAY: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    // --bot alone gets past wantsPlayLevel but still needs a level. 0 can stand for "not given"
    // because the accepted range starts at 1.
    if (a.level == 0 && a.replay.empty()) {
        std::fprintf(stderr, "PLAY: give --level N or --replay FILE\n");
        return false;
    }
    return true;
}

// The same seed gives the same game: the board's generator, the framework's numbers and the
// particles all start from it.
void seedAll(uint32_t seed) {
    __vesk__::h_srand(seed);
    qz_randSeed(seed);
    eng::ParticleSystem::setDefaultRandomSeed(seed);
}

// What the game's start-up provides for the play scene: the level file and the picture records.
void prepareResources() {
    nodefile::setSource([] { return eng::FileUtils::getInstance()->getDataFromFile("nodesave.dat"); }, "nodesave.dat");
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
}

} // namespace

// Only looks for an option that selects this mode and checks nothing else; parseArgs reports the
// mistakes.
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
        // Explicit options may only repeat what the file says. The seed needs its own flag because
        // its default, 1, is also a seed the user can ask for.
        if ((a.level && a.level != replay.level) || (a.seedGiven && a.seed != replay.seed)) {
            std::fprintf(stderr, "PLAY: %s records level %d with seed %u; --level and --seed must agree or be left out\n",
                         a.replay.c_str(), replay.level, replay.seed);
            return 2;
        }
    } else {
        replay.level = a.level;
        replay.seed = a.seed;
    }

    // With both --replay and --bot the replay wins, since the branches below test it first.
    const bool headless = !a.replay.empty() || a.bot;
    eng::SdlApp app;
    eng::SdlAppOptions options;
    options.headless = headless;
    options.renderDriver = a.renderer;
    if (!app.init(options)) return 1;
    prepareResources();
    nodefile::getInstance();
    // Seeding comes before createScene, so random draws made while the scene is built already
    // follow the seed.
    seedAll(replay.seed);
    // Levels count from 1 outside and from 0 here: level 12 is stored as 11. It must be set before
    // createScene, which takes no argument.
    next_leve = replay.level - 1;
    QZScene* scene = nodemove::createScene();
    if (!scene) return 1;
    eng::Director::getInstance()->runWithScene(scene);

    auto step = [&app] { app.step(1); };
    NodemoveReplay recorded;
    recorded.level = replay.level;
    recorded.seed = replay.seed;
    int status = 0;
    if (!a.replay.empty() && a.until >= 0) {
        // A moment of the game, for a screenshot: the touches up to that frame, nothing after it.
        NodemoveReplay upTo = replay;
        // A touch on the frame itself stays: with --until 100, frame 100 is delivered and frame
        // 101 dropped.
        std::erase_if(upTo.touches, [&](const NodemoveReplay::Touch& t) { return static_cast<long long>(t.frame) > a.until; });
        // A tail of 0 adds no waiting after the last touch; the loop below then steps on to the
        // requested frame.
        nodemove_drive::playReplay(upTo, step, 0);
        while (static_cast<long long>(eng::Director::getInstance()->getTotalFrames()) < a.until) step();
    } else if (!a.replay.empty()) {
        nodemove_drive::playReplay(replay, step);
    } else if (a.bot) {
        nodemove_drive::playBot(step, recorded);
        // An empty replay delivers no touches, so this only steps, for 600 frames at most, to let
        // the board finish before the result is read.
        nodemove_drive::playReplay(NodemoveReplay{}, step, 600);
    } else {
        // A recorded window game also says where it stood when the window closed, to compare with
        // its replay.
        std::string last;
        bool begun = false;
        if (!a.record.empty()) nodemove_drive::recordTouches(recorded);
        app.onStep = [&last, &begun, &a, level = replay.level](uint64_t frame) {
            // Without a play scene nothing is read, and `last` keeps the text of the latest step
            // that had one.
            if (!lastnodemove) return;
            if (!begun && lastnodemove->isStart) {
                begun = true;
                std::fprintf(stderr, "PLAY: level %d begins at frame %llu\n", level, static_cast<unsigned long long>(frame));
                std::fflush(stderr);
            }
            if (!a.record.empty()) last = NodemoveResult::of(*lastnodemove).text();
        };
        status = app.run();
        // The callback refers to locals of this block, while `app` outlives them, so it is removed
        // before they go.
        app.onStep = nullptr;
        std::printf("%s", last.c_str());
    }
    // Read before shutdown, while the scene still exists.
    if (headless && lastnodemove) std::printf("%s", NodemoveResult::of(*lastnodemove).text().c_str());
    if (!a.screenshot.empty() && !app.saveScreenshot(a.screenshot)) {
        std::fprintf(stderr, "PLAY: %s: the screenshot could not be written\n", a.screenshot.c_str());
        // A failure here does not return, so the record is still written and the app still shut
        // down.
        status = 1;
    }
    if (!a.record.empty() && !recorded.save(a.record)) {
        std::fprintf(stderr, "PLAY: %s: the record could not be written\n", a.record.c_str());
        status = 1;
    }
    app.shutdown();
    return status;
}
