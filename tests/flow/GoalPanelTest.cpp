// The goal panel of the play screen laid out for one to five goals whose counters are as wide as
// the level data allows: no two counters or icons overlap and all stay on the screen. Around it:
// the level's number under the board, and the score in the moves card's place without a move limit.
#include "tests/flow/FlowFixture.h"

#include "qzos/ui/QZLabel.h"

namespace {

using namespace flowtest;

const char* const kMixed =
    "1 2 3 4 5 1 2\n3 4 5 1 2 3 4\n5 1 2 3 4 5 1\n2 3 4 5 1 2 3\n4 5 1 2 3 4 5\n"
    "1 2 3 4 5 1 2\n3 4 5 1 2 3 4\n5 1 2 3 4 5 1\n2 3 4 5 1 2 3\n";

// The box of a node in screen space.
eng::Rect onScreen(eng::Node* n) {
    const eng::Rect b = n->getBoundingBox();
    const eng::Vec2 lo = n->getParent()->convertToWorldSpace(b.origin);
    const eng::Vec2 hi = n->getParent()->convertToWorldSpace({b.origin.x + b.size.width, b.origin.y + b.size.height});
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

using GoalPanel = FlowTest;

TEST_F(GoalPanel, CountersOfAnyWidthNeverOverlap) {
    const char* colours[5] = {"yellow", "green", "red", "cyan", "magenta"};
    for (int n = 1; n <= 5; ++n) {
        for (int required : {9, 45, 999}) {
            SCOPED_TRACE(testing::Message() << n << " goals of " << required);
            TearDown();
            SetUp();
            std::string header = "moves 30\ncolours yellow green red cyan magenta";
            for (int i = 0; i < n; ++i) header += std::string("\ngoal ") + colours[i] + " " + std::to_string(required);
            start(levelSource(header, kMixed), 40);
            untilBegun();
            ASSERT_EQ(scene->tagLabels.size(), size_t(n));
            std::vector<eng::Rect> boxes;
            for (int i = 0; i < n; ++i) {
                // The widest the counter gets.
                scene->tagLabels[size_t(i)]->setString(std::to_string(required) + "/" + std::to_string(required));
                boxes.push_back(onScreen(scene->tagLabels[size_t(i)]));
                boxes.push_back(onScreen(scene->tagIcons[size_t(i)]));
            }
            for (const eng::Rect& b : boxes) {
                EXPECT_GE(b.origin.x, 0.0f);
                EXPECT_LE(b.origin.x + b.size.width, 720.0f);
            }
            for (int i = 0; i + 1 < n; ++i) {
                const eng::Rect& a = boxes[size_t(2 * i)];
                const eng::Rect& b = boxes[size_t(2 * i + 2)];
                EXPECT_LE(a.origin.x + a.size.width, b.origin.x) << "counters " << i << " and " << i + 1 << " overlap";
            }
        }
    }
}

TEST_F(GoalPanel, LevelNumberUnderTheBoardAndNoHoleWithoutAMoveLimit) {
    for (int moves : {20, 188}) {
        SCOPED_TRACE(moves);
        TearDown();
        SetUp();
        start(levelSource("moves " + std::to_string(moves) + "\ncolours yellow green\ngoal green 30", kMixed), 40);
        untilBegun();
        driver->stepSeconds(1.0f);
        nodeflow* f = flow();
        // "LEVEL 41" in the band between the board's lowest row and the pause button.
        ASSERT_NE(f->levelLabel, nullptr);
        EXPECT_EQ(f->levelLabel->getString(), "LEVEL 41");
        EXPECT_TRUE(f->levelLabel->isVisible());
        const eng::Rect number = onScreen(f->levelLabel);
        const float boardBottom = f->boardNode->convertToWorldSpace(__vesk__::ptp(__vesk__::hPos{0, 0})).y - 42.5f;
        EXPECT_LE(number.origin.y + number.size.height, boardBottom);
        EXPECT_GE(number.origin.y, onScreen(f->pauseButton).origin.y + onScreen(f->pauseButton).size.height);
        // Without a move limit the card is hidden and the score stands where it would be.
        const eng::Rect score = onScreen(f->scoreLabel);
        const eng::Vec2 card = f->movesPanel->getParent()->convertToWorldSpace(f->movesPanelPlace);
        const float cardMiddle = card.y + 0.5f * f->movesPanel->getContentSize().height;
        EXPECT_EQ(f->movesPanel->isVisible(), moves < 188);
        if (moves >= 188) {
            EXPECT_NEAR(score.origin.y + 0.5f * score.size.height, cardMiddle, 2.0f);
        } else {
            EXPECT_GT(score.origin.y, cardMiddle) << "the score above the card";
        }
    }
}

} // namespace
