// A representative board on screen — every obstacle kind, rails, a bridge, holes and the outline —
// for the golden picture (headless) and the same board in a real window.
#pragma once

#include "board/nodegame.h"
#include "engine/core/Scene.h"
#include "pieces/nodedwon.h"

#include <string>

namespace piecestest {

// Frames the picture is taken after: every piece has grown in and every appear animation ended.
inline constexpr int pictureFrames = 90;

// The board in the level source grammar (see tests/support/LevelBoard.h).
const char* pictureBoardText();

// The scene: the board centred on the 720 x 1280 design screen over a dark background. `rec` must
// outlive the scene; the controller is returned through `dwon` (held by the scene). Resources are
// read through the engine's search paths; the random sequences are seeded, so the same frame
// count gives the same picture.
eng::Scene* createBoardPictureScene(nodegame& rec, nodedwon** dwon = nullptr);

} // namespace piecestest
