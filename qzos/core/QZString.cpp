// String helpers of the framework.
#include "qzos/core/QZString.h"

#include "qzos/core/QZText.h"

#include <cstdio>

// Stateless helpers that build and return new strings. Formatting runs through a fixed stack
// buffer, with the variadic qz_format() only wrapping the va_list form. The narrow and wide
// replace functions share one template, and the GBK variant first converts its arguments with
// QZText so that matching happens on whole characters.
std::string qz_vformat(const char* format, va_list args)
{
    char buffer[4096];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had, not what was stored. An n of 5000
    // therefore yields the 4095 bytes that fit before the terminator.
    return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

std::string qz_format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = qz_vformat(format, args);
    va_end(args);
    return out;
}

int qz_snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A result of `size` or more tells the caller that the text was cut.
    int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string qz_toString(const std::vector<std::string>& strings)
{
    std::string out = "{";
    for (size_t i = 0; i < strings.size(); ++i) {
        if (i)
            out += ',';
        out += strings[i];
    }
    out += '}';
    return out;
}

std::string qz_stringTrim(const std::string& text)
{
    static const char blanks[] = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // Cannot be npos, since a non-blank was found above. For "  a b\n" first is 2 and last is 4,
    // giving the three characters "a b".
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<std::string> qz_stringSplit(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty separator would be found at `start` each time without moving it, and the loop would
    // not end.
    if (separator.empty())
        return {text};
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            // The rest is a piece unless a separator ended the text.
            if (start < text.size() || pieces.empty())
                pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, at - start));
        // "a,,b," split at "," gives "a", "" and "b"; an empty text gives one empty piece.
        start = at + separator.size();
    }
    return pieces;
}

namespace {

template <class String>
String replaceAll(const String& text, const String& from, const String& to)
{
    if (from.empty())
        return text;
    String out;
    size_t start = 0;
    // The search resumes in `text` and not in `out`, so inserted text is not matched again and
    // replacing "a" by "aa" ends. "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t at; (at = text.find(from, start)) != String::npos; start = at + from.size()) {
        out.append(text, start, at - start);
        out += to;
    }
    out.append(text, start, String::npos);
    return out;
}

} // namespace

std::string qz_stringReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    return replaceAll(text, from, to);
}

std::wstring qz_stringReplaceAllW(const std::wstring& wide, const std::wstring& from, const std::wstring& to)
{
    return replaceAll(wide, from, to);
}

std::wstring qz_stringReplaceAllWA(const std::wstring& wide, const std::string& gbkFrom, const std::string& gbkTo)
{
    return replaceAll(wide, qz_gbkToWchar(gbkFrom), qz_gbkToWchar(gbkTo));
}

std::string qz_stringToLower(const std::string& text)
{
    std::string out = text;
    // ASCII only, as tolower() of the "C" locale does, whatever locale the process has set.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
