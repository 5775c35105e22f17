// The piece generator: colours in play, spawned ropes and spiders, and the refill decisions.
#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/nodegame.h"
#include "board/randSaga.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

// The generator keeps the level it draws for in globals: resetSagaType loads the colours, the
// ropes left to spawn and the spider setting from a record, and the free draw functions then work
// from those. The fixture supplies a full board of plain pieces and a fixed seed, and a test opens
// colours, ropes or spiders before it calls resetSagaType. Random outcomes are checked by counts
// over many draws or by replaying the same seed by hand.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        rec = std::make_unique<nodegame>();
        for (auto& row : rec->board)
            for (nodedata& c : row) {
                c.back = nodetype(9, 0);
                c.saga = nodetype(256, 0);
            }
        __vesk__::h_srand(2024);
    }
    // The global points into rec, which dies with the fixture, so it must not survive the test.
    void TearDown() override { _glast_game = nullptr; }

    void colours(std::initializer_list<int> on) {
        for (int k = 1; k <= 5; ++k) rec->tagOpen[k] = 0;
        for (int k : on) rec->tagOpen[k] = 1;
    }

    // A census with `colour` colour pieces, `nets` nets and `spiders` spiders.
    static __vesk__::hArray<int, 9> census(int colour, int nets, int spiders) {
        // The indices are those of the board census: 0 for coloured pieces, 4 for nets, 7 for
        // spiders.
        __vesk__::hArray<int, 9> c;
        c[0] = colour;
        c[4] = nets;
        c[7] = spiders;
        return c;
    }

    std::unique_ptr<nodegame> rec;
};

} // namespace

TEST_F(Generator, OnlyTheColoursInPlayAreDrawn) {
    colours({1, 3});
    rec->resetSagaType();
    EXPECT_EQ(_glast_game, rec.get());
    EXPECT_EQ(_glast_type, (std::vector<int>{1, 3}));
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) ++seen[randSagaType()];
    for (int i = 0; i < 2000; ++i) ++seen[randSagaNodeType(census(40, 0, 0)).kind];
    EXPECT_EQ(seen.size(), 2u);
    // 4000 draws over two colours should give about 2000 each, so 1500 leaves ample room for
    // chance.
    EXPECT_GT(seen[1], 1500);
    EXPECT_GT(seen[3], 1500);
}

TEST_F(Generator, RecordDrawPreparesItsOwnLevel) {
    colours({2, 5});
    auto other = std::make_unique<nodegame>();
    other->tagOpen[4] = 1;
    // Leaves the globals set to a level with colour 4 only; the draw on rec must switch them back,
    // or 4 would turn up among the colours.
    other->resetSagaType();
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(rec->randSagaType());
    EXPECT_EQ(_glast_game, rec.get());
    EXPECT_EQ(seen, (std::set<int>{2, 5}));
}

TEST_F(Generator, NoColourInPlayStillGivesAColour) {
    colours({});
    rec->resetSagaType();
    for (int i = 0; i < 200; ++i) {
        int k = randSagaType();
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 5);
    }
}

TEST_F(Generator, RopesUpToTheLevelsTotal) {
    colours({1, 2, 3});
    rec->tagOpen[16] = 1;
    rec->board[0][0].saga = nodetype(1, 0x200);
    rec->board[0][1].saga = nodetype(256, 0x200);
    rec->board[8][6].back = nodetype(11, 0); // a rope off the board does not count
    rec->board[8][6].saga = nodetype(2, 0x200);

    // Two ropes already lie on playable cells, so a total of 5 leaves 3 to spawn. A total of 1
    // would leave -1 and must end at 0.
    struct Case { int total; int spawnable; } cases[] = {{5, 3}, {1, 0}, {2, 0}, {0, 0}};
    for (const Case& k : cases) {
        rec->tagNum[16] = k.total;
        rec->resetSagaType();
        EXPECT_EQ(_glast_rope, k.spawnable) << k.total;
        int roped = 0;
        // About one draw in five makes a rope while some are left, so 500 draws use up all three
        // and then show that no fourth follows.
        for (int i = 0; i < 500; ++i) {
            nodetype t = randSagaNodeType(census(40, 0, 0));
            if (t.bits & 0x200) {
                ++roped;
                EXPECT_TRUE(t.kind >= 1 && t.kind <= 3);
            }
        }
        EXPECT_EQ(roped, k.spawnable) << k.total;
        EXPECT_EQ(_glast_rope, 0);
    }
    rec->tagOpen[16] = 0;
    rec->tagNum[16] = 5;
    rec->resetSagaType();
    EXPECT_EQ(_glast_rope, 0);
}

TEST_F(Generator, SpiderCounterOfSpawnedSpiders) {
    colours({1, 2});
    // Counters of spawned spiders depend on those placed: a highest of 7 gives 5 or 6, a highest
    // of 9 gives 5 to 8, a lone 4 gives 4, and none or only low ones give 3.
    struct Case { std::vector<int> placed; std::set<int> counters; } cases[] = {
        {{}, {3}},
        {{2, 7}, {5, 6}},
        {{1, 2}, {3}},
        {{4}, {4}},
        {{9}, {5, 6, 7, 8}},
        {{12}, {3}}, // not a spider: counter out of range
    };
    for (const Case& k : cases) {
        // Builds a new record so that spiders of the previous case are gone. The globals still
        // point to the freed one until resetSagaType runs, so no draw may come before it, and the
        // colours and tag 11 must be opened again.
        SetUp();
        colours({1, 2});
        rec->tagOpen[11] = 1;
        for (size_t i = 0; i < k.placed.size(); ++i) rec->board[1][i].saga = nodetype(10, static_cast<uint32_t>(k.placed[i]));
        rec->resetSagaType();
        std::set<int> seen;
        for (int i = 0; i < 4000; ++i) {
            nodetype t = randSagaNodeType(census(60, 0, 0));
            if (t.kind == 10) seen.insert(static_cast<int>(t.bits));
        }
        EXPECT_EQ(seen, k.counters);
    }
    rec->tagOpen[11] = 0;
    rec->resetSagaType();
    EXPECT_EQ(_glast_spid, 0);
}

TEST_F(Generator, SpiderChanceFallsWithSpidersAndNets) {
    colours({1, 2});
    rec->tagOpen[11] = 1;
    rec->resetSagaType();
    auto spiders = [&](const __vesk__::hArray<int, 9>& c) {
        __vesk__::h_srand(77);
        int n = 0;
        for (int i = 0; i < 20000; ++i) n += randSagaNodeType(c).kind == 10;
        return n;
    };
    // The crowding d is (8 * spiders + 2 * nets) / coloured pieces, and a spider needs a further
    // draw above it. Two spiders give 16 / 40 = 0.4, so 0.25 * 0.6 * 20000 = 3000; five spiders
    // and ten nets give 60 / 40 = 1.5, which no draw exceeds.
    int none = spiders(census(40, 0, 0));    // d = 0: a quarter of the draws
    int some = spiders(census(40, 0, 2));    // d = 0.4
    int crowd = spiders(census(40, 10, 5));  // d = 1.5: never
    int empty = spiders(census(0, 0, 0));    // no colour pieces: never
    EXPECT_NEAR(none, 5000, 400);
    EXPECT_NEAR(some, 3000, 400);
    EXPECT_EQ(crowd, 0);
    EXPECT_EQ(empty, 0);
}

TEST_F(Generator, DecisionsDrawInTheirOrder) {
    // Replays the draws by hand for a level with ropes and spiders.
    colours({1, 2, 4});
    rec->tagOpen[11] = 1;
    rec->tagOpen[16] = 1;
    // More ropes than the 300 draws can use, so the rope decision is drawn every time and the
    // sequence never changes shape midway.
    rec->tagNum[16] = 1000;
    rec->resetSagaType();
    const uint32_t seed = 4242;
    __vesk__::h_srand(seed);
    std::vector<nodetype> got;
    for (int i = 0; i < 300; ++i) got.push_back(randSagaNodeType(census(30, 3, 1)));

    __vesk__::h_srand(seed);
    const float d = (8.0f * 1 + 2.0f * 3) / 30.0f;
    int ropes = 1000;
    for (int i = 0; i < 300; ++i) {
        nodetype want;
        auto colour = [] { return std::vector<int>{1, 2, 4}[__vesk__::h_rand() % 3]; };
        // The order of draws is part of the result, since one draw more or less shifts all that
        // follow: rope, then spider, then crowding, and the colour last. A spider takes no draw
        // for its counter here, as the board has none and it is 3.
        if (ropes > 0 && __vesk__::h_rand_0_1() < 0.2f) {
            --ropes;
            want = nodetype(colour(), 0x200);
        } else if (__vesk__::h_rand_0_1() > 0.75f) {
            want = __vesk__::h_rand_0_1() > d ? nodetype(10, 3) : nodetype(colour(), 0);
        } else {
            want = nodetype(colour(), 0);
        }
        ASSERT_EQ(got[i].kind, want.kind) << i;
        ASSERT_EQ(got[i].bits, want.bits) << i;
    }
}

TEST_F(Generator, DefaultCensusIsTheCounters) {
    colours({3});
    rec->tagOpen[11] = 1;
    rec->resetSagaType();
    // Without an argument the draw takes its census from the shared counters. Spiders are open, so
    // a quarter of the draws would try for one if the zero count of coloured pieces were ignored.
    nodecont::getInstance()->typeCount = 0; // no colour pieces: no spiders
    for (int i = 0; i < 500; ++i) ASSERT_EQ(randSagaNodeType().kind, 3);
    // Drops the shared instance so that its zeroed counts do not reach other tests.
    nodecont::release();
}
