// Fixture of the save tests: a headless director, stored settings in a fresh temporary folder, the
// built resources (for the display), a clock the test sets, and a way to start over as a new process
// would (singletons dropped, the settings file opened again).
#pragma once

#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZSaveBlob.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace savetest {

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QZ_SAVE_DIR", (saveDir.path()).c_str(), 1);
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        freshServices();
        driver = std::make_unique<eng::HeadlessDriver>();
        LifeGold::setClock([this] { return clock; });
    }
    void TearDown() override
    {
        PageData::destroyInstance();
        driver.reset();
        LifeGold::setClock({});
        LifeGold::setLifePageOpener({});
        LifeGold::setShopOpener({});
        LifeGold::setSignInOpener({});
        eng::UserDefault::destroyInstance();
        eng::FileUtils::destroyInstance();
        unsetenv("QZ_SAVE_DIR");
        unsetenv("QZ_RESOURCE_DIR");
    }

    // What a new start of the program sees: no save data object, the settings read from disk again.
    PageData* reopen()
    {
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
        return PageData::getInstance();
    }

    // The bytes stored under "data" now (in the open settings).
    static std::vector<uint8_t> stored()
    {
        std::vector<uint8_t> buf(4096);
        const int n = qz_dataLoad(PageData::dataKey, buf.data(), int(buf.size()));
        buf.resize(size_t(n));
        return buf;
    }
    // Puts `bytes` as the stored record, written to disk, as an earlier run would have left it.
    static void storeBytes(const std::vector<uint8_t>& bytes)
    {
        qz_dataSave(PageData::dataKey, bytes.data(), int(bytes.size()));
    }
    static void storeText(const std::string& text)
    {
        eng::UserDefault::getInstance()->setStringForKey(PageData::dataKey, text);
        eng::UserDefault::getInstance()->flush();
    }
    // The log lines that start with the save category.
    std::vector<std::string> saveLogs() const
    {
        std::vector<std::string> out;
        for (const std::string& line : platform.logs)
            if (line.find("SAVE: ") != std::string::npos) out.push_back(line);
        return out;
    }

    static void freshServices()
    {
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::destroyInstance();
        qz_fileResetDirCache();
    }

    uitest::TempDir saveDir;
    uitest::RecordingPlatform platform;
    std::unique_ptr<eng::HeadlessDriver> driver;
    int64_t clock = 1'500'000'000;  // seconds since 1970, set by the tests
};

} // namespace savetest
