// The board's pieces are kept below its top edge: a refill piece starts one row above its entry
// cell, and on a board whose top row sits under the goal panel that row lies over the panel.
#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/play_scene/SoftwarePicture.h"

#include "board/nodegame.h"
#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "play/nodeclip.h"
#include "play/nodemove_replay.h"
#include "qzos/ui/QZParticle.h"

#include <cstdlib>

namespace {

using namespace playtest;

const char* const kBoard =
    "1 3 4 5 1 3 4\n"
    "3 4 5 1 3 4 5\n"
    "4 5 1 3 4 5 1\n"
    "5 1 3 4 5 1 3\n"
    "2 3 4 5 2 3 4\n"
    "1 3 4 5 1 3 4\n"
    "3 4 5 1 3 4 5\n"
    "4 5 1 3 4 5 1\n"
    "5 1 3 4 5 1 3\n";

// Pixels of `a` and `b` in rows [y0, y1) and columns [x0, x1) (top-first rows) that differ by more
// than 8 in a channel.
size_t differing(const eng::Image& a, const eng::Image& b, int x0, int x1, int y0, int y1) {
    size_t n = 0;
    for (int y = std::max(0, y0); y < std::min(a.getHeight(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(a.getWidth(), x1); ++x) {
            const uint8_t* p = a.getData() + 4 * (static_cast<size_t>(y) * a.getWidth() + x);
            const uint8_t* q = b.getData() + 4 * (static_cast<size_t>(y) * b.getWidth() + x);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > 8) {
                    ++n;
                    break;
                }
        }
    return n;
}

TEST(BoardClip, TopEdgeFollowsTheHighestPlayableRow) {
    nodegame g{};
    g.rsData();
    EXPECT_GT(nodeclip::topEdge(g), 5000.0f) << "no playable cell: nothing is clipped";
    g.board[5][2].back = nodetype{kinds::back, 0};
    const float row5 = __vesk__::ptp(hPos{2, 5}).y + __vesk__::cellSize / 2;
    EXPECT_NEAR(nodeclip::topEdge(g), row5 + 4.0f, 0.01f);
    g.board[8][6].back = nodetype{kinds::bridge, 0};  // a bridge carries pieces too
    EXPECT_NEAR(nodeclip::topEdge(g), __vesk__::ptp(hPos{6, 8}).y + __vesk__::cellSize / 2 + 4.0f, 0.01f);
}

TEST(BoardClip, APieceAboveTheTopRowIsNotDrawnOverThePanel) {
    eng::SdlApp app;
    ASSERT_TRUE(playtest::startSoftwarePicture(app));
    nodemove* scene =
        runSettledScene(app, levelSource("moves 20\ncolours yellow green red cyan magenta\ngoal green 30", kBoard), 20);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(nodemove_drive::settled(*scene));
    app.step(60);

    nodeclip* opener = nullptr;
    for (eng::Node* c : scene->boardNode->getChildren())
        if (auto* clip = dynamic_cast<nodeclip*>(c); clip && !opener) opener = clip;
    ASSERT_NE(opener, nullptr) << "the board node carries the clip markers";

    // Where a refill piece of column 3 starts: one row above the top cell, in screen rows.
    const eng::AffineTransform world = scene->boardNode->getNodeToWorldTransform();
    const eng::Vec2 top = world.apply(__vesk__::ptp(hPos{3, 8}));
    const int cx = static_cast<int>(top.x), rowAbove = 1280 - static_cast<int>(top.y + __vesk__::cellSize);
    const int edge = 1280 - static_cast<int>(world.apply({0, nodeclip::topEdge(scene->game)}).y);
    ASSERT_LT(rowAbove, edge - 30) << "the row above the board lies above its top edge";

    eng::Image before;
    ASSERT_TRUE(app.renderer()->readScreenPixels(before));
    nodenode* piece = scene->game.cell({3, 8}).saga.node;
    ASSERT_NE(piece, nullptr);
    const eng::Vec2 home = piece->getPosition();
    piece->setPosition(home + eng::Vec2{0, __vesk__::cellSize});
    app.step(1);
    eng::Image clipped;
    ASSERT_TRUE(app.renderer()->readScreenPixels(clipped));
    opener->setVisible(false);  // the same frame drawn without the clip
    app.step(1);
    eng::Image unclipped;
    ASSERT_TRUE(app.renderer()->readScreenPixels(unclipped));
    opener->setVisible(true);
    piece->setPosition(home);

    const int x0 = cx - 40, x1 = cx + 40, y0 = rowAbove - 40;
    EXPECT_GT(differing(before, unclipped, x0, x1, y0, edge), 1000u) << "unclipped, the piece shows above the board";
    EXPECT_LE(differing(before, clipped, x0, x1, y0, edge), 40u) << "clipped, nothing of it shows there";
    EXPECT_GT(differing(before, clipped, x0, x1, edge + 4, edge + 80), 500u) << "below the edge the piece is drawn";

    endSoftwarePicture(app);
}

} // namespace
