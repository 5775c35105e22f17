// Static checks of a parsed level against what its contents can reach: goals that can never be
// met and playable cells that no piece can ever reach. Each problem points at the source line of
// the goal or the grid row it is about.
#pragma once

#include "board/nodegame.h"
#include "tools/levelc/LevelText.h"

#include <string>
#include <string_view>
#include <vector>

namespace levelc {

// Appends one error per problem to `errors`; true when there was none. `source` is the text
// `rec` was parsed from (for the line numbers), `file` names it in the messages.
bool checkReach(const nodegame& rec, std::string_view source, const std::string& file, std::vector<LevelError>& errors);

// Cells (column, row; row 0 at the bottom) of the playable tiles that pieces can never fall or
// enter into: no entry from above the board and no way down through playable cells or bridges
// from one that has it.
std::vector<__vesk__::hPos> unreachableCells(const nodegame& rec);

} // namespace levelc
