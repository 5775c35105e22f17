// Test helpers for the stored user settings: read a store file straight from disk, compare states,
// read and write whole files.
#pragma once

#include "engine/services/DurableFile.h"
#include "engine/services/SettingsCodec.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace testutil {

using Values = std::map<std::string, std::string>;

// The values held by a store file, or nullopt when it is missing or does not verify.
inline std::optional<Values> readStoreFile(const std::string& path) {
    std::string bytes, error;
    if (eng::DurableFile::read(path, bytes, error) != eng::DurableFile::ReadStatus::Ok) return std::nullopt;
    Values values;
    uint64_t generation = 0;
    if (!eng::SettingsCodec::decode(bytes, values, generation, error)) return std::nullopt;
    return values;
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

inline bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace testutil
