// A play scene on the headless driver: small levels written as text, installed as the level store,
// the scene run with a fixed step, drags injected cell by cell.
#pragma once

#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/nodefile.h"
#include "board/ptp.h"
#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "pieces/nodenode.h"
#include "play/nodeline.h"
#include "play/nodemove.h"
#include "engine/core/Sprite.h"
#include "engine/core/Touch.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"
#include "tools/levelc/LevelText.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "engine/core/LayerColor.h"
#include "pieces/nodetone.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace playtest {

using __vesk__::hPos;

// A full level source from its header lines (moves, colours, goals) and the two grids, top row
// first; `tiles` may be empty for a board of playable tiles everywhere.
inline std::string levelSource(const std::string& header, const std::string& pieces, const std::string& tiles = "") {
    std::string t = tiles;
    if (t.empty())
        for (int i = 0; i < 9; ++i) t += "o o o o o o o\n";
    return header + "\ntiles\n" + t + "\npieces\n" + pieces + "\n";
}

// Every level of the store is `source` (as level `index`); the scene loads `index`.
inline void installLevel(const std::string& source, int index) {
    auto levels = std::make_shared<std::vector<nodegame>>(nodefile::levelCount);
    std::vector<levelc::LevelError> errors;
    nodegame rec;
    if (!levelc::parseLevel(source, "test", index, rec, errors)) {
        std::string all;
        for (const auto& e : errors) all += e.text() + "\n";
        ADD_FAILURE() << "level source does not parse:\n" << all;
        return;
    }
    for (int i = 0; i < nodefile::levelCount; ++i) {
        (*levels)[i] = rec;
        (*levels)[i].leveId = i;
    }
    std::vector<uint8_t> bytes = nodefile::save(levels->data());
    nodefile::release();
    nodefile::setSource([bytes] { return bytes; }, "test levels");
}

class PlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        // Saves go to the build tree, never to the user's own save.
        setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/play_scene/save", 1);
        eng::FileUtils::destroyInstance();
        seed(12345);
        driver = std::make_unique<eng::HeadlessDriver>();
        // What start-up does: every picture knows its atlas and its designed place.
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
    }
    void TearDown() override {
        next_prop[0] = next_prop[1] = next_prop[2] = 0;
        scene = nullptr;
        driver.reset();
        nodefile::release();
    }

    static void seed(uint32_t s) {
        __vesk__::h_srand(s);
        qz_randSeed(s);
        eng::ParticleSystem::setDefaultRandomSeed(s);
    }

    // Loads level `index` of `source` and runs the scene until its first frame has run.
    void start(const std::string& source, int index = 20) {
        installLevel(source, index);
        next_leve = index;
        QZScene* s = nodemove::createScene();
        ASSERT_NE(s, nullptr);
        driver->runScene(s);
        scene = lastnodemove;
        ASSERT_NE(scene, nullptr);
    }

    // Steps until play has begun (the popup dismissed by time); returns the frames stepped.
    int untilBegun(int maxFrames = 600) {
        int n = 0;
        while (!scene->isStart && n < maxFrames) {
            driver->step();
            ++n;
        }
        EXPECT_TRUE(scene->isStart) << "play never began";
        return n;
    }

    bool settled() const {
        return scene->isIdle && !scene->isDwon && !scene->isRemove && !isPieceKind(scene->newProp.type.kind);
    }

    // Steps until the board is ready for the next chain.
    int untilSettled(int maxFrames = 1200) {
        int n = 0;
        while (!settled() && n < maxFrames) {
            driver->step();
            ++n;
        }
        EXPECT_TRUE(settled()) << "the board never settled";
        return n;
    }

    static eng::Vec2 centre(const hPos& p) { return __vesk__::ptp(p); }

    // A finger drawn through the centres of `cells`, one cell per frame, then lifted.
    void drag(const std::vector<hPos>& cells, int id = 0) {
        driver->touchBegan(id, centre(cells.front()));
        driver->step();
        for (size_t i = 1; i < cells.size(); ++i) {
            driver->touchMoved(id, centre(cells[i]));
            driver->step();
        }
        driver->touchEnded(id, centre(cells.back()));
    }

    nodenode* piece(const hPos& p) const { return scene->game.cell(p).saga.node; }
    int kindAt(const hPos& p) const {
        nodenode* n = piece(p);
        return n ? n->type.kind : 0;
    }
    nodecont& counters() const { return *nodecont::getInstance(); }

    std::unique_ptr<eng::HeadlessDriver> driver;
    nodemove* scene = nullptr;
};

} // namespace playtest
