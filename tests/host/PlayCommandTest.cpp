// The play command end to end: a scripted player plays a level headless and records its touches;
// replaying the record gives the same score, stars, goals and board; bad command lines and damaged
// records are refused with a message.
#include "play/nodemove_replay.h"
#include "host/PlayLevelRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the play command inside the test process, with "linkgame" put in front as argv[0], and
// hands back its exit status. The arguments come by value because argv points into these very
// strings, which must stay alive and unchanged until the call is over.
int run(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), "linkgame");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Output is captured from here to GetCapturedStdout(), so `text` holds this run alone and two
    // runs can be compared whole.
    testing::internal::CaptureStdout();
    const int status = host::runPlayLevel(static_cast<int>(argv.size()), argv.data());
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return status;
}

class PlayCommandTest : public ::testing::Test {
protected:
    // The final 1 replaces values inherited from the shell, so the dummy drivers apply and no
    // display or sound device is needed.
    void SetUp() override {
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/host/save", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::string temp(const char* name) const { return std::string(QZ_BINARY_DIR "/tests/host/") + name; }
};

TEST_F(PlayCommandTest, ABotGameReplaysToTheSameResult) {
    const std::string record = temp("bot-level2.replay");
    std::string botOut, replayOut, again;
    ASSERT_EQ(run({"--level", "2", "--seed", "77", "--bot", "--record", record}, &botOut), 0);
    EXPECT_NE(botOut.find("SCORE: "), std::string::npos) << botOut;
    EXPECT_NE(botOut.find("OVER: yes"), std::string::npos) << "the scripted player did not finish the level\n" << botOut;

    // The record must carry the level and the seed itself, since the replays below are given
    // nothing but its name.
    NodemoveReplay r;
    std::string error;
    ASSERT_TRUE(NodemoveReplay::load(record, r, error)) << error;
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.seed, 77u);
    EXPECT_GT(r.touches.size(), 10u);

    // Every run shares this process, so the second replay also shows that the first left nothing
    // behind that changes a result.
    ASSERT_EQ(run({"--replay", record}, &replayOut), 0);
    ASSERT_EQ(run({"--replay", record}, &again), 0);
    EXPECT_EQ(replayOut, botOut);
    EXPECT_EQ(again, replayOut);
}

// Status 2 means refused. Levels 0 and 136 lie just outside the range 1 to 135, and a seed without
// a level is not enough to start.
TEST_F(PlayCommandTest, BadCommandLinesAndRecordsAreRefused) {
    EXPECT_EQ(run({"--level", "0"}), 2);
    EXPECT_EQ(run({"--level", "136"}), 2);
    EXPECT_EQ(run({"--level", "3", "--seed", "-1"}), 2);
    EXPECT_EQ(run({"--seed", "3"}), 2);
    EXPECT_EQ(run({"--replay", temp("no-such.replay")}), 2);

    const std::string bad = temp("bad.replay");
    FILE* f = std::fopen(bad.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The two header lines are good; the fault is the order, frame 4 after frame 10.
    std::fputs("level 3\nseed 5\n10 down 0 100 200\n4 up 0 100 200\n", f);
    std::fclose(f);
    EXPECT_EQ(run({"--replay", bad}), 2);
}

struct ParseCase {
    const char* text;
    const char* fault;  // a part of the message, "" when the text is good
};

TEST(NodemoveReplayText, NamesTheLineOfEveryFault) {
    // Three rows probe big frame numbers. 216001 is past the limit; 1099511627776 is 2 to the
    // 40th, which cut to 32 bits would become 0 and be reported as coming before frame 5; the
    // 23-digit number does not fit 64 bits and counts as a bad number.
    const ParseCase cases[] = {
        {"level 3\nseed 9\n# a comment\n5 down 0 10.5 20\n6 move 0 11 20\n7 up 0 11 20\n", ""},
        {"level 0\n", "replay.txt:1: want 'level <1..135>'"},
        {"level 4\nseed x\n", "replay.txt:2: want 'seed"},
        {"5 tap 0 1 2\n", "replay.txt:1: unknown touch phase 'tap'"},
        {"5 down 0 1\n", "replay.txt:1: want '<frame>"},
        {"5 down 0 1 2\n4 up 0 1 2\n", "replay.txt:2: frame 4 comes before"},
        {"5 down 0 1 nan\n", "replay.txt:1: bad point"},
        {"5 down 0 1 2\n1099511627776 up 0 1 2\n", "replay.txt:2: frame 1099511627776 is past the longest"},
        {"216001 down 0 1 2\n", "replay.txt:1: frame 216001 is past"},
        {"99999999999999999999999 down 0 1 2\n", "replay.txt:1: bad frame number"},
    };
    for (const ParseCase& c : cases) {
        NodemoveReplay r;
        std::string error;
        const bool ok = NodemoveReplay::parse(c.text, "replay.txt", r, error);
        if (!*c.fault) {
            EXPECT_TRUE(ok) << error;
            NodemoveReplay back;
            // The good text goes through format() and back. The two formatted texts are compared,
            // not the input, which has a comment line; its three touches must survive.
            ASSERT_TRUE(NodemoveReplay::parse(r.format(), "again", back, error)) << error;
            EXPECT_EQ(back.format(), r.format());
            EXPECT_EQ(back.touches.size(), 3u);
        } else {
            EXPECT_FALSE(ok) << c.text;
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
}

} // namespace
