// Frame times of the play screen, drawn by the real renderer into a target of the window's size
// (headless software, or opengl on an offscreen surface). A timed tool run: it prints one figure
// per line as "key value" for scripts/bench.sh to tabulate.
//
// Moments measured, each frame timed from the start of the step to the end of drawing (a one-pixel
// read-back after present, so that GL work is finished):
//   build   the frames from the scene's creation until the level has been introduced
//   drag    a finger held on a row of seven and moved along it, back and forth
//   fall    the row released: its clearing, the fall and the refill until the board rests
//   busy    a whole board of special pieces chained and released: clearers, bombs and their particles
// Draw calls and the frame's texture/blend runs are the renderer's counts for the drag frames.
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
#include "engine/core/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MainThreadQueue.h"
#include "meta/shared/PageData.h"
#include "play/nodemove.h"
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

namespace {

using __vesk__::hPos;
using Clock = std::chrono::steady_clock;

// Row 4 is seven greens; no other green, so the row is the one chain. Ice and blocks round it give
// the board its usual layers.
const char* const kRowLevel = R"(moves 40
colours yellow green red cyan magenta
goal green 300
tiles
. o o o o o .
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
o o o o o o o
. o o o o o .
ice
. . . . . . .
. . . . . . .
. I1 I1 . I1 I1 .
. I1 . . . I1 .
. . . . . . .
. I1 . . . I1 .
. I1 I1 . I1 I1 .
. . . . . . .
. . . . . . .
pieces
. 3 4 5 1 3 .
3 4 5 1 3 4 5
4 5 1 3 4 5 1
5 1 3 4 5 1 3
2 2 2 2 2 2 2
1 3 4 5 1 3 4
3 4 5 1 3 4 5
4 5 1 3 4 5 1
. 1 3 4 5 1 .
)";

// Every cell a green special piece: row and column clearers and bombs.
std::string busyLevel() {
    std::string s = "moves 40\ncolours yellow green red cyan magenta\ngoal green 300\ntiles\n";
    for (int r = 0; r < 9; ++r) s += "o o o o o o o\n";
    s += "pieces\n";
    static const char* const kinds[3] = {"2w", "2h", "2b"};
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) s += std::string(c ? " " : "") + kinds[(r + c) % 3];
        s += "\n";
    }
    return s;
}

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

struct Samples {
    std::vector<double> ms;
    size_t drawCalls = 0, drawRequests = 0, frames = 0, maxDrawCalls = 0;
    void add(double v) { ms.push_back(v); }
    double pct(double p) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const size_t i = std::min(s.size() - 1, size_t(p / 100.0 * double(s.size() - 1) + 0.5));
        return s[i];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

class Bench {
public:
    explicit Bench(const std::string& renderer) {
        eng::SdlAppOptions o;
        o.headless = true;
        o.renderDriver = renderer;
        o.width = 720;
        o.height = 1280;
        m_ok = m_app.init(o) && m_app.renderer()->name() == renderer;
        if (!m_ok) return;
        eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
    }
    ~Bench() {
        QZParticle::removeAllPrototypes();
        m_app.shutdown();
        nodefile::release();
    }
    bool ok() const { return m_ok; }

    // One frame: step, present, wait for the pixels.
    double frame(Samples* into = nullptr) {
        const auto t0 = Clock::now();
        m_app.step(1);
        m_app.present();
        uint32_t px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(m_app.renderer()->sdl(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (into) {
            into->add(ms);
            const auto& st = m_app.renderer()->lastFrameStats();
            into->drawCalls += st.geometryCalls;
            into->drawRequests += st.drawRequests;
            into->maxDrawCalls = std::max(into->maxDrawCalls, st.geometryCalls);
            ++into->frames;
        }
        return ms;
    }

    // A new scene of the installed level, run until the board rests; its frames go to `build`.
    nodemove* start(Samples* build, uint32_t seed) {
        __vesk__::h_srand(seed);
        qz_randSeed(seed);
        eng::ParticleSystem::setDefaultRandomSeed(seed);
        next_leve = 20;
        const auto t0 = Clock::now();
        QZScene* s = nodemove::createScene();
        if (!s) return nullptr;
        eng::Director::getInstance()->runWithScene(s);
        const double create = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        bool first = true;
        for (int n = 0; n < 1500; ++n) {
            double ms = frame();
            // The scene is made in the frame that opens it (a button's press): count it there.
            if (first) ms += create, first = false;
            if (build) build->add(ms);
            if (lastnodemove && nodemove_drive::settled(*lastnodemove)) break;
        }
        return lastnodemove && nodemove_drive::settled(*lastnodemove) ? lastnodemove : nullptr;
    }

    void shot(const std::string& path) {
        if (!path.empty()) m_app.saveScreenshot(path);
    }

    void sideBySide(const std::string& path) {
        if (!path.empty()) benchpics::saveParticlesSideBySide(m_app.renderer(), path);
    }

    void touch(int phase, const hPos& p) {
        eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
        const eng::Vec2 at = __vesk__::ptp(p);
        if (phase == 0) d->handleTouchBegan(0, at);
        else if (phase == 1) d->handleTouchMoved(0, at);
        else d->handleTouchEnded(0, at);
    }

    // Frames after a release until the board rests (at most `limit`).
    void untilSettled(Samples& s, int limit, const std::string& shotAt = "", const std::string& sideAt = "") {
        for (int n = 0; n < limit; ++n) {
            if (n == 12) shot(shotAt), sideBySide(sideAt);
            frame(&s);
            if (lastnodemove && nodemove_drive::settled(*lastnodemove) && n > 10) break;
        }
    }

private:
    eng::SdlApp m_app;
    bool m_ok = false;
};

void print(const char* key, double v) { std::printf("%s %.3f\n", key, v); }

void report(const std::string& prefix, const Samples& s) {
    print((prefix + "_p50_ms").c_str(), s.pct(50));
    print((prefix + "_p99_ms").c_str(), s.pct(99));
    print((prefix + "_max_ms").c_str(), s.max());
    print((prefix + "_frames").c_str(), double(s.ms.size()));
}

} // namespace

int main(int argc, char** argv) {
    std::string renderer = "software";
    int rounds = 4;
    std::string shotPath, busyShot, busySide;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--renderer") && i + 1 < argc) renderer = argv[++i];
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shotPath = argv[++i];
        else if (!std::strcmp(argv[i], "--busy-screenshot") && i + 1 < argc) busyShot = argv[++i];
        else if (!std::strcmp(argv[i], "--busy-side-by-side") && i + 1 < argc) busySide = argv[++i];
        else if (!std::strcmp(argv[i], "--particle-budget") && i + 1 < argc)
            eng::ParticleSystem::setScreenParticleBudget(size_t(std::atol(argv[++i])));
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--renderer software|opengl|opengles2] [--rounds N] [--screenshot DRAG.png] [--busy-screenshot BUSY.png] [--busy-side-by-side SIDE.png] [--particle-budget N]\n", argv[0]);
            return 2;
        }
    }
    setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/bench/save", 1);
    Bench b(renderer);
    if (!b.ok()) {
        std::fprintf(stderr, "BENCH: the %s renderer is not available\n", renderer.c_str());
        return 1;
    }
    if (!installLevel(kRowLevel, 20)) return 1;

    // A player reaches a level through the start dialog, whose Play saves (so the level's own save
    // request finds nothing new to write) and has the play screen's pictures decoded while the tip
    // shows, their textures made on the tip's ticks: the first level here starts the same way.
    PageData::getInstance()->saveNow();
    nodemove::prefetchPictures();
    eng::TextureCache::getInstance()->waitForPrefetches();
    print("prefetched_pictures", double(eng::TextureCache::getInstance()->getPrefetchedCount()));
    for (auto& f : eng::MainThreadQueue::take()) f();

    Samples build, drag, fall;
    for (int r = 0; r < rounds; ++r) {
        nodemove* scene = b.start(&build, 100 + uint32_t(r));
        if (!scene) {
            std::fprintf(stderr, "BENCH: the board never settled\n");
            return 1;
        }
        // The finger goes along the row and back, a cell every four frames, three times.
        b.touch(0, {0, 4});
        b.frame(&drag);
        for (int pass = 0; pass < 3; ++pass)
            for (int k = 1; k <= 12; ++k) {
                const int x = k <= 6 ? k : 12 - k;
                b.touch(1, {x, 4});
                for (int f = 0; f < 4; ++f) b.frame(&drag);
                if (r == 0 && pass == 0 && k == 6) b.shot(shotPath);
            }
        for (int x = 1; x < 7; ++x) {
            b.touch(1, {x, 4});
            b.frame(&drag);
        }
        b.touch(2, {6, 4});
        b.untilSettled(fall, 600);
    }
    report("drag", drag);
    report("fall", fall);
    print("build_max_ms", build.max());
    {
        // Where the worst build frame fell, counted from the scene's first frame.
        const size_t perRound = build.ms.size() / size_t(rounds);
        const size_t at = size_t(std::max_element(build.ms.begin(), build.ms.end()) - build.ms.begin());
        print("build_max_frame", perRound ? double(at % perRound) : 0);
    }
    print("build_p99_ms", build.pct(99));
    print("draw_calls_per_frame", drag.frames ? double(drag.drawCalls) / double(drag.frames) : 0);
    print("draw_calls_max", double(drag.maxDrawCalls));
    print("draw_requests_per_frame", drag.frames ? double(drag.drawRequests) / double(drag.frames) : 0);

    // The busiest moment: a snake through all 63 specials.
    if (!installLevel(busyLevel(), 20)) return 1;
    Samples busy;
    size_t busyParticles = 0;
    for (int r = 0; r < std::max(1, rounds / 2); ++r) {
        if (!b.start(nullptr, 200 + uint32_t(r))) {
            std::fprintf(stderr, "BENCH: the special board never settled\n");
            return 1;
        }
        b.touch(0, {0, 0});
        b.frame();
        for (int y = 0; y < 9; ++y)
            for (int i = 0; i < 7; ++i) {
                const int x = y % 2 ? 6 - i : i;
                if (x == 0 && y == 0) continue;
                b.touch(1, {x, y});
                b.frame();
            }
        b.touch(2, {6, 8});
        eng::ParticleSystem::resetPeakLiveParticleCount();
        b.untilSettled(busy, 900, r == 0 ? busyShot : "", r == 0 ? busySide : "");
        busyParticles = std::max(busyParticles, eng::ParticleSystem::peakLiveParticleCount());
    }
    report("busy", busy);
    print("busy_peak_particles", double(busyParticles));
    print("particle_screen_budget", double(eng::ParticleSystem::screenParticleBudget()));
    return 0;
}
