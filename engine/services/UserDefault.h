// Stored user settings: strings, booleans and integers in one file in the writable directory.
// Never loses a player's progress: every flush writes a temporary file, checks every write, fsyncs,
// renames it over the old file and fsyncs the directory; the previous generation is kept as a
// verified backup ("<store>.bak", same checksummed format); a store that cannot be read is set aside
// as "<store>.damaged-<n>" (never overwritten) and the backup, or else empty settings, is used with a
// "SETTINGS: ..." log line. Values may hold any bytes. Main thread only.
#pragma once

#include <cstdint>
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

    // The store's file: "<writable path>UserDefault.store" unless set before first use.
    static void setStorePath(const std::string& path);
    const std::string& storePath() const { return m_path; }
    std::string backupPath() const { return m_path + ".bak"; }

    // How the last load went (for the game's diagnostics and for tests).
    enum class LoadSource { Fresh, Store, Backup, Empty };
    LoadSource loadSource() const { return m_loadSource; }

private:
    UserDefault();
    void load();
    void set(const std::string& key, std::string value);
    std::map<std::string, std::string> m_values;
    std::string m_path;
    uint64_t m_generation = 0;   // highest generation seen on disk or written
    bool m_dirty = false;
    LoadSource m_loadSource = LoadSource::Fresh;
};

} // namespace eng
