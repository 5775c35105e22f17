// Gravity and refill on screen, headless with the fixed-step driver: boards settle full and still,
// holes, bridges, blocked columns, blocks over empty cells and stacked gaps behave as the rules
// say, and no piece is lost, doubled or left in a cell after its removal.
#include "pieces/dwonnew.h"
#include "tests/pieces/PiecesFixture.h"

#include <algorithm>

using __vesk__::hPos;
using __vesk__::ptp;
using piecestest::fullBoard;
using piecestest::PiecesTest;

namespace {

class GravityScene : public PiecesTest {};

TEST_F(GravityScene, FullBoardSettlesAfterItsPiecesGrewIn) {
    build(fullBoard());
    EXPECT_EQ(checkPieces(), 63);
    EXPECT_FALSE(dwon->doDwon()) << "pieces still growing in are busy";
    int frames = settle();
    ASSERT_GT(frames, 0);
    // 0.33 s of growing at 60 frames a second.
    EXPECT_GE(frames, 19);
    EXPECT_LE(frames, 22);
    EXPECT_EQ(checkPieces(), 63);
    expectAtRest();
    EXPECT_EQ(nodecont::getInstance()->typeCount[0], 63);
    // The record keeps "random" for its cells; the nodes took colours in play.
    EXPECT_EQ(rec.board[4][3].saga.kind, kinds::randomColour);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            int k = pieceAt(x, y)->type.kind;
            EXPECT_TRUE(k >= 1 && k <= 5) << k;
        }
}

TEST_F(GravityScene, EmptyBoardFillsFromTheTopWithTheLevelsColours) {
    std::string text = "tiles\n";
    for (int r = 0; r < 9; ++r) text += "o o o o o o o\n";
    rec = leveltest::board(text);
    for (int k = 1; k <= 5; ++k) rec.tagOpen[k] = (k == 2 || k == 4);
    rec.resetSagaType();
    dwon = nodedwon::create();
    board->addChild(dwon.get(), 5);
    dwon->rsGame(rec);
    for (auto& row : rec.board)
        for (nodedata& c : row) createNodeByType(c, board);
    EXPECT_EQ(checkPieces(), 0);
    int frames = settle(2000);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(checkPieces(), 63);
    expectAtRest();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            int k = pieceAt(x, y)->type.kind;
            EXPECT_TRUE(k == 2 || k == 4) << "colour " << k << " is not in play";
        }
}

TEST_F(GravityScene, ClearedCellsRefillWithoutLosingOrDoublingPieces) {
    build(fullBoard());
    ASSERT_GT(settle(), 0);
    // Pieces are told apart by a name given here: a new piece may be made at a freed one's address.
    auto nameOf = [](const eng::Node* n) { return n ? n->getName() : std::string(); };
    std::set<std::string> before;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            pieceAt(x, y)->setName("piece " + std::to_string(x) + "," + std::to_string(y));
            before.insert(nameOf(pieceAt(x, y)));
        }
    // A chain of twenty cells across the lower half.
    std::vector<hPos> chain;
    for (int y = 1; y <= 3; ++y)
        for (int x = 0; x < 7; ++x)
            if (chain.size() < 20) chain.push_back({x, y});
    std::set<std::string> taken;
    for (const hPos& p : chain) {
        taken.insert(nameOf(pieceAt(p.x, p.y)));
        EXPECT_TRUE(hit(p.x, p.y));
    }
    int frames = settle(2000);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(checkPieces(), 63);
    expectAtRest();
    int kept = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            EXPECT_FALSE(taken.count(nameOf(pieceAt(x, y)))) << "a removed piece came back at " << x << "," << y;
            kept += before.count(nameOf(pieceAt(x, y))) ? 1 : 0;
        }
    EXPECT_EQ(kept, 63 - 20);
    // Row 0 was not touched: its pieces stayed where they were.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(nameOf(pieceAt(x, 0)), "piece " + std::to_string(x) + ",0");
    // The removed nodes left the board.
    for (eng::Node* child : board->getChildren())
        if (dynamic_cast<nodenode*>(child)) {
            EXPECT_FALSE(taken.count(nameOf(child))) << nameOf(child);
        }
}

TEST_F(GravityScene, PiecesNeverFallThroughAHole) {
    // Row 4 is a row of holes: the cells under it enter new pieces from above, the pieces over
    // it stay where they are.
    build("tiles\n"
          "o o o o o o o\n"
          "o o o o o o o\n"
          "o o o o o o o\n"
          "o o o o o o o\n"
          ". . . . . . .\n"
          "o o o o o o o\n"
          "o o o o o o o\n"
          "o o o o o o o\n"
          "o o o o o o o\n"
          "pieces\n"
          "? ? ? ? ? ? ?\n"
          "? ? ? ? ? ? ?\n"
          "? ? ? ? ? ? ?\n"
          "? ? ? ? ? ? ?\n"
          ".\n"
          "? ? ? ? ? ? ?\n"
          "? ? ? ? ? ? ?\n"
          "? ? ? ? ? ? ?\n"
          "? ? ? ? ? ? ?");
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(dwonnewdatas[3 + 7 * 3][fallFlag::entry], 1);
    std::vector<nodenode*> upper;
    for (int y = 5; y < 9; ++y)
        for (int x = 0; x < 7; ++x) upper.push_back(pieceAt(x, y));
    for (int y = 0; y < 4; ++y) hit(3, y);
    ASSERT_GT(settle(2000), 0);
    EXPECT_EQ(checkPieces(), 56);
    size_t i = 0;
    for (int y = 5; y < 9; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(pieceAt(x, y), upper[i++]) << x << "," << y;
}

TEST_F(GravityScene, ASingleHoleIsFedRoundItsCorners) {
    build("tiles\n"
          "o o o\n"
          "o o o\n"
          "o . o\n"
          "o o o\n"
          "pieces\n"
          "? ? ?\n"
          "? ? ?\n"
          "? . ?\n"
          "? ? ?");
    ASSERT_GT(settle(), 0);
    nodenode* leftTop = pieceAt(0, 1);
    nodenode* rightTop = pieceAt(2, 1);
    nodenode* overHole = pieceAt(1, 2);
    hit(1, 0);
    ASSERT_GT(settle(2000), 0);
    EXPECT_EQ(checkPieces(), 11);
    // The cell under the hole took a neighbour's piece diagonally.
    EXPECT_TRUE(pieceAt(1, 0) == leftTop || pieceAt(1, 0) == rightTop);
    EXPECT_EQ(pieceAt(1, 2), overHole) << "nothing passed through the hole";
}

TEST_F(GravityScene, APieceFallsThroughABridge) {
    build("tiles\n"
          "o\n"
          "o\n"
          "=\n"
          "o\n"
          "pieces\n"
          "?\n"
          "?\n"
          ".\n"
          "?");
    ASSERT_GT(settle(), 0);
    nodenode* top = pieceAt(0, 3);
    nodenode* over = pieceAt(0, 2);
    hit(0, 0);
    // The piece right over the bridge comes down through it in one path move.
    bool passedBridge = false;
    for (int f = 0; f < 600; ++f) {
        step();
        bool rest = dwon->doDwon();
        if (pieceAt(0, 0) == over && over->getPosition().distance(ptp(hPos(0, 1))) < 10.0f) passedBridge = true;
        if (rest) break;
    }
    EXPECT_TRUE(passedBridge);
    EXPECT_EQ(pieceAt(0, 0), over);
    EXPECT_EQ(pieceAt(0, 2), top);
    ASSERT_NE(pieceAt(0, 3), nullptr);
    EXPECT_EQ(checkPieces(), 3);
    expectAtRest();
}

TEST_F(GravityScene, ABlockedColumnTopStaysEmptyAndTheBoardStillSettles) {
    // Column 1's top has a rail: nothing enters there, and row 8 has no diagonal sources.
    std::string text = "pieces\n";
    for (int r = 0; r < 9; ++r) text += "? ? ?\n";
    text += "rails\n. T\n";
    for (int r = 0; r < 8; ++r) text += ".\n";
    build(text);
    ASSERT_GT(settle(), 0);
    EXPECT_FALSE(dwon->map().hasColumnEntry(1));
    nodenode* top = pieceAt(1, 8);
    hit(1, 7);
    ASSERT_GT(settle(2000), 0);
    EXPECT_EQ(pieceAt(1, 7), top) << "the piece above fell";
    EXPECT_EQ(pieceAt(1, 8), nullptr) << "nothing came in through the railed top";
    EXPECT_EQ(checkPieces(), 26);
    EXPECT_TRUE(dwon->doDwon());
}

TEST_F(GravityScene, ABlockOverAnEmptyCellLetsANeighbourSlideIn) {
    build("pieces\n"
          "? ? ?\n"
          "? S2 ?\n"
          "? ? ?");
    ASSERT_GT(settle(), 0);
    nodenode* block = pieceAt(1, 1);
    nodenode* left = pieceAt(0, 1);
    nodenode* right = pieceAt(2, 1);
    hit(1, 0);
    ASSERT_GT(settle(2000), 0);
    EXPECT_EQ(pieceAt(1, 1), block) << "a solid block never falls";
    EXPECT_TRUE(pieceAt(1, 0) == left || pieceAt(1, 0) == right);
    EXPECT_EQ(checkPieces(), 9);
}

TEST_F(GravityScene, ABlockOverARailedCellLeavesItEmpty) {
    // Both ways round either upper corner are railed off, and the block never falls.
    build("pieces\n"
          "? ? ?\n"
          "? S2 ?\n"
          "? ? ?\n"
          "rails\n"
          ". LR\n"
          ". LR");
    ASSERT_GT(settle(), 0);
    hit(1, 0);
    ASSERT_GT(settle(2000), 0);
    EXPECT_EQ(pieceAt(1, 0), nullptr);
    EXPECT_EQ(checkPieces(), 8);
    EXPECT_TRUE(dwon->doDwon()) << "the board rests with the cell empty";
}

TEST_F(GravityScene, KeysLocksAndNetsStayPut) {
    build("pieces\n"
          "? ? ?\n"
          "? 3k ?\n"
          "? ? ?\n"
          "? 2n ?\n"
          "? ? ?\n"
          "? 4l ?\n"
          "? ? ?");
    ASSERT_GT(settle(), 0);
    nodenode* key = pieceAt(1, 5);
    nodenode* net = pieceAt(1, 3);
    nodenode* lock = pieceAt(1, 1);
    hit(1, 0);
    hit(1, 2);
    hit(1, 4);
    ASSERT_GT(settle(3000), 0);
    EXPECT_EQ(pieceAt(1, 5), key);
    EXPECT_EQ(pieceAt(1, 3), net);
    EXPECT_EQ(pieceAt(1, 1), lock);
    EXPECT_EQ(checkPieces(), 21);
}

TEST_F(GravityScene, TwoGapsInOneColumnAreServedBottomFirst) {
    build("pieces\n"
          "?\n"
          "?\n"
          "?\n"
          "?");
    ASSERT_GT(settle(), 0);
    nodenode* third = pieceAt(0, 2);
    hit(0, 0);
    hit(0, 1);
    // Wait until the removals are over (the cells hold dying pieces until then).
    for (int guard = 0; guard < 200; ++guard) {
        step();
        if (!pieceAt(0, 0) && !pieceAt(0, 1)) break;
        EXPECT_FALSE(dwon->doDwon());
    }
    ASSERT_EQ(pieceAt(0, 0), nullptr);
    ASSERT_EQ(pieceAt(0, 1), nullptr);
    EXPECT_FALSE(dwon->doDwon());
    // The lower gap took the piece two rows up; every cell of its path is reserved, the upper gap
    // included, so the upper gap waits for a later step.
    EXPECT_EQ(pieceAt(0, 0), third);
    EXPECT_EQ(pieceAt(0, 1), nullptr);
    EXPECT_EQ(pieceAt(0, 2), nullptr);
    ASSERT_EQ(dwonnewlockps.size(), 3u);
    EXPECT_FLOAT_EQ(dwonnewlockps[hPos(0, 0)], 0.24f);
    EXPECT_FLOAT_EQ(dwonnewlockps[hPos(0, 1)], 0.16f);
    EXPECT_FLOAT_EQ(dwonnewlockps[hPos(0, 2)], 0.08f);
    EXPECT_FALSE(dwon->doDwon());
    EXPECT_EQ(pieceAt(0, 1), nullptr) << "still reserved";
    ASSERT_GT(settle(2000), 0);
    EXPECT_EQ(checkPieces(), 4);
    EXPECT_EQ(pieceAt(0, 0), third);
    expectAtRest();
}

TEST_F(GravityScene, BothDiagonalsOpenTheFirstSideAlternates) {
    build("pieces\n"
          "? S1 ?\n"
          "? . ?");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            if (nodenode* n = pieceAt(x, y)) n->busy = 0.0f; // as if they had grown in
    std::set<int> sides;
    for (int i = 0; i < 16; ++i) {
        dwon->restart = true;
        dwon->resetnewvpos(hPos(1, 0));
        ASSERT_TRUE(dwon->found);
        ASSERT_EQ(dwon->path.size(), 2u) << "the straight way up ends at the block";
        sides.insert(dwon->path[1].x);
    }
    EXPECT_EQ(sides, (std::set<int>{0, 2}));
}

TEST_F(GravityScene, RemovedPieceClearsEverySlotThatHeldIt) {
    build("pieces\n1 .\nrails\n. T"); // the railed cell never fills
    ASSERT_GT(settle(), 0);
    nodedata& from = rec.board[0][0];
    nodedata& to = rec.board[0][1];
    ASSERT_EQ(to.saga.node, nullptr);
    nodenode* n = from.saga.node;
    nodenode* elsewhere = n;
    n->excall(&elsewhere);
    n->excall(&elsewhere); // twice is harmless
    EXPECT_EQ(n->holders.size(), 2u);
    // Moved to the next cell the way gravity moves pieces: its old slot is let go.
    n->exdozr();
    EXPECT_EQ(from.saga.node, nullptr);
    to.saga.node = n;
    elsewhere = n;
    n->excall(&to.saga.node);
    n->excall(&elsewhere);
    n->setTpos(hPos(1, 0), true);
    EXPECT_TRUE(n->remover(&to.saga.node));
    EXPECT_FALSE(n->isAlive);
    EXPECT_GE(n->busy, 0.58f);
    driver->stepSeconds(0.8f);
    EXPECT_EQ(to.saga.node, nullptr);
    EXPECT_EQ(elsewhere, nullptr);
}

TEST_F(GravityScene, SetTposAgainDuringALandingSnapsToTheCell) {
    nodenode* n = nodenode::create(1, 0);
    board->addChild(n, layerZ::piece);
    n->setTpos(hPos(0, 2), false);
    n->setTpos(hPos(0, 1), true);
    eng::Action* first = n->moveAction.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(n->isMoving);
    // Until the landing runs (the move lasts at most 0.088 s, the landing starts on arrival).
    for (int guard = 0; !n->landAction && guard < 60; ++guard) step();
    ASSERT_TRUE(n->landAction);
    step(5); // into the squash
    EXPECT_NE(n->getScaleY(), 1.0f);
    n->setPosition(ptp(hPos(0, 1)) + eng::Vec2(3, 0));
    n->setTpos(hPos(0, 0), true);
    EXPECT_EQ(n->getPosition(), ptp(hPos(0, 1))) << "within 5 units of its cell it snaps there";
    EXPECT_FLOAT_EQ(n->getScaleY(), 1.0f);
    EXPECT_NE(n->moveAction.get(), first);
    EXPECT_FALSE(n->landAction);
    EXPECT_EQ(n->pos, hPos(0, 0));
    driver->stepSeconds(0.5f);
    EXPECT_EQ(n->getPosition(), ptp(hPos(0, 0)));
    EXPECT_FALSE(n->isMoving);
}

TEST_F(GravityScene, AnEmptyCellWaitsForItsIceToFinish) {
    build("tiles\no\nice\nI2\nrails\nT"); // railed shut, so the cell stays empty
    ASSERT_GT(settle(), 0);
    nodedata& c = rec.board[0][0];
    ASSERT_NE(c.ices.node, nullptr);
    EXPECT_FALSE(c.ices.node->remover(&c.ices.node));
    EXPECT_FALSE(dwon->doDwon()) << "the ice is still cracking";
    int frames = settle();
    EXPECT_GE(frames, 17);
    EXPECT_LE(frames, 20);
}

TEST_F(GravityScene, CensusCountsTheLiveNodes) {
    build("pieces\n"
          "3n 4k 5l S3\n"
          "X4 M 1r C\n"
          "ice\n"
          "I2\n"
          "I1");
    __vesk__::hArray<int, 9> census;
    _gettypecount(rec, census);
    const int want[9] = {4, 3, 1, 3, 1, 1, 1, 1, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(census[i], want[i]) << "entry " << i;
    // The live node is the truth: a weakened block counts its new strength.
    nodedata& block = rec.board[1][3];
    block.saga.node->remover(&block.saga.node);
    _gettypecount(rec, census);
    EXPECT_EQ(census[3], 2);
}

} // namespace
