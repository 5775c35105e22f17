// Helpers of the scene-stack tests: named framework scenes and a platform layer that records log
// lines and message boxes (in UTF-8).
#pragma once

#include "engine/core/Engine.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZText.h"
#include "tests/support/RecordingPlatform.h"

#include <string>
#include <vector>

namespace qzscenetest {

using RecordingPlatform = testsupport::RecordingPlatform;

// A framework scene with a name (autoreleased).
inline QZScene* named(const char* name)
{
    QZScene* s = QZScene::create();
    s->setSceneName(name);
    return s;
}

} // namespace qzscenetest
