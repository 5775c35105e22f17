// Stored user settings: loading with fallback to the backup, and the durable two-file flush.
#include "engine/services/UserDefault.h"

#include "engine/services/DurableFile.h"
#include "engine/services/FileSyscalls.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"
#include "engine/services/SettingsCodec.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace eng {

namespace {

// Holds the settings as a map of strings in memory and moves them between that map and a
// checksummed store file with a backup. The first getInstance() builds the single object, which
// takes the lock and then loads, so the path override has to be set before that call. Setters
// change only the map and mark it dirty. flush() applies the back-off and passes on to flushNow(),
// which checks the lock, runs attemptFlush() and keeps the failure count. A process that did not
// get the lock can read and change its own map but writes nothing.
std::unique_ptr<UserDefault> g_instance;
std::string g_pathOverride;
std::function<double()> g_clock;

UserDefault::FlushObserver& flushObserver() {
    static UserDefault::FlushObserver observer;
    return observer;
}

constexpr double kFirstRetrySeconds = 1.0;
constexpr double kLongestRetrySeconds = 60.0;

// The fallback is a steady clock, so setting the system time neither shortens nor stretches a
// back-off.
double clockNow() {
    if (g_clock) return g_clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ReadOutcome {
    enum Kind { Valid, Missing, Damaged } kind = Missing;
    std::string bytes;                        // raw file, when Valid
    std::map<std::string, std::string> values;
    uint64_t generation = 0;
    std::string error;
};

// A read that fails and contents that do not decode both end as Damaged; Missing is kept for a
// file that is not there. Callers rely on the difference: a damaged file is set aside, a missing
// one needs nothing.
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
    // The raw bytes are kept so that attemptFlush() can write the verified file to the backup as
    // it stands, without encoding it again.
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
        // Loading happens once per object, here, so no caller ever sees settings that have not
        // been read yet.
        g_instance->load();
    }
    return g_instance.get();
}

// The destructor gives up the lock, so the next getInstance() can take it again and reload from
// disk. Pointers handed out earlier are dangling after this call.
void UserDefault::destroyInstance() { g_instance.reset(); }

// Read by the constructor only: an object that already exists keeps its path.
void UserDefault::setStorePath(const std::string& path) { g_pathOverride = path; }
void UserDefault::setClock(std::function<double()> clock) { g_clock = std::move(clock); }
void UserDefault::setFlushObserver(FlushObserver observer) { flushObserver() = std::move(observer); }

UserDefault::UserDefault() {
    m_path = g_pathOverride.empty() ? FileUtils::getInstance()->getWritablePath() + "UserDefault.store"
                                    : g_pathOverride;
}

UserDefault::~UserDefault() {
    if (m_lockFd >= 0) ::close(m_lockFd);  // closing the last descriptor drops the lock
}

// The lock lives in a file of its own: the store and its backup are replaced by rename, which a lock
// on them would not survive. flock() locks belong to the open file, so they end with the process
// however it ends, kill -9 included.
void UserDefault::lockStore() {
    const std::string path = lockPath();
    // O_CLOEXEC keeps the descriptor out of programs started by the game; one that inherited it
    // would hold the lock after the game had ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        serviceLog("SETTINGS: cannot open the lock %s (%s); settings will not be saved", path.c_str(),
                   std::strerror(errno));
        return;
    }
    // LOCK_NB makes a held lock fail at once instead of stopping the game until the other process
    // ends. A call interrupted by a signal is simply repeated.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            serviceLog("SETTINGS: another copy of the game is using %s; this one plays on without saving",
                       DurableFile::directoryOf(m_path).c_str());
        } else {
            serviceLog("SETTINGS: cannot lock %s (%s); settings will not be saved", path.c_str(),
                       std::strerror(errno));
        }
        ::close(fd);
        // m_lockFd stays -1, so ownsStore() is false for the rest of this object's life: load() is
        // the only caller and runs once.
        return;
    }
    m_lockFd = fd;
}

void UserDefault::load() {
    lockStore();
    m_values.clear();
    m_generation = 0;
    m_dirty = false;
    // The lock has been tried before this first read, because ownsStore() decides below whether
    // files may be moved or removed.
    ReadOutcome main = readStore(m_path);
    if (main.kind == ReadOutcome::Valid) {
        m_values = std::move(main.values);
        m_generation = main.generation;
        m_loadSource = LoadSource::Store;
    } else {
        if (main.kind == ReadOutcome::Damaged) {
            if (ownsStore()) setAsideLogged(m_path, main.error);
            else serviceLog("SETTINGS: %s cannot be read (%s)", m_path.c_str(), main.error.c_str());
        }
        const std::string bak = backupPath();
        // The backup is tried for a missing store as well as for a damaged one.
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
            if (backup.kind == ReadOutcome::Damaged && ownsStore()) setAsideLogged(bak, backup.error);
            // Fresh means that neither file exists. A missing store with a damaged backup counts
            // as Empty, since settings were once there.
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
    if (ownsStore()) {
        // Only the owner cleans up: for any other process these could be the files that the owner
        // is writing at this moment.
        DurableFile::removeTempFiles(m_path);
        DurableFile::removeTempFiles(backupPath());
    }
}

double UserDefault::secondsUntilRetry() const {
    if (m_failures == 0) return 0;
    // With the next attempt due at 101, a clock of 100.25 gives 0.75 and a clock of 103 gives 0
    // instead of -2.
    return std::max(0.0, m_nextAttempt - clockNow());
}

bool UserDefault::flush() {
    if (!m_dirty) return true;
    if (m_failures > 0 && clockNow() < m_nextAttempt) return false;
    return flushNow();
}

bool UserDefault::flushNow() {
    if (!m_dirty) return true;
    // Not owning the store is not counted as a failed attempt, so it starts no back-off and
    // secondsUntilRetry() stays 0.
    if (!ownsStore()) {
        if (!m_toldReadOnly) serviceLog("SETTINGS: %s is not saved: this copy of the game does not own it", m_path.c_str());
        m_toldReadOnly = true;
        return false;
    }
    std::string error;
    if (attemptFlush(error)) {
        if (m_failures > 0)
            serviceLog("SETTINGS: %s is written again, after %d failed attempts", m_path.c_str(), m_failures);
        m_failures = 0;
        // Clearing the reason lets the same error be logged again if it returns after a good
        // write.
        m_failure.clear();
        return true;
    }
    ++m_failures;
    // The first failure waits 1 s, the second 2 s, the sixth 32 s; the seventh would wait 64 s and
    // is held at 60. Capping the shift at 10 keeps it valid however long the failures go on.
    const double delay = std::min(kLongestRetrySeconds, kFirstRetrySeconds * double(1u << std::min(m_failures - 1, 10)));
    // The clock is read after the attempt, so a slow write does not use up its own waiting time.
    m_nextAttempt = clockNow() + delay;
    if (error != m_failure)
        serviceLog("SETTINGS: flush failed: %s; the previous save is kept and the write is tried again in %g s "
                   "(then less often, up to every %g s)",
                   error.c_str(), delay, kLongestRetrySeconds);
    m_failure = error;
    return false;
}

// One write of the store with its backup; `error` says what failed.
bool UserDefault::attemptFlush(std::string& error) {

    // The current file becomes the backup, but only once it has been verified: a damaged file must
    // never replace a good backup.
    ReadOutcome current = readStore(m_path);
    // A missing store passes both branches: there is nothing to keep, and an existing backup is
    // left as it is.
    if (current.kind == ReadOutcome::Damaged) {
        if (!setAsideLogged(m_path, current.error)) {
            error = "the unreadable " + m_path + " is still in the way";
            return false;
        }
    } else if (current.kind == ReadOutcome::Valid) {
        // Generations must keep rising. If 16 was loaded but the file now says 18, this write
        // becomes 19, not 17.
        if (current.generation > m_generation) m_generation = current.generation;
        // The backup is replaced before the store is touched, and a failure here ends the attempt,
        // so the old store is still in place whenever the backup write goes wrong.
        if (!DurableFile::replace(backupPath(), current.bytes, error)) {
            error = "while keeping the backup: " + error;
            return false;
        }
    }

    const uint64_t generation = m_generation + 1;
    FlushObserver& observer = flushObserver();
    if (observer) observer(FlushPhase::Begin, generation, m_values);
    if (!DurableFile::replace(m_path, SettingsCodec::encode(m_values, generation), error)) return false;
    // Both change only after the replace has succeeded; on failure the settings stay dirty and are
    // written by a later attempt.
    m_generation = generation;
    m_dirty = false;
    if (observer) observer(FlushPhase::Done, generation, m_values);
    return true;
}

// A stored empty string is returned as it is; the default is for absent keys only.
std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? def : it->second;
}

// The match is exact, so "1" or "True" gives the default.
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
    // The end check rejects "12abc" and also text with a zero byte inside, where strtol stops
    // before size() does. The range check matters where long is wider than int: 3000000000 parses
    // but gives the default.
    if (errno != 0 || end != text + it->second.size() || v < INT_MIN || v > INT_MAX) return def;
    return static_cast<int>(v);
}

void UserDefault::set(const std::string& key, std::string value) {
    auto it = m_values.find(key);
    // Storing the value that is already there leaves the settings clean, so it causes no disk
    // write.
    if (it != m_values.end() && it->second == value) return;
    m_values[key] = std::move(value);
    m_dirty = true;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) { set(key, value); }
// These two spellings are the only ones getBoolForKey() accepts; change them together.
void UserDefault::setBoolForKey(const std::string& key, bool value) { set(key, value ? "true" : "false"); }
void UserDefault::setIntegerForKey(const std::string& key, int value) { set(key, std::to_string(value)); }

void UserDefault::deleteValueForKey(const std::string& key) {
    if (m_values.erase(key) > 0) m_dirty = true;
}

} // namespace eng
