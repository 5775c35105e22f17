// The packing tool end to end: what qzpack writes, the framework reads (enciphered INI files, the
// resource list), and its output is the same bytes on every run.
#include "TestSupport.h"

#include "qzos/core/QZBase64.h"
#include "qzos/core/QZCipher.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZIni.h"

#include <gtest/gtest.h>

namespace {

// Runs the qzpack executable as a separate process and checks its exit status, its output and the
// files it writes. Input and results live in the save and resource directories, so what the tool
// packs can be read back at once by the framework's own INI, resource list and Base64 functions.
class Qzpack : public qztest::ResourceTest {
protected:
    // Returns the exit status and, if out is given, fills it with what the tool printed. Arguments
    // form one shell string, so paths must go through q(). Each run overwrites err.txt, so
    // errors() tells only about the latest one.
    int qzpack(const std::string& args, std::string* out = nullptr)
    {
        return qztest::run(std::string(QZPACK_EXE) + " " + args + " 2>" + qztest::shellQuote(save.file("err.txt")), out);
    }
    std::string q(const std::string& s) { return qztest::shellQuote(s); }
    std::string errors() { return save.read("err.txt"); }
};

} // namespace

TEST_F(Qzpack, EncodedIniIsReadByTheFramework)
{
    const std::string text = qztest::gbk("[游戏]\n分数fnt=12\n");
    save.write("plain.ini", text);
    ASSERT_EQ(qzpack("encode " + q(save.file("plain.ini")) + " " + q(res.file("pack.ini"))), 0) << errors();
    const std::string packed = res.read("pack.ini");
    // The tool must write exactly the bytes the library's cipher gives for the same text.
    EXPECT_EQ(packed, [&] {
        std::vector<uint8_t> v = qz_cipherEncryptC(text.data(), text.size());
        return std::string(v.begin(), v.end());
    }());
    EXPECT_EQ(qz_iniInt(qztest::gbk("分数fnt"), qztest::gbk("游戏"), "pack.ini"), 12);

    // Already enciphered input is refused; decode gives the text back.
    EXPECT_EQ(qzpack("encode " + q(res.file("pack.ini")) + " " + q(save.file("twice.ini"))), 1);
    EXPECT_NE(errors().find("pack.ini"), std::string::npos);
    ASSERT_EQ(qzpack("decode " + q(res.file("pack.ini")) + " " + q(save.file("back.ini"))), 0) << errors();
    EXPECT_EQ(save.read("back.ini"), text);
    // Decoding a plain file is refused as well, with status 1.
    EXPECT_EQ(qzpack("decode " + q(save.file("plain.ini")) + " " + q(save.file("x"))), 1);
}

TEST_F(Qzpack, ResourceListIsSortedRelativeAndDeterministic)
{
    for (const char* name : {"b.png", "a/x.ini", "a/B.txt", "z/deep/c.wav", "fonts/e-32.fnt"})
        res.write(name, "x");
    // Lies inside the directory being listed, yet must not show up in the new list.
    res.write("qzfiles.dat", "stale list");
    ASSERT_EQ(qzpack("list " + q(res.path()) + " " + q(res.file("qzfiles.dat"))), 0) << errors();
    std::vector<std::string> names;
    // Returning false lets the enumeration go on to the next name.
    qz_fileEnumResource([&](const std::string& n) { names.push_back(n); return false; });
    EXPECT_EQ(names, (std::vector<std::string>{"a/B.txt", "a/x.ini", "b.png", "fonts/e-32.fnt", "z/deep/c.wav"}));

    const std::string first = res.read("qzfiles.dat");
    ASSERT_EQ(qzpack("list " + q(res.path()) + " " + q(res.file("qzfiles.dat"))), 0);
    EXPECT_EQ(res.read("qzfiles.dat"), first);
    // With the output elsewhere, the existing qzfiles.dat is still left out, so the exclusion
    // doesn't depend on it being the output file.
    ASSERT_EQ(qzpack("list " + q(res.path()) + " " + q(save.file("elsewhere.dat"))), 0);
    EXPECT_EQ(save.read("elsewhere.dat"), first);

    std::string shown;
    ASSERT_EQ(qzpack("show-list " + q(res.file("qzfiles.dat")), &shown), 0);
    EXPECT_EQ(shown, "a/B.txt\na/x.ini\nb.png\nfonts/e-32.fnt\nz/deep/c.wav\n");
}

TEST_F(Qzpack, OffsetStringsAndBadCommandLines)
{
    std::string v1, v2;
    ASSERT_EQ(qzpack("string v1 " + q("ca-app-pub-1234/5678"), &v1), 0);
    ASSERT_EQ(qzpack("string v2 " + q("https://example.invalid/x"), &v2), 0);
    // The tool ends its output with a line end, which is cut off before decoding. v1 and v2 each
    // have their own decoder.
    EXPECT_EQ(qz_base64DecodeString(v1.substr(0, v1.size() - 1)), "ca-app-pub-1234/5678");
    EXPECT_EQ(qz_base64DecodeV2String(v2.substr(0, v2.size() - 1)), "https://example.invalid/x");

    // Status 2 means a wrong command line, 1 a command that failed on its files.
    EXPECT_EQ(qzpack(""), 2);
    EXPECT_EQ(qzpack("encode onlyone"), 2);
    EXPECT_EQ(qzpack("string v3 x"), 2);
    EXPECT_EQ(qzpack("encode " + q(save.file("missing.ini")) + " " + q(save.file("o"))), 1);
    EXPECT_NE(errors().find("missing.ini"), std::string::npos);
    EXPECT_EQ(qzpack("list " + q(save.file("nodir")) + " " + q(save.file("o"))), 1);
    // Both failing runs above name this output, so one check shows that neither left a file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(save.file("o")));
}
