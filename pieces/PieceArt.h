// Small drawing helpers shared by the piece node and the obstacle pictures: sprites placed in an
// 85 x 85 cell node, picture names by colour, idle loops that draw their random delays anew.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <functional>
#include <string>

namespace eng {
class Label;
class ParticleSystem;
} // namespace eng

namespace pieceart {

// Side of a cell node, and its centre.
inline constexpr float cell = 85.0f;
inline constexpr float half = 42.5f;

// Action tag of the idle loops started by loopForever (kept apart from the engine's untagged ones).
inline constexpr int loopTag = 0x51dd1e;

// A framework sprite of `name`; a "png1" name stands at its designed place (inside a cell node, the
// place on the cell), any other name at the cell centre. Never null: a missing picture gives an
// empty sprite.
eng::Sprite* sprite(const std::string& name);
// The same, added to `parent` at drawing order z.
eng::Sprite* addSprite(eng::Node* parent, const std::string& name, int z = 0);

// printf-style picture name with one number ("p10-%02d.png", 3 -> "p10-03.png").
std::string name(const char* pattern, int n);

// A particle system read from `file` (parsed once per process), or null when it cannot be read.
eng::ParticleSystem* particle(const std::string& file);
// A bitmap-font label of the game's small font "fonts/e-32.fnt".
eng::Label* smallLabel(const std::string& text);

// A fresh h_rand_0_1() draw: 0 to 1.
float r();

// Runs make() on n and runs a new make() each time it ends, for as long as n keeps its actions, so
// every round draws its random times anew. The loop's actions carry `tag`.
void loopForever(eng::Node* n, std::function<eng::FiniteTimeAction*()> make, int tag = loopTag);

} // namespace pieceart
