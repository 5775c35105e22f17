// The fixed-step clock: 60 steps per simulated second however the real time is cut into frames.
#include "engine/backend/FixedStepClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FixedStepClock, SixtyStepsPerSecondForAnyFrameCut) {
    struct Case {
        const char* name;
        std::vector<uint64_t> frames;  // milliseconds, repeated until 10 s have passed
    } cases[] = {
        {"60 Hz", {16, 17, 17}},
        {"uneven", {1, 33, 5, 20, 7, 14}},
        {"144 Hz", {7}},
        {"30 Hz", {33, 34, 33}},
        {"one ms", {1}},
        {"stutter", {16, 16, 80, 5, 16, 16, 16, 16, 16, 3}},
    };
    for (const Case& c : cases) {
        eng::FixedStepClock clock(60, 10);
        uint64_t elapsed = 0, steps = 0;
        size_t i = 0;
        while (elapsed < 10000) {
            uint64_t ms = std::min<uint64_t>(c.frames[i++ % c.frames.size()], 10000 - elapsed);
            elapsed += ms;
            steps += clock.advance(ms);
        }
        EXPECT_EQ(steps, 600u) << c.name;
        EXPECT_EQ(clock.droppedSteps(), 0u) << c.name;
    }
}

TEST(FixedStepClock, ALongStallRunsAFewStepsAndDropsTheRest) {
    eng::FixedStepClock clock(60, 5);
    EXPECT_EQ(clock.advance(2000), 5u);
    EXPECT_EQ(clock.droppedSteps(), 115u);
    EXPECT_EQ(clock.pending(), 0u);
    // Afterwards the clock runs normally again.
    EXPECT_EQ(clock.advance(1000), 5u);
    EXPECT_EQ(clock.droppedSteps(), 170u);
    eng::FixedStepClock roomy(60, 100);
    EXPECT_EQ(roomy.advance(1000), 60u);
}

TEST(FixedStepClock, KeepsTheRemainderBetweenFrames) {
    eng::FixedStepClock clock(60);
    EXPECT_EQ(clock.advance(10), 0u);  // 600 / 1000 of a step
    EXPECT_EQ(clock.pending(), 600u);
    EXPECT_EQ(clock.advance(10), 1u);  // 1200: one step, 200 left
    EXPECT_EQ(clock.pending(), 200u);
    EXPECT_EQ(clock.totalSteps(), 1u);
    clock.reset();
    EXPECT_EQ(clock.pending(), 0u);
}

} // namespace
