// The level bot's games on fixture levels end exactly as recorded here: every field of the table's
// line (won, moves left, chains, score, stars, frames, how it ended) and the final board. Making the
// bot faster must not change a single game; a deliberate change of the rules or of the players'
// choices updates the table below (a failing case prints its new row, ready to paste).
#include "tools/levelbot/BotGame.h"

#include "board/nodefile.h"
#include "board/nodegame.h"
#include "engine/services/FileUtils.h"
#include "tools/levelc/LevelText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using levelbot::Outcome;
using levelbot::PlayerKind;

// Ice, blocks, spiders, colour-free pieces and ropes on a board with a wall: long chains make
// special pieces, so their glows, sparkles and particles are part of these games.
const char* const kMixed = R"(moves 22
colours yellow green red cyan
goal ice 8
goal block 4

tiles
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o = o o o
  o o o = o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o

ice
  .  .  .  .  .  .  .
  .  .  .  .  .  .  .
  .  .  .  .  .  .  .
  .  .  .  .  .  .  .
  .  .  .  .  .  .  .
  I1 .  .  .  .  .  I1
  I1 I1 .  .  .  I1 I1
  .  .  .  .  .  .  .
  .  I1 .  .  .  I1 .

pieces
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  S2 ?  ?  ?  S2 ?
  ?  ?  ?  .  ?  ?  ?
  ?  ?  C  .  X3 ?  ?
  ?  ?r ?  ?  ?  ?r ?
  ?  ?  ?  S1 ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
)";

// Monsters that spread and netted pieces on a board with cut corners, five colours.
const char* const kMonsters = R"(moves 18
colours yellow green red cyan magenta
goal monster 2
goal net 5

tiles
  . o o o o o .
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  . o o o o o .

pieces
  .  M  ?  ?  ?  ?  .
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  2n 2n ?  ?  2n ?
  ?  ?  3n ?  ?  ?  3n
  ?  ?  ?  ?  ?  M  ?
  .  ?  ?  ?  ?  ?  .
)";

// Keys and locks of two colours, three colours in play.
const char* const kKeys = R"(moves 20
colours yellow green red
goal key 3
goal red 12

tiles
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o
  o o o o o o o

pieces
  ?  ?  ?  ?  ?  ?  ?
  ?  1k ?  ?  ?  3k ?
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  ?  ?  ?  ?  ?  ?
  ?  1l ?  ?  ?  3l ?
  ?  ?  ?  ?  ?  3l ?
  ?  ?  ?  ?  ?  ?  ?
)";

// The fixtures play as map level 21: past the lessons, with every special piece open.
constexpr int kLevel = 21;

// Every level of the store is `source`.
void installLevel(const std::string& source) {
    auto levels = std::make_shared<std::vector<nodegame>>(nodefile::levelCount);
    std::vector<levelc::LevelError> errors;
    nodegame rec;
    const bool parsed = levelc::parseLevel(source, "fixture", kLevel - 1, rec, errors);
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    ASSERT_TRUE(parsed) << all;
    for (int i = 0; i < nodefile::levelCount; ++i) {
        (*levels)[i] = rec;
        (*levels)[i].leveId = i;
    }
    std::vector<uint8_t> bytes = nodefile::save(levels->data());
    nodefile::release();
    nodefile::setSource([bytes] { return bytes; }, "fixture levels");
}

// FNV-1a of the final board and counters: the whole text is long, its hash is enough to pin it.
uint64_t hashOf(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct Game {
    const char* fixture;
    const char* source;
    uint32_t seed;
    PlayerKind player;
    const char* line;  // the table's line of the game
    uint64_t board;    // hash of the final board and counters
};

const Game kGames[] = {
    {"mixed", kMixed, 1, PlayerKind::scripted, "21\t1\tscripted\t1\t22\t15\t7\t13031\t3\t1116\twon", 0x895a8be9c8b1a492ull},
    {"mixed", kMixed, 2, PlayerKind::scripted, "21\t2\tscripted\t1\t22\t16\t6\t12988\t3\t1038\twon", 0x1145f5e15568ee32ull},
    {"mixed", kMixed, 1, PlayerKind::human, "21\t1\thuman\t1\t22\t9\t13\t8298\t2\t1859\twon", 0x328826592c669811ull},
    {"mixed", kMixed, 5, PlayerKind::human, "21\t5\thuman\t1\t22\t15\t7\t5487\t1\t1133\twon", 0xe394f4161bd0dcdfull},
    {"monsters", kMonsters, 1, PlayerKind::scripted, "21\t1\tscripted\t1\t18\t10\t8\t4890\t1\t1042\twon", 0xd6f8ff924beef359ull},
    {"monsters", kMonsters, 3, PlayerKind::human, "21\t3\thuman\t1\t18\t11\t7\t3927\t1\t756\twon", 0xacb057b656ad5099ull},
    {"monsters", kMonsters, 4, PlayerKind::human, "21\t4\thuman\t1\t18\t12\t6\t1984\t0\t695\twon", 0x1a3f5825c9d76283ull},
    {"keys", kKeys, 1, PlayerKind::scripted, "21\t1\tscripted\t1\t20\t15\t5\t13675\t3\t708\twon", 0xb14f4aae3396483eull},
    {"keys", kKeys, 2, PlayerKind::human, "21\t2\thuman\t1\t20\t16\t4\t1990\t0\t441\twon", 0xb1f2932ef0b5008eull},
    {"keys", kKeys, 6, PlayerKind::human, "21\t6\thuman\t1\t20\t0\t20\t12789\t3\t2153\twon", 0x6dbda6246c78f940ull},
};

class BotTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/levelbot/table-save", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        eng::FileUtils::destroyInstance();
        levelbot::prepareResources();
    }
    void TearDown() override { nodefile::release(); }
};

TEST_F(BotTableTest, GamesOnFixtureLevelsEndAsRecorded) {
    std::string rows;
    for (const Game& g : kGames) {
        ASSERT_NO_FATAL_FAILURE(installLevel(g.source)) << g.fixture;
        const Outcome o = levelbot::playFast(kLevel, g.seed, g.player);
        SCOPED_TRACE(std::string(g.fixture) + " seed " + std::to_string(g.seed) + " " + levelbot::playerName(g.player));
        EXPECT_NE(o.end, "too long");
        EXPECT_EQ(o.line(), g.line);
        EXPECT_EQ(hashOf(o.result), g.board);
        char hash[32];
        std::snprintf(hash, sizeof hash, "0x%016llxull", static_cast<unsigned long long>(hashOf(o.result)));
        std::string line = o.line();
        for (size_t at; (at = line.find('\t')) != std::string::npos;) line.replace(at, 1, "\\t");
        rows += std::string("    {\"") + g.fixture + "\", k" + (char)std::toupper(g.fixture[0]) + (g.fixture + 1) + ", " +
                std::to_string(g.seed) + ", PlayerKind::" + levelbot::playerName(g.player) + ", \"" + line + "\", " +
                hash + "},\n";
    }
    if (HasFailure()) std::printf("The table as played now:\n%s", rows.c_str());
}

} // namespace
