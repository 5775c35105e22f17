// Frame times of a won level's end, drawn by the real renderer into a target of the window's size
// (headless software, or opengl on an offscreen surface). A timed tool run: it prints one figure
// per line as "key value" for scripts/bench.sh to tabulate.
//
// The moment measured: a row of seven greens meets the level's only goal with 29 moves left; from
// the release to the win screen's arrival every frame is timed — the BONUS banner, the bonus
// passes turning pieces into specials and firing them with their particles, the celebration
// characters and the fireworks. Each frame is timed from the start of the step to the end of
// drawing (a one-pixel read-back after present, so that GL work is finished).
#include "bench/ParticlesSideBySide.h"
#include "board/h_rand.h"
#include "board/nodefile.h"
#include "board/ptp.h"
#include "engine/backend/SdlApp.h"
#include "engine/backend/SdlImageIO.h"
#include "engine/backend/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "flow/LevelFlow.h"
#include "flow/nodeflow.h"
#include "play/nodemove_replay.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"
#include "qzos/ui/QZParticle.h"
#include "tools/levelc/LevelText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <time.h>

namespace {

using __vesk__::hPos;
using Clock = std::chrono::steady_clock;

// Row 4 is seven greens and the only green: one chain wins, with 29 of 30 moves left.
const char* const kWinLevel = R"(moves 30
colours yellow green red cyan magenta
goal green 7
tiles
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
pieces
1 3 4 5 1 3 4
3 4 5 1 3 4 5
4 5 1 3 4 5 1
5 1 3 4 5 1 3
2 2 2 2 2 2 2
1 3 4 5 1 3 4
3 4 5 1 3 4 5
4 5 1 3 4 5 1
5 1 3 4 5 1 3
)";

bool installLevel(const std::string& source, int index) {
    std::vector<levelc::LevelError> errors;
    nodegame rec;
    if (!levelc::parseLevel(source, "bench", index, rec, errors)) {
        for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
        return false;
    }
    std::vector<nodegame> levels(nodefile::levelCount, rec);
    for (int i = 0; i < nodefile::levelCount; ++i) levels[i].leveId = i;
    const std::vector<uint8_t> bytes = nodefile::save(levels.data());
    nodefile::release();
    nodefile::setSource([bytes] { return bytes; }, "bench levels");
    return true;
}

double percentile(std::vector<double> ms, double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(p / 100.0 * double(ms.size() - 1) + 0.5))];
}

void print(const char* key, double v) { std::printf("%s %.3f\n", key, v); }

} // namespace

int main(int argc, char** argv) {
    std::string renderer = "software", shotPath, sidePath;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--renderer") && i + 1 < argc) renderer = argv[++i];
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shotPath = argv[++i];
        else if (!std::strcmp(argv[i], "--side-by-side") && i + 1 < argc) sidePath = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--renderer software|opengl|opengles2] [--rounds N] [--screenshot BUSIEST.png] [--side-by-side MOST-PARTICLES.png]\n", argv[0]);
            return 2;
        }
    }
    // The save goes to a folder of the bench's own, never a player's.
    setenv("QZ_SAVE_DIR", (std::string(QZ_BINARY_DIR) + "/bench/win-sequence-save").c_str(), 0);
    eng::SdlApp app;
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = renderer;
    o.width = 720;
    o.height = 1280;
    if (!app.init(o) || app.renderer()->name() != renderer) {
        std::fprintf(stderr, "BENCH: the %s renderer is not available\n", renderer.c_str());
        return 1;
    }
    eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
    qz_gateResetRecordsForTest();
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    if (!installLevel(kWinLevel, 20)) return 1;
    LevelFlow::install();

    // Besides the wall time, the main thread's CPU time of each frame: on a shared machine the wall
    // time also holds the waits for a core, which the CPU time leaves out (the software renderer
    // draws on this thread).
    std::vector<double> cpu;
    auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double lastCpu = 0;
    auto frame = [&app, &threadMs, &lastCpu] {
        const auto t0 = Clock::now();
        const double c0 = threadMs();
        app.step(1);
        app.present();
        uint32_t px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(app.renderer()->sdl(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        lastCpu = threadMs() - c0;
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    auto touch = [](int phase, const hPos& p) {
        eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
        const eng::Vec2 at = __vesk__::ptp(p);
        if (phase == 0) d->handleTouchBegan(0, at);
        else if (phase == 1) d->handleTouchMoved(0, at);
        else d->handleTouchEnded(0, at);
    };

    auto sideBySide = [&app](const std::string& path) { benchpics::saveParticlesSideBySide(app.renderer(), path); };

    std::vector<double> win;
    size_t peakParticles = 0;
    int passes = 0;
    for (int r = 0; r < rounds; ++r) {
        const uint32_t seed = 300 + uint32_t(r);
        __vesk__::h_srand(seed);
        qz_randSeed(seed);
        eng::ParticleSystem::setDefaultRandomSeed(seed);
        next_leve = 20;
        QZScene* s = nodemove::createScene();
        if (!s) return 1;
        eng::Director::getInstance()->runWithScene(s);
        for (int n = 0; n < 1500 && !(lastnodemove && lastnodemove->isReady() && nodemove_drive::settled(*lastnodemove)); ++n)
            frame();
        auto* f = dynamic_cast<nodeflow*>(lastnodemove);
        if (!f || !f->isReady()) {
            std::fprintf(stderr, "BENCH: the board never settled\n");
            return 1;
        }
        touch(0, {0, 4});
        frame();
        for (int x = 1; x < 7; ++x) {
            touch(1, {x, 4});
            frame();
        }
        touch(2, {6, 4});
        eng::ParticleSystem::resetPeakLiveParticleCount();
        // From the release until the win screen stands: at most a minute of frames.
        std::vector<double> round;
        double worst = 0;
        size_t mostShown = 0;
        for (int n = 0; n < 3600 && !f->overLayer; ++n) {
            const double ms = frame();
            round.push_back(ms);
            cpu.push_back(lastCpu);
            if (r == 0 && f->bonusShown && !sidePath.empty() && eng::ParticleSystem::liveParticleCount() > mostShown + 100) {
                mostShown = eng::ParticleSystem::liveParticleCount();
                sideBySide(sidePath);
            }
            if (r == 0 && ms > worst && f->bonusShown && !shotPath.empty()) {
                worst = ms;
                app.saveScreenshot(shotPath);
            }
        }
        if (!f->overLayer || !f->won) {
            std::fprintf(stderr, "BENCH: the level was not won (over %d, won %d)\n", int(f->isOver), int(f->won));
            return 1;
        }
        win.insert(win.end(), round.begin(), round.end());
        peakParticles = std::max(peakParticles, eng::ParticleSystem::peakLiveParticleCount());
        passes = int(f->bonusPasses.size());
    }
    print("win_p50_ms", percentile(win, 50));
    print("win_p99_ms", percentile(win, 99));
    print("win_max_ms", win.empty() ? 0 : *std::max_element(win.begin(), win.end()));
    print("win_cpu_p50_ms", percentile(cpu, 50));
    print("win_cpu_p99_ms", percentile(cpu, 99));
    print("win_cpu_max_ms", cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()));
    print("win_frames", double(win.size()) / rounds);
    print("win_bonus_passes", double(passes));
    print("win_peak_particles", double(peakParticles));
    LevelFlow::uninstall();
    QZParticle::removeAllPrototypes();
    app.shutdown();
    nodefile::release();
    return 0;
}
