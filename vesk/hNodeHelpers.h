// Small free helpers of the game's library: points from a node's content size, random offsets, the
// anchor setter, the ten-colour palette and the sprite copier.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace __vesk__ {

// (width, height) of n's content size, optionally scaled by f or by (fx, fy).
eng::Vec2 ccp_by_ccs(const eng::Node* n);
eng::Vec2 ccp_by_ccs(const eng::Node* n, float f);
eng::Vec2 ccp_by_ccs(const eng::Node* n, float fx, float fy);
// A random offset within +-f on each axis (two h_rand_0_1 draws, x first).
eng::Vec2 ccp_by_rand(float f);
// n positions by its anchor from now on, and its anchor is (x, y).
void setAp_at(eng::Node* n, float x, float y);
// Palette entry id modulo 10: red, orange, yellow, lime, cyan, azure, blue, violet, pink, rose.
// Negative ids (never used by the game) wrap around to the same ten entries.
eng::Color3B ccc3ById(int id);

// A new sprite (autoreleased) showing the same texture and texture rectangle as s, rotation of the
// rectangle included; null for null. Only flags 0 is used by the game; further bits are reserved for
// copying more properties (anchor and others) and are ignored.
eng::Sprite* copy_sprite(const eng::Sprite* s, unsigned flags);

} // namespace __vesk__
