// The level source text: parsing one level file into a record and writing a record as text.
#pragma once

#include "board/nodegame.h"

#include <string>
#include <string_view>
#include <vector>

namespace levelc {

// One problem in a level source, located at a 1-based line and column.
struct LevelError {
    std::string file;
    int line = 0;
    int column = 0;
    std::string message;

    // "file:line:column: message"
    std::string text() const;
};

// Parses the source of level `index` (0-based). On success `out` is a complete record (cleared
// first; leveId = index) and the result is true; otherwise `errors` says why (at most a screenful).
bool parseLevel(std::string_view source, const std::string& file, int index, nodegame& out,
                std::vector<LevelError>& errors);

// Writes a record as level source. False, with a message in `error`, when the record holds
// something the text form cannot say (a kind in the wrong layer, a value out of range, reserved
// bytes that are not zero). Positions and node words are run-time data and are not written.
bool formatLevel(const nodegame& rec, std::string& out, std::string& error);

// Tag names used by the source ("moves", "yellow", ..., "bomb-magenta"), index = tag.
const char* tagName(int tag);

} // namespace levelc
