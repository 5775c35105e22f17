// The rules' board view: live types from the nodes, the census, the rail-aware neighbour test,
// and the special piece a chain creates.
#include "board/NodeBinding.h"
#include "play/ChainModel.h"
#include "play/NewProp.h"
#include "play/PlayBoard.h"
#include "tests/play_rules/ScriptedRandom.h"
#include "tests/support/LevelBoard.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace nodemove_rules;
using leveltest::board;

namespace {

// Checks how the rules read a board and what a finished chain leaves on it, with boards written as
// text. The static map here answers for node types: the first test fills it, installs a binding
// that looks nodes up in it, and compares the result of liveBoard with the record. The census and
// neighbour tests need no binding and work on the record alone. The last test pushes whole paths
// into a ChainModel and then asks upVnode for the created piece, so a path has to be accepted in
// full before its result means anything.
std::map<const nodenode*, nodetype>& fakeTypes() {
    static std::map<const nodenode*, nodetype> m;
    return m;
}

} // namespace

TEST(BoardView, LiveBoardTakesTheNodesTypes) {
    // Only the addresses matter: they are distinct keys for the map, and the binding below looks
    // them up instead of reading a node behind them.
    alignas(8) static char storage[4];
    const nodenode* a = reinterpret_cast<const nodenode*>(&storage[0]);
    const nodenode* b = reinterpret_cast<const nodenode*>(&storage[1]);
    const nodenode* tile = reinterpret_cast<const nodenode*>(&storage[2]);
    fakeTypes() = {{a, nodetype(10, 2)}, {b, nodetype(8, 1)}, {tile, nodetype()}};
    NodeBinding binding;
    // at() throws for an unlisted pointer, so asking for the type of any other node ends the test
    // rather than yielding an empty type.
    binding.liveType = [](const nodenode* n) { return fakeTypes().at(n); };
    NodeBinding::install(binding);

    nodegame g = board("pieces\nX3 2 .\nice\nI2 I1");
    g.board[0][0].saga.node = const_cast<nodenode*>(a); // the record says counter 3, the node 2
    g.board[0][0].ices.node = const_cast<nodenode*>(b); // the record says 2, the node 1
    // This node maps to an empty type. The tile can therefore still be a back at the end only if
    // liveBoard keeps the record's tile and does not ask the node.
    g.board[0][2].back.node = const_cast<nodenode*>(tile);
    // (1,0): a piece and ice left in the record with no node: already destroyed.
    const nodegame live = liveBoard(g);
    // The installed binding outlasts the test body, so an empty one replaces it before the checks;
    // `live` is already computed by then.
    NodeBinding::install(NodeBinding{});

    EXPECT_EQ(live.board[0][0].saga.kind, 10);
    EXPECT_EQ(live.board[0][0].saga.bits, 2u);
    EXPECT_EQ(live.board[0][0].ices.bits, 1u);
    EXPECT_EQ(live.board[0][0].saga.node, nullptr);
    EXPECT_EQ(live.board[0][1].saga.kind, 0);
    EXPECT_EQ(live.board[0][1].ices.kind, 0);
    EXPECT_TRUE(live.board[0][2].back.isBack()) << "tiles and rails are the level's";
}

TEST(BoardView, Census) {
    const nodegame g = board(
        "tiles\n"
        "o o o o o o o\n"
        "o o o o o . o\n"
        "=\n"
        "pieces\n"
        "1k 2l 3n 4r M X2 S3\n"
        "1 2w . C S2 . 5\n"
        ".\n"
        "ice\n"
        "I2 . I1\n"
        ".");
    // Some slots add amounts and others count cells: I2 and I1 give 2 + 1 = 3 for ice, S3 and S2
    // give 3 + 2 = 5 for blocks, while each colour piece adds one whatever its colour or flags.
    auto c = gettypecount(g);
    const int want[9] = {
        7, // colour pieces: key, lock, netted, roped, 1, 2w, 5 (not the colour-free piece)
        3, // ice thickness
        1, // monsters
        5, // block strength
        1, 1, 1, 1, 1,
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c[i], want[i]) << i;
}

TEST(BoardView, SagaTypeAndNeighbours) {
    const nodegame g = board(
        "tiles\n"
        "o o .\n"
        "o = o\n"
        "o o o\n"
        "pieces\n"
        ". 2\n"
        "3k . C\n"
        "S1 1 2\n"
        "rails\n"
        ". . L\n"
        ".");
    // A key still reports its colour and the colour-free piece reports 6. The block, the bridge,
    // the hole, the empty cell and the position off the board all report 0.
    struct Kind { hPos p; int want; } kindsCases[] = {
        {{0, 0}, 0}, {{1, 0}, 1}, {{0, 1}, 3}, {{2, 1}, 6}, {{1, 1}, 0}, {{2, 2}, 0}, {{0, 2}, 0}, {{-1, 0}, 0},
    };
    for (const Kind& k : kindsCases) EXPECT_EQ(getSagaType(g, k.p), k.want) << k.p.x << "," << k.p.y;

    // The order of the arguments matters: `a` is the cell stepped to and `from` the one left, so
    // (1,0) and (1,1) give different answers each way. From (2,1) to (1,2) the way round over
    // (1,1) is shut by the left rail, which leaves only the way over (2,2).
    struct Near { hPos a, from; bool want; const char* why; } nears[] = {
        {{1, 0}, {0, 0}, true, "side by side"},
        {{0, 0}, {0, 0}, false, "itself"},
        {{2, 0}, {0, 0}, false, "two columns apart"},
        {{1, 1}, {1, 0}, false, "a bridge is no step"},
        {{1, 0}, {1, 1}, true, "from a bridge down"},
        {{2, 2}, {2, 1}, false, "a hole"},
        {{1, 1}, {2, 1}, false, "the left rail, and a bridge anyway"},
        {{0, 0}, {1, 1}, true, "diagonal round an open corner"},
        {{1, 2}, {2, 1}, true, "up-left: the way over (2,2) is a hole but its edges are open"},
    };
    for (const Near& n : nears) EXPECT_EQ(railNear(g, n.a, n.from), n.want) << n.why;
}

TEST(NewProp, WhatAChainCreates) {
    const nodegame g = board(
        "pieces\n"
        "2 2 2 2 2 2 2\n"
        "2 2 2 2 2 2 2");
    const nodegame keyEnd = board("pieces\n2 2 2 2 2k 2l");
    const nodegame freeOnly = board("pieces\nC C C C C C C\nC C C C C C C");
    const std::vector<hPos> row = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    const std::vector<hPos> up = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}};
    const std::vector<hPos> diag = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}};
    // The path turns up at the right edge and comes back, so its last step, (5,1) to (4,1), is
    // horizontal. That is why the level 6 case expects a row prop.
    const std::vector<hPos> tenDiag = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {5, 1}, {4, 1}};
    struct Case {
        const char* why;
        const nodegame* g;
        std::vector<hPos> path;
        // Counted from 0, so the case called level 3 passes 2.
        int leve;
        int kind;   // 0: nothing
        uint32_t bits;
        hPos at;
    } cases[] = {
        {"vertical last step, level 3", &g, up, 2, 2, pieceBits::hide, {3, 1}},
        {"horizontal last step", &g, row, 2, 2, pieceBits::wide, {4, 0}},
        {"diagonal on level 3: nothing", &g, diag, 2, 0, 0, {}},
        {"diagonal on level 4: nothing", &g, diag, 3, 0, 0, {}},
        {"diagonal on level 5: a bomb", &g, diag, 4, 2, pieceBits::bomb, {4, 1}},
        {"levels 1 and 2 make nothing", &g, row, 1, 0, 0, {}},
        {"four are not enough", &g, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 9, 0, 0, {}},
        {"ten on level 7: colour-free", &g, tenDiag, 6, 6, pieceBits::glow, {4, 1}},
        {"ten on level 6: a line piece", &g, tenDiag, 5, 2, pieceBits::wide, {4, 1}},
        {"a key at the end: the cell before it", &keyEnd, row, 2, 2, pieceBits::wide, {3, 0}},
        {"colour-free pieces only: no line piece", &freeOnly, row, 9, 0, 0, {}},
        {"ten colour-free pieces: a colour-free piece", &freeOnly, tenDiag, 9, 6, pieceBits::glow, {4, 1}},
    };
    for (const Case& c : cases) {
        ChainModel chain;
        RuleRandom rnd = scripted::noRandom();
        // A refused cell would leave a shorter chain and the case would judge the wrong path,
        // hence the assertion on each push.
        for (const hPos& p : c.path) ASSERT_TRUE(chain.pushPos(p, *c.g, railNears(*c.g), rnd)) << c.why;
        auto got = upVnode(chain, c.leve, *c.g);
        if (c.kind == 0) {
            EXPECT_FALSE(got.has_value()) << c.why;
            continue;
        }
        ASSERT_TRUE(got.has_value()) << c.why;
        EXPECT_EQ(got->type.kind, c.kind) << c.why;
        EXPECT_EQ(got->type.bits, c.bits) << c.why;
        EXPECT_EQ(got->pos, c.at) << c.why;
    }
}
