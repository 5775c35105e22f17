// Plist: a small XML property-list reader (dict, array, key, string, integer, real, true, false,
// date, data) and the brace notation of geometry strings.
#include "engine/core/Plist.h"

#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

class XmlReader {
public:
    explicit XmlReader(const std::string& text) : m_s(text) {}

    bool parseDocument(Value& root) {
        skipProlog();
        Tag t;
        if (!readTag(t)) return false;
        if (t.name == "plist") {
            if (t.selfClosing) return fail("empty plist");
            skipMisc();
            if (peekClosing("plist")) {
                root = Value(ValueMap{});
                return true;
            }
            Tag v;
            if (!readTag(v)) return false;
            if (!readValue(v, root, 0)) return false;
            skipMisc();
            return expectClose("plist");
        }
        // A bare value without the plist wrapper.
        return readValue(t, root, 0);
    }

    const std::string& error() const { return m_error; }

private:
    struct Tag {
        std::string name;
        bool closing = false;
        bool selfClosing = false;
    };

    bool fail(const std::string& what) {
        if (m_error.empty()) m_error = "line " + std::to_string(lineAt(m_pos)) + ": " + what;
        return false;
    }
    int lineAt(size_t pos) const {
        int line = 1;
        for (size_t i = 0; i < pos && i < m_s.size(); ++i)
            if (m_s[i] == '\n') ++line;
        return line;
    }
    void skipSpace() {
        while (m_pos < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[m_pos]))) ++m_pos;
    }
    bool startsWith(const char* p) const { return m_s.compare(m_pos, std::strlen(p), p) == 0; }
    bool skipPast(const char* end) {
        size_t e = m_s.find(end, m_pos);
        if (e == std::string::npos) {
            m_pos = m_s.size();
            return false;
        }
        m_pos = e + std::strlen(end);
        return true;
    }
    // Comments, processing instructions and declarations between elements.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (startsWith("<!--")) skipPast("-->");
            else if (startsWith("<?")) skipPast("?>");
            else if (startsWith("<!")) skipPast(">");
            else return;
        }
    }
    void skipProlog() {
        if (startsWith("\xEF\xBB\xBF")) m_pos += 3;
        skipMisc();
    }
    bool readTag(Tag& t) {
        skipMisc();
        if (m_pos >= m_s.size() || m_s[m_pos] != '<') return fail("expected an element");
        ++m_pos;
        t = Tag{};
        if (m_pos < m_s.size() && m_s[m_pos] == '/') {
            t.closing = true;
            ++m_pos;
        }
        size_t start = m_pos;
        while (m_pos < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_' ||
                                      m_s[m_pos] == '-' || m_s[m_pos] == ':'))
            ++m_pos;
        t.name = m_s.substr(start, m_pos - start);
        if (t.name.empty()) return fail("malformed element");
        // Attributes are skipped (quoted values may contain '>').
        while (m_pos < m_s.size() && m_s[m_pos] != '>') {
            char c = m_s[m_pos];
            if (c == '"' || c == '\'') {
                size_t e = m_s.find(c, m_pos + 1);
                if (e == std::string::npos) return fail("unterminated attribute");
                m_pos = e + 1;
                continue;
            }
            if (c == '/' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '>') t.selfClosing = true;
            ++m_pos;
        }
        if (m_pos >= m_s.size()) return fail("unterminated element <" + t.name + ">");
        ++m_pos;
        return true;
    }
    bool peekClosing(const char* name) {
        size_t save = m_pos;
        Tag t;
        bool ok = readTag(t) && t.closing && t.name == name;
        m_pos = save;
        m_error.clear();
        return ok;
    }
    bool expectClose(const std::string& name) {
        Tag t;
        if (!readTag(t)) return false;
        if (!t.closing || t.name != name) return fail("expected </" + name + ">, found <" + (t.closing ? "/" : "") + t.name + ">");
        return true;
    }
    // Character data up to the next '<' with entities decoded.
    bool readText(std::string& out) {
        out.clear();
        while (m_pos < m_s.size() && m_s[m_pos] != '<') {
            char c = m_s[m_pos];
            if (c != '&') {
                out += c;
                ++m_pos;
                continue;
            }
            size_t e = m_s.find(';', m_pos);
            if (e == std::string::npos || e - m_pos > 12) return fail("malformed entity");
            std::string ent = m_s.substr(m_pos + 1, e - m_pos - 1);
            m_pos = e + 1;
            if (ent == "lt") out += '<';
            else if (ent == "gt") out += '>';
            else if (ent == "amp") out += '&';
            else if (ent == "quot") out += '"';
            else if (ent == "apos") out += '\'';
            else if (!ent.empty() && ent[0] == '#') {
                unsigned long cp = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X')
                                       ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                       : std::strtoul(ent.c_str() + 1, nullptr, 10);
                appendUtf8(out, static_cast<char32_t>(cp));
            } else
                return fail("unknown entity &" + ent + ";");
        }
        if (startsWith("<![CDATA[")) {
            size_t s = m_pos + 9, e = m_s.find("]]>", s);
            if (e == std::string::npos) return fail("unterminated CDATA");
            out += m_s.substr(s, e - s);
            m_pos = e + 3;
            std::string more;
            if (!readText(more)) return false;
            out += more;
        }
        return true;
    }
    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    bool readScalarText(const Tag& t, std::string& text) {
        text.clear();
        if (t.selfClosing) return true;
        if (!readText(text)) return false;
        return expectClose(t.name);
    }
    static std::string trim(const std::string& s) {
        size_t a = 0, b = s.size();
        while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
        return s.substr(a, b - a);
    }
    bool readValue(const Tag& t, Value& out, int depth) {
        if (depth > 64) return fail("nesting too deep");
        if (t.closing) return fail("unexpected </" + t.name + ">");
        std::string text;
        if (t.name == "dict") {
            ValueMap map;
            if (!t.selfClosing) {
                for (;;) {
                    Tag k;
                    if (!readTag(k)) return false;
                    if (k.closing) {
                        if (k.name != "dict") return fail("expected </dict>, found </" + k.name + ">");
                        break;
                    }
                    if (k.name != "key") return fail("expected <key> in <dict>, found <" + k.name + ">");
                    std::string key;
                    if (!readScalarText(k, key)) return false;
                    Tag v;
                    if (!readTag(v)) return false;
                    if (v.closing) return fail("key \"" + key + "\" has no value");
                    Value value;
                    if (!readValue(v, value, depth + 1)) return false;
                    map.insert_or_assign(key, std::move(value));
                }
            }
            out = Value(std::move(map));
            return true;
        }
        if (t.name == "array") {
            ValueVector vec;
            if (!t.selfClosing) {
                for (;;) {
                    Tag v;
                    if (!readTag(v)) return false;
                    if (v.closing) {
                        if (v.name != "array") return fail("expected </array>, found </" + v.name + ">");
                        break;
                    }
                    Value value;
                    if (!readValue(v, value, depth + 1)) return false;
                    vec.push_back(std::move(value));
                }
            }
            out = Value(std::move(vec));
            return true;
        }
        if (t.name == "true" || t.name == "false") {
            if (!t.selfClosing && !expectClose(t.name)) return false;
            out = Value(t.name == "true");
            return true;
        }
        if (!readScalarText(t, text)) return false;
        if (t.name == "string" || t.name == "date") {
            out = Value(text);
        } else if (t.name == "data") {
            // Base64 text, whitespace removed; decoded by whoever knows what it holds.
            std::string compact;
            for (char c : text)
                if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
            out = Value(compact);
        } else if (t.name == "integer") {
            std::string s = trim(text);
            char* end = nullptr;
            long long v = std::strtoll(s.c_str(), &end, 10);
            if (s.empty() || *end != '\0') {
                // Some writers put reals into <integer>; keep the number rather than fail.
                double d = std::strtod(s.c_str(), &end);
                if (s.empty() || *end != '\0') return fail("bad integer \"" + s + "\"");
                out = Value(d);
            } else
                out = Value(int64_t(v));
        } else if (t.name == "real") {
            std::string s = trim(text);
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            if (s.empty() || *end != '\0') return fail("bad real \"" + s + "\"");
            out = Value(d);
        } else {
            return fail("unknown element <" + t.name + ">");
        }
        return true;
    }

    const std::string& m_s;
    size_t m_pos = 0;
    std::string m_error;
};

// Numbers of a brace string in order: "{{1,2},{3,4}}" -> 1 2 3 4.
bool numbersOf(const std::string& s, float* out, int want) {
    int n = 0;
    const char* p = s.c_str();
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || std::isdigit(static_cast<unsigned char>(*p))) {
            char* end = nullptr;
            double v = std::strtod(p, &end);
            if (end == p) return false;
            if (n >= want) return false;
            out[n++] = static_cast<float>(v);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else {
            return false;
        }
    }
    return n == want;
}

} // namespace

bool Plist::parse(const std::string& xml, Value& root, std::string* error) {
    XmlReader r(xml);
    Value v;
    if (!r.parseDocument(v)) {
        if (error) *error = r.error();
        return false;
    }
    root = std::move(v);
    return true;
}

bool Plist::readFile(const std::string& name, ValueMap& out, std::string* error) {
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
    if (!parse(text, root, &err)) {
        if (error) *error = err;
        return false;
    }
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
    if (!readFile(name, out, &err)) serviceLog("PLIST: %s: %s\n", name.c_str(), err.c_str());
    return out;
}

bool Plist::parsePoint(const std::string& s, Vec2& out) {
    float v[2];
    if (!numbersOf(s, v, 2)) {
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
    parsePoint(s, p);
    return p;
}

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
