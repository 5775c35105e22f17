// GBK, UTF-8 and wide text conversions: every two-byte GBK code and every code point of the basic
// plane against the C library's iconv, then the odd and malformed cases one by one.
#include "TestSupport.h"

#include "qzos/core/QZText.h"

#include <gtest/gtest.h>

namespace {

std::string utf32(uint32_t cp)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(cp >> (8 * i));
    return s;
}

uint32_t fromUtf32(const std::string& s)
{
    uint32_t cp = 0;
    for (int i = 3; i >= 0; --i)
        cp = cp << 8 | static_cast<uint8_t>(s[i]);
    return cp;
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

} // namespace

TEST(GbkTable, EveryTwoByteCodeMatchesIconv)
{
    int mapped = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::wstring got = qz_gbkToWchar(code);
            const bool validTrail = trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
            std::wstring want = L"?";
            if (validTrail) {
                try {
                    std::string u = qztest::iconvConvert(code, "UTF-32LE", "CP936");
                    if (u.size() == 4) {
                        want = std::wstring(1, static_cast<wchar_t>(fromUtf32(u)));
                        ++mapped;
                    }
                } catch (const std::runtime_error&) {
                }
            }
            ASSERT_EQ(got, want) << "GBK " << hex(code);
        }
    }
    EXPECT_GT(mapped, 21000); // the whole table, not a few codes
}

TEST(GbkTable, EveryCodePointMatchesIconv)
{
    for (uint32_t cp = 1; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::string want = "?";
        if (cp == 0xF8F5) {
            want = "\xFF"; // the single byte 0xFF converts both ways
        } else {
            try {
                want = qztest::iconvConvert(utf32(cp), "CP936", "UTF-32LE");
            } catch (const std::runtime_error&) {
            }
        }
        ASSERT_EQ(qz_wcharToGbk(std::wstring(1, static_cast<wchar_t>(cp))), want) << "U+" << std::hex << cp;
    }
}

TEST(GbkText, OddCasesOfDecoding)
{
    struct Case {
        std::string gbk;
        std::wstring wide;
    } cases[] = {
        {"abc", L"abc"},
        {"\x80", L"\x20AC"},            // the single byte 0x80 is the euro sign
        {"\xFF", L"\xF8F5"},            // and 0xFF a private-use character
        {"a\xB0\xA1z", L"a\x554Az"},    // 啊
        {"\x81", L"?"},                 // a lead byte without trail
        {"\x81\x30z", L"?z"},           // a bad trail byte is consumed with its lead
        {"\x81\x7F", L"?"},
        {"\x81\xFF", L"?"},
        {"\xA2\xA0", L"?"},             // a code the code page leaves undefined
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz_gbkToWchar(c.gbk), c.wide) << hex(c.gbk);
}

TEST(GbkText, OddCasesOfEncoding)
{
    struct Case {
        std::wstring wide;
        std::string gbk;
    } cases[] = {
        {L"\x20AC", "\x80"},
        {L"\xF8F5", "\xFF"},
        {L"\x554A", "\xB0\xA1"},
        {L"\x0E01", "?"},                            // no mapping
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), "?"}, // above the basic plane
        {L"\xD800", "?"},
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz_wcharToGbk(c.wide), c.gbk) << hex(c.gbk);
}

TEST(Utf8Text, BasicPlaneMatchesIconv)
{
    std::wstring all;
    std::string all32;
    for (uint32_t cp = 1; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        all += static_cast<wchar_t>(cp);
        all32 += utf32(cp);
    }
    const std::string want = qztest::iconvConvert(all32, "UTF-8", "UTF-32LE");
    EXPECT_EQ(qz_wcharToUtf8(all), want);
    EXPECT_EQ(qz_utf8ToWchar(want), all);
}

TEST(Utf8Text, MalformedInputGivesQuestionMarks)
{
    struct Case {
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"\xC3\xA9", L"\xE9"},
        {"\xE6\xB8\xB8", L"\x6E38"},
        {"\xC3", L"?"},                   // cut short
        {"\xC3" "A", L"?A"},              // resumes at the byte after the lead
        {"\xE6" "A", L"?A"},
        {"\xE6\xB8" "A", L"?A"},          // valid second, bad third: one "?", resumes at the third
        {"\xE6\xB8", L"?"},
        {"\xED\xA0\x80", L"?"},           // a surrogate
        {"\xF0\x9F\x98\x80", L"????"},    // every byte of a four-byte form
        {"\x80\xBF" "a", L"??a"},         // stray continuation bytes
        {"\xC0\x80", L"?"},               // overlong forms are refused
        {"\xE0\x80\xAF", L"?"},
        {"\xFF" "b", L"?b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz_utf8ToWchar(c.utf8), c.wide) << hex(c.utf8);
}

TEST(Utf8Text, SurrogatesOfWideText)
{
    EXPECT_EQ(qz_wcharToUtf8(L"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(qz_wcharToUtf8(L"\xD83Dx"), "\xEF\xBF\xBDx");
    EXPECT_EQ(qz_wcharToUtf8(L"\xDE00\xD83D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(qz_wcharToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
}

TEST(GbkText, ConversionsThroughWideText)
{
    const std::string game = qztest::gbk("游戏");
    EXPECT_EQ(qz_gbkToUtf8(game), "游戏");
    EXPECT_EQ(qz_utf8ToGbk("游戏"), game);
    EXPECT_EQ(qz_gbkToUtf8("abc"), "abc");
    EXPECT_EQ(qz_utf8ToGbk("abc"), "abc");
    EXPECT_EQ(qz_gbkToUtf8(qztest::gbk("★★QZLOG输出：")), "★★QZLOG输出：");

    EXPECT_TRUE(qz_isAscii("plain text"));
    EXPECT_FALSE(qz_isAscii(game));
    EXPECT_TRUE(qz_isAscii(std::string("ab\0\x80", 4))); // the text ends at its first 0 byte
    EXPECT_TRUE(qz_isAscii(""));
}

TEST(UrlText, PercentEncodesTheUtf8Form)
{
    EXPECT_EQ(qz_wcharToUrl(L"Az09$-._!'()*"), "Az09$-._!'()*");
    EXPECT_EQ(qz_wcharToUrl(L"a b/&=~+"), "a%20b%2F%26%3D%7E%2B");
    EXPECT_EQ(qz_wcharToUrl(L"\x6E38"), "%E6%B8%B8");
    EXPECT_EQ(qz_gbkToUrl(qztest::gbk("游戏 1")), "%E6%B8%B8%E6%88%8F%201");
}
