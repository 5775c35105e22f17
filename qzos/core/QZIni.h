// INI configuration: files are read from the resources (deciphered when in the "qzq!" container),
// parsed on first use and kept for the rest of the run. Every problem is shown as a developer message
// box and yields an empty value; nothing is thrown.
//
// Syntax: lines split at "\n" and trimmed of spaces, tabs, "\r" and "\n"; "; ..." and "# ..." at the
// start of a line are comments; "[name]" opens (or reopens) a section, the name kept as written
// between the brackets; "key = value" (first "=" splits; both sides trimmed). Keys before the first
// header belong to the section "". The first error (no "=", "[]", an unclosed "[", an empty key, a
// key twice in one section) empties the whole file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* QZ_INI_DEFAULT_FILE = "qz.ini";
inline constexpr const char* QZ_INI_DEFAULT_SECTION = "";

// Names and values are byte strings, ordered by plain byte comparison.
using QZIniSection = std::map<std::string, std::string>;
using QZIniFile = std::map<std::string, QZIniSection>;

// The value, or a shared empty string. The reference stays valid until the file is reloaded.
const std::string& qz_iniChar(const std::string& key, const std::string& section = QZ_INI_DEFAULT_SECTION,
                              const std::string& file = QZ_INI_DEFAULT_FILE);
// The value read as atoi / atof would (0 when absent or not numeric; out-of-range integers saturate).
int qz_iniInt(const std::string& key, const std::string& section = QZ_INI_DEFAULT_SECTION,
              const std::string& file = QZ_INI_DEFAULT_FILE);
float qz_iniFloat(const std::string& key, const std::string& section = QZ_INI_DEFAULT_SECTION,
                  const std::string& file = QZ_INI_DEFAULT_FILE);
// As above for files whose keys are UTF-8: a GBK key with any byte of 0x80 or above is converted first.
const std::string& qz_iniCharU8(const std::string& key, const std::string& section = QZ_INI_DEFAULT_SECTION,
                                const std::string& file = QZ_INI_DEFAULT_FILE);
int qz_iniIntU8(const std::string& key, const std::string& section = QZ_INI_DEFAULT_SECTION,
                const std::string& file = QZ_INI_DEFAULT_FILE);
float qz_iniFloatU8(const std::string& key, const std::string& section = QZ_INI_DEFAULT_SECTION,
                    const std::string& file = QZ_INI_DEFAULT_FILE);

// The lookup behind the getters (note the order: file, section, key); loads the file when needed.
const std::string& qz_iniCacheLoad(const std::string& file, const std::string& section, const std::string& key);
// (Re)loads and parses one file into the cache, replacing its entry; "desktop.ini" is never loaded.
bool qz_iniReload(const std::string& file);
// Parses a buffer; `file` is used only in messages. An error gives a file without any section.
QZIniFile qz_iniParse(const std::string& data, const std::string& file);
QZIniFile qz_iniParse(const std::vector<uint8_t>& data, const std::string& file);
// Start-up check, first call only: reports (once per run) an INI resource that is not enciphered.
void qz_iniInit();
// Writes a readable listing of the whole cache to the save-directory file `name`; true when written.
bool qz_iniDumpToFile(const std::string& name);

// Escaping of values that must fit on one INI line: "\r" -> \r, "\n" -> \n, "\" -> \\, "=" -> \#.
std::string qz_netIniEncode(const std::string& text);
// The reverse; a damaged text gives "error: qz_netDecodeForIni() 1" (a trailing backslash) or
// "error: qz_netDecodeForIni() 2" (a backslash before any other byte) as the whole result.
std::string qz_netIniDecode(const std::string& text);
// True when the text holds "\r", "\n" or "\", or, with `withEquals`, "=".
bool qz_netIniNeedEncode(const std::string& text, bool withEquals);
