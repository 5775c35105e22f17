// Stored user settings: loading with fallback to the backup, and the durable two-file flush.
#include "engine/services/UserDefault.h"

#include "engine/services/DurableFile.h"
#include "engine/services/FileSyscalls.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"
#include "engine/services/SettingsCodec.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace eng {

namespace {

std::unique_ptr<UserDefault> g_instance;
std::string g_pathOverride;

struct ReadOutcome {
    enum Kind { Valid, Missing, Damaged } kind = Missing;
    std::string bytes;                        // raw file, when Valid
    std::map<std::string, std::string> values;
    uint64_t generation = 0;
    std::string error;
};

ReadOutcome readStore(const std::string& path) {
    ReadOutcome r;
    std::string bytes;
    switch (DurableFile::read(path, bytes, r.error)) {
    case DurableFile::ReadStatus::Missing:
        r.kind = ReadOutcome::Missing;
        return r;
    case DurableFile::ReadStatus::Failed:
        r.kind = ReadOutcome::Damaged;
        return r;
    case DurableFile::ReadStatus::Ok:
        break;
    }
    if (!SettingsCodec::decode(bytes, r.values, r.generation, r.error)) {
        r.kind = ReadOutcome::Damaged;
        return r;
    }
    r.kind = ReadOutcome::Valid;
    r.bytes = std::move(bytes);
    return r;
}

// Moves a damaged file out of the way so that no later write replaces it. False when it stays.
bool setAsideLogged(const std::string& path, const std::string& why) {
    std::string error;
    std::string moved = DurableFile::setAside(path, error);
    if (moved.empty()) {
        serviceLog("SETTINGS: %s cannot be read (%s) and cannot be set aside (%s)", path.c_str(), why.c_str(),
                   error.c_str());
        return false;
    }
    serviceLog("SETTINGS: %s cannot be read (%s); kept as %s", path.c_str(), why.c_str(), moved.c_str());
    return true;
}

} // namespace

UserDefault* UserDefault::getInstance() {
    if (!g_instance) {
        g_instance.reset(new UserDefault());
        g_instance->load();
    }
    return g_instance.get();
}

void UserDefault::destroyInstance() { g_instance.reset(); }

void UserDefault::setStorePath(const std::string& path) { g_pathOverride = path; }

UserDefault::UserDefault() {
    m_path = g_pathOverride.empty() ? FileUtils::getInstance()->getWritablePath() + "UserDefault.store"
                                    : g_pathOverride;
}

void UserDefault::load() {
    m_values.clear();
    m_generation = 0;
    m_dirty = false;
    ReadOutcome main = readStore(m_path);
    if (main.kind == ReadOutcome::Valid) {
        m_values = std::move(main.values);
        m_generation = main.generation;
        m_loadSource = LoadSource::Store;
    } else {
        if (main.kind == ReadOutcome::Damaged) setAsideLogged(m_path, main.error);
        const std::string bak = backupPath();
        ReadOutcome backup = readStore(bak);
        if (backup.kind == ReadOutcome::Valid) {
            serviceLog("SETTINGS: %s %s; using the backup %s (generation %llu)", m_path.c_str(),
                       main.kind == ReadOutcome::Missing ? "is missing" : "is unusable", bak.c_str(),
                       static_cast<unsigned long long>(backup.generation));
            m_values = std::move(backup.values);
            m_generation = backup.generation;
            m_loadSource = LoadSource::Backup;
            m_dirty = true;  // the next flush writes the store file again
        } else {
            // A damaged backup is set aside too: the next flush would otherwise replace it.
            if (backup.kind == ReadOutcome::Damaged) setAsideLogged(bak, backup.error);
            if (main.kind == ReadOutcome::Missing && backup.kind == ReadOutcome::Missing) {
                m_loadSource = LoadSource::Fresh;
            } else {
                serviceLog("SETTINGS: no usable store or backup for %s; starting with empty settings",
                           m_path.c_str());
                m_loadSource = LoadSource::Empty;
            }
        }
    }
    // Left-overs of writes that were cut short; they never hold the only copy of anything.
    fileSyscalls().unlink(DurableFile::tempPathFor(m_path).c_str());
    fileSyscalls().unlink(DurableFile::tempPathFor(backupPath()).c_str());
}

bool UserDefault::flush() {
    if (!m_dirty) return true;
    std::string error;

    // The current file becomes the backup, but only once it has been verified: a damaged file must
    // never replace a good backup.
    ReadOutcome current = readStore(m_path);
    if (current.kind == ReadOutcome::Damaged) {
        if (!setAsideLogged(m_path, current.error)) {
            serviceLog("SETTINGS: flush of %s refused: the unreadable file is still in the way", m_path.c_str());
            return false;
        }
    } else if (current.kind == ReadOutcome::Valid) {
        if (current.generation > m_generation) m_generation = current.generation;
        if (!DurableFile::replace(backupPath(), current.bytes, error)) {
            serviceLog("SETTINGS: flush failed while keeping the backup: %s", error.c_str());
            return false;
        }
    }

    const uint64_t generation = m_generation + 1;
    if (!DurableFile::replace(m_path, SettingsCodec::encode(m_values, generation), error)) {
        serviceLog("SETTINGS: flush failed: %s", error.c_str());
        return false;
    }
    m_generation = generation;
    m_dirty = false;
    return true;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? def : it->second;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    if (it->second == "true") return true;
    if (it->second == "false") return false;
    return def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) const {
    auto it = m_values.find(key);
    if (it == m_values.end() || it->second.empty()) return def;
    const char* text = it->second.c_str();
    if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return def;  // strtol would skip spaces
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || end != text + it->second.size() || v < INT_MIN || v > INT_MAX) return def;
    return static_cast<int>(v);
}

void UserDefault::set(const std::string& key, std::string value) {
    auto it = m_values.find(key);
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = std::move(value);
    m_dirty = true;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }
void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value ? "true" : "false"); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, std::to_string(value)); }

void UserDefault::deleteValueForKey(const std::string& key) {
    if (m_values.erase(key) > 0) m_dirty = true;
}

} // namespace eng
