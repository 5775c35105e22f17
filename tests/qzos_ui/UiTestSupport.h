// Helpers of the widget tests: a temporary resource folder (pictures that carry only their size,
// a small bitmap font, INI files in GBK), a platform layer that records message boxes, and a
// fixture with a headless director running a framework scene.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Touch.h"
#include "engine/services/FileUtils.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZText.h"
#include "tests/support/RecordingPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace uitest {

class TempDir {
public:
    TempDir()
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/qzui-XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        m_path = std::string(name.data()) + "/";
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path p = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

// The start of a PNG file: enough for the headless graphics device, which reads only the size.
inline std::string sizeOnlyPng(uint32_t w, uint32_t h)
{
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
    s += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return s;
}

// "fonts/t.fnt": every printable ASCII character 16 units wide, lines 20 high.
inline std::string tinyFont()
{
    std::string s = "info face=\"t\" size=20\ncommon lineHeight=20 base=16 scaleW=256 scaleH=256 pages=1\n"
                    "page id=0 file=\"t.png\"\nchars count=95\n";
    for (int c = 32; c < 127; ++c) {
        const int i = c - 32;
        s += "char id=" + std::to_string(c) + " x=" + std::to_string((i % 16) * 16) + " y=" +
             std::to_string((i / 16) * 20) + " width=16 height=20 xoffset=0 yoffset=0 xadvance=16 page=0\n";
    }
    return s;
}

using RecordingPlatform = testsupport::RecordingPlatform;

// A headless director (720 × 1280, 1/64 s frames) running a framework scene, resources in a fresh
// folder, no newest scene. Touches go through the director's event dispatcher.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setSearchPaths({res.path()});
        qz_fileResetDirCache();
        res.write("fonts/t.fnt", tinyFont());
        res.write("fonts/t.png", sizeOnlyPng(256, 256));
        eng::HeadlessDriver::Options options;
        options.frameTime = 1.0f / 64.0f;
        driver = std::make_unique<eng::HeadlessDriver>(options);
        qz_setNewestSceneForMenu(nullptr);
        scene = QZScene::create();
        scene->setSceneName("UiTest");
        driver->runScene(scene);
    }
    void TearDown() override
    {
        driver.reset();
        qz_setNewestSceneForMenu(nullptr);
        eng::FileUtils::getInstance()->setSearchPaths(m_oldPaths);
        qz_fileResetDirCache();
    }

    // Writes an INI file given in UTF-8 as the GBK resource `name` and drops the cached copy.
    void writeIni(const std::string& name, const std::string& utf8)
    {
        res.write(name, qz_utf8ToGbk(utf8));
        qz_iniReload(name);
    }

    void down(const eng::Vec2& p, int id = 0) { driver->touchBegan(id, p); }
    void move(const eng::Vec2& p, int id = 0) { driver->touchMoved(id, p); }
    void up(const eng::Vec2& p, int id = 0) { driver->touchEnded(id, p); }
    // Moves from `from` to `to` in steps of at most `step` units, one event each.
    void moveAlong(eng::Vec2 from, const eng::Vec2& to, float step, int id = 0)
    {
        const eng::Vec2 d = to - from;
        const int n = std::max(1, int(std::ceil(d.length() / step)));
        for (int i = 1; i <= n; ++i) move(i == n ? to : from + (d * float(i)) / float(n), id);
    }

    TempDir res;
    RecordingPlatform platform;
    std::unique_ptr<eng::HeadlessDriver> driver;
    QZScene* scene = nullptr;  // owned by the director

private:
    std::vector<std::string> m_oldPaths;
};

} // namespace uitest
