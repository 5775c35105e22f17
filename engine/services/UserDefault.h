// Stored user settings: strings, booleans and integers in one file in the writable directory.
// Never loses a player's progress: every flush writes a temporary file, checks every write, fsyncs,
// renames it over the old file and fsyncs the directory; the previous generation is kept as a
// verified backup ("<store>.bak", same checksummed format); a store that cannot be read is set aside
// as "<store>.damaged-<n>" (never overwritten) and the backup, or else empty settings, is used with a
// "SETTINGS: ..." log line. Values may hold any bytes. Main thread only.
//
// One process owns a store: it holds an exclusive lock on "<store>.lock" for as long as it lives.
// A second process on the same folder reads the settings but never writes, renames or removes
// anything there; it says so once in the log and every flush() returns false.
// A flush that fails is retried with back-off (1 s, doubling up to 60 s): flush() calls in between
// return false without touching the disk, and the log gets one line per change of state (failing,
// failing for another reason, working again), not one per attempt.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Drops the singleton without flushing (tests reopen the store this way).
    static void destroyInstance();

    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    // "true" / "false"; any other stored text gives `def`.
    bool getBoolForKey(const std::string& key, bool def = false) const;
    // A decimal integer in the range of int; any other stored text gives `def`.
    int getIntegerForKey(const std::string& key, int def = 0) const;
    void setStringForKey(const std::string& key, const std::string& value);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void deleteValueForKey(const std::string& key);

    // Writes the store durably: first the verified current file becomes the backup, then the new
    // contents replace the store. True when nothing changed since the last successful flush. False
    // (failure logged) when any step fails; the store file then still holds the last flushed state
    // whole, and the next flush tries again.
    bool flush();
    // The same, but attempted now even inside a back-off (at exit, and for tests).
    bool flushNow();
    // Whether changes are waiting for a flush that succeeds.
    bool hasUnsavedChanges() const { return m_dirty; }
    // Seconds until a flush() would touch the disk again (0 when it would now).
    double secondsUntilRetry() const;
    // False when another process holds the store's lock: this one never writes.
    bool ownsStore() const { return m_lockFd >= 0; }
    std::string lockPath() const { return m_path + ".lock"; }
    // The monotonic clock of the back-off, in seconds (tests set their own; empty: the system's).
    static void setClock(std::function<double()> clock);

    // The store's file: "<writable path>UserDefault.store" unless set before first use.
    static void setStorePath(const std::string& path);
    const std::string& storePath() const { return m_path; }
    std::string backupPath() const { return m_path + ".bak"; }

    // How the last load went (for the game's diagnostics and for tests).
    enum class LoadSource { Fresh, Store, Backup, Empty };
    LoadSource loadSource() const { return m_loadSource; }
    // The generation of the store as last loaded or written (each flush writes the next one; 0:
    // nothing on disk yet).
    uint64_t generation() const { return m_generation; }

    // Watches the writes of the store (the crash tests' account of what was saved): Begin just
    // before `values` are written as `generation`, Done once that write is durable. A write that
    // fails reports no Done; its generation is used again by the next attempt.
    enum class FlushPhase { Begin, Done };
    using FlushObserver =
        std::function<void(FlushPhase phase, uint64_t generation, const std::map<std::string, std::string>& values)>;
    static void setFlushObserver(FlushObserver observer);

    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

private:
    UserDefault();
    void lockStore();
    void load();
    bool attemptFlush(std::string& error);
    void set(const std::string& key, std::string value);
    std::map<std::string, std::string> m_values;
    std::string m_path;
    uint64_t m_generation = 0;   // highest generation seen on disk or written
    bool m_dirty = false;
    LoadSource m_loadSource = LoadSource::Fresh;
    int m_lockFd = -1;
    bool m_toldReadOnly = false;
    int m_failures = 0;          // failed attempts in a row
    double m_nextAttempt = 0;    // clock time before which flush() does not try again
    std::string m_failure;       // reason of the last failure, "" while flushes work
};

} // namespace eng
