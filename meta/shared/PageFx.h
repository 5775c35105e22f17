// PageFx: the moves the shop, life refill and sign-in pages share — the staggered entry of a page's
// elements, the panel sliding in from above and out again, the floating message and the tint through
// shuffled palette colours.
#pragma once

#include <string>

namespace eng {
class ActionInterval;
class Label;
class Node;
}

namespace PageFx {

// Bits of an entry (combined freely): where the element comes from and how it appears.
enum Entry : unsigned {
    fromBelow = 0x1,     // 20 units below the visible area, then home with a short jitter
    fromLeft = 0x2,
    fromRight = 0x4,
    fromAbove = 0x8,
    popIn = 0x10,        // from scale 0 over 1.1 of its scale
    shrinkIn = 0x20,     // from twice its scale over 0.9 (ignored with popIn)
    fadeIn = 0x400,      // from opacity 0
    idleAfter = 0x800,   // the idle wobble once it is home
};

// Hides `node` and remembers its place, scales and opacity; from the next frames on it waits `delay`
// seconds, shows and runs the entries of `flags` together (0.4 s of rest when none applies), then
// gets the remembered values back and, with idleAfter, the idle wobble.
void entry(eng::Node* node, unsigned flags, float delay);

// Seconds of the slides of a page's panel.
constexpr float slideSeconds = 0.3f;
// Distance above its place that a panel starts from and leaves to.
constexpr float slideDistance = 1280.0f;
// Puts `panel` 1280 units above (0, 0) and moves it there in 0.3 s.
void slideIn(eng::Node* panel);
// Moves `panel` to (0, 1280) in `seconds`.
void slideOut(eng::Node* panel, float seconds = slideSeconds);

// Forever: tints through three colours of a fresh shuffle of the ten palette ids, `seconds` each.
eng::ActionInterval* shuffledTint(float seconds, bool forever);

// The floating message: a label in "fonts/e-64.fnt" with `tag` at z 100 of `parent`, made once and
// reused while it exists, at `at` (parent space), scaled to fit the visible width less 20. Each
// showing restarts it: three shuffled colours (0.6 s each) while it fades in (0.2 s), stays 1.75 s and
// fades out (0.3 s). Returns the label.
eng::Label* floatText(eng::Node* parent, int tag, const std::string& text, float x, float y);

} // namespace PageFx
