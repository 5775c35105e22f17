// A whole level played headless by the scripted player on the fixed-step driver (no drawing): how
// many simulated frames a second the play scene runs, and how long its busiest frame takes.
#include "board/h_rand.h"
#include "board/nodefile.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ParticleSystem.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"
#include "tools/levelc/LevelText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// Three colours, 25 moves, ice under the middle and a few blocks: a typical mid-game board.
const char* const kLevel = R"(moves 25
colours yellow green red
goal green 40
goal ice 10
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
. . I1 I1 I1 . .
. . I1 I2 I1 . .
. . I1 I2 I1 . .
. . I1 I1 I1 . .
. . . . . . .
. . . . . . .
. . . . . . .
pieces
. ? ? ? ? ? .
? ? ? ? ? ? ?
? ? ? ? ? ? ?
? ? ? ? ? ? ?
? S1 ? ? ? S2 ?
? ? ? ? ? ? ?
? ? ? ? ? ? ?
? ? ? ? ? ? ?
. ? ? ? ? ? .
)";

void installLevels() {
    std::vector<levelc::LevelError> errors;
    nodegame rec;
    // A level text that does not parse ends the whole run, since there would be nothing meaningful
    // to time.
    if (!levelc::parseLevel(kLevel, "bench", 20, rec, errors)) std::abort();
    // Each slot holds the same record, so the file is complete and the level index chosen later
    // still finds this board.
    std::vector<nodegame> levels(nodefile::levelCount, rec);
    const std::vector<uint8_t> bytes = nodefile::save(levels.data());
    nodefile::release();
    // The lambda captures the bytes by value because the local vector is gone once this function
    // returns; each call hands out a fresh copy.
    nodefile::setSource([bytes] { return bytes; }, "bench levels");
}

void BM_ScriptedLevel(benchmark::State& state) {
    installLevels();
    double frames = 0, seconds = 0, busiest = 0;
    for (auto _ : state) {
        // All three generators are reseeded for each playthrough, so that iterations repeat the
        // same game and their frame counts can be averaged.
        __vesk__::h_srand(7);
        qz_randSeed(7);
        eng::ParticleSystem::setDefaultRandomSeed(7);
        auto driver = std::make_unique<eng::HeadlessDriver>();
        // Set before createScene, and equal to the index the level was parsed with.
        next_leve = 20;
        driver->runScene(nodemove::createScene());
        NodemoveReplay record;
        // The clock runs only round driver->step(), so building the scene, the player's choices
        // and the teardown stay out of seconds and busiest, though the benchmark's own time per
        // iteration includes them.
        auto step = [&] {
            const auto t0 = std::chrono::steady_clock::now();
            driver->step();
            const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            // Kept across iterations, so the counter reports the slowest single frame of the whole
            // run.
            busiest = std::max(busiest, dt);
            seconds += dt;
            frames += 1;
        };
        nodemove_drive::playBot(step, record, 60 * 60 * 5);
        benchmark::DoNotOptimize(record.touches.size());
        driver.reset();
    }
    // Uses the summed step time, not the benchmark's clock: 3,000 frames in 1.5 s of stepping
    // would give 2,000.
    state.counters["frames_per_s"] = benchmark::Counter(frames / seconds);
    state.counters["busiest_frame_us"] = benchmark::Counter(busiest * 1e6);
    state.counters["frames_per_level"] = benchmark::Counter(frames / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ScriptedLevel)->Unit(benchmark::kMillisecond);

} // namespace
