// A small strict JSON reader into the engine's Value: objects become maps, arrays vectors, numbers
// reals (whole numbers integers), true/false booleans, null an empty value. Nesting is limited to
// 64 levels so that a hostile file cannot exhaust the stack.
#pragma once

#include "engine/core/Value.h"

#include <string>

namespace eng {

// False with `error` ("line 3: ...") when the text is not one JSON value.
bool readJson(const std::string& text, Value& out, std::string& error);

} // namespace eng
