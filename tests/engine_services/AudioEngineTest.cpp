// The audio front end: resource names resolved through the search paths, the silent backend's ids
// and music state, and forwarding to an installed backend.
#include "engine/services/AudioEngine.h"

#include "TempDir.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SilentAudioBackend.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using eng::AudioEngine;

// Records what reaches the backend.
class RecordingBackend : public eng::SilentAudioBackend {
public:
    // Notes the path, pan and gain as the engine passes them on, then lets the silent backend do
    // the rest, so the caller still gets a nonzero id. Loop and pitch go through unrecorded.
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        lastPath = path;
        lastPan = pan;
        lastGain = gain;
        return eng::SilentAudioBackend::playEffect(path, loop, pitch, pan, gain);
    }
    std::string lastPath;
    float lastPan = 0, lastGain = 0;
};

class AudioEngineTest : public ::testing::Test {
protected:
    // The two files hold only a few bytes; the tests need names that resolve through the search
    // path, not sound that plays.
    void SetUp() override {
        ::mkdir(m_dir.file("music").c_str(), 0700);
        std::ofstream(m_dir.file("music/menu.wav")) << "RIFF";
        std::ofstream(m_dir.file("music/bg.mp3")) << "ID3";
        eng::FileUtils::getInstance()->setSearchPaths({m_dir.path()});
    }
    // Both singletons go after each test, so a backend or search path set in one does not reach
    // the next.
    void TearDown() override {
        AudioEngine::destroyInstance();
        eng::FileUtils::destroyInstance();
    }
    testutil::TempDir m_dir;
};

TEST_F(AudioEngineTest, SilentBackendHandsOutIdsAndKeepsMusicState) {
    AudioEngine* audio = AudioEngine::getInstance();
    auto* silent = dynamic_cast<eng::SilentAudioBackend*>(audio->backend());
    ASSERT_NE(silent, nullptr) << "the default backend is the silent one";
    unsigned a = audio->playEffect("music/menu.wav");
    unsigned b = audio->playEffect("music/menu.wav", true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(silent->isEffectActive(b));
    audio->stopEffect(b);
    EXPECT_FALSE(silent->isEffectActive(b));

    ::testing::internal::CaptureStderr();
    // An id of 0 means that nothing was started, which is why the ids above must be nonzero.
    EXPECT_EQ(audio->playEffect("music/missing.wav"), 0u);
    audio->playBackgroundMusic("music/missing.mp3");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("AUDIO: "), std::string::npos);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    audio->playBackgroundMusic("music/bg.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(silent->backgroundMusicPath(), m_dir.file("music/bg.mp3"));
    audio->pauseBackgroundMusic();
    // Paused music still counts as playing; only the silent backend tells the two states apart.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(silent->isBackgroundMusicPaused());
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(silent->isBackgroundMusicPaused());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, InstalledBackendGetsFullPathsAndLimitedPanAndGain) {
    AudioEngine* audio = AudioEngine::getInstance();
    auto owned = std::make_unique<RecordingBackend>();
    // The engine takes ownership below, so this pointer is for reading only while the backend
    // stays installed.
    RecordingBackend* rec = owned.get();
    audio->setBackend(std::move(owned));
    // Pan -3 and gain 7 lie outside the limits and must reach the backend as -1 and 1.
    EXPECT_NE(audio->playEffect("music/menu.wav", false, 1.0f, -3.0f, 7.0f), 0u);
    EXPECT_EQ(rec->lastPath, m_dir.file("music/menu.wav"));
    EXPECT_EQ(rec->lastPan, -1.0f);
    EXPECT_EQ(rec->lastGain, 1.0f);

    // Null brings back a silent backend, so effects still get ids.
    audio->setBackend(nullptr);
    EXPECT_NE(dynamic_cast<eng::SilentAudioBackend*>(audio->backend()), nullptr);
    EXPECT_NE(audio->playEffect("music/menu.wav"), 0u);
}

} // namespace
