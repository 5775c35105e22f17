// Helpers of the geometry and wrapper tests: a headless director, a private copy of the fixture
// resources as the engine's resource directory, fresh caches, and a platform layer that records log
// lines and message boxes (UTF-8).
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"
#include "qzos/ui/QZParticle.h"
#include "tests/support/RecordingPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qzgeomtest {

using RecordingPlatform = testsupport::RecordingPlatform;

// Resets every cache the framework keeps between tests.
inline void resetCaches()
{
    QZParticle::removeAllPrototypes();
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    qz_gateResetRecordsForTest();
}

// The fixture resources of tests/qzos_geometry/data, copied to a fresh directory that is the
// engine's resource directory for the test; a headless director with the given frame and design.
class ResourceTest : public ::testing::Test {
protected:
    explicit ResourceTest(eng::Size frame = {720, 1280}, eng::Size design = {720, 1280})
        : driver(options(frame, design))
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/qzgeom-XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("mkdtemp failed");
        m_dir = std::string(name.data()) + "/";
        std::filesystem::copy(std::string(QZ_SOURCE_DIR) + "/tests/qzos_geometry/data", m_dir,
                              std::filesystem::copy_options::recursive);
        m_savedPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setSearchPaths({m_dir});
        resetCaches();
        qz_gateSetDesignSize1280x720_960();
    }
    ~ResourceTest() override
    {
        resetCaches();
        eng::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        std::filesystem::remove_all(m_dir);
    }

    static eng::HeadlessDriver::Options options(eng::Size frame, eng::Size design)
    {
        eng::HeadlessDriver::Options o;
        o.frameSize = frame;
        o.designSize = design;
        return o;
    }
    const std::string& dir() const { return m_dir; }

    RecordingPlatform platform;
    eng::HeadlessDriver driver;

private:
    std::string m_dir;
    std::vector<std::string> m_savedPaths;
};

} // namespace qzgeomtest
