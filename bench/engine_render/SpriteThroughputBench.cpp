// Sprite throughput of the engine against SDL_RenderGeometry used directly, side by side.
//
// Both draw N 32-pixel sprites of one texture, each tinted, moving on its own path and turning,
// into a 720 × 1280 frame, and wait for the frame to be finished (a one-pixel read-back after
// present: offscreen GL would otherwise skip work). The engine path is the game's: nodes updated
// by a per-frame callback, visited, batched and drawn into the screen texture, which present()
// copies to the window. The raw path computes the same positions and writes the vertices itself.
//
// BM_LargestNAt60fps searches the largest N that still makes 60 frames per second on each path
// and reports both and their ratio (engine / raw; the goal is at least 0.8); the _16px variants
// do it with 16-pixel sprites, where filling weighs less and the per-sprite cost shows. On the
// software renderer all of a frame's work is done on this thread, so a frame's time is its
// thread CPU time: what other processes on a shared machine take from the core does not count.
// Each probe of an N first draws a few frames that are not timed (new sprites, first touches of
// their memory).
//
// cpu_ns_per_sprite: the CPU time (this thread's) of a frame before SDL draws anything, per
// sprite, the median over the timed frames, with cpu_ns_p10 / cpu_ns_p90 beside it — for the
// engine the whole step (events, update, visit, batching, the frame's bracket) less the time
// inside SDL's clearing and drawing calls, for the raw path the loop that writes the vertices.
// Warm-up frames after a change of N are not counted.
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

using namespace eng;

namespace {

constexpr int kW = 720, kH = 1280;

// This thread's CPU time.
uint64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// Nearest-rank quantile of `v` (sorted here), 0 <= q <= 1.
double quantile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t k = std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5));
    return v[k];
}

// Median and spread of per-frame samples, as benchmark counters (per sprite).
void perSpriteCounters(benchmark::State& state, std::vector<double> ns, int n) {
    state.counters["cpu_ns_per_sprite"] = quantile(ns, 0.5) / double(n);
    state.counters["cpu_ns_p10"] = quantile(ns, 0.1) / double(n);
    state.counters["cpu_ns_p90"] = quantile(ns, 0.9) / double(n);
    state.counters["frames"] = double(ns.size());
}

// Where sprite i is at time t, its angle and tint: the same for both paths.
struct Motion {
    static Vec2 position(int i, float t) {
        const float bx = float((i * 73) % (kW - 64) + 32), by = float((i * 151) % (kH - 64) + 32);
        return {bx + 24.0f * std::sin(t * (1.0f + float(i % 7) * 0.3f)), by + 24.0f * std::cos(t * (1.3f + float(i % 5) * 0.2f))};
    }
    static float rotation(int i, float t) { return t * float(30 + (i % 11) * 20); }
    static Color3B tint(int i) { return {uint8_t(128 + (i * 37) % 128), uint8_t(128 + (i * 59) % 128), uint8_t(128 + (i * 83) % 128)}; }
};

void spriteImage(Image& img, int size) {
    img.initWithSize(size, size);
    const float c = (float(size) - 1.0f) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(float(x) - c, float(y) - c) / c;
            img.setPixel(x, y, {255, uint8_t(200 + (x * 64 / size)), uint8_t(160 + y * 96 / size), uint8_t(r < 1 ? 255 : 0)});
        }
}

// One SDL runtime for the whole run per renderer (start-up is not what is measured).
struct Bench {
    std::unique_ptr<SdlApp> app;
    Texture* engineTexture = nullptr;
    SDL_Texture* rawTexture = nullptr;
    Layer* layer = nullptr;
    std::vector<Sprite*> sprites;
    float t = 0;
    int spritePx = 32;
    double engineCpuNs = 0, rawCpuNs = 0;  // of the last frame, before SDL draws
    double frameCpuNs = 0;  // the whole last frame, this thread's CPU time

    Bench(const std::string& renderer, int spritePixels) : spritePx(spritePixels) {
        app = std::make_unique<SdlApp>();
        SdlAppOptions o;
        o.headless = true;
        o.renderDriver = renderer;
        o.title = "sprite bench";
        if (!app->init(o) || app->renderer()->name() != renderer) {
            app.reset();
            return;
        }
        Image img;
        spriteImage(img, spritePx);
        engineTexture = TextureCache::getInstance()->addImage(&img, "bench" + std::to_string(spritePx));
        rawTexture = SDL_CreateTexture(app->renderer()->sdl(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, spritePx, spritePx);
        SDL_UpdateTexture(rawTexture, nullptr, img.getData(), spritePx * 4);
        SDL_SetTextureBlendMode(rawTexture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(rawTexture, SDL_ScaleModeLinear);
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        layer->schedule([this](float dt) { move(dt); }, "move");
        Director::getInstance()->runWithScene(scene);
        app->renderer()->setTimesSdlCalls(true);
        app->step(1);
    }
    ~Bench() {
        if (rawTexture) SDL_DestroyTexture(rawTexture);
        if (app) app->shutdown();
    }
    bool ok() const { return app != nullptr; }

    void setCount(int n) {
        while (int(sprites.size()) > n) {
            sprites.back()->removeFromParent();
            sprites.pop_back();
        }
        while (int(sprites.size()) < n) {
            const int i = int(sprites.size());
            Sprite* s = Sprite::createWithTexture(engineTexture);
            s->setColor(Motion::tint(i));
            layer->addChild(s);
            sprites.push_back(s);
        }
    }
    void move(float dt) {
        t += dt;
        for (size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->setPosition(Motion::position(int(i), t));
            sprites[i]->setRotation(Motion::rotation(int(i), t));
        }
    }
    void finish() {
        uint32_t px;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(app->renderer()->sdl(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    }
    void engineFrame() {
        const uint64_t t0 = threadCpuNs();
        app->step(1);
        const uint64_t t1 = threadCpuNs();
        engineCpuNs = double(t1 - t0) - double(app->renderer()->frameStats().sdlNanoseconds);
        app->present();
        finish();
        frameCpuNs = double(threadCpuNs() - t0);
    }
    void rawFrame(int n, std::vector<SDL_Vertex>& v, std::vector<int>& idx) {
        t += 1.0f / 60.0f;
        SDL_Renderer* r = app->renderer()->sdl();
        const uint64_t f0 = threadCpuNs();
        SDL_SetRenderTarget(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const uint64_t t0 = threadCpuNs();
        v.resize(size_t(n) * 4);
        idx.resize(size_t(n) * 6);
        const float h = spritePx / 2.0f;
        for (int i = 0; i < n; ++i) {
            const Vec2 p = Motion::position(i, t);
            const float a = -Motion::rotation(i, t) * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
            const Color3B tint = Motion::tint(i);
            const SDL_Color col{tint.r, tint.g, tint.b, 255};
            const Vec2 corner[4] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
            const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
            for (int k = 0; k < 4; ++k) {
                const float x = p.x + corner[k].x * c - corner[k].y * s, y = p.y + corner[k].x * s + corner[k].y * c;
                v[size_t(i) * 4 + k] = SDL_Vertex{{x, float(kH) - y}, col, uv[k]};
            }
            const int b = i * 4;
            const int q[6] = {b, b + 1, b + 2, b + 3, b + 2, b + 1};
            std::copy(q, q + 6, idx.begin() + i * 6);
        }
        rawCpuNs = double(threadCpuNs() - t0);
        SDL_RenderGeometry(r, rawTexture, v.data(), int(v.size()), idx.data(), int(idx.size()));
        SDL_RenderPresent(r);
        finish();
        frameCpuNs = double(threadCpuNs() - f0);
    }
};

// One runtime at a time (the director and SDL are process-wide); benchmarks of one renderer run
// one after another.
// Shut down from main, not from a static destructor: the engine's own singletons are made after
// this holder and would be gone by the time it ran at exit.
std::unique_ptr<Bench> current;
// Frames drawn after a change of N before any is timed.
constexpr int kWarmUpFrames = 10;
std::string name;
int pixels = 0;

Bench& bench(const std::string& renderer, int spritePixels = 32) {
    if (!current || name != renderer || pixels != spritePixels) {
        current.reset();
        current = std::make_unique<Bench>(renderer, spritePixels);
        name = renderer;
        pixels = spritePixels;
    }
    return *current;
}

void BM_Engine(benchmark::State& state, const std::string& renderer, bool direct) {
    Bench& b = bench(renderer);
    if (!b.ok()) {
        state.SkipWithError(("no " + renderer + " renderer").c_str());
        return;
    }
    const int n = int(state.range(0));
    b.app->renderer()->setDirectToWindow(direct, b.app->letterbox());
    b.setCount(n);
    for (int i = 0; i < kWarmUpFrames; ++i) b.engineFrame();
    std::vector<double> cpu;
    for (auto _ : state) {
        b.engineFrame();
        cpu.push_back(b.engineCpuNs);
    }
    b.app->renderer()->setDirectToWindow(false, b.app->letterbox());
    perSpriteCounters(state, std::move(cpu), n);
    state.counters["sprites/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Raw(benchmark::State& state, const std::string& renderer) {
    Bench& b = bench(renderer);
    if (!b.ok()) {
        state.SkipWithError(("no " + renderer + " renderer").c_str());
        return;
    }
    const int n = int(state.range(0));
    b.setCount(0);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (int i = 0; i < kWarmUpFrames; ++i) b.rawFrame(n, v, idx);
    std::vector<double> cpu;
    for (auto _ : state) {
        b.rawFrame(n, v, idx);
        cpu.push_back(b.rawCpuNs);
    }
    perSpriteCounters(state, std::move(cpu), n);
    state.counters["sprites/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fps"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

// Median frame time (ms) of `frames` frames after a few untimed ones: the wall time, or on the
// software renderer (every bit of the frame on this thread) the frame's thread CPU time.
template <class F>
double medianFrameMs(Bench& b, F&& frame, int frames, bool cpuTime) {
    for (int i = 0; i < 3; ++i) frame();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        ms.push_back(cpuTime ? b.frameCpuNs / 1e6
                             : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return quantile(ms, 0.5);
}

// The largest N whose median frame stays within 1/60 s.
template <class F>
int largestNAt60(Bench& b, F&& frameAt, bool cpuTime) {
    const double budget = 1000.0 / 60.0;
    auto fits = [&](int n) { return medianFrameMs(b, [&] { frameAt(n); }, 20, cpuTime) <= budget; };
    int lo = 0, hi = 256;
    while (hi < 1 << 20 && fits(hi)) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > std::max(16, lo / 50)) {
        const int mid = (lo + hi) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid;
    }
    return lo;
}

void BM_LargestNAt60fps(benchmark::State& state, const std::string& renderer, int spritePixels) {
    Bench& b = bench(renderer, spritePixels);
    if (!b.ok()) {
        state.SkipWithError(("no " + renderer + " renderer").c_str());
        return;
    }
    int engineN = 0, rawN = 0;
    const bool cpuTime = renderer == "software";
    for (auto _ : state) {
        std::vector<SDL_Vertex> v;
        std::vector<int> idx;
        rawN = largestNAt60(b, [&](int n) { b.rawFrame(n, v, idx); }, cpuTime);
        // The engine as a game window runs it: drawing straight into the window.
        b.setCount(0);
        b.app->renderer()->setDirectToWindow(true, b.app->letterbox());
        engineN = largestNAt60(
            b,
            [&](int n) {
                b.setCount(n);
                b.engineFrame();
            },
            cpuTime);
        b.app->renderer()->setDirectToWindow(false, b.app->letterbox());
        b.setCount(0);
    }
    state.counters["engine_N"] = engineN;
    state.counters["raw_N"] = rawN;
    state.counters["ratio"] = rawN > 0 ? double(engineN) / double(rawN) : 0.0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Engine, opengl, std::string("opengl"), false)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Engine, opengl_direct, std::string("opengl"), true)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Raw, opengl, std::string("opengl"))->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The software rows time a fixed number of frames (the per-frame median needs many of them,
// and a 5,000-sprite frame takes a good part of a second on a loaded machine).
BENCHMARK_CAPTURE(BM_Engine, software, std::string("software"), false)->Arg(1000)->Iterations(120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Engine, software, std::string("software"), false)->Arg(5000)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Raw, software, std::string("software"))->Arg(1000)->Iterations(120)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Raw, software, std::string("software"))->Arg(5000)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LargestNAt60fps, opengl, std::string("opengl"), 32)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LargestNAt60fps, software, std::string("software"), 32)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LargestNAt60fps, software_16px, std::string("software"), 16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LargestNAt60fps, opengl_16px, std::string("opengl"), 16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    current.reset();
    return 0;
}
