// Test helpers for the stored user settings: read a store file straight from disk, compare states.
#pragma once

#include "engine/services/DurableFile.h"
#include "engine/services/SettingsCodec.h"

#include <map>
#include <optional>
#include <string>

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

} // namespace testutil
