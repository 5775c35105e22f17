// Board hot paths: random draws, refill decisions, goal tags, a census walk and level decoding.
#include "board/h_rand.h"
#include "board/nodecensus.h"
#include "board/nodecont.h"
#include "board/nodefile.h"
#include "board/nodegame.h"
#include "board/randSaga.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A busy level: every kind and flag somewhere, spiders and ropes spawning.
std::unique_ptr<nodegame> busyLevel() {
    auto g = std::make_unique<nodegame>();
    // Thirteen pieces laid over rows of seven never line up in columns: row 0 starts at pieces[0],
    // row 1 at pieces[7], row 2 at pieces[1]. The 63 cells go through the list more than four
    // times.
    const nodetype pieces[] = {{256, 0}, {1, 0x10}, {2, 0x200}, {3, 0x100}, {4, 0x04}, {5, 0x05}, {6, 0x80},
                               {7, 3},   {10, 4},   {12, 0},    {3, 0x70},  {1, 0},    {2, 0x80}};
    int i = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x, ++i) {
            nodedata& c = g->board[y][x];
            c.back = (x == 0 && y == 4) ? nodetype(11, 0) : nodetype(9, 0);
            // The skipped cell gets no piece, ice or rail, but i still advances in the loop
            // header, so the cells after it keep their place in the pattern.
            if (!c.back.isBack()) continue;
            c.saga = pieces[i % 13];
            if (i % 4 == 0) c.ices = nodetype(8, 1 + i % 2);
            if (i % 9 == 0) c.rail = nodetype(13, 0x30);
        }
    g->tagNum[0] = 30;
    for (int k : {1, 2, 3, 4, 11, 16}) g->tagOpen[k] = 1;
    g->tagNum[16] = 1 << 30;
    g->leveId = 80;
    return g;
}

// The census the gravity code refreshes after every fall, over the record's layers.
void census(const nodegame& g, __vesk__::hArray<int, 9>& out) { out = nodecensus::ofRecord(g); }

void BM_h_rand(benchmark::State& state) {
    // A fixed seed makes each run time the same sequence of numbers.
    __vesk__::h_srand(1);
    for (auto _ : state) benchmark::DoNotOptimize(__vesk__::h_rand());
}
BENCHMARK(BM_h_rand);

void BM_h_rand_0_1(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(__vesk__::h_rand_0_1());
}
BENCHMARK(BM_h_rand_0_1);

void BM_randSagaNode(benchmark::State& state) {
    auto g = busyLevel();
    // Run after busyLevel has filled the tags and before the first draw, so that the draws start
    // from this level's spawn state and not from what another benchmark left in the globals.
    g->resetSagaType();
    __vesk__::hArray<int, 9> counts;
    // Counted once outside the loop: the board never changes here, and the timing should hold the
    // draw alone.
    census(*g, counts);
    for (auto _ : state) {
        benchmark::DoNotOptimize(randSagaNodeType(counts));
        // The global is topped up once it falls below 1000, so from the second iteration on a draw
        // finds at least 1000 there, however long the run.
        if (_glast_rope < 1000) _glast_rope = 1 << 30;
    }
}
BENCHMARK(BM_randSagaNode);

void BM_resetSagaType(benchmark::State& state) {
    auto g = busyLevel();
    for (auto _ : state) {
        g->resetSagaType();
        benchmark::DoNotOptimize(_glast_spid);
    }
}
BENCHMARK(BM_resetSagaType);

void BM_cstype(benchmark::State& state) {
    nodecont c;
    const nodetype items[] = {{3, 0x110}, {5, 0x30}, {1, 0x240}, {4, 0x04}, {7, 2}, {2, 0}, {6, 0x80}, {8, 1}};
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index over the eight items (8 & 7 is 0), so the table must keep
        // exactly eight entries or the mask must change with it.
        benchmark::DoNotOptimize(c.cstype(items[i++ & 7]).size());
    }
}
BENCHMARK(BM_cstype);

void BM_scoreItem(benchmark::State& state) {
    nodecont c;
    c.setRcont(12, 20);
    const nodetype items[] = {{3, 0x110}, {5, 0x30}, {1, 0x240}, {4, 0x04}, {7, 2}, {2, 0}, {6, 0x80}, {8, 1}};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.scoreItem(items[i++ & 7]));
        // Bounds the running total over millions of iterations; 1 << 28 is an eighth of the signed
        // 32-bit range, which leaves ample room for the next score.
        if (c.score > (1 << 28)) c.score = 0;
    }
}
BENCHMARK(BM_scoreItem);

void BM_census(benchmark::State& state) {
    auto g = busyLevel();
    __vesk__::hArray<int, 9> counts;
    for (auto _ : state) {
        census(*g, counts);
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_census);

void BM_setRgame(benchmark::State& state) {
    auto g = busyLevel();
    nodecont c;
    for (auto _ : state) {
        // The same nodecont is reused, so after the first pass this times setting up an object
        // that already holds a level.
        c.setRgame(*g);
        benchmark::DoNotOptimize(c.starScore[2]);
    }
}
BENCHMARK(BM_setRgame);

void BM_loadLevelFile(benchmark::State& state) {
    auto g = busyLevel();
    auto levels = std::make_unique<nodegame[]>(nodefile::levelCount);
    for (int k = 0; k < nodefile::levelCount; ++k) levels[k] = *g;
    std::vector<uint8_t> bytes = nodefile::save(levels.get());
    for (auto _ : state) {
        // Decodes over the array the bytes were saved from, so allocating the records stays out of
        // the timing.
        nodefile::load(bytes.data(), bytes.size(), levels.get(), "bench", nullptr);
        benchmark::DoNotOptimize(levels[134].tagNum[0]);
    }
    // Both factors are widened to 64 bits before multiplying, since iterations times file size can
    // pass the 32-bit range.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_loadLevelFile);

} // namespace
