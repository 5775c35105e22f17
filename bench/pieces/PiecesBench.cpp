// Gravity of a full 7 x 9 board on the headless driver with the game's pictures: the cost of one
// settling step (nodedwon::doDwon) on a board at rest, and the whole settle after a chain of 20
// cells was cleared, per frame (the engine's frame with every piece's animation and drawing, and
// the settling step alone).
#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/FileUtils.h"
#include "pieces/nodebuild.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/ui/QZParticle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// A headless director with a full board of random pieces that has come to rest.
struct Board {
    std::unique_ptr<eng::HeadlessDriver> driver;
    eng::Layer* layer = nullptr;
    nodegame rec;
    nodedwon* dwon = nullptr;

    Board() {
        ::setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
        driver = std::make_unique<eng::HeadlessDriver>();
        eng::Scene* scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        driver->runScene(scene);
        nodenode::__nodemove__ = reinterpret_cast<nodemove*>(scene); // stands in for the play scene
        qz_gateParsePlist("atlas/p9.plist");
        qz_gateParsePlist("atlas/p13.plist");
        __vesk__::h_srand(99);
        __vesk__::ptp_opos = eng::Vec2(62.5f, 257.5f);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                rec.board[y][x].back = {kinds::back, 0};
                rec.board[y][x].saga = {kinds::randomColour, 0};
            }
        rec.tagNum[0] = 30;
        for (int k = 1; k <= 5; ++k) rec.tagOpen[k] = 1;
        rec.rsData();
        rec.resetSagaType();
        dwon = nodedwon::create();
        layer->addChild(dwon, 5);
        dwon->rsGame(rec);
        for (auto& row : rec.board)
            for (nodedata& c : row) createNodeByType(c, layer);
        settle();
    }
    ~Board() {
        nodenode::__nodemove__ = nullptr;
        driver.reset();
        QZParticle::removeAllPrototypes();
        eng::FileUtils::destroyInstance();
    }

    // Frames until the board rests; the time of the settling steps alone is added to `dwonSeconds`.
    int settle(double* dwonSeconds = nullptr) {
        for (int f = 1; f < 5000; ++f) {
            driver->step();
            auto t0 = std::chrono::steady_clock::now();
            bool rest = dwon->doDwon();
            if (dwonSeconds) *dwonSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (rest) return f;
        }
        return -1;
    }

    void clearChain() {
        int n = 0;
        for (int y = 1; y < 9 && n < 20; ++y)
            for (int x = 0; x < 7 && n < 20; ++x, ++n) {
                nodedata& c = rec.board[y][x];
                if (c.saga.node) c.saga.node->remover(&c.saga.node);
            }
    }
};

void BM_SettlingStepOfAFullBoard(benchmark::State& state) {
    Board b;
    for (auto _ : state) benchmark::DoNotOptimize(b.dwon->doDwon());
}
BENCHMARK(BM_SettlingStepOfAFullBoard)->Unit(benchmark::kMicrosecond);

// Each iteration: a chain of 20 cells goes, and the board settles again. Counters: frames of the
// settle, µs per frame of the whole engine frame plus the step, and µs of the settling step alone.
void BM_SettleAfterClearing20Cells(benchmark::State& state) {
    Board b;
    double frames = 0, seconds = 0, dwonSeconds = 0;
    for (auto _ : state) {
        b.clearChain();
        auto t0 = std::chrono::steady_clock::now();
        int f = b.settle(&dwonSeconds);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (f < 0) state.SkipWithError("the board did not settle");
        frames += f;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / frames : 0;
    state.counters["dwon_us_per_frame"] = frames > 0 ? dwonSeconds * 1e6 / frames : 0;
}
BENCHMARK(BM_SettleAfterClearing20Cells)->Unit(benchmark::kMillisecond);

} // namespace
