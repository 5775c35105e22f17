// JsonReader: recursive descent over the text with a depth limit.
#include "engine/core/JsonReader.h"

#include <cstdlib>
#include <stdexcept>

namespace eng {

namespace {

// Turns JSON text into a Value by recursive descent: value() looks at the next character and calls
// itself for the members of objects and arrays, and string() for keys and text. All the methods
// share one position, i, which only moves forward. An error throws from any depth through fail(),
// and readJson() turns the exception into a false result with a message. The parser refers to the
// caller's text without copying it, so that text must outlive it.
struct Parser {
    const std::string& s;
    size_t i = 0;

    [[noreturn]] void fail(const std::string& what) const
    {
        int line = 1;
        // Counts the newlines before the current position. As take() skips white space first, a
        // missing token is reported on the line of whatever stands in its place.
        for (size_t k = 0; k < i && k < s.size(); ++k) line += s[k] == '\n';
        throw std::runtime_error("line " + std::to_string(line) + ": " + what);
    }
    void space()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    bool take(char c)
    {
        space();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!take(c)) fail(std::string("'") + c + "' expected");
    }
    std::string string()
    {
        expect('"');
        std::string out;
        while (true) {
            if (i >= s.size()) fail("unterminated string");
            // Reads the text directly rather than through take(), which would swallow spaces
            // inside the string.
            const char c = s[i++];
            if (c == '"') return out;
            // Without the cast, UTF-8 bytes from 0x80 up could be negative and be refused as
            // control characters.
            if (uint8_t(c) < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) fail("unterminated string");
            const char e = s[i++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                if (i + 4 > s.size()) fail("bad \\u escape");
                const unsigned long cp = std::strtoul(s.substr(i, 4).c_str(), nullptr, 16);
                i += 4;
                // Writes the code as one, two or three bytes of UTF-8. For 00e9 the two-byte case
                // gives C3 A9.
                if (cp < 0x80) out += char(cp);
                else if (cp < 0x800) out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
                else out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
                break;
            }
            default: fail("bad escape");
            }
        }
    }
    Value value(int depth)
    {
        // The outermost value has depth 0, so a value may lie inside at most 64 containers.
        if (depth > 64) fail("nested more than 64 levels");
        space();
        if (i >= s.size()) fail("value expected");
        const char c = s[i];
        if (c == '{') {
            ++i;
            ValueMap m;
            // Empty containers are settled here, so the loop can insist on a member after each
            // comma and a trailing comma fails.
            if (take('}')) return Value(std::move(m));
            do {
                space();
                std::string key = string();
                expect(':');
                // A repeated key overwrites the earlier one, so the last value stays.
                m[key] = value(depth + 1);
            } while (take(','));
            expect('}');
            return Value(std::move(m));
        }
        if (c == '[') {
            ++i;
            ValueVector v;
            if (take(']')) return Value(std::move(v));
            do v.push_back(value(depth + 1));
            while (take(','));
            expect(']');
            return Value(std::move(v));
        }
        if (c == '"') return Value(string());
        for (const char* word : {"true", "false", "null"})
            if (s.compare(i, std::char_traits<char>::length(word), word) == 0) {
                i += std::char_traits<char>::length(word);
                return word[0] == 't' ? Value(true) : word[0] == 'f' ? Value(false) : Value();
            }
        const char* start = s.c_str() + i;
        char* end = nullptr;
        const double d = std::strtod(start, &end);
        // No characters consumed means that no number starts here; this also catches stray
        // punctuation.
        if (end == start) fail("value expected");
        i += size_t(end - start);
        return Value(d);
    }
};

} // namespace

bool readJson(const std::string& text, Value& out, std::string& error)
{
    Parser p {text};
    try {
        Value v = p.value(0);
        p.space();
        // Only white space may follow the value, so "1 2" is refused.
        if (p.i != text.size()) p.fail("text after the value");
        // Assigned only after the whole text has passed, so a failed read leaves out unchanged.
        out = std::move(v);
        return true;
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
}

} // namespace eng
