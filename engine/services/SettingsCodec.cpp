// Encoding and strict decoding of the stored user settings file.
#include "engine/services/SettingsCodec.h"

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <zlib.h>

namespace eng {

namespace {

// Turns a string map and a generation number into a line-based text file and back. Encoding writes
// this header, the generation, the entry count, one escaped key=value line per entry and a closing
// CRC-32 line. Decoding works from the other end: it checks the last line's checksum over
// everything before it, and only then splits and parses the lines. decode compares this text
// exactly, so changing it makes files already written fail with "unknown header".
constexpr const char* kHeader = "LINKGAME-SETTINGS 1";

// Leaving out '%', '=' and control characters keeps an escaped key or value on one line, with no
// '=' of its own.
bool isPlain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '%' && c != '='; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case is never written, so it marks a damaged file
}

uint32_t checksum(const char* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes uInt lengths; settings files are far below 4 GiB, but stay correct anyway.
    while (size > 0) {
        // Carrying crc from chunk to chunk gives the same result as one pass: 2.5 GiB goes through
        // as 1, 1 and 0.5 GiB.
        uInt chunk = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// Parses a decimal number that fills `text` entirely.
bool parseNumber(const std::string& text, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t next = v * 10 + static_cast<uint64_t>(c - '0');
        // Detects wrap-around: 18446744073709551615 passes, while ...616 wraps to 0, and 0 / 10 is
        // no longer the previous v.
        if (next / 10 != v) return false;
        v = next;
    }
    out = v;
    return true;
}

bool startsWith(const std::string& s, const char* prefix, std::string& rest) {
    std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0) return false;
    rest = s.substr(p.size());
    return true;
}

} // namespace

// Bytes are taken as unsigned so that c >> 4 stays within the digit table; '=' (0x3D) becomes
// "%3D".
std::string SettingsCodec::escape(const std::string& raw) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        if (isPlain(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Accepts only bytes that escape can emit unescaped, plus %XX with upper-case digits. On failure
// raw holds whatever was decoded so far.
bool SettingsCodec::unescape(const std::string& text, std::string& raw) {
    raw.clear();
    raw.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // Both digits must exist: "%41" has size 3 and passes at i = 0, "%4" has size 2 and
            // fails.
            if (i + 2 >= text.size()) return false;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            raw.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (isPlain(c)) {
            raw.push_back(static_cast<char>(c));
        } else {
            return false;
        }
    }
    return true;
}

// The map iterates in key order, so equal values and generation always give identical bytes.
std::string SettingsCodec::encode(const std::map<std::string, std::string>& values, uint64_t generation) {
    std::string out;
    out += kHeader;
    out += "\ngeneration " + std::to_string(generation) + "\nentries " + std::to_string(values.size()) + "\n";
    for (const auto& [key, value] : values) {
        out += escape(key);
        out += '=';
        out += escape(value);
        out += '\n';
    }
    char line[32];
    std::snprintf(line, sizeof line, "crc32 %08x\n", checksum(out.data(), out.size()));
    out += line;
    return out;
}

// values and generation are assigned only after every check has passed; on failure they keep their
// old contents and error says why.
bool SettingsCodec::decode(const std::string& bytes, std::map<std::string, std::string>& values,
                           uint64_t& generation, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    if (bytes.back() != '\n') {
        error = "file does not end with a complete line (torn write?)";
        return false;
    }
    // The checksum line is the last line; it covers every byte before it.
    size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
    lastStart = lastStart == std::string::npos ? 0 : lastStart + 1;
    // The final newline is left out. For a file that is a single newline, lastStart is 1 and last
    // is empty, so the next check rejects it.
    std::string last = bytes.substr(lastStart, bytes.size() - 1 - lastStart);
    std::string crcText;
    if (!startsWith(last, "crc32 ", crcText) || crcText.size() != 8) {
        error = "last line is not a checksum";
        return false;
    }
    char* end = nullptr;
    unsigned long stored = std::strtoul(crcText.c_str(), &end, 16);
    // strtoul stops at the first character it cannot use, so "12g45678" leaves end short of the
    // eighth.
    if (end != crcText.c_str() + 8) {
        error = "checksum line is malformed";
        return false;
    }
    if (static_cast<uint32_t>(stored) != checksum(bytes.data(), lastStart)) {
        error = "checksum mismatch";
        return false;
    }

    std::vector<std::string> lines;
    size_t pos = 0;
    // The byte before lastStart is a newline, so find succeeds on every pass.
    while (pos < lastStart) {
        size_t nl = bytes.find('\n', pos);
        lines.push_back(bytes.substr(pos, nl - pos));
        pos = nl + 1;
    }
    // Indexes count from 0, reported lines from 1.
    auto fail = [&](size_t index, const std::string& what) {
        error = "line " + std::to_string(index + 1) + ": " + what;
        return false;
    };
    if (lines.size() < 3) return fail(lines.size(), "missing header lines");
    if (lines[0] != kHeader) return fail(0, "unknown header");
    std::string rest;
    uint64_t gen = 0, count = 0;
    if (!startsWith(lines[1], "generation ", rest) || !parseNumber(rest, gen)) return fail(1, "bad generation");
    if (!startsWith(lines[2], "entries ", rest) || !parseNumber(rest, count)) return fail(2, "bad entry count");
    // At least three lines are present here, so the subtraction cannot wrap; five lines must
    // declare two entries.
    if (count != lines.size() - 3) return fail(2, "entry count does not match the lines");

    std::map<std::string, std::string> parsed;
    for (size_t i = 3; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // The first '=' separates key from value; a second one lands in the value, where unescape
        // rejects it.
        size_t eq = l.find('=');
        if (eq == std::string::npos) return fail(i, "no '='");
        std::string key, value;
        if (!unescape(l.substr(0, eq), key)) return fail(i, "bad key escape");
        if (!unescape(l.substr(eq + 1), value)) return fail(i, "bad value escape");
        // Keys are compared after unescaping, so "a" and "%61" count as duplicates.
        if (!parsed.emplace(std::move(key), std::move(value)).second) return fail(i, "duplicate key");
    }
    values = std::move(parsed);
    generation = gen;
    return true;
}

} // namespace eng
