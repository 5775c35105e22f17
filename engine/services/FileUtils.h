// File access for the game: resource search paths, the per-user writable directory, whole-file
// reads and writes, and in-memory inflate. Paths are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();
    // Drops the singleton (tests); the next getInstance() starts from the defaults again.
    static void destroyInstance();

    // Search paths, in order; each ends with "/" (added when missing). The resource directory is the
    // first entry. Default: the folder named by $QZ_RESOURCE_DIR, else "<executable dir>/res/" when
    // it exists, else "<executable dir>/../res/" (the build writes resources to <build>/res and the
    // game runs from <build>/host/). Never empty.
    const std::vector<std::string>& getSearchPaths() const { return m_searchPaths; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);

    // The per-user writable directory, ending with "/": $QZ_SAVE_DIR when set (tests), else
    // $XDG_DATA_HOME/linkgame/ or ~/.local/share/linkgame/. Created on first use.
    std::string getWritablePath();
    void setWritablePath(const std::string& path);

    // An absolute path is returned as it is; a relative name is looked up in the search paths and
    // the first existing match is returned; "" when none exists. A match is remembered until the
    // search paths change (resources do not move while the game runs; a play frame asks for the
    // same few names hundreds of times); a miss is looked up again every time.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

    // Whole-file reads through fullPathForFilename; empty when missing or unreadable.
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Writes to an absolute path (creating or truncating it); true when every byte was written.
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const;

    // Inflates zlib- or gzip-framed data (detected from the header); nullopt when it is damaged,
    // truncated, or would inflate to more than `maxOutput` bytes.
    static std::optional<std::vector<uint8_t>> inflateMemory(const uint8_t* data, size_t size,
                                                             size_t maxOutput = kMaxInflateBytes);
    static constexpr size_t kMaxInflateBytes = 256u << 20;

    // The folder of the running executable, ending with "/".
    static std::string executableDirectory();

private:
    FileUtils();
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
    mutable std::unordered_map<std::string, std::string> m_found;  // name -> full path
};

} // namespace eng
