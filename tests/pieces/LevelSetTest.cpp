// Every level of the game's level file becomes a live board that settles; a third of them also take
// a round of hits and settle again, without losing, doubling or stranding a piece.
#include "board/nodefile.h"
#include "pieces/dwonnew.h"
#include "tests/pieces/PiecesFixture.h"

#include <vector>

using __vesk__::hPos;
using piecestest::PiecesTest;

namespace {

class LevelSet : public PiecesTest {
protected:
    // Builds a record as the play scene does when it loads a level.
    void load(const nodegame& level) {
        rec = level;
        rec.rsData();
        rec.resetSagaType();
        dwon = nodedwon::create();
        board->addChild(dwon.get(), 5);
        dwon->rsGame(rec);
        for (auto& row : rec.board)
            for (nodedata& c : row) createNodeByType(c, board);
    }

    void unload() {
        rec.rsFree();
        dwon->removeFromParentAndCleanup(true);
        if (dwon->outlineTexture()) dwon->outlineTexture()->removeFromParentAndCleanup(true);
        dwon = nullptr;
        board->removeAllChildren();
    }

    // After settling no empty playable cell has a way left to get a piece.
    void expectNothingMoreCanFall(int level) {
        ASSERT_TRUE(dwonnewlockps.empty());
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                if (!rec.board[y][x].back.isBack() || pieceAt(x, y)) continue;
                dwon->restart = true;
                dwon->resetnewvpos(hPos(x, y));
                EXPECT_FALSE(dwon->found) << "level " << level + 1 << ": cell " << x << "," << y << " could still fill";
            }
    }
};

TEST_F(LevelSet, EveryLevelSettlesAndRefills) {
    std::vector<uint8_t> bytes = nodefile::readFile(std::string(QZ_BINARY_DIR) + "/res/nodesave.dat");
    ASSERT_EQ(bytes.size(), nodefile::fileBytes) << "the level file of the build";
    std::vector<nodegame> levels(nodefile::levelCount);
    ASSERT_EQ(nodefile::load(bytes.data(), bytes.size(), levels.data(), "nodesave.dat", nullptr), nodefile::levelCount);
    for (int i = 0; i < nodefile::levelCount; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        load(levels[i]);
        ASSERT_GT(settle(), 0);
        checkPieces();
        expectNothingMoreCanFall(i);
        // A chain's worth of hits on whatever is there, then gravity again: on every third level,
        // which keeps the run short and still covers every kind of board the set has.
        if (i % 3 != 0) {
            unload();
            continue;
        }
        int hits = 0;
        for (int y = 0; y < 9 && hits < 20; ++y)
            for (int x = (y * 3) % 7; x < 7 && hits < 20; x += 2)
                if (pieceAt(x, y) && isPieceKind(pieceAt(x, y)->type.kind) && hit(x, y)) ++hits;
        ASSERT_GT(settle(3000), 0);
        checkPieces();
        expectNothingMoreCanFall(i);
        unload();
        if (HasFatalFailure()) return;
    }
}

} // namespace
