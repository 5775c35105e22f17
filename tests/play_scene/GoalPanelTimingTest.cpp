// The goal panel's countdown: the label waits 0.45 s of play after the count moved, then counts down
// one step per pass of the even frames.
#include "tests/play_scene/PlaySceneFixture.h"

namespace {

using namespace playtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

TEST_F(PlaySceneTest, TheGoalLabelWaitsFourTenthsAndAHalfSecondBeforeCounting) {
    start(levelSource("moves 20\ncolours green\ngoal green 60", kGreens));
    untilBegun();
    ASSERT_EQ(scene->tagTracks.size(), 1u);
    const int tag = scene->tagTracks[0].tag;
    const std::string before = scene->tagLabels[0]->getString();
    const int counted = counters().tagCount[tag];
    drag({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // From the frame the count moves to the frame the label first changes.
    double movedAt = -1, changedAt = -1;
    for (int f = 0; f < 600 && changedAt < 0; ++f) {
        driver->step();
        if (movedAt < 0 && counters().tagCount[tag] != counted) movedAt = driver->time();
        if (movedAt >= 0 && scene->tagLabels[0]->getString() != before) changedAt = driver->time();
    }
    ASSERT_GE(movedAt, 0) << "the chain counted nothing";
    ASSERT_GE(changedAt, 0) << "the label never counted";
    // The pause is measured in passes two frames apart: within one pass of 0.45 s.
    EXPECT_NEAR(changedAt - movedAt, 0.45, 2.5 / 60);
}

} // namespace
