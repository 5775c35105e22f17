// INI configuration: parsing, the cache, the getters, the start-up check, the dump and value escaping.
#include "qzos/core/QZIni.h"

#include "qzos/core/QZCipher.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZText.h"

#include <climits>
#include <cstdlib>

namespace {

// Titles and texts of the messages, GBK. The UTF-8 form of each is in the comment beside it.
const char kBadKeyTitle[] = "\xB2\xBB\xBA\xCF\xB7\xA8INI\xB8\xF1\xCA\xBD"; // 不合法INI格式
// These texts are printf formats, so the order and types of their placeholders must match the
// arguments at the qz_msgBox() calls. When editing the bytes, note that a \x escape also swallows
// any hex digits that follow it; split the literal there, as a letter from a to f or a digit would
// change the byte.
const char kBadKeyText[] = "\xB2\xBB\xBA\xCF\xB7\xA8INI\xB8\xF1\xCA\xBD, line(%d)=\"%s\""; // 不合法INI格式, line(%d)="%s"
const char kDuplicateTitle[] = "\xD6\xD8\xB8\xB4\xBC\xFCkey"; // 重复键key
const char kDuplicateText[] = "\xD6\xD8\xB8\xB4\xBC\xFCkey, section=%s, key=%s, line(%d)=\"%s\""; // 重复键key, section=%s, key=%s, line(%d)="%s"
const char kSyntaxTitle[] = "\xB7\xC7\xB7\xA8INI\xB8\xF1\xCA\xBD"; // 非法INI格式
const char kSyntaxText[] = "\xB7\xC7\xB7\xA8INI\xB8\xF1\xCA\xBD, \xCE\xC4\xBC\xFE\xA3\xBA%s, \xD0\xD0\xA3\xBA%d"
                           "\xA3\xAC\xC4\xDA\xC8\xDD\xA3\xBA\"%s\""; // 非法INI格式, 文件：%s, 行：%d，内容："%s"
const char kNoFileTitle[] = "\xC8\xA1\xB2\xBB\xB5\xBDINI\xCE\xC4\xBC\xFE\xCA\xFD\xBE\xDD"; // 取不到INI文件数据
const char kNoFileText[] = "\xC8\xA1\xB2\xBB\xB5\xBDINI\xCE\xC4\xBC\xFE\xCA\xFD\xBE\xDD, file=%s"; // 取不到INI文件数据, file=%s
const char kNoSectionTitle[] = "\xD5\xD2\xB2\xBB\xB5\xBD\xBD\xDAsection"; // 找不到节section
const char kNoSectionText[] = "\xD5\xD2\xB2\xBB\xB5\xBD\xBD\xDAsection, ini=%s, section=%s"; // 找不到节section, ini=%s, section=%s
const char kNoKeyTitle[] = "\xD5\xD2\xB2\xBB\xB5\xBD\xBC\xFCkey"; // 找不到键key
const char kNoKeyText[] = "\xD5\xD2\xB2\xBB\xB5\xBD\xBC\xFCkey, ini=%s, section=%s, key=%s"; // 找不到键key, ini=%s, section=%s, key=%s
const char kEmptyKeyText[] = "\xBC\xFC\xD6\xB5\xB2\xBB\xBA\xCF\xB7\xA8,0\xB3\xA4\xB6\xC8"; // 键值不合法,0长度
const char kPlainTitle[] = "INI\xC3\xBB\xD3\xD0\xBC\xD3\xC3\xDC\xB1\xE0\xC2\xEB"; // INI没有加密编码
const char kPlainText[] = "INI\xC3\xBB\xD3\xD0\xBC\xD3\xC3\xDC\xB1\xE0\xC2\xEB, %s"; // INI没有加密编码, %s
const char kDumpFile[] = "\xCE\xC4\xBC\xFE-----------------------"; // 文件-----------------------
const char kDumpSection[] = "\xBD\xDA------"; // 节------

// The getters return references, so a failed lookup needs an object that outlives the call.
const std::string s_empty;
// Parsed files by the name they were asked for. Map entries do not move when other files are
// added, so references handed out by the getters survive that; replacing the same file's entry
// ends them.
std::map<std::string, QZIniFile> s_cache;
bool s_initDone = false;
bool s_plainReported = false;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The lookup key as qz_iniChar uses it: trimmed only when it starts or ends with a space or a tab.
std::string lookupKey(const std::string& key)
{
    // front() and back() need a non-empty key; qz_iniChar() turns empty ones away first. A key of
    // blanks only is trimmed to nothing here and then ends in the missing-key message, as the
    // parser never stores an empty key.
    const char first = key.front(), last = key.back();
    if (first == ' ' || first == '\t' || last == ' ' || last == '\t')
        return trim(key);
    return key;
}

std::string u8Key(const std::string& key)
{
    return qz_isAscii(key) ? key : qz_gbkToUtf8(key);
}

// Reads the leading number, so "12px" gives 12 and "abc" gives 0. Where long is wider than int the
// value is clamped here, and where it is not strtol() saturates by itself: "3000000000" gives
// 2147483647 either way.
int toInt(const std::string& value)
{
    long v = std::strtol(value.c_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

float toFloat(const std::string& value)
{
    return static_cast<float>(std::strtod(value.c_str(), nullptr));
}

void dumpSection(std::string& out, const std::string& name, const QZIniSection& section)
{
    out += kDumpSection;
    out += name;
    out += "\r\n\r\n";
    for (const auto& [key, value] : section) {
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
}

} // namespace

QZIniFile qz_iniParse(const std::string& data, const std::string& file)
{
    QZIniFile result;
    std::string section = QZ_INI_DEFAULT_SECTION;
    // Creates the default section even when no key belongs to it. An empty file therefore has one
    // empty section, while a failed parse returns no section at all.
    result[section];
    int lineNumber = 0;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        // A last line without a line break runs to the end of the data; start then lies past the
        // end and the loop stops.
        if (end == std::string::npos)
            end = data.size();
        std::string raw = data.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A UTF-8 byte order mark is not a blank for trim(). Left in place it would become part of
        // the first key, or hide the "[" of a header on the first line.
        if (lineNumber == 1 && raw.size() > 2 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            raw.erase(0, 3);

        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The bracket must be the last character, so "[a] ; note" is an error: comments count
            // only at the start of a line. "[ a ]" opens the section " a ", blanks included.
            if (line.size() > 2 && line.back() == ']') {
                section = line.substr(1, line.size() - 2);
                // Adds the section when it is new, so a header without keys still exists for
                // lookups; a reopened section keeps the keys it has.
                result[section];
                continue;
            }
            qz_msgBox(kSyntaxTitle, kSyntaxText, file.c_str(), lineNumber, raw.c_str());
            return {};
        }
        // Only the first "=" splits: "url = a=b" gives the key "url" and the value "a=b". An empty
        // value is allowed.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            qz_msgBox(kSyntaxTitle, kSyntaxText, file.c_str(), lineNumber, raw.c_str());
            return {};
        }
        const std::string key = trim(line.substr(0, eq));
        if (key.empty()) {
            qz_msgBox(kBadKeyTitle, kBadKeyText, lineNumber, raw.c_str());
            return {};
        }
        QZIniSection& keys = result[section];
        // A reopened section shares one map with its earlier part, so a key repeated across the
        // two parts is a duplicate as well.
        if (keys.count(key)) {
            qz_msgBox(kDuplicateTitle, kDuplicateText, section.c_str(), key.c_str(), lineNumber, raw.c_str());
            return {};
        }
        keys.emplace(key, trim(line.substr(eq + 1)));
    }
    return result;
}

QZIniFile qz_iniParse(const std::vector<uint8_t>& data, const std::string& file)
{
    return qz_iniParse(std::string(data.begin(), data.end()), file);
}

bool qz_iniReload(const std::string& file)
{
    // Matches the name anywhere in the path and stores nothing, although the answer is true. A
    // lookup in such a file therefore ends in the no-data message of qz_iniCacheLoad().
    if (file.find("desktop.ini") != std::string::npos)
        return true;
    std::vector<uint8_t> bytes = qz_fileGetResourceData(file);
    if (qz_cipherIsEncrypted(bytes))
        bytes = qz_cipherDecryptV(bytes);
    // The result is stored even when parsing failed. Later lookups then find a file without
    // sections and report a missing section, and the file is not parsed again until the next
    // explicit reload.
    s_cache[file] = qz_iniParse(bytes, file);
    return true;
}

const std::string& qz_iniCacheLoad(const std::string& file, const std::string& section, const std::string& key)
{
    auto f = s_cache.find(file);
    if (f == s_cache.end()) {
        qz_iniReload(file);
        f = s_cache.find(file);
        // Reached only for names that qz_iniReload() declines to load, since in the other cases it
        // leaves an entry.
        if (f == s_cache.end()) {
            qz_msgBox(kNoFileTitle, kNoFileText, file.c_str());
            return s_empty;
        }
    }
    auto s = f->second.find(section);
    if (s == f->second.end()) {
        qz_msgBox(kNoSectionTitle, kNoSectionText, file.c_str(), section.c_str());
        return s_empty;
    }
    auto k = s->second.find(key);
    if (k == s->second.end()) {
        qz_msgBox(kNoKeyTitle, kNoKeyText, file.c_str(), section.c_str(), key.c_str());
        return s_empty;
    }
    return k->second;
}

const std::string& qz_iniChar(const std::string& key, const std::string& section, const std::string& file)
{
    if (key.empty()) {
        qz_msgBox("Error", "%s", kEmptyKeyText);
        return s_empty;
    }
    return qz_iniCacheLoad(file, section, lookupKey(key));
}

int qz_iniInt(const std::string& key, const std::string& section, const std::string& file)
{
    return toInt(qz_iniChar(key, section, file));
}

float qz_iniFloat(const std::string& key, const std::string& section, const std::string& file)
{
    return toFloat(qz_iniChar(key, section, file));
}

// Only the key is converted; section and file names are passed on as given.
const std::string& qz_iniCharU8(const std::string& key, const std::string& section, const std::string& file)
{
    return qz_iniChar(u8Key(key), section, file);
}

int qz_iniIntU8(const std::string& key, const std::string& section, const std::string& file)
{
    return toInt(qz_iniCharU8(key, section, file));
}

float qz_iniFloatU8(const std::string& key, const std::string& section, const std::string& file)
{
    return toFloat(qz_iniCharU8(key, section, file));
}

void qz_iniInit()
{
    if (s_initDone)
        return;
    // Set before the resources are walked, so a further call during the walk returns at once too.
    s_initDone = true;
    qz_fileEnumResource([](const std::string& name) {
        if (!qz_fileIsSuffix(name, ".ini"))
            return false;
        const std::vector<uint8_t> bytes = qz_fileGetResourceData(name);
        // The first plain file is the one named in the message; later ones are still read but not
        // reported.
        if (!qz_cipherIsEncrypted(bytes) && !s_plainReported) {
            s_plainReported = true;
            qz_msgBox(kPlainTitle, kPlainText, name.c_str());
        }
        return false;
    });
}

bool qz_iniDumpToFile(const std::string& name)
{
    std::string out;
    // Covers only files already in the cache, which are those looked up or reloaded so far in this
    // run.
    for (const auto& [fileName, file] : s_cache) {
        out += kDumpFile;
        out += fileName;
        out += "\r\n\r\n";
        // A file whose parse failed has no default section, hence the test.
        auto def = file.find(QZ_INI_DEFAULT_SECTION);
        if (def != file.end())
            dumpSection(out, def->first, def->second);
        for (const auto& [sectionName, section] : file) {
            if (sectionName != QZ_INI_DEFAULT_SECTION)
                dumpSection(out, sectionName, section);
        }
        out += "\r\n\r\n";
    }
    return qz_fileWrite(qz_fileGetSavePath(name), out);
}

// Doubling the backslash keeps the escapes unambiguous, so that qz_netIniDecode() can tell an
// escape from a backslash in the text. The text a=b becomes a\#b.
std::string qz_netIniEncode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\\': out += "\\\\"; break;
        case '=': out += "\\#"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string qz_netIniDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size())
            return "error: qz_netDecodeForIni() 1";
        // Consumes the backslash and the next byte as a pair, so two backslashes followed by r
        // decode to one backslash and the letter r, not to a carriage return. An error discards
        // what has been decoded so far.
        switch (text[++i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '#': out += '='; break;
        case '\\': out += '\\'; break;
        default: return "error: qz_netDecodeForIni() 2";
        }
    }
    return out;
}

// The flag affects only this test. qz_netIniEncode() escapes "=" in either case, and
// qz_netIniDecode() restores it.
bool qz_netIniNeedEncode(const std::string& text, bool withEquals)
{
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\\' || (withEquals && c == '='))
            return true;
    }
    return false;
}
