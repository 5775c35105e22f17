// The lesson-fit check: a guided level's fixed cells must hold the chains its lesson asks for, step
// after step, and the targets its booster lesson points at.
#pragma once

#include "board/nodegame.h"

#include <string>
#include <vector>

namespace levelc {

// Checks level `index` (0-based; levels without a lesson always pass) against the lesson table.
// `source` is the level's text and `file` its name, for "file:line:column: ..." messages, which are
// appended to `errors`. True when the level fits its lesson.
bool checkLessonFit(const nodegame& rec, int index, const std::string& source, const std::string& file,
                    std::vector<std::string>& errors);

} // namespace levelc
