// Files of the framework on the engine's file utilities.
#include "qzos/core/QZFile.h"

#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"
#include "engine/services/FileUtils.h"

#include <cassert>

namespace {

// Both directories are kept in GBK, as the callers' names are, and go back to UTF-8 when a path is
// handed to the engine. The separate flags let an empty directory count as cached.
std::string s_resourceDir;
std::string s_saveDir;
bool s_haveResourceDir = false;
bool s_haveSaveDir = false;

void logLine(const std::string& utf8)
{
    qz_osLog(qz_utf8ToWchar(utf8));
}

} // namespace

const std::string& qz_fileGetResourceDir()
{
    if (!s_haveResourceDir) {
        const auto& paths = eng::FileUtils::getInstance()->getSearchPaths();
        assert(!paths.empty() && "the engine needs at least one search path before the framework reads files");
        // With asserts compiled out, an empty path list caches "" until qz_fileResetDirCache is
        // called.
        s_resourceDir = paths.empty() ? std::string() : qz_utf8ToGbk(paths.front());
        s_haveResourceDir = true;
    }
    return s_resourceDir;
}

const std::string& qz_fileGetSaveDir()
{
    if (!s_haveSaveDir) {
        s_saveDir = qz_utf8ToGbk(eng::FileUtils::getInstance()->getWritablePath());
        s_haveSaveDir = true;
    }
    return s_saveDir;
}

// The getters return references to these strings, so a caller still holding one sees it become
// empty here.
void qz_fileResetDirCache()
{
    s_haveResourceDir = false;
    s_haveSaveDir = false;
    s_resourceDir.clear();
    s_saveDir.clear();
}

std::string qz_fileGetResourcePath(const std::string& name)
{
    // Plain joining with no separator: the directory must end in "/", as in "res/" + "a.png" =
    // "res/a.png".
    return qz_fileGetResourceDir() + name;
}

std::string qz_fileGetResourceFile(const std::string& name)
{
    return qz_fileGetResourceDir() + name;
}

std::string qz_fileGetSavePath(const std::string& name)
{
    return qz_fileGetSaveDir() + name;
}

std::string qz_fileGetSaveFile(const std::string& name)
{
    return qz_fileGetSaveDir() + name;
}

std::vector<uint8_t> qz_fileGetResourceData(const std::string& name)
{
    // By name, so that the engine looks through its search paths (the resource directory first).
    return eng::FileUtils::getInstance()->getDataFromFile(qz_gbkToUtf8(name));
}

std::string qz_fileGetResourceString(const std::string& name)
{
    std::vector<uint8_t> data = qz_fileGetResourceData(name);
    // The bytes are copied unchanged, zero bytes included, with no change of encoding.
    return std::string(data.begin(), data.end());
}

std::vector<uint8_t> qz_fileGetSaveData(const std::string& name)
{
    // The full path is built in GBK first and converted once as a whole.
    return eng::FileUtils::getInstance()->getDataFromFile(qz_gbkToUtf8(qz_fileGetSaveFile(name)));
}

std::string qz_fileGetSaveString(const std::string& name)
{
    std::vector<uint8_t> data = qz_fileGetSaveData(name);
    return std::string(data.begin(), data.end());
}

bool qz_fileWrite(const std::string& path, const void* bytes, size_t length)
{
    const std::string full = eng::FileUtils::isAbsolutePath(path) ? path : qz_fileGetSavePath(path);
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> data;
    // A null pointer or a zero length leaves the vector empty, so the file is written with no
    // content. The vector and string overloads rely on this for empty input.
    if (p && length)
        data.assign(p, p + length);
    return eng::FileUtils::getInstance()->writeDataToFile(data, qz_gbkToUtf8(full));
}

bool qz_fileWrite(const std::string& path, const std::vector<uint8_t>& data)
{
    return qz_fileWrite(path, data.data(), data.size());
}

bool qz_fileWrite(const std::string& path, const std::string& text)
{
    return qz_fileWrite(path, text.data(), text.size());
}

bool qz_fileIsSuffix(const std::string& name, const std::string& suffix)
{
    // The length test must come before the subtraction below, which would wrap around for a suffix
    // longer than the name. For "a.PLIST" and ".plist" the offset is 7 - 6 = 1.
    if (suffix.size() < 2 || suffix[0] != '.' || suffix.size() > name.size())
        return false;
    // Folds A to Z by hand, so the result does not depend on the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    const size_t offset = name.size() - suffix.size();
    for (size_t i = 0; i < suffix.size(); ++i) {
        if (lower(name[offset + i]) != lower(suffix[i]))
            return false;
    }
    return true;
}

bool qz_fileIsDataEquals(const std::vector<uint8_t>* a, const std::vector<uint8_t>* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

void qz_fileEnumResource(const QZResourceCallback& callback)
{
    qz_osEnumResources("", callback);
}

void qz_osEnumResources(const std::string& directory, const QZResourceCallback& callback)
{
    // The callback is tested first because calling an empty std::function throws.
    if (!callback || (directory != "" && directory != "."))
        return;
    const std::vector<uint8_t> packed = qz_fileGetResourceData(QZ_RESOURCE_LIST_FILE);
    if (packed.empty()) {
        logLine(std::string("FILES: resource list ") + QZ_RESOURCE_LIST_FILE + " is missing or empty");
        return;
    }
    auto text = eng::FileUtils::inflateMemory(packed.data(), packed.size());
    if (!text) {
        logLine(std::string("FILES: resource list ") + QZ_RESOURCE_LIST_FILE + " is damaged (" +
                std::to_string(packed.size()) + " bytes do not inflate); no resource walked");
        return;
    }
    const std::string list(text->begin(), text->end());
    size_t start = 0;
    // Names are separated by '\n' and the last one needs none. "a\n\nb" gives "a" (0 to 1), skips
    // the empty line at 2, gives "b" (3 to 4), and start = 5 ends the loop.
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start && callback(list.substr(start, end - start)))
            return;
        start = end + 1;
    }
}
