// nodefile: creation of the level store from the level source, and the file's load and save.
#include "board/nodefile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The records followed by the spare bytes that a 704176-byte resource fills and nothing reads.
struct Store {
    nodegame levels[nodefile::levelCount];
    // Stays zero unless the source is long enough to fill it; save() does not write it out.
    uint8_t spare[nodefile::spareBytes] = {};
};

std::unique_ptr<Store> g_store;
// Empty until setSource is called; getInstance then falls back to defaultPath.
nodefile::Source g_source;
std::string g_sourceName = "nodesave.dat";
std::function<void()> g_onCreate;
nodefile::Log g_log;

std::string defaultPath() {
    const char* env = std::getenv("QZ_LEVEL_FILE");
    // A variable that is set but empty counts as unset.
    return env && *env ? env : "nodesave.dat";
}

// Checks g_log on every call, so a log set later takes effect at once.
void logLine(const std::string& line) {
    if (g_log)
        g_log(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

std::vector<uint8_t> nodefile::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened looks the same as an empty one, and load reports both with one
    // message.
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int nodefile::load(const uint8_t* data, std::size_t size, nodegame* levels, const std::string& name, const Log& log) {
    // The division drops a partial last record: 10500 bytes hold 2 whole records, so indices 0 and
    // 1 are filled and the other 133 stay cleared. The cap keeps a longer file from writing past
    // the array.
    std::size_t whole = std::min<std::size_t>(size / recordBytes, levelCount);
    for (std::size_t k = 0; k < whole; ++k) levels[k].fromBytes(data + k * recordBytes);
    for (std::size_t k = 0; k < levelCount; ++k) {
        // Runs on cleared records as well as loaded ones.
        levels[k].rsData();
        if (k >= whole) levels[k].leveId = static_cast<int32_t>(k); // cleared record of its own index
    }

    auto say = [&](const std::string& msg) {
        if (log) log("LEVEL: " + name + ": " + msg);
    };
    if (size == 0) {
        say("missing or empty; every level is empty");
    } else if (size < fileBytes) {
        // Messages number levels from 1. Here whole is at most 134, so whole + 1 is the first
        // empty level and never passes 135.
        say(std::to_string(size) + " bytes, want " + std::to_string(fileBytes) + " (135 levels of 5216 bytes); " +
            (whole ? "levels 1 to " + std::to_string(whole) + " loaded, " : std::string("no level loaded, ")) +
            (whole + 1 == levelCount ? std::string("level 135 is empty")
                                     : "levels " + std::to_string(whole + 1) + " to 135 are empty"));
    } else if (size != fileBytes && size != storeBytes) {
        say(std::to_string(size) + " bytes, want " + std::to_string(fileBytes) +
            " (135 levels of 5216 bytes); the bytes after level 135 are ignored");
    }
    return static_cast<int>(whole);
}

// Leaves out the spare bytes, so the result has the plain file size, which load accepts without a
// message.
std::vector<uint8_t> nodefile::save(const nodegame* levels) {
    std::vector<uint8_t> out(fileBytes);
    for (int k = 0; k < levelCount; ++k) levels[k].toBytes(out.data() + k * recordBytes);
    return out;
}

nodegame* nodefile::getInstance() {
    if (!g_store) {
        g_store = std::make_unique<Store>(); // every layer, node pointer and position zero
        // The name given to setSource is used only together with a source; otherwise the path that
        // is read also serves as the name in messages.
        std::string name = g_source ? g_sourceName : defaultPath();
        std::vector<uint8_t> bytes = g_source ? g_source() : nodefile::readFile(name);
        load(bytes.data(), bytes.size(), g_store->levels, name, logLine);
        // A shorter source has no complete tail, and copying it would read past the end of bytes.
        if (bytes.size() >= storeBytes)
            std::memcpy(g_store->spare, bytes.data() + fileBytes, spareBytes);
        // Comes last, so a hook calling getInstance() finds the store set and its records filled.
        if (g_onCreate) g_onCreate();
    }
    return g_store->levels;
}

// Record pointers handed out earlier become invalid. Source, hook and log are kept, so the next
// getInstance() reads the source again.
void nodefile::release() { g_store.reset(); }

// Does not touch a store that already exists; the new source is read at the next creation.
void nodefile::setSource(Source source, std::string name) {
    g_source = std::move(source);
    g_sourceName = std::move(name);
}

void nodefile::setOnCreate(std::function<void()> hook) { g_onCreate = std::move(hook); }

void nodefile::setLog(Log log) { g_log = std::move(log); }
