// Frame times of a won level's end, drawn by the real renderer into a target of the window's size
// (headless software, or opengl on an offscreen surface). A timed tool run: it prints one figure
// per line as "key value" for scripts/bench.sh to tabulate.
//
// The moment measured: a row of seven greens meets the level's only goal with 29 moves left; from
// the release to the win screen's arrival every frame is timed — the BONUS banner, the bonus
// passes turning pieces into specials and firing them with their particles, the celebration
// characters and the fireworks. Each frame is timed from the start of the step to the end of
// drawing (a one-pixel read-back after present, so that GL work is finished).
//
// --slowest N tells where the slow frames are: each phase's p50 / p99 / max and the N slowest
// frames, each with its round, its index from the release, its phase and frame of that phase, and
// its time split into the step (actions, the board, particles moving), the engine's drawing, SDL's
// filling and the present, with the live particles, the draw requests and the textures made in it.
// --lost times a lost level's end on the same board instead: the frames that open the out-of-moves
// offer and the fail screen. --bonus-budget sets the bonus loop's particle budget (0: the
// screen's own), --screenshot-frame N saves frame N of the first round with --screenshot, so that
// two budgets can be looked at side by side.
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
#include "engine/core/Scheduler.h"
#include "engine/core/TextureCache.h"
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
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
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

// The same board with one move and a goal of eight greens: the chain leaves it one short.
const std::string kFailLevel = std::string("moves 1\ncolours yellow green red cyan magenta\ngoal green 8\n") +
                               (std::strstr(kWinLevel, "tiles") ? std::strstr(kWinLevel, "tiles") : "");
constexpr int kWinIndex = 20, kFailIndex = 21;

bool parse(const std::string& source, int index, nodegame& rec) {
    std::vector<levelc::LevelError> errors;
    if (levelc::parseLevel(source, "bench", index, rec, errors)) return true;
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
    return false;
}

// Every level is the won one but the failed one's.
bool installLevels() {
    nodegame win, fail;
    if (!parse(kWinLevel, kWinIndex, win) || !parse(kFailLevel, kFailIndex, fail)) return false;
    std::vector<nodegame> levels(nodefile::levelCount, win);
    levels[kFailIndex] = fail;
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

// Where a frame of the sequence stands, as its end left it.
std::string phaseOf(const nodeflow& f) {
    if (f.overLayer) return "win screen opens";
    if (!f.isOver) return "chain";
    if (f.bonusOver) return "bonus over";
    if (f.getChildByTag(nodeflow::bonusBannerTag)) return "banner";
    return f.bonusPasses.empty() ? "bonus: the board's specials" : "bonus pass " + std::to_string(f.bonusPasses.size());
}

// The particle systems drawn in a frame, by their picture: how many systems, particles and pixels
// (each particle's square at its world scale).
struct EffectFill {
    std::string picture;
    int systems = 0;
    size_t particles = 0;
    double pixels = 0;
};

void addEffects(const eng::Node* node, std::vector<EffectFill>& out) {
    if (!node->isVisible()) return;
    if (const auto* p = dynamic_cast<const eng::ParticleSystem*>(node); p && p->getParticleCount() > 0) {
        std::string picture = p->getTexture() ? eng::TextureCache::getInstance()->getTextureFilePath(p->getTexture()) : "";
        if (const size_t slash = picture.rfind('/'); slash != std::string::npos) picture = picture.substr(slash + 1);
        auto it = std::find_if(out.begin(), out.end(), [&](const EffectFill& e) { return e.picture == picture; });
        if (it == out.end()) {
            it = out.insert(out.end(), EffectFill{});
            it->picture = picture;
        }
        const eng::AffineTransform t = p->getNodeToWorldTransform();
        const double scale2 = std::abs(double(t.a) * t.d - double(t.b) * t.c);
        ++it->systems;
        it->particles += size_t(p->getParticleCount());
        for (const auto& q : p->getParticles()) it->pixels += double(q.size) * q.size * scale2;
    }
    for (const eng::Node* child : node->getChildren()) addEffects(child, out);
}

struct FrameRecord {
    int round = 0, index = 0, phaseFrame = 0;
    std::string phase;
    double wall = 0, cpu = 0, step = 0, draw = 0, sdl = 0, present = 0;
    size_t particles = 0, requests = 0, texturesMade = 0;
    int rockets = 0;
    std::vector<EffectFill> effects;  // kept for the slowest frame so far only
};

// Each phase's frame times, then the slowest frames with their split.
void printSlowest(const std::vector<FrameRecord>& frames, size_t n) {
    std::vector<std::string> order;
    for (const FrameRecord& r : frames) {
        const std::string group = r.phase.rfind("bonus pass ", 0) == 0 ? "bonus passes" : r.phase;
        if (std::find(order.begin(), order.end(), group) == order.end()) order.push_back(group);
    }
    std::printf("phase                          frames   p50 ms   p99 ms   max ms  (that frame: step, draw, sdl ms)\n");
    for (const std::string& group : order) {
        std::vector<double> ms;
        const FrameRecord* worst = nullptr;
        for (const FrameRecord& r : frames)
            if ((r.phase.rfind("bonus pass ", 0) == 0 ? "bonus passes" : r.phase) == group) {
                ms.push_back(r.wall);
                if (!worst || r.wall > worst->wall) worst = &r;
            }
        std::printf("%-30s %6zu %8.2f %8.2f %8.2f  (%.2f, %.2f, %.2f)\n", group.c_str(), ms.size(), percentile(ms, 50),
                    percentile(ms, 99), worst->wall, worst->step, worst->draw, worst->sdl);
    }
    std::vector<const FrameRecord*> byTime;
    for (const FrameRecord& r : frames) byTime.push_back(&r);
    std::sort(byTime.begin(), byTime.end(), [](const FrameRecord* a, const FrameRecord* b) { return a->wall > b->wall; });
    byTime.resize(std::min(n, byTime.size()));
    if (!byTime.empty()) {
        std::printf("particles of the slowest frame (round %d, frame %d) by picture: systems, particles, pixels filled\n",
                    byTime[0]->round, byTime[0]->index);
        for (const EffectFill& e : byTime[0]->effects)
            std::printf("  %-28s %4d %7zu %10.0f\n", e.picture.c_str(), e.systems, e.particles, e.pixels);
    }
    std::printf("round frame  phase (its frame)                  wall   cpu    step   draw   sdl    present  particles requests textures rockets\n");
    for (const FrameRecord* r : byTime) {
        const std::string phase = r->phase + " (" + std::to_string(r->phaseFrame) + ")";
        std::printf("%5d %5d  %-32s %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %9zu %8zu %8zu %7d\n", r->round, r->index, phase.c_str(),
                    r->wall, r->cpu, r->step, r->draw, r->sdl, r->present, r->particles, r->requests, r->texturesMade,
                    r->rockets);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string renderer = "software", shotPath, sidePath;
    int rounds = 3;
    size_t slowest = 0;
    bool lostLevel = false;
    int shotFrame = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--renderer") && i + 1 < argc) renderer = argv[++i];
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shotPath = argv[++i];
        else if (!std::strcmp(argv[i], "--side-by-side") && i + 1 < argc) sidePath = argv[++i];
        else if (!std::strcmp(argv[i], "--slowest") && i + 1 < argc) slowest = size_t(std::max(0, std::atoi(argv[++i])));
        else if (!std::strcmp(argv[i], "--lost")) lostLevel = true;
        else if (!std::strcmp(argv[i], "--screenshot-frame") && i + 1 < argc) shotFrame = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--bonus-budget") && i + 1 < argc)
            nodeflow::bonusParticleBudget = size_t(std::max(0L, std::atol(argv[++i])));
        else {
            std::fprintf(stderr, "usage: %s [--renderer software|opengl|opengles2] [--rounds N] [--screenshot BUSIEST.png] [--side-by-side MOST-PARTICLES.png] [--screenshot-frame N] [--slowest N] [--lost] [--bonus-budget PARTICLES]\n", argv[0]);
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
    if (!installLevels()) return 1;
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
    // With --slowest, each frame's split: the step ends where the scheduler's last entry runs
    // (after the actions); SDL's own calls are timed by the renderer.
    FrameRecord split;
    Clock::time_point stepEnd;
    int stepSerial = 0, stepMarked = -1;
    auto markStepEnd = [&stepEnd, &stepSerial, &stepMarked](float) {
        stepEnd = Clock::now();
        stepMarked = stepSerial;
    };
    if (slowest) app.renderer()->setTimesSdlCalls(true);
    auto frame = [&] {
        const auto t0 = Clock::now();
        const double c0 = threadMs();
        const size_t textures = eng::TextureCache::getInstance()->getTextureCount();
        ++stepSerial;
        app.step(1);
        const auto drawn = Clock::now();
        app.present();
        uint32_t px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(app.renderer()->sdl(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        lastCpu = threadMs() - c0;
        const auto t1 = Clock::now();
        auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        if (slowest) {
            const auto& stats = app.renderer()->frameStats();
            split.step = stepMarked == stepSerial ? ms(t0, stepEnd) : 0.0;
            split.draw = ms(t0, drawn) - split.step;
            split.sdl = double(stats.sdlNanoseconds) / 1e6;
            split.present = ms(drawn, t1);
            split.requests = stats.drawRequests;
            split.particles = eng::ParticleSystem::liveParticleCount();
            const size_t now = eng::TextureCache::getInstance()->getTextureCount();
            split.texturesMade = now > textures ? now - textures : 0;
        }
        // A lost level is played at the window's pace, so that the texture cache's workers have
        // the time they have in a game (the offer's prefetch, the moves of a chain and its fall).
        if (lostLevel) std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
        return ms(t0, t1);
    };
    auto touch = [](int phase, const hPos& p) {
        eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
        const eng::Vec2 at = __vesk__::ptp(p);
        if (phase == 0) d->handleTouchBegan(0, at);
        else if (phase == 1) d->handleTouchMoved(0, at);
        else d->handleTouchEnded(0, at);
    };

    auto sideBySide = [&app](const std::string& path) { benchpics::saveParticlesSideBySide(app.renderer(), path); };

    auto finish = [&app] {
        LevelFlow::uninstall();
        QZParticle::removeAllPrototypes();
        app.shutdown();
        nodefile::release();
        return 0;
    };
    // A level started, settled, and its row of greens drawn (the finger still down on the last).
    auto playRow = [&](int level, uint32_t seed) -> nodeflow* {
        __vesk__::h_srand(seed);
        qz_randSeed(seed);
        eng::ParticleSystem::setDefaultRandomSeed(seed);
        next_leve = level;
        QZScene* s = nodemove::createScene();
        if (!s) return nullptr;
        eng::Director::getInstance()->runWithScene(s);
        if (slowest) {
            eng::Scheduler* sched = eng::Director::getInstance()->getScheduler();
            sched->unscheduleUpdate(&split);
            sched->scheduleUpdate(&split, eng::Scheduler::PRIORITY_SYSTEM, false, markStepEnd);
        }
        for (int n = 0; n < 1500 && !(lastnodemove && lastnodemove->isReady() && nodemove_drive::settled(*lastnodemove)); ++n)
            frame();
        auto* f = dynamic_cast<nodeflow*>(lastnodemove);
        if (!f || !f->isReady()) {
            std::fprintf(stderr, "BENCH: the board never settled\n");
            return nullptr;
        }
        touch(0, {0, 4});
        frame();
        for (int x = 1; x < 7; ++x) {
            touch(1, {x, 4});
            frame();
        }
        return f;
    };

    // With --lost, a lost level instead, in a process of its own so that no end screen's sheet is
    // a texture yet (as at a player's first loss), its frames at 60 a second: the frame that opens
    // the out-of-moves offer; a second of the offer standing, then GIVE UP and the frames until
    // the fail screen has slid in (its opening frame holds the press); the slowest of those.
    if (lostLevel) {
        // Wall time, and this thread's CPU time beside it (a busy machine's waits for a core left out).
        double offerOpenMs = 0, offerOpenCpu = 0, failOpenMs = 0, failOpenCpu = 0, failMaxMs = 0;
        nodeflow* f = playRow(kFailIndex, 299);
        if (!f) return 1;
        touch(2, {6, 4});
        for (int n = 0; n < 600 && !f->offerLayer; ++n) {
            offerOpenMs = frame();
            offerOpenCpu = lastCpu;
        }
        if (!f->offerLayer) {
            std::fprintf(stderr, "BENCH: the out-of-moves offer never opened\n");
            return 1;
        }
        for (int n = 0; n < 60; ++n) frame();
        const auto t0 = Clock::now();
        const double c0 = threadMs();
        f->offerRefuse();
        const double pressWall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), pressCpu = threadMs() - c0;
        failOpenMs = pressWall + frame();
        failOpenCpu = pressCpu + lastCpu;
        failMaxMs = failOpenMs;
        for (int n = 0; n < 40; ++n) failMaxMs = std::max(failMaxMs, frame());
        if (!f->lost || !f->overLayer) {
            std::fprintf(stderr, "BENCH: the level was not lost\n");
            return 1;
        }
        print("offer_open_ms", offerOpenMs);
        print("offer_open_cpu_ms", offerOpenCpu);
        print("fail_open_ms", failOpenMs);
        print("fail_open_cpu_ms", failOpenCpu);
        print("fail_max_ms", failMaxMs);
        return finish();
    }

    std::vector<double> win;
    std::vector<FrameRecord> records;
    double slowestSoFar = 0;
    size_t peakParticles = 0;
    int passes = 0;
    for (int r = 0; r < rounds; ++r) {
        nodeflow* f = playRow(kWinIndex, 300 + uint32_t(r));
        if (!f) return 1;
        touch(2, {6, 4});
        eng::ParticleSystem::resetPeakLiveParticleCount();
        // From the release until the win screen stands: at most a minute of frames.
        std::vector<double> round;
        double worst = 0;
        size_t mostShown = 0;
        std::string phase;
        int phaseFrame = 0;
        for (int n = 0; n < 3600 && !f->overLayer; ++n) {
            const double ms = frame();
            round.push_back(ms);
            cpu.push_back(lastCpu);
            if (slowest) {
                FrameRecord rec = split;
                rec.round = r;
                rec.index = n;
                rec.phase = phaseOf(*f);
                phaseFrame = rec.phase == phase ? phaseFrame + 1 : 0;
                phase = rec.phase;
                rec.phaseFrame = phaseFrame;
                rec.wall = ms;
                rec.cpu = lastCpu;
                rec.rockets = f->fireworks;
                if (ms > slowestSoFar) {
                    slowestSoFar = ms;
                    for (FrameRecord& old : records) old.effects.clear();
                    addEffects(eng::Director::getInstance()->getRunningScene(), rec.effects);
                }
                records.push_back(rec);
            }
            if (r == 0 && f->bonusShown && !sidePath.empty() && eng::ParticleSystem::liveParticleCount() > mostShown + 100) {
                mostShown = eng::ParticleSystem::liveParticleCount();
                sideBySide(sidePath);
            }
            if (r == 0 && !shotPath.empty() && (shotFrame >= 0 ? n == shotFrame : ms > worst && f->bonusShown)) {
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
    if (slowest) printSlowest(records, slowest);
    return finish();
}
