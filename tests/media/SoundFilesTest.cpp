// The sounds in res/music: every effect and the music the game plays exist, and each sounds like
// what it is for (length, loudness, no clipping). WAV files are read directly, MP3 files are
// measured with sox.
#include "SoundSynth.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
};

// Every file the game names (effects are played as "music/" + name).
const Expect kSounds[] = {
    {"menu.wav", 0.03, 0.3},       {"move.wav", 0.05, 0.8},       {"remover.wav", 0.2, 1.5},
    {"down0.wav", 0.05, 0.3},      {"down1.wav", 0.05, 0.3},      {"down2.wav", 0.05, 0.3},
    {"down3.wav", 0.05, 0.3},      {"ice.mp3", 0.2, 1.5},         {"spidcall.wav", 0.2, 1.0},
    {"spidfree.wav", 0.2, 1.0},    {"addmonster.wav", 0.3, 1.5},  {"tagover.wav", 0.3, 2.0},
    {"vcnew.wav", 0.3, 2.0},       {"user_prop0.wav", 0.2, 1.5},  {"user_prop1.mp3", 0.3, 2.0},
    {"user_prop2.mp3", 0.3, 2.0},  {"user_prop3.mp3", 0.3, 2.0},  {"user_prop4.mp3", 0.8, 3.5},
    {"movelost.mp3", 0.05, 0.4},    {"nomoves.mp3", 1.0, 3.5},     {"prop_first.mp3", 0.4, 2.5},
    {"bonustime.mp3", 1.0, 3.5},   {"star1.mp3", 0.3, 2.0},       {"star2.mp3", 0.3, 2.0},
    {"star3.mp3", 0.3, 2.0},       {"overgood.wav", 1.0, 4.0},    {"overfail.wav", 1.0, 4.0},
    {"bg.mp3", 20.0, 90.0},
};

std::string musicDir() { return std::string(QZ_BINARY_DIR) + "/res/music/"; }

// Runs a command and returns its standard output (empty when it fails).
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

} // namespace

class SoundFiles : public ::testing::TestWithParam<Expect> {};

TEST_P(SoundFiles, SoundAsIntended) {
    const Expect e = GetParam();
    const std::string path = musicDir() + e.name;
    const std::string name = e.name;
    double seconds = 0, peakDb = 0, rmsDb = 0;
    if (name.ends_with(".wav")) {
        soundgen::Audio a;
        std::string error;
        ASSERT_TRUE(soundgen::readWav(path, a, error)) << error;
        EXPECT_EQ(a.rate, 44100);
        EXPECT_EQ(a.channels, 1);
        seconds = a.seconds();
        peakDb = 20 * std::log10(soundgen::peakOf(a));
        rmsDb = 20 * std::log10(soundgen::rmsOf(a));
    } else {
        // "stats" prints "Pk lev dB" and "RMS lev dB"; soxi -D the length in seconds.
        const std::string len = run("soxi -D '" + path + "' 2>/dev/null");
        ASSERT_FALSE(len.empty()) << path << " is not a readable MP3";
        seconds = std::stod(len);
        const std::string stats = run("sox '" + path + "' -n stats 2>&1");
        auto field = [&](const char* label) {
            const size_t at = stats.find(label);
            return at == std::string::npos ? 999.0 : std::stod(stats.substr(at + std::string(label).size()));
        };
        peakDb = field("Pk lev dB");
        rmsDb = field("RMS lev dB");
    }
    EXPECT_GE(seconds, e.minSeconds) << name;
    EXPECT_LE(seconds, e.maxSeconds) << name;
    EXPECT_LE(peakDb, 0.0) << name << " clips";
    EXPECT_GE(peakDb, -12.0) << name << " is too quiet to hear over the music";
    EXPECT_GE(rmsDb, -36.0) << name << " is nearly silent";
    EXPECT_LE(rmsDb, -8.0) << name << " is a wall of sound";
}

INSTANTIATE_TEST_SUITE_P(Res, SoundFiles, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<Expect>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(SoundMusic, BackgroundTuneIsStereoAndLoopsCleanly) {
    // The music's last and first sample frames match (the tune was rendered as a seamless loop).
    soundgen::Audio a;
    std::string error;
    const std::string wav = std::string(QZ_BINARY_DIR) + "/tools/assets/sounds/bg.mp3.wav";
    ASSERT_TRUE(soundgen::readWav(wav, a, error)) << error;
    EXPECT_EQ(a.channels, 2);
    ASSERT_GT(a.frames(), size_t(a.rate));
    for (int c = 0; c < 2; ++c) {
        const float first = a.samples[size_t(c)], last = a.samples[a.samples.size() - 2 + size_t(c)];
        EXPECT_LT(std::fabs(first - last), 0.02f) << "channel " << c;
    }
    const std::string channels = run("soxi -c '" + musicDir() + "bg.mp3' 2>/dev/null");
    EXPECT_EQ(channels, "2\n");
}
