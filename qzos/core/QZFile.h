// Files of the framework: the resource and save directories, whole-file reads and writes, suffix and
// buffer tests, and the walk over all resource files through the resource list "qzfiles.dat".
// Names and paths are GBK (the game's own text); they are converted to UTF-8 for the engine.
// The engine's data buffer is std::vector<uint8_t>, as eng::FileUtils hands it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The first search path of the engine / its writable path, in GBK, cached on first use (with the
// trailing "/" the engine gives).
const std::string& qz_fileGetResourceDir();
const std::string& qz_fileGetSaveDir();
// Forgets both cached directories (tests and hosts that move the engine's paths before start-up).
void qz_fileResetDirCache();

std::string qz_fileGetResourcePath(const std::string& name);
std::string qz_fileGetResourceFile(const std::string& name);
std::string qz_fileGetSavePath(const std::string& name);
std::string qz_fileGetSaveFile(const std::string& name);

// Whole resource `name` read through the engine's search paths; empty when missing.
std::vector<uint8_t> qz_fileGetResourceData(const std::string& name);
std::string qz_fileGetResourceString(const std::string& name);
// The same for the file qz_fileGetSaveFile(name).
std::vector<uint8_t> qz_fileGetSaveData(const std::string& name);
std::string qz_fileGetSaveString(const std::string& name);

// Writes the bytes to `path` when it is absolute, otherwise to the save path of `path`, creating or
// truncating it; true when every byte was written.
bool qz_fileWrite(const std::string& path, const void* bytes, size_t length);
bool qz_fileWrite(const std::string& path, const std::vector<uint8_t>& data);
bool qz_fileWrite(const std::string& path, const std::string& text);

// True when `suffix` has at least 2 bytes, starts with ".", is not longer than `name` and equals the
// end of `name`, ASCII letters compared without case.
bool qz_fileIsSuffix(const std::string& name, const std::string& suffix);
// True when both are the same buffer, both are null, or both hold the same bytes.
bool qz_fileIsDataEquals(const std::vector<uint8_t>* a, const std::vector<uint8_t>* b);

// Called with each resource name in list order until it returns true.
using QZResourceCallback = std::function<bool(const std::string& name)>;
void qz_fileEnumResource(const QZResourceCallback& callback);
// Only "" and "." are supported; any other directory gives nothing.
void qz_osEnumResources(const std::string& directory, const QZResourceCallback& callback);

// The name of the resource list.
inline constexpr const char* QZ_RESOURCE_LIST_FILE = "qzfiles.dat";
