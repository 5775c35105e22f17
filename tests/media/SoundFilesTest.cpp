// The sounds in res/music: every effect and the music the game plays exist, and each sounds like
// what it is for (length, loudness, no clipping). WAV files are read directly, MP3 files are
// measured with sox.
#include "SoundMeasure.h"
#include "qzos/core/QZPlayer.h"
#include "SoundRecipe.h"
#include "SoundSynth.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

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

// The shipped file decoded to samples (MP3 through sox), or false.
bool decode(const std::string& name, soundgen::Audio& out, std::string& error) {
    const std::string path = musicDir() + name;
    if (name.ends_with(".wav")) return soundgen::readWav(path, out, error);
    const std::string wav = testing::TempDir() + "decoded-" + std::to_string(getpid()) + "-" + name + ".wav";
    if (run("sox '" + path + "' -b 16 '" + wav + "' && echo ok").empty()) {
        error = "sox cannot decode " + path;
        return false;
    }
    const bool ok = soundgen::readWav(wav, out, error);
    std::remove(wav.c_str());
    return ok;
}

// The role its recipe gives the sound (empty when none).
std::string roleOf(const std::string& name) {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/assets/sounds/" + name + ".snd");
    std::ostringstream text;
    text << in.rdbuf();
    soundgen::Recipe recipe;
    std::string error;
    if (!soundgen::parseRecipe(text.str(), name, recipe, error)) return "";
    return recipe.role;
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
    EXPECT_GE(rmsDb, -36.0) << name << " is nearly silent";
    EXPECT_LE(rmsDb, -8.0) << name << " is a wall of sound";
}

// Every shipped file is at its role's level, with its energy where a phone speaker plays it and not
// harsh; and every effect but the soft ones stands out over the music as the player plays it.
TEST_P(SoundFiles, AtItsRolesLevel) {
    const std::string name = GetParam().name;
    const std::string roleName = roleOf(name);
    ASSERT_FALSE(roleName.empty()) << name << ": its recipe names no role";
    const soundgen::RoleLevel* role = soundgen::findRole(roleName);
    ASSERT_NE(role, nullptr) << name << ": unknown role " << roleName;
    soundgen::Audio a;
    std::string error;
    ASSERT_TRUE(decode(name, a, error)) << error;
    const soundgen::Measures m = soundgen::measure(a);
    EXPECT_EQ(soundgen::checkRole(*role, m), "") << name;

    if (roleName == "music" || roleName == "soft") return;
    soundgen::Audio music;
    ASSERT_TRUE(decode("bg.mp3", music, error)) << error;
    const double musicAsPlayed = soundgen::measure(music).momentaryMax + 20.0 * std::log10(double(QZPlayer::kMusicGain));
    EXPECT_GE(m.momentaryMax, musicAsPlayed + 4.0) << name << " would drown in the music";
}

INSTANTIATE_TEST_SUITE_P(Res, SoundFiles, ::testing::ValuesIn(kSounds),
                         [](const ::testing::TestParamInfo<Expect>& param) {
                             std::string n = param.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The loudness meter itself: a full-scale 1 kHz sine reads -3.0 LUFS (the K-weighting is flat to
// within 0.7 dB there and the reference puts 0 LU at a full-scale square), a 997 Hz sine at -20 dBFS
// about -23; 50 Hz is mostly low, a 10 kHz tone has its centre there.
TEST(SoundMeter, ReadsReferenceTones) {
    auto tone = [](double hz, double level, double seconds) {
        soundgen::Audio a;
        a.samples.resize(size_t(seconds * a.rate));
        for (size_t i = 0; i < a.samples.size(); ++i)
            a.samples[i] = float(level * std::sin(2.0 * 3.14159265358979 * hz * double(i) / a.rate));
        return a;
    };
    const soundgen::Measures full = soundgen::measure(tone(997.0, 1.0, 3.0));
    EXPECT_NEAR(full.integrated, -3.0, 0.15);
    EXPECT_NEAR(full.momentaryMax, -3.0, 0.15);
    const soundgen::Measures quiet = soundgen::measure(tone(997.0, 0.1, 3.0));
    EXPECT_NEAR(quiet.integrated, -23.0, 0.15);
    EXPECT_NEAR(quiet.centroidHz, 997.0, 30.0);
    // a 0.1 s blip counts as one 400 ms block: a quarter of the energy, 6 LU down
    EXPECT_NEAR(soundgen::measure(tone(997.0, 1.0, 0.1)).momentaryMax, -3.0 - 6.02, 0.2);
    EXPECT_GT(soundgen::measure(tone(50.0, 0.5, 1.0)).lowShare, 0.9);
    EXPECT_NEAR(soundgen::measure(tone(10000.0, 0.5, 1.0)).centroidHz, 10000.0, 100.0);
    // levelling reaches the role's level unless the peak ceiling stops it
    soundgen::Audio a = tone(997.0, 0.05, 1.0);
    soundgen::levelToRole(a, *soundgen::findRole("board"));
    EXPECT_NEAR(soundgen::measure(a).momentaryMax, -17.0, 0.05);
}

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
