// nodepoints: the points a removed piece scores, rising from its cell.
//
// The text is light gold inside a thick dark rim (the text drawn dark four times around it). Drawn
// as five labels that grow while they rise, every glyph of every copy would be scaled and tinted
// anew each frame, which costs the software renderer dearly when a chain of many pieces scores at
// once. With a renderer that can read pictures back, the five labels are drawn once into a picture
// of their own (one per text, shared by the pop-ups that show it) and the pop-up shows that
// picture: one quad that grows and fades. Headless, or with drawing off, the pop-up holds the
// labels themselves.
#pragma once

#include "engine/core/Node.h"

#include <string>

namespace nodepoints {

// The pop-up saying `points`, made to stand at `position` in `parent` (it is not added: the caller
// places it). Its rise, growth and fade are the caller's actions; its opacity cascades.
eng::Node* create(int points, const eng::Node* parent, const eng::Vec2& position);

// Adds the five labels of `text` to `to`, round its origin, as the pop-up shows them.
void addLabels(eng::Node* to, const std::string& text);

} // namespace nodepoints
