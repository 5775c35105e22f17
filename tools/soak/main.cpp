// soak: plays many levels one after another in one process, headless, with the scripted player,
// and prints the resident memory after each; at the end the slope of a line fitted to the second
// half (the first levels load pictures, fonts and sounds once), in KB per level.
//
//   soak [--levels N] [--first L] [--seed S] [--frames F]
//        defaults: 40 levels from level 1, seed 1, at most 10800 frames (three minutes) a level
//
// A level is the play scene from its start until the scripted player has finished it (or played
// F frames) and the end has had ten seconds of frames; then the next level's scene replaces it.
#include "board/h_rand.h"
#include "board/nodefile.h"
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/ParticleSystem.h"
#include "host/GameStart.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = x.size();
    if (n < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = double(n) * sxx - sx * sx;
    return d == 0 ? 0 : (double(n) * sxy - sx * sy) / d;
}

bool number(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long levels = 40, first = 1, seed = 1, frames = 60 * 60 * 3;
    for (int i = 1; i < argc; ++i) {
        long* target = !std::strcmp(argv[i], "--levels") ? &levels
                       : !std::strcmp(argv[i], "--first") ? &first
                       : !std::strcmp(argv[i], "--seed")  ? &seed
                       : !std::strcmp(argv[i], "--frames") ? &frames
                                                          : nullptr;
        const long hi = target == &levels ? 100000 : target == &first ? 135 : target == &frames ? 216000 : 0xFFFFFFFFl;
        if (!target || i + 1 >= argc || !number(argv[++i], target == &seed ? 0 : 1, hi, *target)) {
            std::fprintf(stderr, "usage: soak [--levels N] [--first 1..135] [--seed S] [--frames F]\n");
            return 2;
        }
    }
    // The player's own save stays untouched: the run saves into a folder of its own.
    std::string saveDir;
    if (!std::getenv("QZ_SAVE_DIR")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "soak-save-XXXXXX").string();
        if (const char* made = ::mkdtemp(pattern.data())) saveDir = made;
        if (!saveDir.empty()) ::setenv("QZ_SAVE_DIR", saveDir.c_str(), 1);
    }
    host::HostOptions options;
    options.app.headless = true;
    eng::SdlApp app;
    if (!host::startGame(app, options)) return 1;
    nodefile::getInstance();
    auto step = [&app] { app.step(1); };
    nodemove_drive::setStopCheck([&app] { return app.quitRequested(); });

    std::vector<double> xs, ys;
    const auto start = std::chrono::steady_clock::now();
    std::printf("SOAK: level  played  frames   RSS(KB)\n");
    for (long n = 0; n < levels && !app.quitRequested(); ++n) {
        const int level = int((first - 1 + n) % 135) + 1;
        __vesk__::h_srand(uint32_t(seed + n));
        qz_randSeed(uint32_t(seed + n));
        eng::ParticleSystem::setDefaultRandomSeed(uint32_t(seed + n));
        next_leve = level - 1;
        QZScene* scene = nodemove::createScene();
        if (!scene) {
            std::fprintf(stderr, "SOAK: level %d: the play scene could not be made\n", level);
            break;
        }
        eng::Director* director = eng::Director::getInstance();
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        const uint64_t before = director->getTotalFrames();
        NodemoveReplay record;
        nodemove_drive::playBot(step, record, uint64_t(frames));
        for (int i = 0; i < 600; ++i) step();
        const long kb = residentKb();
        std::printf("SOAK: %5d  %6ld  %6llu  %8ld\n", level, n + 1,
                    static_cast<unsigned long long>(director->getTotalFrames() - before), kb);
        std::fflush(stdout);
        xs.push_back(double(n + 1));
        ys.push_back(double(kb));
    }
    nodemove_drive::setStopCheck({});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t half = xs.size() / 2;
    const std::vector<double> x2(xs.begin() + long(half), xs.end()), y2(ys.begin() + long(half), ys.end());
    std::printf("SOAK: %zu levels in %.1f s; RSS %ld KB at the end, slope over the second half %.1f KB per level\n",
                xs.size(), seconds, ys.empty() ? 0 : long(ys.back()), slope(x2, y2));
    host::endGame(app);
    if (!saveDir.empty()) std::printf("SOAK: saves of the run are in %s\n", saveDir.c_str());
    return 0;
}
