// GBK, UTF-8 and wide text conversions and URL percent-encoding.
#include "qzos/core/QZText.h"

#include "qzos/core/QZCp936Table.h"

#include <cstdint>
#include <vector>

namespace qzcp936 {

// Inverts the double-byte table into one indexed by code point, where 0 means that there is no GBK
// code. Values below 0x100 stand for single bytes, larger ones hold the lead in the high byte and
// the trail in the low one. The initialiser of the static local runs once, even when several
// threads call.
uint16_t reverseLookup(uint32_t codePoint)
{
    // Built on first use: 64 K entries, 128 KB, for the life of the process.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(0x10000, 0);
        for (uint16_t c = 1; c < 0x80; ++c)
            t[c] = c;
        // These two single bytes mirror the special cases in qz_gbkToWchar(). They are entered
        // before the loop so that its test for a free slot keeps a double-byte code from replacing
        // them.
        t[0x20AC] = 0x80;
        t[0xF8F5] = 0xFF;
        size_t index = 0;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                // The index must advance for empty entries too, to stay in step with the table:
                // 126 leads with 190 trails each, 0x7F being left out, make 23940 entries.
                uint16_t cp = kDoubleByte[index++];
                // Where several codes give the same character the lowest one wins here; the fixes
                // below then override it for the characters they list.
                if (cp != 0 && t[cp] == 0)
                    t[cp] = static_cast<uint16_t>(lead << 8 | trail);
            }
        }
        for (size_t i = 0; i < kReverseFixCount; ++i)
            t[kReverseFixes[i].codePoint] = kReverseFixes[i].code;
        return t;
    }();
    return codePoint < table.size() ? table[codePoint] : 0;
}

} // namespace qzcp936

std::wstring qz_gbkToWchar(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
        } else if (lead == 0x80) {
            out += L'\x20AC';
        } else if (lead == 0xFF) {
            out += L'\xF8F5';
        } else if (i + 1 >= n) {
            out += L'?';
        } else {
            // The trail is consumed even when it is out of range, so a bad pair such as 0x81 0x30
            // gives one question mark, not two characters.
            const unsigned char trail = static_cast<unsigned char>(text[++i]);
            uint16_t cp = 0;
            if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
                // Row of the lead plus position of the trail, less one for trails beyond the
                // skipped 0x7F. With 190 codes to a row, 0xB0 0xA1 gives 47 * 190 + 97 - 1 = 9026.
                size_t index = (lead - 0x81) * qzcp936::kTrailCount + (trail - 0x40) - (trail >= 0x80 ? 1 : 0);
                cp = qzcp936::kDoubleByte[index];
            }
            out += cp ? static_cast<wchar_t>(cp) : L'?';
        }
    }
    return out;
}

std::string qz_wcharToGbk(const std::wstring& wide)
{
    std::string out;
    out.reserve(wide.size() * 2);
    for (wchar_t w : wide) {
        const uint32_t cp = static_cast<uint32_t>(w);
        // Zero needs its own case because reverseLookup() returns 0 for a character without a
        // code, and it would come out as a question mark.
        if (cp == 0) {
            out += '\0';
            continue;
        }
        const uint16_t code = cp <= 0xFFFF ? qzcp936::reverseLookup(cp) : 0;
        if (code == 0) {
            out += '?';
        } else if (code <= 0x80 || code == 0xFF) {
            // Double-byte codes from the table start at 0x8140, so these values can only mean
            // single bytes.
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

// The first byte selects the form, and a broken sequence is skipped only up to the byte that broke
// it, which is then read as a new start: 0xE4 0x41 gives "?A".
std::wstring qz_utf8ToWchar(const std::string& text)
{
    auto isCont = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            out += static_cast<wchar_t>(b0);
            ++i;
        } else if (b0 >= 0xC0 && b0 <= 0xDF) {
            if (i + 1 < n && isCont(static_cast<unsigned char>(text[i + 1]))) {
                // 0xC1 0x81 would decode to 0x41, which fits in one byte, so it is refused.
                uint32_t cp = (b0 & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
                out += cp < 0x80 ? L'?' : static_cast<wchar_t>(cp); // overlong form
                i += 2;
            } else {
                out += L'?';
                ++i;
            }
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            if (i + 1 >= n || !isCont(static_cast<unsigned char>(text[i + 1]))) {
                out += L'?';
                ++i;
            } else if (i + 2 >= n || !isCont(static_cast<unsigned char>(text[i + 2]))) {
                out += L'?';
                // Lead and valid continuation go together as one bad character; 0xE4 0xB8 0x41
                // also gives "?A".
                i += 2;
            } else {
                // 0xE4 0xB8 0xAD gives 0x4000 | 0xE00 | 0x2D = 0x4E2D.
                uint32_t cp = (b0 & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                              (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
                bool bad = cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF); // overlong or surrogate
                out += bad ? L'?' : static_cast<wchar_t>(cp);
                i += 3;
            }
        } else {
            // A stray continuation byte, or any byte of a four-byte (or longer) form.
            out += L'?';
            // Advancing by one byte turns a four-byte character into four question marks.
            ++i;
        }
    }
    return out;
}

std::string qz_wcharToUtf8(const std::wstring& wide)
{
    std::string out;
    out.reserve(wide.size() * 3);
    auto put3 = [&out](uint32_t cp) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    };
    auto put4 = [&out](uint32_t cp) {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    };
    const size_t n = wide.size();
    for (size_t i = 0; i < n; ++i) {
        // A negative value of a signed wchar_t becomes a huge one here and ends in the last branch
        // as U+FFFD.
        const uint32_t cp = static_cast<uint32_t>(wide[i]);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && static_cast<uint32_t>(wide[i + 1]) >= 0xDC00 &&
                   static_cast<uint32_t>(wide[i + 1]) <= 0xDFFF) {
            const uint32_t low = static_cast<uint32_t>(wide[++i]);
            // Pairs are joined whatever the width of wchar_t: 0xD83D 0xDE00 gives 0x10000 + 0xF400
            // + 0x200 = 0x1F600.
            put4(0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Half a pair has no valid UTF-8 form, so the replacement character takes its place.
            put3(0xFFFD);
        } else if (cp <= 0xFFFF) {
            put3(cp);
        } else if (cp <= 0x10FFFF) {
            put4(cp);
        } else {
            put3(0xFFFD);
        }
    }
    return out;
}

bool qz_isAscii(const char* text)
{
    // Read as unsigned, because with a signed char no byte would ever compare as 0x80 or above.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= 0x80)
            return false;
    }
    return true;
}

bool qz_isAscii(const std::string& text)
{
    return qz_isAscii(text.c_str());
}

std::string qz_gbkToUtf8(const std::string& text)
{
    return qz_isAscii(text) ? text : qz_wcharToUtf8(qz_gbkToWchar(text));
}

std::string qz_utf8ToGbk(const std::string& text)
{
    // ASCII bytes are the same in both encodings; the shortcut also avoids building the reverse
    // table for such text.
    return qz_isAscii(text) ? text : qz_wcharToGbk(qz_utf8ToWchar(text));
}

std::string qz_wcharToUrl(const std::wstring& wide)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::string utf8 = qz_wcharToUtf8(wide);
    std::string out;
    out.reserve(utf8.size() * 3);
    // Unsigned bytes keep c >> 4 within 0 to 15, the range of `hex`. U+00E9 is 0xC3 0xA9 in UTF-8
    // and becomes "%C3%A9".
    for (unsigned char c : utf8) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        switch (c) {
        case '$': case '-': case '.': case '_': case '!': case '\'': case '(': case ')': case '*':
            keep = true;
            break;
        default:
            break;
        }
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string qz_gbkToUrl(const std::string& text)
{
    // A bad GBK character has turned into a question mark by the time it is encoded, and shows up
    // as "%3F".
    return qz_wcharToUrl(qz_gbkToWchar(text));
}
