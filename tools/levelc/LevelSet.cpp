// The level set: folder scan, compilation of all levels, the dump, and atomic file writes.
#include "tools/levelc/LevelSet.h"

#include "board/nodefile.h"
#include "tools/levelc/LessonFit.h"
#include "tools/levelc/LevelText.h"
#include "tools/levelc/ReachChecks.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace levelc {

namespace fs = std::filesystem;

// Turns a folder of numbered level texts into the bytes of one level file, and such bytes back
// into texts. Building first maps file names to level indices and stops if the set is incomplete;
// then each text passes through parsing, the reach check and the lesson check, and the records are
// saved only if no message was recorded. Dumping loads the records and formats them one by one.
// Both directions judge success by whether the error list is empty, so callers must pass in an
// empty one.
std::string levelFileName(int index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d.txt", index + 1);
    return buf;
}

namespace {

// Level index of "NNN.txt" with NNN from 001 to 135; -1 otherwise.
int indexOfName(const std::string& name) {
    // The length test comes first, so substr(3) has exactly four characters to compare, and the
    // digit loop below keeps std::stoi from throwing.
    if (name.size() != 7 || name.substr(3) != ".txt") return -1;
    for (int i = 0; i < 3; ++i)
        if (name[i] < '0' || name[i] > '9') return -1;
    int n = std::stoi(name.substr(0, 3));
    // 000.txt gives 0 and 136.txt gives 136; both fall outside the range and yield -1.
    return n >= 1 && n <= nodefile::levelCount ? n - 1 : -1;
}

bool readText(const fs::path& p, std::string& out) {
    // Binary mode keeps the bytes as they are on disk; the tokenizer treats a carriage return as a
    // blank.
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

bool buildLevels(const fs::path& dir, std::vector<uint8_t>& bytes, std::vector<std::string>& errors) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        errors.push_back(dir.string() + ": not a folder of level sources");
        return false;
    }
    // Slots are indexed by level, so the order in which the folder is listed has no effect; an
    // empty path marks a missing level.
    std::vector<fs::path> found(nodefile::levelCount);
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (e.path().extension() != ".txt") continue;
        int index = indexOfName(name);
        if (index < 0) {
            errors.push_back(e.path().string() + ": unexpected level source name (want 001.txt to 135.txt)");
            continue;
        }
        found[index] = e.path();
    }
    if (ec) errors.push_back(dir.string() + ": " + ec.message());

    int count = 0;
    std::string missing;
    int missingCount = 0;
    for (int k = 0; k < nodefile::levelCount; ++k) {
        if (!found[k].empty()) {
            ++count;
        } else if (++missingCount <= 10) {
            // At most ten names are listed; missingCount keeps counting so that the message can
            // end in an ellipsis.
            missing += (missing.empty() ? "" : ", ") + levelFileName(k);
        }
    }
    if (count != nodefile::levelCount) {
        errors.push_back(dir.string() + ": " + std::to_string(count) + " level sources, want 135 (missing " + missing +
                         (missingCount > 10 ? ", ..." : "") + ")");
    }
    // Stops before reading any text, since a record array with gaps could not be saved.
    if (!errors.empty()) return false;

    auto levels = std::make_unique<nodegame[]>(nodefile::levelCount);
    for (int k = 0; k < nodefile::levelCount; ++k) {
        std::string text;
        std::string file = found[k].string();
        if (!readText(found[k], text)) {
            errors.push_back(file + ": cannot be read");
            continue;
        }
        std::vector<LevelError> errs;
        // The checks build on each other: reach is tested only on a level that parsed, and the
        // lesson only on one that passed both.
        if (!parseLevel(text, file, k, levels[k], errs) || !checkReach(levels[k], text, file, errs))
            for (const LevelError& e : errs) errors.push_back(e.text());
        else
            checkLessonFit(levels[k], k, text, file, errors);
    }
    if (!errors.empty()) return false;
    bytes = nodefile::save(levels.get());
    return true;
}

bool dumpLevels(const std::vector<uint8_t>& bytes, const std::string& name,
                std::vector<std::pair<std::string, std::string>>& files, std::vector<std::string>& errors) {
    if (bytes.size() != nodefile::fileBytes && bytes.size() != nodefile::storeBytes) {
        errors.push_back(name + ": " + std::to_string(bytes.size()) + " bytes, want " +
                         std::to_string(nodefile::fileBytes) + " (135 levels of 5216 bytes)");
        return false;
    }
    auto levels = std::make_unique<nodegame[]>(nodefile::levelCount);
    nodefile::load(bytes.data(), bytes.size(), levels.get(), name, nullptr);
    files.clear();
    for (int k = 0; k < nodefile::levelCount; ++k) {
        std::string where = name + ": level " + std::to_string(k + 1) + " (offset " +
                            std::to_string(k * nodefile::recordBytes) + ")";
        // The record's stored index must equal its position: the third record, at offset 10432
        // with 5216-byte records, must say 2.
        if (levels[k].leveId != k) {
            errors.push_back(where + ": its index says " + std::to_string(levels[k].leveId) + ", want " + std::to_string(k));
            continue;
        }
        std::string text, err;
        if (!formatLevel(levels[k], text, err)) {
            errors.push_back(where + ": " + err);
            continue;
        }
        files.emplace_back(levelFileName(k), std::move(text));
    }
    // A bad record is skipped above, so files may hold the other levels even when this returns
    // false.
    return errors.empty();
}

bool writeFileAtomically(const fs::path& path, const void* data, std::size_t size, std::string& error) {
    std::error_code ec;
    fs::path parent = path.parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = tmp.string() + ": cannot be written";
            return false;
        }
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes the buffer, so the stream is tested afterwards to catch a write that
        // fails only then.
        out.close();
        if (!out) {
            error = tmp.string() + ": write failed";
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        // The message is built before the clean-up, because fs::remove overwrites ec.
        error = path.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace levelc
