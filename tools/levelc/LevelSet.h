// The level set: a folder of 135 level sources <-> the level file, written without half-files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace levelc {

// Compiles every level source of `dir` (001.txt to 135.txt, nothing else named *.txt) into the
// bytes of the level file. False with messages ("file:line:column: ...") on any error.
bool buildLevels(const std::filesystem::path& dir, std::vector<uint8_t>& bytes, std::vector<std::string>& errors);

// The level sources of a level file: pairs of file name ("001.txt") and text. `name` is used in
// messages. False with messages when the file is not 135 records or a record cannot be written.
bool dumpLevels(const std::vector<uint8_t>& bytes, const std::string& name,
                std::vector<std::pair<std::string, std::string>>& files, std::vector<std::string>& errors);

// Writes through a temporary file in the same folder and renames it over `path`, so a reader
// never sees a half-written file and a failure leaves the old one in place.
bool writeFileAtomically(const std::filesystem::path& path, const void* data, std::size_t size, std::string& error);

// "001.txt" for level index 0.
std::string levelFileName(int index);

} // namespace levelc
