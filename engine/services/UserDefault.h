// Stored user settings: strings, booleans and integers in one file in the writable directory.
// Never loses a player's progress: every flush writes a temporary file, checks every write, fsyncs,
// renames it over the old file and fsyncs the directory; the previous generation is kept as a
// verified backup; a store that cannot be read is set aside (never overwritten) and the backup, or
// else empty settings, is used with a logged message.
#pragma once

#include <map>
#include <string>

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    // Drops the singleton without flushing (tests reopen the store this way).
    static void destroyInstance();

    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    bool getBoolForKey(const std::string& key, bool def = false) const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    void setStringForKey(const std::string& key, const std::string& value);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void deleteValueForKey(const std::string& key);

    // Writes the store durably; false (old file left whole, failure logged) when any step fails.
    bool flush();

    // The store's file: "<writable path>UserDefault.store" unless set before first use.
    static void setStorePath(const std::string& path);
    const std::string& storePath() const { return m_path; }

private:
    UserDefault();
    void load();
    std::map<std::string, std::string> m_values;
    std::string m_path;
};

} // namespace eng
