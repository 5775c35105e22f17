// A small reader of XML property lists for the resource checks.
#include "tests/assets/PlistFile.h"

#include <cctype>
#include <cstdlib>

namespace {

// Parses a property list by recursive descent in one forward pass. parsePlist opens the plist
// element and value() reads the element inside it, calling itself for the children of a dict or an
// array. The shared cursor pos moves past what has been read and never exceeds the text's length,
// which the compare calls rely on. A failure is recorded with its offset and passed up as false or
// null.
struct Parser {
    const std::string& s;
    size_t pos = 0;
    std::string error;

    bool fail(const std::string& what)
    {
        // Later calls keep the first message, so the innermost cause survives when a caller
        // reports an error of its own.
        if (error.empty())
            error = what + " at byte " + std::to_string(pos);
        return false;
    }

    void skipSpaceAndComments()
    {
        for (;;) {
            while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
                ++pos;
            if (s.compare(pos, 5, "<?xml") == 0 || s.compare(pos, 9, "<!DOCTYPE") == 0) {
                pos = s.find('>', pos);
                // An unterminated construct moves pos to the end of the text, so the loop still
                // finishes.
                pos = pos == std::string::npos ? s.size() : pos + 1;
            } else if (s.compare(pos, 4, "<!--") == 0) {
                pos = s.find("-->", pos);
                pos = pos == std::string::npos ? s.size() : pos + 3;
            } else {
                return;
            }
        }
    }

    // Reads "<name ...>" or "<name/>"; sets selfClosing.
    bool openTag(std::string& name, bool& selfClosing)
    {
        skipSpaceAndComments();
        if (pos >= s.size() || s[pos] != '<')
            return fail("expected a tag");
        size_t end = s.find('>', pos);
        if (end == std::string::npos)
            return fail("unclosed tag");
        std::string inner = s.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        selfClosing = !inner.empty() && inner.back() == '/';
        if (selfClosing)
            inner.pop_back();
        // Attributes are cut off: plist version="1.0" gives plist. Without a blank, sp is npos and
        // substr takes the whole.
        size_t sp = inner.find_first_of(" \t\r\n");
        name = inner.substr(0, sp);
        return true;
    }

    bool textUntilClose(const std::string& name, std::string& out)
    {
        const std::string close = "</" + name + ">";
        size_t end = s.find(close, pos);
        if (end == std::string::npos)
            return fail("missing " + close);
        out = unescape(s.substr(pos, end - pos));
        pos = end + close.size();
        return true;
    }

    static std::string unescape(const std::string& t)
    {
        std::string r;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == '&') {
                static const std::pair<const char*, char> ents[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'},
                                                                    {"&quot;", '"'}, {"&apos;", '\''}};
                bool done = false;
                for (const auto& e : ents) {
                    size_t n = std::char_traits<char>::length(e.first);
                    if (t.compare(i, n, e.first) == 0) {
                        r += e.second;
                        // The loop's ++i takes the last step: "&lt;" has n = 4, so i moves by 3
                        // and then 1. Replaced text is not scanned again, so "&amp;lt;" becomes
                        // "&lt;".
                        i += n - 1;
                        done = true;
                        break;
                    }
                }
                // An unknown entity such as "&#65;" stays as written.
                if (!done)
                    r += t[i];
            } else {
                r += t[i];
            }
        }
        return r;
    }

    bool closeTag(const std::string& name)
    {
        skipSpaceAndComments();
        const std::string close = "</" + name + ">";
        if (s.compare(pos, close.size(), close) != 0)
            return fail("expected " + close);
        pos += close.size();
        return true;
    }

    bool atClose(const std::string& name)
    {
        skipSpaceAndComments();
        // The 2 counts "</", so 6 characters are compared for dict; the closing ">" is left for
        // closeTag to check.
        return s.compare(pos, name.size() + 2, "</" + name) == 0;
    }

    std::shared_ptr<PlistValue> value()
    {
        std::string tag;
        bool selfClosing = false;
        if (!openTag(tag, selfClosing))
            return nullptr;
        auto v = std::make_shared<PlistValue>();
        if (tag == "true" || tag == "false") {
            v->kind = PlistValue::Kind::Bool;
            v->flag = tag == "true";
            if (!selfClosing && !closeTag(tag))
                return nullptr;
            return v;
        }
        if (tag == "string" || tag == "integer" || tag == "real" || tag == "date" || tag == "data") {
            // A date or data element is kept as plain String text.
            v->kind = tag == "integer" ? PlistValue::Kind::Integer
                    : tag == "real"    ? PlistValue::Kind::Real
                                       : PlistValue::Kind::String;
            if (!selfClosing && !textUntilClose(tag, v->text))
                return nullptr;
            return v;
        }
        if (tag == "dict") {
            v->kind = PlistValue::Kind::Dict;
            if (selfClosing)
                return v;
            // At the end of the text atClose is false, but openTag then fails, so a missing close
            // tag cannot loop forever.
            while (!atClose("dict")) {
                std::string ktag;
                bool kSelf = false;
                if (!openTag(ktag, kSelf) || ktag != "key") {
                    // After a failed openTag the earlier message stays; this one is recorded when
                    // a readable tag is not a key.
                    fail("expected <key>");
                    return nullptr;
                }
                std::string key;
                if (!kSelf && !textUntilClose("key", key))
                    return nullptr;
                auto child = value();
                if (!child)
                    return nullptr;
                // A repeated key replaces the earlier value.
                v->dict[key] = child;
            }
            return closeTag("dict") ? v : nullptr;
        }
        if (tag == "array") {
            v->kind = PlistValue::Kind::Array;
            if (selfClosing)
                return v;
            while (!atClose("array")) {
                auto child = value();
                if (!child)
                    return nullptr;
                v->array.push_back(child);
            }
            return closeTag("array") ? v : nullptr;
        }
        fail("unknown tag <" + tag + ">");
        return nullptr;
    }
};

} // namespace

const PlistValue* PlistValue::get(const std::string& key) const
{
    if (kind != Kind::Dict)
        return nullptr;
    auto it = dict.find(key);
    // The pointer is borrowed from the dict, so the caller must keep the tree alive while using
    // it.
    return it == dict.end() ? nullptr : it->second.get();
}

double PlistValue::number() const
{
    if (kind != Kind::Integer && kind != Kind::Real)
        return 0.0;
    return std::strtod(text.c_str(), nullptr);
}

std::shared_ptr<PlistValue> parsePlist(const std::string& text, std::string& error)
{
    Parser p{text, 0, {}};
    std::string tag;
    bool selfClosing = false;
    if (!p.openTag(tag, selfClosing) || tag != "plist") {
        // A readable first tag with another name leaves p.error empty, so a message is supplied
        // here.
        error = p.error.empty() ? "no <plist> element" : p.error;
        return nullptr;
    }
    auto root = p.value();
    if (!root || !p.closeTag("plist")) {
        error = p.error;
        return nullptr;
    }
    return root;
}

bool parsePlistNumbers(const std::string& text, std::vector<double>& out)
{
    out.clear();
    std::string cleaned;
    // Braces and commas become blanks, which strtod skips: "{{1,2},{3,4}}" leaves 1, 2, 3 and 4 to
    // be read.
    for (char c : text)
        cleaned += (c == '{' || c == '}' || c == ',') ? ' ' : c;
    const char* p = cleaned.c_str();
    for (;;) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p)
            break;
        out.push_back(v);
        p = end;
    }
    // A strtod that finds no number leaves p before any trailing blanks, so they are skipped
    // before the test for leftover text. "{1,x}" stops at x and gives false, with 1 still in out.
    while (*p == ' ')
        ++p;
    return *p == '\0' && !out.empty();
}
