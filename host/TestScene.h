// The engine's test scene: every kind of drawing node at once (tinted and rotated sprites, atlas
// frames with trimming and rotation, both kinds of font, a seeded particle system, nested
// clipping, a render texture, progress timers, shapes and an overlay with erased holes). The host
// shows it until the game exists; the render tests compare pictures of it.
#pragma once

#include <string>

namespace eng {
class Scene;
}

namespace demo {

// Builds the scene; fixtures are read from `dataDir` (ending in "/"). Everything random is
// seeded, so the same number of fixed steps gives the same picture.
eng::Scene* createTestScene(const std::string& dataDir);

// A second, plain scene (a coloured background with a caption) for transition tests.
eng::Scene* createPlainScene(const std::string& caption, unsigned char r, unsigned char g, unsigned char b);

} // namespace demo
