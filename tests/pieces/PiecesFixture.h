// Shared fixture of the pieces scene tests: a headless director running a scene with a board layer,
// the generated resources, an audio backend that records effects, and a board built from text with
// its gravity controller.
#pragma once

#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SilentAudioBackend.h"
#include "pieces/dwonmusic.h"
#include "pieces/nodebuild.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZPlayer.h"
#include "qzos/ui/QZParticle.h"
#include "tests/support/LevelBoard.h"
#include "vesk/hTimer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace piecestest {

// Effect starts, by the name after "music/".
class EffectLog : public eng::SilentAudioBackend {
public:
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        auto slash = path.rfind("music/");
        effects.push_back(slash == std::string::npos ? path : path.substr(slash + 6));
        return eng::SilentAudioBackend::playEffect(path, loop, pitch, pan, gain);
    }
    std::vector<std::string> effects;
};

class PiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
        auto backend = std::make_unique<EffectLog>();
        audio = backend.get();
        eng::AudioEngine::getInstance()->setBackend(std::move(backend));
        eng::HeadlessDriver::Options o;
        driver = std::make_unique<eng::HeadlessDriver>(o);
        scene = eng::Scene::create();
        board = eng::Layer::create();
        scene->addChild(board);
        driver->runScene(scene);
        QZPlayer::getInstance()->setSoundEnableFunc([] { return true; });
        QZPlayer::getInstance()->setMusicEnableFunc([] { return true; });
        qz_gateParsePlist("atlas/p9.plist");
        qz_gateParsePlist("atlas/p13.plist");
        __vesk__::h_srand(20240611);
        __vesk__::ptp_opos = eng::Vec2(2.5f, 160.0f);
        // Holder slots are written only while a play scene exists; this scene stands in for it.
        nodenode::__nodemove__ = reinterpret_cast<nodemove*>(scene);
        nodecont::getInstance()->clearLevel();
        dwonmusic::getInstance()->reset();
    }

    void TearDown() override {
        nodenode::__nodemove__ = nullptr;
        dwon = nullptr;
        driver.reset();
        QZParticle::removeAllPrototypes();
        QZPlayer::destroyInstance();
        eng::AudioEngine::destroyInstance();
        eng::FileUtils::destroyInstance();
    }

    // Builds the board of `text` into the board layer with its gravity controller, as the play
    // scene does when it loads a level.
    void build(const std::string& text) {
        rec = leveltest::board(text);
        rec.resetSagaType();
        dwon = nodedwon::create();
        board->addChild(dwon.get(), 5);
        dwon->rsGame(rec);
        for (auto& row : rec.board)
            for (nodedata& c : row) createNodeByType(c, board);
    }

    void step(int frames = 1) { driver->step(frames); }

    // Steps frames, one settling step each, until the board rests; returns the frames it took, or
    // -1 when it did not rest within maxFrames.
    int settle(int maxFrames = 600) {
        for (int f = 1; f <= maxFrames; ++f) {
            step();
            if (dwon->doDwon()) return f;
        }
        return -1;
    }

    nodenode* pieceAt(int x, int y) { return rec.board[y][x].saga.node; }

    // Hits the piece of a cell as a chain would.
    bool hit(int x, int y) {
        nodedata& c = rec.board[y][x];
        return c.saga.node && c.saga.node->remover(&c.saga.node);
    }

    // Every piece slot of a playable cell: its node is alive, under the board, stands at its cell
    // and holds the slot; no node sits in two cells; every live piece node under the board is in a
    // cell. Returns the number of pieces.
    int checkPieces() {
        std::set<nodenode*> seen;
        int count = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 7; ++x) {
                nodedata& c = rec.board[y][x];
                nodenode* n = c.saga.node;
                if (!n) continue;
                EXPECT_TRUE(c.back.isBack()) << "a piece in a cell that is not playable at " << x << "," << y;
                EXPECT_TRUE(seen.insert(n).second) << "a piece in two cells, at " << x << "," << y;
                EXPECT_EQ(n->getParent(), board) << "a removed piece in a cell at " << x << "," << y;
                EXPECT_TRUE(n->isAlive) << x << "," << y;
                EXPECT_EQ(n->pos, __vesk__::hPos(x, y));
                EXPECT_TRUE(n->holders.count(&c.saga.node)) << x << "," << y;
                ++count;
            }
        }
        for (eng::Node* child : board->getChildren()) {
            auto* n = dynamic_cast<nodenode*>(child);
            if (!n || !n->isAlive || n->getLocalZOrder() < layerZ::piece) continue;
            EXPECT_TRUE(seen.count(n)) << "a piece node outside every cell";
        }
        return count;
    }

    // Some time after settling (a board counts as settled while the last landings still squash):
    // every piece stands still at its cell's centre at full size.
    void expectAtRest() {
        driver->stepSeconds(0.3f);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x)
                if (nodenode* n = pieceAt(x, y)) {
                    EXPECT_FALSE(n->isMoving) << x << "," << y;
                    EXPECT_NEAR(n->getPosition().distance(__vesk__::ptp(n->pos)), 0.0f, 0.01f) << x << "," << y;
                    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f) << x << "," << y;
                    EXPECT_FLOAT_EQ(n->getScaleY(), 1.0f) << x << "," << y;
                }
    }

    EffectLog* audio = nullptr; // owned by the audio engine
    std::unique_ptr<eng::HeadlessDriver> driver;
    eng::Scene* scene = nullptr; // held by the director
    eng::Layer* board = nullptr; // held by the scene
    nodegame rec;
    eng::RefPtr<nodedwon> dwon;
};

// A full 7 x 9 board of random pieces.
inline const char* fullBoard() {
    return "pieces\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?\n"
           "? ? ? ? ? ? ?";
}

} // namespace piecestest
