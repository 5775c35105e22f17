// Shared fixture of the helper library tests: a headless director with a running scene, sound files
// in a temporary resource folder, and an audio backend that records what reaches it.
#pragma once

#include "board/h_rand.h"
#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SilentAudioBackend.h"
#include "qzos/core/QZPlayer.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesktest {

// A fresh directory under the system's temporary directory, removed with its contents at the end.
class TempDir {
public:
    TempDir() {
        std::string base = std::filesystem::temp_directory_path().string() + "/vesk-XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        m_path = name.data();
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path p = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

// One line per call that reached the backend, with paths relative to the resource folder:
// "effect music/ice.mp3 loop=0 pitch=1 pan=0 gain=1 -> 3", "stop 3", "stopAll", "music bg.mp3 loop=1",
// "resume", "pause", "musicStop release=0".
class RecordingBackend : public eng::SilentAudioBackend {
public:
    explicit RecordingBackend(std::string root) : m_root(std::move(root) + "/") {}

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        unsigned id = eng::SilentAudioBackend::playEffect(path, loop, pitch, pan, gain);
        log.push_back("effect " + rel(path) + " loop=" + std::to_string(loop) + " pitch=" + num(pitch) +
                      " pan=" + num(pan) + " gain=" + num(gain) + " -> " + std::to_string(id));
        return id;
    }
    void stopEffect(unsigned id) override {
        log.push_back("stop " + std::to_string(id));
        eng::SilentAudioBackend::stopEffect(id);
    }
    void stopAllEffects() override {
        log.push_back("stopAll");
        eng::SilentAudioBackend::stopAllEffects();
    }
    void playBackgroundMusic(const std::string& path, bool loop) override {
        log.push_back("music " + rel(path) + " loop=" + std::to_string(loop));
        eng::SilentAudioBackend::playBackgroundMusic(path, loop);
    }
    void pauseBackgroundMusic() override {
        log.push_back("pause");
        eng::SilentAudioBackend::pauseBackgroundMusic();
    }
    void resumeBackgroundMusic() override {
        log.push_back("resume");
        eng::SilentAudioBackend::resumeBackgroundMusic();
    }
    void stopBackgroundMusic(bool releaseData) override {
        log.push_back("musicStop release=" + std::to_string(releaseData));
        eng::SilentAudioBackend::stopBackgroundMusic(releaseData);
    }

    // The lines logged since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // How many effect starts were logged since the last take (the log is kept).
    int effectCount() const {
        int n = 0;
        for (const auto& l : log) n += l.rfind("effect ", 0) == 0;
        return n;
    }

    std::vector<std::string> log;

private:
    std::string rel(const std::string& path) const {
        return path.rfind(m_root, 0) == 0 ? path.substr(m_root.size()) : path;
    }
    static std::string num(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    std::string m_root;
};

// The director runs a scene from the start; the audio player's switches answer `soundSwitch` and
// `musicSwitch`, which a test may flip. The board generator is seeded so draws can be predicted.
class VeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"music/menu.wav", "music/ice.mp3", "music/move.wav", "music/bg.mp3", "music/bg2.mp3"})
            m_dir.write(f, "x");
        eng::FileUtils::getInstance()->setSearchPaths({m_dir.path()});
        auto backend = std::make_unique<RecordingBackend>(m_dir.path());
        audio = backend.get();
        eng::AudioEngine::getInstance()->setBackend(std::move(backend));
        driver = std::make_unique<eng::HeadlessDriver>();
        scene = eng::Scene::create();
        driver->runScene(scene);
        QZPlayer* player = QZPlayer::getInstance();
        player->setSoundEnableFunc([this] { return soundSwitch; });
        player->setMusicEnableFunc([this] { return musicSwitch; });
        __vesk__::h_srand(12345);
        audio->take();
    }
    void TearDown() override {
        QZPlayer::destroyInstance();
        driver.reset();
        eng::AudioEngine::destroyInstance();
        eng::FileUtils::destroyInstance();
    }

    __vesk__::hTimer* timer() const { return __vesk__::hTimer::getInstance(); }
    void step(int frames = 1) { driver->step(frames); }
    void stepDt(float dt, int frames = 1) { driver->stepDt(dt, frames); }
    // Steps until the timer's frame is `frame` (it must not be past it).
    void stepToFrame(uint32_t frame) {
        ASSERT_LE(timer()->frame, frame);
        while (timer()->frame < frame) step();
    }

    TempDir m_dir;
    RecordingBackend* audio = nullptr;  // owned by the audio engine
    std::unique_ptr<eng::HeadlessDriver> driver;
    eng::Scene* scene = nullptr;        // held by the director
    bool soundSwitch = true;
    bool musicSwitch = true;
};

} // namespace vesktest
