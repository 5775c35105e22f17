// File access: search paths, the per-user writable directory, whole-file reads and writes, inflate.
#include "engine/services/FileUtils.h"

#include "engine/services/ServiceLog.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace eng {

namespace {

// Owns the single file-access object, created on first request. Resource names are resolved
// against an ordered list of directories, and successful lookups are remembered until the list
// changes; the reading methods build on that lookup. Writing takes a path as given and does no
// search. The folder for the user's own data is chosen from the environment when first needed and
// is checked again on each request. Inflating works purely in memory and uses none of this state.
std::unique_ptr<FileUtils> g_instance;

std::string withSlash(std::string path) {
    // An empty path stays empty: adding a slash would turn "here" into the root directory.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p; true when the directory exists afterwards.
bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        size_t next = path.find('/', pos + 1);
        // Creates one more level per round: "/a/b" tries "/a", then "/a/b", where the failed
        // search yields npos and substr takes the whole path.
        partial = path.substr(0, next);
        // EEXIST is accepted because parents usually exist. It may also mean a plain file has that
        // name, which the final isDirectory() catches.
        if (!partial.empty() && partial != "/" && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        pos = next;
    }
    return isDirectory(path);
}

std::string homeDirectory() {
    // An empty HOME counts as unset; the password database is asked next.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

} // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance.reset(new FileUtils());
    return g_instance.get();
}

void FileUtils::destroyInstance() { g_instance.reset(); }

std::string FileUtils::executableDirectory() {
    char buffer[4096];
    // readlink does not terminate its result, so the string below is built from the returned
    // length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

FileUtils::FileUtils() {
    std::string resources;
    // The environment variable wins over both default places: "res" beside the executable, then
    // "res" one level up.
    if (const char* dir = std::getenv("QZ_RESOURCE_DIR"); dir && *dir) {
        resources = dir;
    } else {
        const std::string exe = executableDirectory();
        resources = isDirectory(exe + "res") ? exe + "res" : exe + "../res";
    }
    resources = withSlash(resources);
    // A missing directory is only logged and still becomes a search path, so construction succeeds
    // and later lookups there just find nothing.
    if (!isDirectory(resources)) serviceLog("FILES: resource directory %s does not exist", resources.c_str());
    m_searchPaths.push_back(resources);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    if (paths.empty()) {
        serviceLog("FILES: an empty search path list was ignored (the resource directory must stay first)");
        return;
    }
    m_searchPaths.clear();
    // Remembered results belong to the old list; keeping them would return files that the new
    // order hides or no longer covers.
    m_found.clear();
    for (const std::string& p : paths) m_searchPaths.push_back(withSlash(p));
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string p = withSlash(path);
    // Needed for a front insertion, where the new directory may hold a file that shadows a
    // remembered one.
    m_found.clear();
    if (front) {
        m_searchPaths.insert(m_searchPaths.begin(), p);
    } else {
        m_searchPaths.push_back(p);
    }
}

std::string FileUtils::getWritablePath() {
    if (m_writablePath.empty()) {
        std::string dir;
        if (const char* save = std::getenv("QZ_SAVE_DIR"); save && *save) {
            dir = save;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/') {
            dir = std::string(xdg) + "/linkgame";  // XDG: a relative value must be ignored
        } else {
            dir = homeDirectory() + "/.local/share/linkgame";
        }
        m_writablePath = withSlash(dir);
    }
    // Runs on each call, not only the first, so a folder deleted while the game runs is made
    // again. If that fails, the path is still returned and later writes into it report the
    // failure.
    if (!isDirectory(m_writablePath) && !makeDirectories(m_writablePath.substr(0, m_writablePath.size() - 1))) {
        serviceLog("FILES: cannot create the writable directory %s: %s", m_writablePath.c_str(), std::strerror(errno));
    }
    return m_writablePath;
}

void FileUtils::setWritablePath(const std::string& path) { m_writablePath = withSlash(path); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // Absolute names come back without a look at the disk, so a non-empty result does not prove
    // that the file exists.
    if (isAbsolutePath(name)) return name;
    if (auto it = m_found.find(name); it != m_found.end()) return it->second;
    for (const std::string& dir : m_searchPaths) {
        std::string candidate = dir + name;
        // The first directory with a regular file wins. Only hits are remembered, so a file that
        // appears later can still be found.
        if (isRegularFile(candidate)) return m_found.emplace(name, std::move(candidate)).first->second;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    // A relative name found in the search paths was a regular file when it was found.
    if (!isAbsolutePath(name)) return !fullPathForFilename(name).empty();
    // Absolute names need this check of their own because fullPathForFilename() returns them
    // untested.
    return isRegularFile(name);
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<uint8_t> data;
    std::string path = fullPathForFilename(name);
    // A missing, unreadable or empty file gives the same empty result; callers needing the
    // difference must ask separately.
    if (path.empty()) return data;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return data;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            serviceLog("FILES: reading %s failed: %s", path.c_str(), std::strerror(errno));
            // Drops what was read so far, so a partial file is never taken for a whole one.
            data.clear();
            break;
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const {
    // O_TRUNC empties an existing file before the first byte is written, so after a false return
    // the old contents are gone and the file may be short.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const uint8_t* p = data.data();
    size_t left = data.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a delayed write error only on close, so it counts as a failed
    // write.
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) const {
    return writeDataToFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

// Returns a value only for a complete stream whose output fits in `maxOutput`; null, empty,
// corrupt and truncated input all give nullopt. Bytes after the end of the stream are ignored.
std::optional<std::vector<uint8_t>> FileUtils::inflateMemory(const uint8_t* data, size_t size, size_t maxOutput) {
    if (data == nullptr || size == 0) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;  // +32: accept zlib and gzip headers
    std::vector<uint8_t> out;
    // First guess is four times the input, at least 4096 and never above the cap: 100 bytes start
    // with 4096, 10000 with 40000. The division guards the multiplication against overflow.
    size_t initial = size < (SIZE_MAX / 4) ? size * 4 : SIZE_MAX;
    if (initial < 4096) initial = 4096;
    if (initial > maxOutput) initial = maxOutput;
    out.resize(initial);
    size_t inOffset = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Grows only once the buffer is full, by doubling up to the cap. Being full at the cap
        // with the stream unfinished means the data is too large, which stops a small input from
        // expanding without limit.
        if (zs.total_out >= out.size()) {
            if (out.size() >= maxOutput) {
                inflateEnd(&zs);
                return std::nullopt;
            }
            out.resize(out.size() * 2 < maxOutput ? out.size() * 2 : maxOutput);
        }
        // zlib counts in uInt; feed and drain in slices so that huge buffers stay correct.
        size_t inLeft = size - inOffset;
        zs.next_in = const_cast<Bytef*>(data + inOffset);
        zs.avail_in = static_cast<uInt>(inLeft > 0x40000000u ? 0x40000000u : inLeft);
        size_t outLeft = out.size() - zs.total_out;
        zs.next_out = out.data() + zs.total_out;
        zs.avail_out = static_cast<uInt>(outLeft > 0x40000000u ? 0x40000000u : outLeft);
        const uInt inBefore = zs.avail_in;
        const uInt outBefore = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        // What inflate() left in avail_in was not consumed, so only the difference moves the
        // offset and the next slice starts at the first unread byte.
        inOffset += inBefore - zs.avail_in;
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) break;
        // Z_BUF_ERROR is not fatal: this round merely made no progress. The loop goes on while
        // input remains and stops when none is left.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && inBefore == zs.avail_in && outBefore == zs.avail_out)) {
            if (inOffset >= size) break;  // input ended before the stream did: truncated
        }
    }
    const size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    // Cuts the buffer from its grown size to the bytes actually produced.
    out.resize(produced);
    return out;
}

} // namespace eng
