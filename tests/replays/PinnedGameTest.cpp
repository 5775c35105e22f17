// Pinned games: each games/<name>.replay (level, seed, touches) played on games/<name>.level must
// end exactly as games/<name>.result says: score, stars, moves, goals and the final board. A rule
// change that alters a game updates these files in the same commit: run the suite with
// QZ_PIN_UPDATE=1 to write the results anew (and to record a game by the scripted player where the
// replay is missing), then read the difference before committing it.
#include "play/nodemove_replay.h"
#include "tests/play_scene/PlaySceneFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace playtest;

const std::string kGames = QZ_SOURCE_DIR "/tests/replays/games/";

struct Pin {
    const char* name;
    uint32_t seed;    // used when recording a missing replay
    int botSeconds;   // how long the scripted player plays when recording
};

// Every game stops mid-level (goals out of reach, moves left), so the pins hold the rules of play
// and not how a level ends.
const Pin kPins[] = {
    {"ice", 4242, 25},
    {"monsters-nets", 777, 25},
    {"two-colours", 31337, 40},
};

bool updating() {
    const char* v = std::getenv("QZ_PIN_UPDATE");
    return v && *v && std::string(v) != "0";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

class PinnedGame : public PlaySceneTest, public ::testing::WithParamInterface<Pin> {
protected:
    // A fresh driver and every generator seeded, then the level started.
    void begin(const std::string& source, uint32_t s, int level) {
        scene = nullptr;
        driver.reset();
        seed(s);
        driver = std::make_unique<eng::HeadlessDriver>();
        start(source, level - 1);
    }
    void step() { driver->step(); }
};

TEST_P(PinnedGame, EndsAsRecorded) {
    const Pin& pin = GetParam();
    const std::string base = kGames + pin.name;
    const std::string source = readFile(base + ".level");
    ASSERT_FALSE(source.empty()) << base << ".level: missing or empty";

    NodemoveReplay replay;
    std::string error;
    if (!exists(base + ".replay")) {
        ASSERT_TRUE(updating()) << base << ".replay: missing (QZ_PIN_UPDATE=1 records one)";
        replay.level = 21;
        replay.seed = pin.seed;
        begin(source, replay.seed, replay.level);
        nodemove_drive::playBot([this] { step(); }, replay, uint64_t(pin.botSeconds) * 60);
        ASSERT_FALSE(replay.touches.empty()) << "the scripted player found no chain";
        ASSERT_TRUE(replay.save(base + ".replay"));
    }
    ASSERT_TRUE(NodemoveReplay::load(base + ".replay", replay, error)) << error;

    begin(source, replay.seed, replay.level);
    nodemove_drive::playReplay(replay, [this] { step(); }, 300);
    const std::string got = NodemoveResult::of(*scene).text();

    if (updating()) {
        std::ofstream(base + ".result", std::ios::binary) << got;
        GTEST_SKIP() << base << ".result written";
    }
    const std::string want = readFile(base + ".result");
    ASSERT_FALSE(want.empty()) << base << ".result: missing (QZ_PIN_UPDATE=1 writes it)";
    EXPECT_EQ(got, want) << "the game drifted from its pinned result; if the rules changed on purpose, "
                            "update the pin with QZ_PIN_UPDATE=1 in the same commit";
}

INSTANTIATE_TEST_SUITE_P(Games, PinnedGame, ::testing::ValuesIn(kPins), [](const auto& param) {
    std::string n = param.param.name;
    for (char& c : n)
        if (c == '-') c = '_';
    return n;
});

} // namespace
