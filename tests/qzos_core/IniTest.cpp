// INI configuration: parsing rules and their exact messages, the cache and getters over real resource
// files (plain and enciphered), the start-up check, the dump and value escaping.
#include "TestSupport.h"

#include "qzos/core/QZCipher.h"
#include "qzos/core/QZCompress.h"
#include "qzos/core/QZIni.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using qztest::gbk;

// Feeds INI text to the parser, the cached getters, the start-up scan and the dump, and values to
// the escaping functions, then compares both the results and the message boxes shown. Parser tests
// pass strings directly. Cache tests first write files below the resource directory and then read
// them through getters, which keep a loaded file until it is reloaded. Boxes pile up until
// takeBoxes() collects them, so a step that is expected to complain must be drained before the
// next one is checked.
class IniParse : public qztest::ResourceTest {};
class IniCache : public qztest::ResourceTest {
protected:
    // Puts the file in place as the cipher's bytes, so the getters have to decipher it. The string
    // is built from the iterator range because cipher output may hold zero bytes.
    void writeEncoded(const std::string& name, const std::string& text)
    {
        std::vector<uint8_t> packed = qz_cipherEncryptC(text.data(), text.size());
        res.write(name, std::string(packed.begin(), packed.end()));
    }
};
class IniInit : public qztest::ResourceTest {};
class IniDump : public qztest::ResourceTest {};

} // namespace

// A successful parse holds the default section "" even when the text has no entry. A failed one
// gives an empty map, dropping what was read before the bad line: "a=1\n[]\nb=2\n" loses a=1 too.
TEST_F(IniParse, RulesAndTheirMessages)
{
    // In want, {} stands for failure and {{"", {}}} for a valid file without entries; the two must
    // not be mixed up. The box texts quote the line untrimmed, so "novalue\r\n" is reported with
    // its CR and "[open  " with its blanks.
    struct Case {
        const char* name;
        std::string text;
        QZIniFile want;
        std::string box; // "title|text" in UTF-8, or empty
    } cases[] = {
        {"byte-order mark on line 1 is dropped", "\xEF\xBB\xBF" "a=1\n", {{"", {{"a", "1"}}}}, ""},
        {"a mark on a later line is part of it", "x=1\n\xEF\xBB\xBF" "a=1", {{"", {{"x", "1"}, {"\xEF\xBB\xBF" "a", "1"}}}}, ""},
        {"first = splits", "a = 1 = 2\n", {{"", {{"a", "1 = 2"}}}}, ""},
        {"empty value", "k=\n", {{"", {{"k", ""}}}}, ""},
        {"comments only at line start", "  ; c\n# c\nb=2 ; kept\n", {{"", {{"b", "2 ; kept"}}}}, ""},
        {"header keeps inner spaces", "[ sec one ]\nx=1\n", {{"", {}}, {" sec one ", {{"x", "1"}}}}, ""},
        {"sections reopen and merge", "[s]\na=1\n[t]\n[s]\nb=2\n", {{"", {}}, {"s", {{"a", "1"}, {"b", "2"}}}, {"t", {}}}, ""},
        {"CR LF lines and blanks trimmed", "a=1\r\n\r\n[s]\r\n\tk = v v \t\r\n", {{"", {{"a", "1"}}}, {"s", {{"k", "v v"}}}}, ""},
        {"empty file has the default section", "", {{"", {}}}, ""},
        {"comment-only file too", "; nothing\n", {{"", {}}}, ""},
        {"[] empties the file", "a=1\n[]\nb=2\n", {}, "非法INI格式|非法INI格式, 文件：t.ini, 行：2，内容：\"[]\""},
        {"unclosed header", "[open  \n", {}, "非法INI格式|非法INI格式, 文件：t.ini, 行：1，内容：\"[open  \""},
        {"line without =", "a=1\nnovalue\r\n", {}, "非法INI格式|非法INI格式, 文件：t.ini, 行：2，内容：\"novalue\r\""},
        {"empty key", "a=1\n = 3\n", {}, "不合法INI格式|不合法INI格式, line(2)=\" = 3\""},
        {"duplicate key across a reopened section", "[s]\na=1\n[t]\n[s]\n a =2\n", {},
         "重复键key|重复键key, section=s, key=a, line(5)=\" a =2\""},
        {"duplicate in the default section", "a=1\na=1\n", {}, "重复键key|重复键key, section=, key=a, line(2)=\"a=1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qz_iniParse(c.text, "t.ini"), c.want);
        // Collected for every row, so that a box from one case can't be counted against the next.
        std::vector<std::string> boxes = takeBoxes();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // Fatal, since boxes[0] below would be out of range on an empty vector; it also ends
            // the remaining rows.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
        }
    }
}

TEST_F(IniParse, GbkKeysAndValuesAreBytes)
{
    // Section, key and value must come back as the GBK bytes that went in, with no conversion on
    // the way. Blanks around = go, the one inside the value stays.
    const std::string key = gbk("分数fnt");
    const QZIniFile parsed = qz_iniParse(gbk("[游戏]\n分数fnt = 位置 1\n"), "t.ini");
    ASSERT_TRUE(parsed.count(gbk("游戏")));
    EXPECT_EQ(parsed.at(gbk("游戏")).at(key), gbk("位置 1"));
}

TEST_F(IniCache, GettersOverAnEncipheredFile)
{
    // Numbers are read from the front of the value and the rest is ignored: 12abc gives 12, 2.5e1x
    // gives 25, abc gives 0. A value too large for an int stops at 2147483647.
    writeEncoded("g1.ini", "n=12abc\nz=abc\nneg= -7\nf=2.5e1x\nbig=99999999999\n[sec]\nx = hi\n");
    EXPECT_EQ(qz_iniInt("n", "", "g1.ini"), 12);
    EXPECT_EQ(qz_iniInt("z", "", "g1.ini"), 0);
    EXPECT_EQ(qz_iniInt("neg", "", "g1.ini"), -7);
    EXPECT_EQ(qz_iniInt("big", "", "g1.ini"), 2147483647);
    EXPECT_FLOAT_EQ(qz_iniFloat("f", "", "g1.ini"), 25.0f);
    EXPECT_FLOAT_EQ(qz_iniFloat("z", "", "g1.ini"), 0.0f);
    // The getter trims the key it is given, blanks and tabs alike, just as the parser trims keys
    // in the file.
    EXPECT_EQ(qz_iniChar(" x ", "sec", "g1.ini"), "hi");
    EXPECT_EQ(qz_iniChar("\tx", "sec", "g1.ini"), "hi");
    // Argument order is file, section, key here, the reverse of the getters.
    EXPECT_EQ(qz_iniCacheLoad("g1.ini", "sec", "x"), "hi");
    // A value that isn't a number, such as z=abc, yields 0 without a box; only failed lookups
    // complain.
    EXPECT_TRUE(takeBoxes().empty());
}

TEST_F(IniCache, FailedLookupsShowTheirMessageAndGiveEmpty)
{
    writeEncoded("g2.ini", "a=1\n[s]\nb=2\n");
    writeEncoded("bad.ini", "a=1\nbroken line\n");
    res.write("desktop.ini", "a=1\n");
    // Loads the broken file now, so its syntax message is taken here. Otherwise the first lookup
    // in the loop would show that message as well as the one for the missing section.
    qz_iniReload("bad.ini");
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"非法INI格式|非法INI格式, 文件：bad.ini, 行：2，内容：\"broken line\""});
    // Rows follow the getters' argument order. The last two show that desktop.ini is refused
    // although it exists, and that a path merely containing that name is refused too.
    struct Case {
        std::string key, section, file;
        std::string box;
    } cases[] = {
        {"nokey", "s", "g2.ini", "找不到键key|找不到键key, ini=g2.ini, section=s, key=nokey"},
        {"b", "nosec", "g2.ini", "找不到节section|找不到节section, ini=g2.ini, section=nosec"},
        {"", "s", "g2.ini", "Error|键值不合法,0长度"},
        {"x y", "", "g2.ini", "找不到键key|找不到键key, ini=g2.ini, section=, key=x y"},
        // A missing file reads as empty: its default section exists, so the key is what is missing.
        {"a", "", "missing.ini", "找不到键key|找不到键key, ini=missing.ini, section=, key=a"},
        // A file with a syntax error keeps no section at all.
        {"a", "", "bad.ini", "找不到节section|找不到节section, ini=bad.ini, section="},
        {"a", "", "desktop.ini", "取不到INI文件数据|取不到INI文件数据, file=desktop.ini"},
        {"a", "", "sub/desktop.ini.old", "取不到INI文件数据|取不到INI文件数据, file=sub/desktop.ini.old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.section + " / " + c.file);
        takeBoxes();
        // All three getters run on the same bad lookup: each returns its empty or zero value, and
        // every box shown must carry the same text.
        EXPECT_EQ(qz_iniChar(c.key, c.section, c.file), "");
        EXPECT_EQ(qz_iniInt(c.key, c.section, c.file), 0);
        EXPECT_EQ(qz_iniFloat(c.key, c.section, c.file), 0.0f);
        std::vector<std::string> boxes = takeBoxes();
        ASSERT_GE(boxes.size(), 1u);
        for (const std::string& b : boxes)
            EXPECT_EQ(b, c.box);
    }
}

TEST_F(IniCache, LoadsOnceUntilReloaded)
{
    res.write("g3.ini", "v=1\n"); // an unencrypted file still loads
    EXPECT_EQ(qz_iniInt("v", "", "g3.ini"), 1);
    // Compared only before the reload; the test doesn't rely on the reference surviving one.
    const std::string& ref = qz_iniChar("v", "", "g3.ini");
    res.write("g3.ini", "v=2\n");
    EXPECT_EQ(qz_iniInt("v", "", "g3.ini"), 1);
    EXPECT_EQ(ref, "1");
    EXPECT_TRUE(qz_iniReload("g3.ini"));
    EXPECT_EQ(qz_iniInt("v", "", "g3.ini"), 2);
    // A broken edit empties the entry on reload.
    res.write("g3.ini", "v=3\n[]\n");
    qz_iniReload("g3.ini");
    // Drops the syntax message of the reload, leaving only the lookup's own box for the check
    // below.
    takeBoxes();
    EXPECT_EQ(qz_iniInt("v", "", "g3.ini"), 0);
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"找不到节section|找不到节section, ini=g3.ini, section="});
}

TEST_F(IniCache, DefaultFileAndUtf8Getters)
{
    // The default file is written in GBK, u8.ini in UTF-8. Getters called without section and file
    // read the default section of qz.ini.
    writeEncoded("qz.ini", gbk("ini调试=0\nmoves=25\n"));
    writeEncoded("u8.ini", "分数=5\nplain=7\n");
    EXPECT_EQ(qz_iniInt("moves"), 25);
    EXPECT_EQ(qz_iniChar(gbk("ini调试")), "0");
    // The key is passed in GBK yet found in a UTF-8 file, so the U8 getters convert it before the
    // lookup.
    EXPECT_EQ(qz_iniIntU8(gbk("分数"), "", "u8.ini"), 5);
    EXPECT_FLOAT_EQ(qz_iniFloatU8("plain", "", "u8.ini"), 7.0f);
    EXPECT_EQ(qz_iniCharU8("plain", "", "u8.ini"), "7");
    EXPECT_TRUE(takeBoxes().empty());
    // The plain getter looks the GBK bytes up as they are.
    EXPECT_EQ(qz_iniInt(gbk("分数"), "", "u8.ini"), 0);
    EXPECT_EQ(takeBoxes().size(), 1u);
}

TEST_F(IniInit, ReportsTheFirstPlainIniOnceAndWalksOn)
{
    // The length 4 leaves out the terminating zero of the literal.
    std::vector<uint8_t> packed = qz_cipherEncryptC("a=1\n", 4);
    res.write("a.ini", std::string(packed.begin(), packed.end()));
    res.write("B.INI", "b=1\n");
    res.write("c.ini", "c=1\n");
    res.write("notes.txt", "plain text\n");
    // One name per line, including an empty line and a name that isn't an INI file; the scan must
    // pass over both. The list is stored compressed.
    const std::string list = "a.ini\n\nnotes.txt\nB.INI\nc.ini\n";
    const std::string z = qz_compress(list.data(), list.size());
    res.write("qzfiles.dat", z);

    // a.ini is enciphered, so B.INI is the first plain one, which also shows that the extension is
    // matched without regard to case. c.ini is plain as well but gets no box, and a second call
    // stays silent.
    qz_iniInit();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{"INI没有加密编码|INI没有加密编码, B.INI"});
    qz_iniInit();
    EXPECT_TRUE(takeBoxes().empty());
    // The plain files still load.
    EXPECT_EQ(qz_iniInt("c", "", "c.ini"), 1);
}

TEST_F(IniDump, ListsEveryCachedFileInOrder)
{
    res.write("d1.ini", "b=2\na=1\n[s]\nk=v\n");
    res.write("d2.ini", "[only]\nz=26\n");
    // These lookups bring both files into the cache; the dump covers cached files, so it needs
    // them first.
    ASSERT_EQ(qz_iniInt("a", "", "d1.ini"), 1);
    ASSERT_EQ(qz_iniInt("z", "only", "d2.ini"), 26);
    ASSERT_TRUE(qz_iniDumpToFile("dump.txt"));
    const std::string dump = save.read("dump.txt");
    const std::string file = gbk("文件-----------------------");
    const std::string sect = gbk("节------");
    // Entries come out sorted by key, a before b although the file has b first. The default
    // section is listed even when empty, as for d2.ini. A blank line closes each section and two
    // more line ends close each file.
    const std::string want = file + "d1.ini\r\n\r\n" + sect + "\r\n\r\na=1\r\nb=2\r\n\r\n" + sect + "s\r\n\r\nk=v\r\n\r\n\r\n\r\n" +
                             file + "d2.ini\r\n\r\n" + sect + "\r\n\r\n\r\n" + sect + "only\r\n\r\nz=26\r\n\r\n\r\n\r\n";
    // Searches rather than compares, so other text around the two files is allowed.
    EXPECT_NE(dump.find(want), std::string::npos) << dump;
}

TEST(NetIni, EscapesAndRestoresValues)
{
    struct Case {
        std::string text, encoded;
    } cases[] = {
        {"plain", "plain"},
        {"a=b", "a\\#b"},
        {"line1\r\nline2", "line1\\r\\nline2"},
        {"back\\slash", "back\\\\slash"},
        {"\\#", "\\\\#"}, // "#" alone is not escaped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qz_netIniEncode(c.text), c.encoded);
        EXPECT_EQ(qz_netIniDecode(c.encoded), c.text);
    }
    // Broken input is reported in the returned string itself: 1 for a backslash at the end, 2 for
    // an unknown escape such as \t.
    EXPECT_EQ(qz_netIniDecode("abc\\"), "error: qz_netDecodeForIni() 1");
    EXPECT_EQ(qz_netIniDecode("a\\tb"), "error: qz_netDecodeForIni() 2");

    // The fixed seed gives the same 200 strings on every run, with lengths from 0 to 39. The
    // alphabet is mostly characters that need escaping, plus a byte above ASCII.
    std::mt19937 gen(5);
    for (int i = 0; i < 200; ++i) {
        std::string t(gen() % 40, '\0');
        for (char& ch : t)
            ch = "ab=\\\r\n\x80#"[gen() % 8];
        const std::string e = qz_netIniEncode(t);
        EXPECT_EQ(qz_netIniDecode(e), t);
        // Encoded text must fit on one INI line and hold no = of its own.
        EXPECT_EQ(e.find_first_of("\r\n="), std::string::npos);
    }

    // CR, LF and backslash need encoding even with the flag false; = counts only when it is true.
    EXPECT_TRUE(qz_netIniNeedEncode("a\rb", false));
    EXPECT_TRUE(qz_netIniNeedEncode("a\nb", false));
    EXPECT_TRUE(qz_netIniNeedEncode("a\\b", false));
    EXPECT_FALSE(qz_netIniNeedEncode("a=b", false));
    EXPECT_TRUE(qz_netIniNeedEncode("a=b", true));
    EXPECT_FALSE(qz_netIniNeedEncode("plain", true));
}
