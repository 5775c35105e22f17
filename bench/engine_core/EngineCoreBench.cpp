// One director frame step (scheduler, actions, scene switch check, visit/draw through the null
// renderer, pool drain) over a scene of N nodes that each run a repeating action sequence.
#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

using namespace eng;

namespace {

void buildScene(HeadlessDriver& driver, int count) {
    Scene* scene = Scene::create();
    for (int i = 0; i < count; ++i) {
        LayerColor* n = LayerColor::create({200, 100, 50, 255}, 8, 8);
        n->setPosition(float(i % 90) * 8.0f, float(i / 90) * 8.0f);
        scene->addChild(n, i % 4);
        // Phases differ per node so that steps end in different frames.
        const float d = 0.2f + 0.001f * float(i % 97);
        n->runAction(RepeatForever::create(Sequence::create(
            EaseSineInOut::create(MoveBy::create(d, {12, 0})), ScaleTo::create(d * 0.5f, 1.3f),
            DelayTime::create(0.05f), MoveBy::create(d, {-12, 0}), ScaleTo::create(d * 0.5f, 1.0f),
            FadeTo::create(0.1f, uint8_t(128 + i % 100)))));
    }
    driver.runScene(scene);
}

void BM_FrameStep(benchmark::State& state) {
    HeadlessDriver driver;
    buildScene(driver, int(state.range(0)));
    driver.step(30);  // past the start-up frames
    for (auto _ : state) driver.step(1);
    state.counters["nodes"] = double(state.range(0));
    state.counters["draws/frame"] = double(driver.renderer().lastFrame().drawCalls);
}

// Actions only: the action manager tick without drawing.
void BM_ActionTick(benchmark::State& state) {
    HeadlessDriver driver;
    buildScene(driver, int(state.range(0)));
    driver.step(30);
    ActionManager* am = driver.director().getActionManager();
    for (auto _ : state) am->update(1.0f / 60.0f);
}

} // namespace

BENCHMARK(BM_FrameStep)->Arg(5000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ActionTick)->Arg(5000)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
