// String and time helpers.
#include "TestSupport.h"

#include "qzos/core/QZString.h"
#include "qzos/core/QZTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

// Leading and doubled separators give empty pieces, but a separator at the very end adds none:
// ",a" gives "" and "a", while "a," would give just "a". Empty text still gives one empty piece,
// so the result has at least one element in every case here.
TEST(StringSplit, PiecesBetweenSeparators)
{
    using V = std::vector<std::string>;
    struct Case {
        std::string text, separator;
        V pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "", "b"}},
        {"a,b", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {",", ",", {""}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
        {"a::", "::", {"a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz_stringSplit(c.text, c.separator), c.pieces) << '"' << c.text << '"';
}

TEST(StringHelpers, TrimReplaceJoinLower)
{
    EXPECT_EQ(qz_stringTrim(" \t\r\n a b \n\t"), "a b");
    EXPECT_EQ(qz_stringTrim(" \t "), "");
    EXPECT_EQ(qz_stringTrim("x"), "x");

    EXPECT_EQ(qz_stringReplaceAll("aaa", "a", "aa"), "aaaaaa"); // resumes after each replacement
    EXPECT_EQ(qz_stringReplaceAll("abcabc", "bc", ""), "aa");
    // The first match takes the first three characters, which leaves "b" with nothing more to
    // match.
    EXPECT_EQ(qz_stringReplaceAll("abab", "aba", "x"), "xb");
    // An empty search text leaves the input unchanged.
    EXPECT_EQ(qz_stringReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(qz_stringReplaceAllW(L"\x6E38-\x6E38", L"\x6E38", L"g"), L"g-g");
    EXPECT_EQ(qz_stringReplaceAllWA(L"\x6E38\x620F!", qztest::gbk("戏"), "x"), L"\x6E38x!");

    EXPECT_EQ(qz_toString({}), "{}");
    EXPECT_EQ(qz_toString({"a", "", "c"}), "{a,,c}");
    EXPECT_EQ(qz_stringToLower("AbC-\xC4\xD6z"), "abc-\xC4\xD6z"); // GBK bytes unchanged
}

TEST(StringHelpers, BoundedFormatting)
{
    EXPECT_EQ(qz_format("%d-%s", 42, "x"), "42-x");
    EXPECT_EQ(qz_format("%s", std::string(5000, 'q').c_str()), std::string(4095, 'q'));
    char buffer[6];
    // As with snprintf, the result is the full length of 8, while the 6-byte buffer keeps five
    // characters and the terminator.
    EXPECT_EQ(qz_snprintf(buffer, sizeof buffer, "%s", "abcdefgh"), 8);
    EXPECT_STREQ(buffer, "abcde");
}

TEST(Time, NowAndBrokenDownTime)
{
    const double now = qz_timeNowSec();
    EXPECT_NEAR(now, static_cast<double>(std::time(nullptr)), 2.0);

    const QZDateTime utc = qz_osGetDateTime(true);
    EXPECT_EQ(utc.isUtc, 1);
    // The expected fields come from the struct's own seconds, so a second ticking over between two
    // clock readings cannot break the test.
    const time_t t = static_cast<time_t>(utc.seconds);
    tm g {};
    gmtime_r(&t, &g);
    EXPECT_EQ(utc.year, g.tm_year + 1900);
    EXPECT_EQ(utc.month, g.tm_mon + 1);
    EXPECT_EQ(utc.day, g.tm_mday);
    EXPECT_EQ(utc.hour, g.tm_hour);
    EXPECT_EQ(utc.minute, g.tm_min);
    EXPECT_EQ(utc.second, g.tm_sec);
    EXPECT_GE(utc.millisecond, 0);
    EXPECT_LT(utc.millisecond, 1000);

    // Local time in a zone 8 hours east of UTC.
    const char* oldTz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv.
    const std::string saved = oldTz ? oldTz : "";
    // POSIX counts TZ offsets westward, so "CST-8" lies east of UTC and minutesWest is -480.
    setenv("TZ", "CST-8", 1);
    tzset();
    const QZDateTime local = qz_timeGetLocal(false);
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(local.isUtc, 0);
    EXPECT_EQ(local.minutesWest, -480);
    // Shifting the UTC seconds by 8 hours makes gmtime_r yield local fields, although the old zone
    // is already restored.
    const time_t lt = static_cast<time_t>(local.seconds) + 8 * 3600;
    tm l {};
    gmtime_r(&lt, &l);
    EXPECT_EQ(local.hour, l.tm_hour);
    EXPECT_EQ(local.day, l.tm_mday);
}
