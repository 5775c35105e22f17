// The start and end of a picture test of the play scene: a headless 720 x 1280 window on the
// software renderer, the built resources, fixed seeds and the pictures' designed places recorded
// afresh; the level's scene run until its board has settled; and what the test leaves behind.
#pragma once

#include "tests/play_scene/PlaySceneFixture.h"

#include "board/h_rand.h"
#include "engine/backend/SdlApp.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "play/nodemove_replay.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZParticle.h"

#include <cstdlib>
#include <string>

namespace playtest {

// False when the window cannot be made; `app` must outlive the scene drawn in it.
inline bool startSoftwarePicture(eng::SdlApp& app) {
    setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    setenv("QZ_SAVE_DIR", QZ_BINARY_DIR "/tests/play_scene/save", 1);
    eng::FileUtils::destroyInstance();
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = "software";
    o.width = 720;
    o.height = 1280;
    if (!app.init(o)) return false;
    eng::FileUtils::getInstance()->setSearchPaths({std::string(QZ_BINARY_DIR) + "/res"});
    __vesk__::h_srand(4242);
    qz_randSeed(4242);
    eng::ParticleSystem::setDefaultRandomSeed(4242);
    qz_gateResetRecordsForTest();
    qz_gateInstallAtlasHook();
    qz_gateRecordResources();
    return true;
}

// Installs `source` as level `index`, runs its play scene and steps until the board has settled
// (at most 1200 frames; the caller checks nodemove_drive::settled where it matters). Null when no
// scene was made.
inline nodemove* runSettledScene(eng::SdlApp& app, const std::string& source, int index) {
    installLevel(source, index);
    next_leve = index;
    QZScene* s = nodemove::createScene();
    if (!s) return nullptr;
    eng::Director::getInstance()->runWithScene(s);
    app.step(1);
    nodemove* scene = lastnodemove;
    if (!scene) return nullptr;
    for (int n = 0; n < 1200 && !nodemove_drive::settled(*scene); ++n) app.step(1);
    return scene;
}

// Clears what a level leaves for the next test and closes the window.
inline void endSoftwarePicture(eng::SdlApp& app) {
    next_prop[0] = next_prop[1] = next_prop[2] = 0;
    QZParticle::removeAllPrototypes();
    app.shutdown();
    nodefile::release();
}

} // namespace playtest
