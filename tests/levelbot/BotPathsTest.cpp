// The fast headless path plays the same game as the drawn one, and the command that spreads games
// over worker processes prints the table and says which levels were never won.
#include "tools/levelbot/BotGame.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using levelbot::Outcome;
using levelbot::PlayerKind;

class BotPathsTest : public ::testing::Test {
protected:
    // Runs before each test. The variables are set ahead of prepareResources() so that it already
    // sees them, and the final 1 replaces values inherited from the shell. Processes started by
    // runCommand() inherit them too.
    void SetUp() override {
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/levelbot/save", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        levelbot::prepareResources();
    }
};

// Plays each case once drawn and twice fast, comparing both the summary line and the longer result
// text. The second fast run would also catch state that an earlier game left behind in this
// process.
TEST_F(BotPathsTest, FastAndDrawnPathsPlayTheSameGame) {
    struct Case {
        int level;
        uint32_t seed;
        PlayerKind player;
    };
    const Case cases[] = {{4, 11, PlayerKind::scripted}, {20, 3, PlayerKind::human}, {61, 7, PlayerKind::human}};
    for (const Case& c : cases) {
        const Outcome fast = levelbot::playFast(c.level, c.seed, c.player);
        const Outcome drawn = levelbot::playDrawn(c.level, c.seed, c.player);
        SCOPED_TRACE("level " + std::to_string(c.level) + " seed " + std::to_string(c.seed));
        EXPECT_NE(fast.end, "too long");
        EXPECT_GT(fast.chains, 0);
        EXPECT_EQ(fast.line(), drawn.line());
        EXPECT_EQ(fast.result, drawn.result);
        // And again: the same seed is the same game.
        EXPECT_EQ(levelbot::playFast(c.level, c.seed, c.player).line(), fast.line());
    }
}

// Runs the command through the shell with stderr joined to stdout, so usage messages land in the
// returned text. status gets the raw value of pclose(), to be read with WEXITSTATUS; if popen()
// fails, status stays as it was and the text is empty.
std::string runCommand(const std::string& args, int& status) {
    const std::string cmd = std::string(LEVELBOT_EXE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    status = pclose(p);
    return out;
}

TEST_F(BotPathsTest, TheCommandPlaysLevelsTimesSeedsOnWorkersAndPrintsATable) {
    int status = -1;
    const std::string games = QZ_BINARY_DIR "/tests/levelbot/games.tsv";
    // 2 levels x 3 seeds x 2 players makes the 12 games expected below, and each table row covers
    // 3 of them.
    const std::string out = runCommand("--levels 2,4 --seeds 3 --players scripted,human --jobs 2 --games " + games, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("BOT: 12 games of 2 levels on 2 workers"), std::string::npos) << out;
    for (const char* row : {"    2  scripted      3", "    2  human         3", "    4  scripted      3", "    4  human         3"})
        EXPECT_NE(out.find(row), std::string::npos) << row << "\n" << out;
    // Every game is a line, and one game run alone is the same line.
    FILE* f = std::fopen(games.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[512];
    int lines = 0;
    std::string seed2;
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#') continue;
        ++lines;
        // rfind at position 0 is a prefix test: level 4, seed 2, human. fgets keeps the newline,
        // hence the "\n" added in the comparison below.
        if (std::string(line).rfind("4\t2\thuman\t", 0) == 0) seed2 = line;
    }
    std::fclose(f);
    EXPECT_EQ(lines, 12);
    ASSERT_FALSE(seed2.empty());
    EXPECT_EQ(levelbot::playFast(4, 2, PlayerKind::human).line() + "\n", seed2);

    EXPECT_NE(runCommand("--levels 0", status).find("usage"), std::string::npos);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(runCommand("--players robot", status).find("usage"), std::string::npos);
}

} // namespace
