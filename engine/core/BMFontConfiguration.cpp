// BMFontConfiguration: reader of AngelCode text .fnt files, and UTF-8 decoding for the labels.
#include "engine/core/BMFontConfiguration.h"

#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace eng {

namespace {

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fieldsOf(const std::string& line, size_t from) {
    std::map<std::string, std::string> out;
    size_t i = from;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        size_t k = i;
        while (i < n && line[i] != '=' && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::string key = line.substr(k, i - k);
        // A word without "=" is kept as a key with an empty value, which toInt later rejects as a
        // number.
        if (i >= n || line[i] != '=') {
            if (!key.empty()) out[key] = "";
            continue;
        }
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t e = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; i then becomes n + 1, which ends the
            // loop.
            if (e == std::string::npos) e = n;
            value = line.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            size_t v = i;
            while (i < n && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            value = line.substr(v, i - v);
        }
        out[key] = value;
    }
    return out;
}

// Leaves out untouched unless the whole value is a number, so the caller's default survives: "12"
// is stored, "12px" stops strtol at the "p" and gives false. With required false, a missing key
// counts as success but a malformed value still returns false.
bool toInt(const std::map<std::string, std::string>& f, const char* key, int& out, bool required = true) {
    auto it = f.find(key);
    if (it == f.end()) return !required;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0') return false;
    out = int(v);
    return true;
}

std::map<std::string, std::shared_ptr<const BMFontConfiguration>>& cache() {
    static std::map<std::string, std::shared_ptr<const BMFontConfiguration>> c;
    return c;
}

} // namespace

// Fills the members while reading, so a failed parse leaves them partly set; load() therefore
// parses into a fresh object and discards it on error. Lines may come in any order, since checks
// that span several lines wait until the loop has ended. Unknown tags are ignored.
bool BMFontConfiguration::parse(const std::string& text, const std::string& directory, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool haveCommon = false;
    // Captures lineNo by reference, so the message names the line being read, or the last line for
    // the checks after the loop.
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline splits at "\n" only, so files with CRLF endings leave a "\r" here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t s = 0;
        while (s < line.size() && std::isspace(static_cast<unsigned char>(line[s]))) ++s;
        size_t e = s;
        while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e]))) ++e;
        const std::string tag = line.substr(s, e - s);
        if (tag.empty()) continue;
        auto f = fieldsOf(line, e);
        if (tag == "info") {
            face = f["face"];
            toInt(f, "size", size, false);
        } else if (tag == "common") {
            if (!toInt(f, "lineHeight", lineHeight) || lineHeight <= 0) return fail("bad or missing lineHeight");
            if (!toInt(f, "base", base, false)) return fail("bad base");
            toInt(f, "scaleW", scaleW, false);
            toInt(f, "scaleH", scaleH, false);
            haveCommon = true;
        } else if (tag == "page") {
            int id = 0;
            // The upper bound also limits how far the resize below can grow the vector.
            if (!toInt(f, "id", id) || id < 0 || id > 255) return fail("bad page id");
            auto file = f.find("file");
            if (file == f.end() || file->second.empty()) return fail("page without a file");
            // Ids index the vector directly and may arrive out of order: id 2 first makes three
            // slots, with 0 and 1 left empty until their own lines come. Slots still empty are
            // caught below if a glyph uses them.
            if (pages.size() <= size_t(id)) pages.resize(size_t(id) + 1);
            pages[size_t(id)] = directory + file->second;
        } else if (tag == "char") {
            int id = 0;
            Glyph g;
            if (!toInt(f, "id", id) || id < 0) return fail("bad char id");
            if (!toInt(f, "x", g.x) || !toInt(f, "y", g.y) || !toInt(f, "width", g.width) ||
                !toInt(f, "height", g.height) || !toInt(f, "xoffset", g.xOffset) || !toInt(f, "yoffset", g.yOffset) ||
                !toInt(f, "xadvance", g.xAdvance))
                return fail("char " + std::to_string(id) + ": missing or bad field");
            toInt(f, "page", g.page, false);
            if (g.width < 0 || g.height < 0) return fail("char " + std::to_string(id) + ": negative size");
            // A repeated id replaces the earlier glyph.
            glyphs[char32_t(id)] = g;
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!toInt(f, "first", first) || !toInt(f, "second", second) || !toInt(f, "amount", amount))
                return fail("bad kerning");
            // Must pack the pair the same way as kerning() in the header. The uint32_t casts stop
            // a negative second from sign-extending over the half that holds first.
            kernings[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = amount;
        }
        // "chars" and "kernings" only carry counts.
    }
    if (!haveCommon) return fail("no \"common\" line");
    if (pages.empty()) return fail("no \"page\" line");
    // Checked only now because a page line may follow the chars that use it. A char without a page
    // field refers to page 0.
    for (auto& [id, g] : glyphs)
        if (g.page < 0 || size_t(g.page) >= pages.size() || pages[size_t(g.page)].empty())
            return fail("char " + std::to_string(uint32_t(id)) + " names page " + std::to_string(g.page) + ", which is not defined");
    return true;
}

std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    FileUtils* fu = FileUtils::getInstance();
    std::string path = fu->fullPathForFilename(fntFile);
    if (path.empty()) {
        serviceLog("FONT: %s: bitmap font file not found\n", fntFile.c_str());
        return nullptr;
    }
    auto& c = cache();
    // Keyed by resolved path, so different names for one file share a single configuration.
    if (auto it = c.find(path); it != c.end()) return it->second;
    std::string text = fu->getStringFromFile(path);
    auto cfg = std::make_shared<BMFontConfiguration>();
    // Keeps the trailing slash: "fonts/a.fnt" gives "fonts/". With no slash, npos + 1 wraps to 0
    // and the directory is empty.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    std::string err;
    // Failures are not cached, so the next load reads the file again.
    if (!cfg->parse(text, dir, &err)) {
        serviceLog("FONT: %s: %s\n", fntFile.c_str(), err.c_str());
        return nullptr;
    }
    c[path] = cfg;
    return cfg;
}

// Configurations still held through a shared_ptr outlive the purge; later loads parse the file
// anew.
void BMFontConfiguration::purgeCache() { cache().clear(); }

// The lead byte gives the sequence length and its top bits, then each continuation byte adds six
// more: C3 A9 starts with 3, and 3 << 6 | 0x29 gives U+00E9.
std::u32string utf8ToUtf32(const std::string& text) {
    std::u32string out;
    // An upper bound, as each code point uses up at least one byte.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // Reached by a continuation byte without a lead, or by F8 to FF.
            out += char32_t(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The length test comes first so that a sequence cut off at the end is not read past
            // the text.
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out += char32_t(0xFFFD);
            // Skips the lead byte only, so the bytes after it are decoded afresh: C3 41 gives
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        out += cp;
        i += size_t(extra) + 1;
    }
    return out;
}

} // namespace eng
