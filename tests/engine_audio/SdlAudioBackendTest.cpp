// The SDL2_mixer backend heard through SDL's disk driver (raw 16-bit stereo samples written in real
// time): what plays is audible, stop and pause give silence, pan and gain shape the channels, ids
// address single starts, and without a usable driver the game carries on silently.
#include "engine/backend/SdlAudioBackend.h"

#include "../engine_services/TempDir.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using eng::SdlAudioBackend;

// A mono 16-bit 44.1 kHz sine of `seconds` at `amplitude` (0..1 of full scale).
void writeToneWav(const std::string& path, double seconds, double amplitude, double hz = 440) {
    // Three seconds give 132300 frames, and at two bytes each 264600 bytes of data.
    const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
    std::ofstream out(path, std::ios::binary);
    // The bytes go out in the machine's own order. WAV fields are little-endian, so the helper
    // needs a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make the 36 added to the samples.
    out.write("RIFF", 4); u32(36 + frames * 2); out.write("WAVE", 4);
    out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(44100); u32(44100 * 2); u16(2); u16(16);
    out.write("data", 4); u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / 44100)))));
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Level {
    double left = 0, right = 0;  // RMS in full-scale units (a full-scale sine gives 0.707)
};

class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", m_dir.file("out.raw").c_str(), 1);
        ::unsetenv("SDL_DISKAUDIODELAY");  // paced like a real device
        // SDL looks at the driver variables when audio is opened, so they have to be set before
        // the backend is created.
        m_audio = std::make_unique<SdlAudioBackend>();
        ASSERT_EQ(m_audio->driverName(), "disk");
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // The result counts how often the device was opened, so 1 also shows that there was no
        // second opening. The format and channel checks below back up the 4 bytes per frame that
        // mark() and level() rely on.
        ASSERT_EQ(Mix_QuerySpec(&freq, &format, &channels), 1);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
        // The device may settle on another rate than the one asked for, so the guard time is
        // worked out from the real one.
        m_rate = freq;
        m_tone = m_dir.file("tone.wav");
        writeToneWav(m_tone, 3.0, 0.5);
    }
    void TearDown() override {
        // The backend is closed while the output folder still exists and before the variable
        // changes for whatever opens audio next.
        m_audio.reset();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The number of frames written so far.
    size_t mark() const {
        // A frame is two channels of two bytes, so 176400 bytes are 44100 frames. A file that does
        // not exist yet counts as 0 frames.
        struct stat st;
        return ::stat(m_dir.file("out.raw").c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) / 4 : 0;
    }
    // Level between two marks, skipping `guardMs` at the start (buffers mixed before a change).
    Level level(size_t from, size_t to, int guardMs = 60) const {
        // At 44100 Hz the 60 ms guard drops 2646 frames. Without it, sound mixed before a stop or
        // pause would be measured as part of the silence after it.
        from += static_cast<size_t>(m_rate * guardMs / 1000);
        EXPECT_LT(from + 1000, to) << "window too short";
        std::ifstream in(m_dir.file("out.raw"), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from * 4));
        std::vector<int16_t> s((to - from) * 2);
        in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
        double l = 0, r = 0;
        // Samples alternate left and right. The squares are summed as doubles, because two
        // full-scale ones would already overflow an int.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
            l += double(s[i]) * s[i];
            r += double(s[i + 1]) * s[i + 1];
        }
        const double n = static_cast<double>(s.size() / 2);
        return {std::sqrt(l / n) / 32768, std::sqrt(r / n) / 32768};
    }
    // Level of the next `ms` milliseconds of output.
    Level listen(int ms = 250) {
        // The disk driver writes at playing speed, so sleeping 250 ms yields about 250 ms of
        // sound, of which some 190 ms are left after the guard.
        size_t a = mark();
        sleepMs(ms);
        return level(a, mark());
    }

    // Members are destroyed in reverse order, so the folder has to stand before the backend that
    // writes into it.
    testutil::TempDir m_dir;
    std::unique_ptr<SdlAudioBackend> m_audio;
    std::string m_tone;
    int m_rate = 44100;
};

// A sine's RMS is its peak divided by the square root of 2, so the half-scale tone measures about
// 0.354.
constexpr double kToneRms = 0.5 * 0.7071;  // the test tone at full gain
constexpr double kSilent = 0.002;

TEST_F(SdlAudioBackendTest, EffectIsHeardUntilStoppedThenSilence) {
    // Silence is measured first, so the level heard later can only come from the effect.
    EXPECT_LT(listen(150).left, kSilent);
    unsigned id = m_audio->playEffect(m_tone, false, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(m_audio->isEffectPlaying(id));
    Level on = listen();
    EXPECT_NEAR(on.left, kToneRms, 0.05);
    EXPECT_NEAR(on.right, kToneRms, 0.05);
    m_audio->stopEffect(id);
    // The id has to be over as soon as stopEffect returns, before any more sound is written.
    EXPECT_FALSE(m_audio->isEffectPlaying(id));
    Level off = listen();
    EXPECT_LT(off.left, kSilent);
    EXPECT_LT(off.right, kSilent);
}

TEST_F(SdlAudioBackendTest, OggAndMp3DecodeAndPlayLikeWav) {
#ifndef QZ_TEST_TONES
    GTEST_SKIP() << "sox was not found at configure time";
#else
    for (const char* name : {"tone.ogg", "tone.mp3"}) {
        SCOPED_TRACE(name);
        unsigned id = m_audio->playEffect(std::string(QZ_TEST_TONES) + "/" + name, false, 1.0f, 0.0f, 1.0f);
        ASSERT_NE(id, 0u);
        Level on = listen(200);
        // The margin is wider than for WAV, since lossy coding does not give the samples back
        // exactly.
        EXPECT_NEAR(on.left, kToneRms, 0.07);
        m_audio->stopAllEffects();
        EXPECT_LT(listen(150).left, kSilent);
    }
#endif
}

TEST_F(SdlAudioBackendTest, PanAndGainShapeTheTwoChannels) {
    // Pan only lowers the far side and never raises the near one. At 0.5 the left drops to 1 - 0.5
    // = half while the right stays full, and in the middle both are full. Gain then scales what is
    // left: pan 1 with gain 0.25 gives about 0.088 on the right.
    const struct { float pan, gain; double left, right; } cases[] = {
        {-1.0f, 1.0f, kToneRms, 0.0},
        {1.0f, 0.25f, 0.0, kToneRms * 0.25},
        {0.5f, 1.0f, kToneRms * 0.5, kToneRms},
        {0.0f, 0.5f, kToneRms * 0.5, kToneRms * 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pan " << c.pan << " gain " << c.gain);
        ASSERT_NE(m_audio->playEffect(m_tone, true, 1.0f, c.pan, c.gain), 0u);
        Level got = listen(200);
        EXPECT_NEAR(got.left, c.left, 0.03);
        EXPECT_NEAR(got.right, c.right, 0.03);
        // Looped tones never end by themselves, so each must be stopped or the next case would
        // measure both.
        m_audio->stopAllEffects();
    }
}

TEST_F(SdlAudioBackendTest, StopOneStartLeavesTheOthersPlaying) {
    // Panned fully apart, the two starts of one file can be told from each other by channel.
    unsigned left = m_audio->playEffect(m_tone, true, 1.0f, -1.0f, 1.0f);
    unsigned right = m_audio->playEffect(m_tone, true, 1.0f, 1.0f, 1.0f);
    ASSERT_NE(left, 0u);
    ASSERT_NE(right, 0u);
    ASSERT_NE(left, right);
    Level both = listen(200);
    EXPECT_GT(both.left, 0.25);
    EXPECT_GT(both.right, 0.25);
    m_audio->stopEffect(left);
    m_audio->stopEffect(left);  // twice, and an id never given: both harmless
    m_audio->stopEffect(987654);
    Level one = listen(200);
    EXPECT_LT(one.left, kSilent);
    EXPECT_GT(one.right, 0.25);
    EXPECT_TRUE(m_audio->isEffectPlaying(right));
}

TEST_F(SdlAudioBackendTest, PauseSilencesEffectsAndResumeContinuesThem) {
    unsigned id = m_audio->playEffect(m_tone, true, 1.0f, 0.0f, 1.0f);
    ASSERT_NE(id, 0u);
    EXPECT_GT(listen(150).left, 0.25);
    m_audio->pauseAllEffects();
    EXPECT_LT(listen(200).left, kSilent);
    EXPECT_TRUE(m_audio->isEffectPlaying(id));  // paused, not ended
    m_audio->resumeAllEffects();
    EXPECT_GT(listen(150).left, 0.25);
}

TEST_F(SdlAudioBackendTest, BackgroundMusicPlaysPausesResumesAndStops) {
    EXPECT_FALSE(m_audio->isBackgroundMusicPlaying());
    m_audio->playBackgroundMusic(m_tone, true);
    EXPECT_TRUE(m_audio->isBackgroundMusicPlaying());
    EXPECT_GT(listen(200).left, 0.2);
    m_audio->pauseBackgroundMusic();
    EXPECT_LT(listen(200).left, kSilent);
    EXPECT_TRUE(m_audio->isBackgroundMusicPlaying()) << "paused music still counts as playing";
    m_audio->resumeBackgroundMusic();
    EXPECT_GT(listen(200).left, 0.2);
    m_audio->stopBackgroundMusic(false);
    EXPECT_FALSE(m_audio->isBackgroundMusicPlaying());
    EXPECT_LT(listen(200).left, kSilent);

    // A track that does not loop ends by itself.
    const std::string blip = m_dir.file("blip.wav");
    // The 0.1 s track gets 400 ms, which leaves about 300 ms for its end to be noticed.
    writeToneWav(blip, 0.1, 0.5);
    m_audio->playBackgroundMusic(blip, false);
    sleepMs(400);
    EXPECT_FALSE(m_audio->isBackgroundMusicPlaying());
}

TEST_F(SdlAudioBackendTest, EveryStartHasItsOwnIdAndTheOldestGivesWay) {
    std::vector<unsigned> ids;
    // Eight more starts than there are channels: the first eight must lose theirs, and the rest
    // must keep playing.
    for (int i = 0; i < SdlAudioBackend::kChannels + 8; ++i) ids.push_back(m_audio->playEffect(m_tone, true, 1.0f, 0.0f, 0.05f));
    EXPECT_EQ(std::set<unsigned>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(m_audio->isEffectPlaying(ids[i])) << i;
    for (size_t i = 8; i < ids.size(); ++i) EXPECT_TRUE(m_audio->isEffectPlaying(ids[i])) << i;
    m_audio->stopEffect(ids[0]);  // its channel now belongs to a later start
    // This would fail if an id only named a channel, because stopping the outdated id would then
    // silence the channel's new owner.
    for (size_t i = 8; i < ids.size(); ++i) EXPECT_TRUE(m_audio->isEffectPlaying(ids[i])) << i;
}

TEST_F(SdlAudioBackendTest, UndecodableFilesPlayNothing) {
    const std::string junk = m_dir.file("junk.wav");
    // The temporary stream is closed at the end of this statement, so the junk is on disk before
    // the backend opens the file.
    std::ofstream(junk) << "not a sound";
    ::testing::internal::CaptureStderr();
    // Zero is the result for a start that failed, which is why real starts are checked against 0
    // elsewhere.
    EXPECT_EQ(m_audio->playEffect(junk, false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(m_audio->playEffect(m_dir.file("missing.ogg"), false, 1.0f, 0.0f, 1.0f), 0u);
    m_audio->playBackgroundMusic(junk, true);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(m_audio->isBackgroundMusicPlaying());
    EXPECT_NE(log.find("AUDIO: "), std::string::npos);
}

TEST(SdlAudioFallback, WithoutAUsableDriverTheGameCarriesOnSilently) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testutil::TempDir dir;
    const std::string tone = dir.file("tone.wav");
    writeToneWav(tone, 0.5, 0.5);
    ::testing::internal::CaptureStderr();
    {
        // The inner scope destroys the backend before the captured log is read, so messages from
        // its shutdown are still caught.
        SdlAudioBackend audio;
        EXPECT_EQ(audio.driverName(), "dummy");
        // Starts on the silent driver still get distinct ids other than 0, so callers need no
        // special case for a machine without sound.
        unsigned a = audio.playEffect(tone, false, 1.0f, 0.0f, 1.0f);
        unsigned b = audio.playEffect(tone, true, 1.0f, 0.0f, 1.0f);
        EXPECT_NE(a, 0u);
        EXPECT_NE(b, 0u);
        EXPECT_NE(a, b);
        audio.stopEffect(b);
        audio.playBackgroundMusic(tone, true);
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        audio.stopBackgroundMusic(true);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("AUDIO: no sound device"), std::string::npos) << log;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
