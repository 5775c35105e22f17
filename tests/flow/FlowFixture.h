// The play scene with the level flow, headless: the play scene fixture's levels and drags, a save
// folder of its own per test, and a stand-in map scene that records the way back.
#pragma once

#include "tests/play_scene/PlaySceneFixture.h"
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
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
#include <functional>
#include <string>
#include <vector>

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

    // The picture files shown under `node` that are neither among `ahead` nor among the play
    // screen's own (decoded while the tip shows): each would be decoded in the frame that opens
    // the screen. Sprites by their texture's file, bitmap-font labels by their font's page.
    static std::vector<std::string> picturesNotAhead(eng::Node* node, std::vector<std::string> ahead) {
        for (const std::string& f : nodemove::pictureFiles()) ahead.push_back(f);
        auto known = [&](const std::string& key) {
            return std::any_of(ahead.begin(), ahead.end(), [&](const std::string& f) {
                return key.size() >= f.size() && key.compare(key.size() - f.size(), f.size(), f) == 0;
            });
        };
        std::vector<std::string> late;
        auto note = [&](const std::string& key) {
            if (!key.empty() && !known(key) && std::find(late.begin(), late.end(), key) == late.end()) late.push_back(key);
        };
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getTexture())
                note(eng::TextureCache::getInstance()->getTextureFilePath(s->getTexture()));
            if (auto* l = dynamic_cast<eng::Label*>(n); l && !l->getBMFontFilePath().empty()) {
                const std::string fnt = l->getBMFontFilePath();
                note(fnt.substr(0, fnt.rfind('.')) + ".png");
            }
            for (eng::Node* child : n->getChildren()) walk(child);
        };
        if (node) walk(node);
        return late;
    }

    uitest::TempDir saveDir;
    PageData* data = nullptr;
    int mapsEntered = 0;
    int64_t clock = 1'800'000'000;
};

} // namespace flowtest
