// The move handler's geometry: centre zone, middle lines, corner zones and the two passes.
#include "play/ChainModel.h"
#include "play/TouchZones.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// A board origin away from zero, so that a rule that forgets it lands in the wrong cell.
class TouchZones : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = __vesk__::ptp_opos;
        __vesk__::ptp_opos = eng::Vec2(31.0f, -17.0f);
    }
    void TearDown() override { __vesk__::ptp_opos = m_saved; }

    // The point at `off` from the centre of `cell`.
    static eng::Vec2 at(hPos cell, float dx, float dy) { return __vesk__::ptp(cell) + eng::Vec2(dx, dy); }

    static std::string str(const std::optional<hPos>& p) {
        return p ? "(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")" : "stop";
    }

    eng::Vec2 m_saved;
};

} // namespace

TEST_F(TouchZones, CentreZoneIsFortyUnits) {
    // Head (1,1); the finger in the lower-left corner area of the diagonal cell (2,2), whose
    // colour does not match, so that leaving the centre zone stops the pass.
    const nodegame g = board("pieces\n. . 3\n. 2 .\n. . .");
    struct Case { float dx, dy; std::optional<hPos> want; } cases[] = {
        {-23.4f, -31.2f, hPos(2, 2)}, // 39 units: the centre zone takes the cell whatever it holds
        {-24.0f, -32.0f, std::nullopt}, // 40 units: a corner zone
        {-24.6f, -32.8f, std::nullopt}, // 41 units
        {0.0f, 0.0f, hPos(2, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(moveTarget(at({2, 2}, c.dx, c.dy), {1, 1}, 2, g)), str(c.want)) << c.dx << "," << c.dy;
    EXPECT_EQ(str(moveTarget(at({1, 1}, 30.0f, 30.0f), {1, 1}, 2, g)), "stop") << "the head's own cell";
}

TEST_F(TouchZones, MiddleLinesAreThirteenUnits) {
    // Head (1,1), chain colour 2; (2,1) holds another colour, (2,2) and (1,2) match.
    const nodegame g = board("pieces\n. 2 2 .\n. 2 3 .\n. . . .");
    struct Case { hPos cell; float dx, dy; std::optional<hPos> want; const char* why; } cases[] = {
        {{3, 1}, 12.0f, 39.0f, hPos(2, 1), "two columns away on the middle line: one step toward it"},
        {{3, 1}, 13.0f, 39.0f, std::nullopt, "13 units off the line is a corner: horizontal, (2,1) does not match"},
        {{2, 1}, 12.0f, 39.0f, hPos(2, 1), "a neighbour on its middle line is tried as it is"},
        {{2, 1}, 39.0f, -12.9f, hPos(2, 1), "the horizontal middle line too"},
        {{1, 3}, -12.0f, 40.0f, hPos(1, 2), "two rows up: one step up"},
        {{3, 3}, 12.0f, 40.0f, hPos(2, 2), "two and two: one diagonal step"},
        {{3, 0}, -12.0f, -40.0f, hPos(2, 1), "two right, one down: the longer axis"},
        {{-1, 1}, 41.0f, 12.0f, hPos(0, 1), "off the board to the left: a step toward it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(moveTarget(at(c.cell, c.dx, c.dy), {1, 1}, 2, g)), str(c.want)) << c.why;
}

TEST_F(TouchZones, CornerZoneRatios) {
    // Head (1,1). E is the finger's offset from the head's centre; all of these lie in a corner
    // zone of the cell under the finger.
    struct Case { const char* text; int lineType; float ex, ey; std::optional<hPos> want; const char* why; } cases[] = {
        {"pieces\n. 2 2\n. 2 2\n. . .", 2, 110.0f, 40.0f, hPos(2, 1), "ratio 2.75: clearly horizontal"},
        {"pieces\n. 2 2\n. 2 2\n. . .", 2, 100.0f, 40.0f, std::nullopt, "ratio 2.5 exactly: undecided"},
        {"pieces\n. 2 2\n. 2 2\n. . .", 2, 40.0f, 110.0f, hPos(1, 2), "ratio 0.36: clearly vertical"},
        {"pieces\n. 2 2\n. 2 2\n. . .", 2, 40.0f, 100.0f, std::nullopt, "ratio 0.4 exactly: undecided"},
        {"pieces\n. 2 2\n. 2 2\n. . .", 2, 50.0f, 50.0f, std::nullopt, "ratio 1 with both ways matching: wait"},
        {"pieces\n. 3 2\n. 2 3\n. . .", 2, 50.0f, 50.0f, hPos(2, 2), "neither way matches: the diagonal"},
        {"pieces\n. 2 3\n. 2 3\n. . .", 2, 50.0f, 50.0f, std::nullopt, "the diagonal does not match"},
        {"pieces\n. 2 C\n. 2 2\n. . .", 2, 50.0f, 50.0f, std::nullopt, "a colour-free diagonal matches; both ways too"},
        {"pieces\n. 2 .\n. 2 2\n. . .", 2, 50.0f, 45.0f, hPos(2, 1), "empty diagonal, more horizontal: the side cell"},
        {"pieces\n. 2 .\n. 2 2\n. . .", 2, 45.0f, 50.0f, hPos(1, 2), "empty diagonal, more vertical: the upper cell"},
        {"pieces\n. . 2\n. C .\n. . .", 6, 50.0f, 50.0f, hPos(2, 2), "colour-free chain, both ways empty: the diagonal"},
        {"pieces\n. 3 2\n. C .\n. . .", 6, 50.0f, 50.0f, std::nullopt, "colour-free chain, a way holds a piece: stop"},
        {"pieces\n. 2 2\n. 2 2\n. . .", 2, 43.8f, 43.8f, std::nullopt, "within 62 units of the head: stay"},
        {"pieces\n. 3 2\n. 2 3\n. . .", 2, 44.0f, 44.0f, hPos(2, 2), "just beyond 62 units"},
        {"pieces\n2 3 .\n3 2 .\n. . .", 2, -50.0f, 50.0f, hPos(0, 2), "up-left"},
    };
    for (const Case& c : cases) {
        const nodegame g = board(c.text);
        const eng::Vec2 P = __vesk__::ptp(hPos(1, 1)) + eng::Vec2(c.ex, c.ey);
        EXPECT_EQ(str(moveTarget(P, {1, 1}, c.lineType, g)), str(c.want)) << c.why;
    }
}

TEST_F(TouchZones, CornerTowardTheBoardEdgeStops) {
    const nodegame g = board("pieces\n2 2\n2 2");
    // Head (1,0), finger below and right of the board: the diagonal cell (2,-1) is off the board.
    const eng::Vec2 P = __vesk__::ptp(hPos(1, 0)) + eng::Vec2(50.0f, -50.0f);
    EXPECT_EQ(str(moveTarget(P, {1, 0}, 2, g)), "stop");
}

TEST_F(TouchZones, AFastFingerGainsTwoCellsInOneEvent) {
    const nodegame g = board("pieces\n2 2 2 2");
    RuleRandom rnd = scripted::noRandom();
    const NearFn near = railNears(g);
    // The finger lands on the middle line of (2,0), two cells from the head (0,0).
    const eng::Vec2 P = at({2, 0}, 0.0f, 41.0f);
    for (int passes : {2, 1}) {
        ChainModel chain;
        ASSERT_TRUE(chain.pushPos({0, 0}, g, near, rnd));
        hPos cur(0, 0);
        int n = moveByTouch(P, cur, g, [&] { return chain.lineType; },
                            [&](const hPos& X) { return bool(chain.pushPos(X, g, near, rnd)); }, passes);
        EXPECT_EQ(n, passes) << "passes " << passes;
        EXPECT_EQ(cur, hPos(passes, 0));
        EXPECT_EQ(chain.size(), static_cast<std::size_t>(passes + 1));
    }
    // A refused cell ends the event.
    ChainModel chain;
    ASSERT_TRUE(chain.pushPos({0, 0}, g, near, rnd));
    hPos cur(0, 0);
    int tries = 0;
    EXPECT_EQ(moveByTouch(P, cur, g, [&] { return chain.lineType; }, [&](const hPos&) { ++tries; return false; }), 0);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(cur, hPos(0, 0));
}

TEST_F(TouchZones, PointsLeftOrBelowTheBoardMapToNegativeCells) {
    const nodegame g = board("pieces\n2 2");
    const eng::Vec2 below = __vesk__::ptp_opos + eng::Vec2(10.0f, -0.1f);
    EXPECT_EQ(__vesk__::ptp(below), hPos(0, -1));
    int tries = 0;
    hPos cur(0, 0);
    // The centre zone of (0,-1) names it; the move handler never passes it on.
    EXPECT_EQ(moveByTouch(__vesk__::ptp(hPos(0, -1)), cur, g, [] { return 2; },
                          [&](const hPos&) { ++tries; return true; }),
              0);
    EXPECT_EQ(tries, 0);
}
