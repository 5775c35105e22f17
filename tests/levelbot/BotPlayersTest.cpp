// The bot's players on small boards written as level text: what each one picks.
#include "tests/play_scene/PlaySceneFixture.h"
#include "tools/levelbot/BotGame.h"
#include "tools/levelbot/BotPlayers.h"
#include "pieces/nodedwon.h"
#include "play/nodemove_replay.h"

#include <algorithm>
#include <set>

namespace {

using namespace playtest;
using levelbot::Player;
using levelbot::PlayerKind;

// Three rows of red along the bottom (21), one row of green above them (7) and yellow and cyan
// checks above (18 and 17, joined diagonally).
const char* const kRedsAndGreens =
    "1 4 1 4 1 4 1\n4 1 4 1 4 1 4\n1 4 1 4 1 4 1\n4 1 4 1 4 1 4\n1 4 1 4 1 4 1\n"
    "2 2 2 2 2 2 2\n3 3 3 3 3 3 3\n3 3 3 3 3 3 3\n3 3 3 3 3 3 3\n";

class BotPlayersTest : public PlaySceneTest {
protected:
    static int colourOf(const nodemove& s, const std::vector<hPos>& c) {
        return c.empty() ? 0 : s.game.cell(c.front()).saga.node->type.kind;
    }
    // Consecutive cells are chain neighbours and no cell comes twice.
    static bool drawable(const nodemove& s, const std::vector<hPos>& c) {
        for (size_t i = 0; i < c.size(); ++i) {
            for (size_t j = 0; j < i; ++j)
                if (c[i] == c[j]) return false;
            if (i > 0 && !s.dwon->getNear(c[i], c[i - 1])) return false;
        }
        return true;
    }
};

TEST_F(BotPlayersTest, TheScriptedPlayerDrawsTheLongestChainTheHumanOneAShortChainForAnOpenGoal) {
    start(levelSource("moves 20\ncolours yellow green red cyan\ngoal green 10", kRedsAndGreens));
    untilBegun();
    untilSettled();
    Player scripted(PlayerKind::scripted, 1);
    const std::vector<hPos> longest = scripted.choose(*scene);
    EXPECT_TRUE(drawable(*scene, longest));
    EXPECT_EQ(colourOf(*scene, longest), 3);
    // Longer than the 18 diagonally joined yellows; the search may stop short of all 21 reds.
    EXPECT_GT(longest.size(), 18u);

    // Green is the only goal: the human-like player takes greens, never more than six.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Player human(PlayerKind::human, seed);
        const std::vector<hPos> c = human.choose(*scene);
        EXPECT_TRUE(drawable(*scene, c)) << "seed " << seed;
        EXPECT_EQ(colourOf(*scene, c), 2) << "seed " << seed;
        EXPECT_GE(c.size(), 3u);
        EXPECT_LE(c.size(), static_cast<size_t>(Player::humanMaxChain));
    }
}

// No chain of three above the bottom rows: each colour's cells sit two apart.
const char* const kNoChains = "1 2 1 2 1 2 1\n4 5 4 5 4 5 4\n1 2 1 2 1 2 1\n4 5 4 5 4 5 4\n1 2 1 2 1 2 1\n4 5 4 5 4 5 4\n1 2 1 2 1 2 1\n";

TEST_F(BotPlayersTest, TheScriptedPlayerTakesColourFreePiecesIntoItsChain) {
    // Six reds along the bottom split by a colour-free piece: the only long chain runs through it.
    start(levelSource("moves 20\ncolours yellow green red cyan magenta\ngoal green 10",
                      std::string(kNoChains) + "4 5 4 5 4 5 4\n3 3 3 C 3 3 3\n"));
    untilBegun();
    untilSettled();
    Player scripted(PlayerKind::scripted, 1);
    const std::vector<hPos> c = scripted.choose(*scene);
    EXPECT_TRUE(drawable(*scene, c));
    ASSERT_EQ(c.size(), 7u);
    EXPECT_NE(std::find(c.begin(), c.end(), hPos{3, 0}), c.end()) << "the colour-free piece is in the chain";
}

TEST_F(BotPlayersTest, TheScriptedPlayerEndsItsChainTheWayAnOpenSpecialPieceGoalAsksAndTheGamesBotDoesToo) {
    // Fourteen reds in the two bottom rows: the longest chain would make a colour-free piece.
    const std::string board = std::string(kNoChains) + "3 3 3 3 3 3 3\n3 3 3 3 3 3 3\n";
    enum class Step { any, diagonal, row, column };
    struct Case {
        const char* goal;
        Step last;
    };
    const Case cases[] = {
        {"goal green 10", Step::any}, {"goal bomb 2", Step::diagonal}, {"goal bomb-red 2", Step::diagonal},
        {"goal row 2", Step::row},    {"goal column 2", Step::column}, {"goal bomb-green 2", Step::any},
    };
    for (const Case& k : cases) {
        start(levelSource(std::string("moves 20\ncolours yellow green red cyan magenta\n") + k.goal, board));
        untilBegun();
        untilSettled();
        Player scripted(PlayerKind::scripted, 1);
        const std::vector<hPos> c = scripted.choose(*scene);
        ASSERT_TRUE(drawable(*scene, c)) << k.goal;
        ASSERT_GE(c.size(), 2u) << k.goal;
        EXPECT_EQ(colourOf(*scene, c), 3) << k.goal;
        // The game's own --bot player draws the same chain, cell by cell.
        NodemoveReplay record;
        nodemove_drive::playBot([this] { driver->step(); }, record, c.size() + 1);
        ASSERT_EQ(record.touches.size(), c.size() + 1) << k.goal;
        for (size_t i = 0; i <= c.size(); ++i) {
            const eng::Vec2 want = scene->boardNode->convertToWorldSpace(centre(c[std::min(i, c.size() - 1)]));
            EXPECT_EQ(record.touches[i].point.x, want.x) << k.goal << " touch " << i;
            EXPECT_EQ(record.touches[i].point.y, want.y) << k.goal << " touch " << i;
        }
        EXPECT_EQ(record.touches.back().phase, NodemoveReplay::Phase::ended) << k.goal;
        if (k.last == Step::any) {
            EXPECT_GE(c.size(), 10u) << k.goal << ": no goal asks for a piece of red, so the longest chain";
            continue;
        }
        EXPECT_GE(c.size(), 5u) << k.goal;
        EXPECT_LE(c.size(), 9u) << k.goal;
        const hPos a = c[c.size() - 2], b = c.back();
        const Step last = a.x == b.x ? Step::column : a.y == b.y ? Step::row : Step::diagonal;
        EXPECT_EQ(last, k.last) << k.goal;
    }
}

TEST_F(BotPlayersTest, TheHumanPlayerGoesForIceUnderAChainAndVariesWithItsSeed) {
    // Reds and greens alike, with ice under the greens only and an ice goal.
    std::string ice;
    for (int y = 0; y < 9; ++y) ice += y == 5 ? "I1 I1 I1 I1 I1 I1 I1\n" : ". . . . . . .\n";
    const std::string source = levelSource("moves 20\ncolours yellow green red cyan\ngoal ice 7", kRedsAndGreens) + "\nice\n" + ice;
    start(source);
    untilBegun();
    untilSettled();
    std::set<std::vector<hPos>> picks;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Player human(PlayerKind::human, seed);
        const std::vector<hPos> c = human.choose(*scene);
        EXPECT_EQ(colourOf(*scene, c), 2) << "seed " << seed << ": the chain over the ice";
        picks.insert(c);
    }
    EXPECT_GT(picks.size(), 1u) << "every seed drew the same chain";
}

TEST_F(BotPlayersTest, AGameIsDecidedWonOrOutOfMoves) {
    struct Case {
        const char* header;
        bool won;
        const char* end;
    };
    const Case cases[] = {
        {"moves 10\ncolours yellow green red cyan\ngoal red 6", true, "won"},
        {"moves 2\ncolours yellow green red cyan\ngoal green 60", false, "out of moves"},
    };
    for (const Case& c : cases) {
        installLevel(levelSource(c.header, kRedsAndGreens), 20);
        driver = std::make_unique<eng::HeadlessDriver>();
        Player human(PlayerKind::human, 5);
        const levelbot::Outcome o = levelbot::playLevel(21, 5, human, [this] { driver->step(1); });
        EXPECT_EQ(o.won, c.won) << c.header;
        EXPECT_EQ(o.end, c.end) << c.header;
        EXPECT_GT(o.score, 0) << c.header;
        EXPECT_GE(o.chains, 1) << c.header;
        EXPECT_EQ(o.movesLeft, c.won ? 10 - o.chains : 0) << c.header;
    }
}

} // namespace
