// The start of a picture test of the play scene: a headless 720 x 1280 window on the software
// renderer, the built resources, fixed seeds and the pictures' designed places recorded afresh.
#pragma once

#include "board/h_rand.h"
#include "engine/backend/SdlApp.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZRand.h"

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

} // namespace playtest
