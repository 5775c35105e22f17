// Plist: the XML property-list reader (dict, array, key, string, integer, real, true, false, date,
// data) on pugixml, and the brace notation of geometry strings.
#include "engine/core/Plist.h"

#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

namespace eng {

namespace {

// Line (1-based) of a byte offset into the document text.
int lineAt(const std::string& text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

// Maps the elements of a parsed document to values; the XML itself (entities, CDATA, comments,
// encodings) is pugixml's.
class PlistMapper {
public:
    // Keeps a reference, not a copy: the text must outlive the mapper, because fail() counts lines
    // in it.
    explicit PlistMapper(const std::string& text) : m_text(text) {}

    // Accepts either a <plist> wrapper holding at most one value or a bare value element as the
    // root. Returns false with error() set on the first problem met.
    bool document(const pugi::xml_document& doc, Value& root) {
        pugi::xml_node top = doc.document_element();
        if (!top) return fail(doc, "no element");
        if (std::strcmp(top.name(), "plist") != 0) return value(top, root, 0);  // a bare value
        // A default node is null and tests false, so it doubles as the "no value seen yet" flag.
        pugi::xml_node only;
        for (pugi::xml_node c : top.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!blank(c.value())) return fail(c, "text outside a value in <plist>");
                continue;
            }
            if (c.type() != pugi::node_element) continue;
            if (only) return fail(c, "more than one value in <plist>");
            only = c;
        }
        if (!only) {
            // An empty <plist/> counts as an empty dictionary, not as an error, so readFile
            // accepts it too.
            root = Value(ValueMap{});
            return true;
        }
        return value(only, root, 0);
    }

    const std::string& error() const { return m_error; }

private:
    bool fail(const pugi::xml_node& at, const std::string& what) {
        // Only the first message is kept, so the innermost cause survives while the recursion
        // unwinds. A negative offset means the position is unknown, and the line prefix is then
        // left out.
        if (m_error.empty()) {
            const ptrdiff_t offset = at.offset_debug();
            m_error = (offset >= 0 ? "line " + std::to_string(lineAt(m_text, size_t(offset))) + ": " : std::string()) + what;
        }
        return false;
    }
    // An empty string is blank as well. The cast matters for UTF-8 bytes above 127, since isspace
    // is undefined for negative values.
    static bool blank(const char* s) {
        for (; *s; ++s)
            if (!std::isspace(static_cast<unsigned char>(*s))) return false;
        return true;
    }
    // The character data of an element (text and CDATA joined); false when it holds elements.
    bool textOf(const pugi::xml_node& n, std::string& out) {
        out.clear();
        // Other node types such as comments are passed over, so "a<!-- x -->b" gives "ab". The
        // text is not trimmed here; the number branches in value() do that themselves.
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
            else if (c.type() == pugi::node_element) return fail(c, "unexpected <" + std::string(c.name()) + "> in <" + n.name() + ">");
        }
        return true;
    }
    static std::string trim(const std::string& s) {
        size_t a = 0, b = s.size();
        while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
        return s.substr(a, b - a);
    }
    // Elements among the children, text between them only when blank.
    bool elementsOf(const pugi::xml_node& n, std::vector<pugi::xml_node>& out) {
        out.clear();
        for (pugi::xml_node c : n.children()) {
            if (c.type() == pugi::node_element) out.push_back(c);
            else if ((c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) && !blank(c.value()))
                return fail(c, "text in <" + std::string(n.name()) + ">");
        }
        return true;
    }
    bool value(const pugi::xml_node& n, Value& out, int depth) {
        // The root has depth 0 and each dict or array adds one, so depths 0 to 64 pass. The limit
        // bounds the recursion, and with it the stack a deeply nested document can use.
        if (depth > 64) return fail(n, "nesting too deep");
        const std::string name = n.name();
        std::vector<pugi::xml_node> kids;
        if (name == "dict") {
            if (!elementsOf(n, kids)) return false;
            ValueMap map;
            // Children are taken in pairs, the key at even indices and its value right after it.
            // With <key>a</key><key>b</key>, the second <key> stands in the value's place and is
            // refused as an unknown element.
            for (size_t i = 0; i < kids.size(); i += 2) {
                if (std::strcmp(kids[i].name(), "key") != 0)
                    return fail(kids[i], "expected <key> in <dict>, found <" + std::string(kids[i].name()) + ">");
                std::string key;
                if (!textOf(kids[i], key)) return false;
                // Must come before kids[i + 1] is read: an odd number of children leaves the last
                // key without a partner.
                if (i + 1 >= kids.size()) return fail(kids[i], "key \"" + key + "\" has no value");
                Value v;
                if (!value(kids[i + 1], v, depth + 1)) return false;
                // A repeated key replaces the earlier value, so the last one in the document wins.
                map.insert_or_assign(key, std::move(v));
            }
            // Assigned only after all entries have been read, so a failure inside the dictionary
            // leaves `out` as it was.
            out = Value(std::move(map));
            return true;
        }
        if (name == "array") {
            if (!elementsOf(n, kids)) return false;
            ValueVector vec;
            for (const pugi::xml_node& k : kids) {
                Value v;
                if (!value(k, v, depth + 1)) return false;
                vec.push_back(std::move(v));
            }
            out = Value(std::move(vec));
            return true;
        }
        // Decided by the element name alone, before textOf, so any content of the element is
        // ignored.
        if (name == "true" || name == "false") {
            out = Value(name == "true");
            return true;
        }
        std::string text;
        if (!textOf(n, text)) return false;
        // A string keeps its surrounding whitespace, and a date stays plain text with no check of
        // its form.
        if (name == "string" || name == "date") {
            out = Value(text);
        } else if (name == "data") {
            // Base64 text, whitespace removed; decoded by whoever knows what it holds.
            std::string compact;
            for (char c : text)
                if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
            out = Value(compact);
        } else if (name == "integer") {
            const std::string t = trim(text);
            char* end = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old error
            // would otherwise look like an overflow.
            errno = 0;
            const long long v = std::strtoll(t.c_str(), &end, 10);
            // The whole text must be used up. "42" becomes an int64, while "1.5" stops at the dot
            // and a number beyond 64 bits sets errno; both go on to the double below.
            if (!t.empty() && *end == '\0' && errno == 0) {
                out = Value(int64_t(v));
            } else {
                // Some writers put reals into <integer>; keep the number rather than fail.
                const double d = std::strtod(t.c_str(), &end);
                // The empty check is needed because strtod consumes nothing from "" and leaves
                // `end` on the terminator, which would pass as 0. isfinite refuses "inf", "nan"
                // and overflows such as "1e999".
                if (t.empty() || *end != '\0' || !std::isfinite(d)) return fail(n, "bad integer \"" + t + "\"");
                out = Value(d);
            }
        } else if (name == "real") {
            const std::string t = trim(text);
            char* end = nullptr;
            const double d = std::strtod(t.c_str(), &end);
            if (t.empty() || *end != '\0' || !std::isfinite(d)) return fail(n, "bad real \"" + t + "\"");
            out = Value(d);
        } else {
            return fail(n, "unknown element <" + name + ">");
        }
        return true;
    }

    const std::string& m_text;
    std::string m_error;
};

// Numbers of a brace string in order: "{{1,2},{3,4}}" -> 1 2 3 4.
bool numbersOf(const std::string& s, float* out, int want) {
    // Braces, commas and whitespace all act as plain separators; their nesting is not checked,
    // only the count of numbers. "{{1,2},{3,4}}" therefore passes with want 4 and fails with want
    // 2.
    int n = 0;
    const char* p = s.c_str();
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || std::isdigit(static_cast<unsigned char>(*p))) {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            // A lone sign or dot converts to nothing and leaves p in place, so without this return
            // the loop would never end.
            if (end == p) return false;
            // Checked before the write, because the caller's array has room for exactly `want`
            // floats.
            if (n >= want) return false;
            if (!std::isfinite(v) || std::fabs(v) > 1.0e9) return false;  // no picture is this large
            out[n++] = static_cast<float>(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else {
            return false;
        }
    }
    // Too few numbers fail as well. `out` may be partly filled by then, so callers must not use it
    // after false.
    return n == want;
}

} // namespace

bool Plist::parse(const std::string& xml, Value& root, std::string* error) {
    pugi::xml_document doc;
    // load_buffer parses its own copy, so `xml` stays unchanged for the line counts in error
    // messages.
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        if (error) *error = "line " + std::to_string(lineAt(xml, size_t(std::max<ptrdiff_t>(parsed.offset, 0)))) + ": " +
                            parsed.description();
        return false;
    }
    PlistMapper mapper(xml);
    // Mapping goes into a local first, so `root` changes only when the whole document is valid.
    Value v;
    if (!mapper.document(doc, v)) {
        if (error) *error = mapper.error();
        return false;
    }
    root = std::move(v);
    return true;
}

bool Plist::readFile(const std::string& name, ValueMap& out, std::string* error) {
    // Cleared before anything can fail, so every false return leaves an empty map.
    out.clear();
    FileUtils* fu = FileUtils::getInstance();
    std::string path = fu->fullPathForFilename(name);
    if (path.empty() || !fu->isFileExist(path)) {
        if (error) *error = "file not found";
        return false;
    }
    std::string text = fu->getStringFromFile(path);
    if (text.empty()) {
        if (error) *error = "empty or unreadable";
        return false;
    }
    Value root;
    std::string err;
    // The text goes through a local `err`, so parse always has somewhere to report even when the
    // caller passed no `error`.
    if (!parse(text, root, &err)) {
        if (error) *error = err;
        return false;
    }
    // parse also accepts arrays and single values as the root; callers of this function need a
    // map.
    if (root.getType() != Value::Type::MAP) {
        if (error) *error = "the root is not a dictionary";
        return false;
    }
    out = std::move(root.asValueMap());
    return true;
}

ValueMap Plist::readFile(const std::string& name) {
    ValueMap out;
    std::string err;
    // The inner messages do not name the file, so the name is added here.
    if (!readFile(name, out, &err)) serviceLog("PLIST: %s: %s\n", name.c_str(), err.c_str());
    return out;
}

bool Plist::parsePoint(const std::string& s, Vec2& out) {
    float v[2];
    if (!numbersOf(s, v, 2)) {
        // Resets the result, so callers that ignore the return value see zeros and not old
        // numbers.
        out = {};
        return false;
    }
    out = {v[0], v[1]};
    return true;
}

bool Plist::parseRect(const std::string& s, Rect& out) {
    float v[4];
    if (!numbersOf(s, v, 4)) {
        out = {};
        return false;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

Vec2 Plist::pointFromString(const std::string& s) {
    Vec2 p;
    // The result can be ignored, since parsePoint has already written zeros on failure.
    parsePoint(s, p);
    return p;
}

// Shares the point syntax: "{30,40}" gives width 30 and height 40.
Size Plist::sizeFromString(const std::string& s) {
    Vec2 p;
    parsePoint(s, p);
    return {p.x, p.y};
}

Rect Plist::rectFromString(const std::string& s) {
    Rect r;
    parseRect(s, r);
    return r;
}

} // namespace eng
