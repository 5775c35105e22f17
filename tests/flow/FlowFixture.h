// The play scene with the level flow, headless: the play scene fixture's levels and drags, a save
// folder of its own per test, and a stand-in map scene that records the way back.
#pragma once

#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/SpriteFrameCache.h"
#include "engine/services/UserDefault.h"
#include "flow/LevelFlow.h"
#include "flow/nodeflow.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZScene.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <filesystem>

namespace flowtest {

using namespace playtest;

class FlowTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        // Atlases load again, so that every picture's designed place is known in every test.
        eng::SpriteFrameCache::destroyInstance();
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
        setenv("QZ_SAVE_DIR", saveDir.path().c_str(), 1);
        // A fresh player in every run of SetUp (tables of cases run it again).
        for (const auto& e : std::filesystem::directory_iterator(saveDir.path())) std::filesystem::remove_all(e.path());
        restartProgram();
        LevelFlow::resetAll();
        LevelFlow::install();
        mapsEntered = 0;
        LevelFlow::setMapFactory([this] {
            ++mapsEntered;
            return qz_sceneCreateForScreen("PageMapStandIn", {});
        });
        LifeGold::setClock([this] { return clock; });
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        LevelFlow::resetAll();
        LevelFlow::uninstall();
        LifeGold::setClock({});
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
    }

    // What a new start of the program sees: the record read again from the stored settings.
    void restartProgram() {
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::destroyInstance();
        qz_fileResetDirCache();
        data = PageData::getInstance();
    }

    nodeflow* flow() const { return dynamic_cast<nodeflow*>(scene); }

    // Steps until `done` holds; false after maxSeconds.
    template <class F>
    bool until(F done, float maxSeconds = 60.0f) {
        const double end = driver->time() + maxSeconds;
        while (!done() && driver->time() < end) driver->step();
        return done();
    }
    void waitForGuard() {
        driver->stepSeconds(std::max(0.0f, __vesk__::hSNode::getInstance()->lockTime) + 0.15f);
    }
    // A tap at the button's centre once the press guard lets it through.
    void press(eng::Node* button) {
        ASSERT_NE(button, nullptr);
        waitForGuard();
        driver->tap(button->getParent()->convertToWorldSpace(button->getPosition()));
        driver->step();
    }
    // Plays chains of the first three greens of row 0 until the level ends.
    void chainRowZero() {
        untilSettled();
        drag({{0, 0}, {1, 0}, {2, 0}});
        driver->step();
    }

    uitest::TempDir saveDir;
    PageData* data = nullptr;
    int mapsEntered = 0;
    int64_t clock = 1'800'000'000;
};

} // namespace flowtest
