// Files and save blobs over the real engine services: resource and save directories, reads and
// writes, the resource walk through "qzfiles.dat" (zlib and gzip framing), and save blobs in the
// stored settings file, reopened from disk.
#include "TestSupport.h"

#include "qzos/core/QZCompress.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZSaveBlob.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

class Files : public qztest::ResourceTest {};
class ResourceWalk : public qztest::ResourceTest {
protected:
    std::vector<std::string> walk(const std::string& dir = "", const std::string& stopAt = "")
    {
        // The name is stored before the stop test, so the name that ends the walk is still in the
        // result. The default stopAt is empty and matches no listed name, which lets the walk run
        // to its end.
        std::vector<std::string> names;
        qz_osEnumResources(dir, [&](const std::string& name) {
            names.push_back(name);
            return name == stopAt;
        });
        return names;
    }
};
class SaveBlob : public qztest::ResourceTest {
protected:
    // Drops the settings singleton so the next use reads the store file from disk.
    void reopen() { eng::UserDefault::destroyInstance(); }
};

std::string gzip(const std::string& text)
{
    z_stream zs {};
    // Window bits of 15 choose the largest window, and the added 16 makes zlib write a gzip header
    // and trailer instead of its own framing.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The reserve is large enough for the whole stream, so a single deflate call with Z_FINISH
    // completes it.
    std::string out(deflateBound(&zs, static_cast<uLong>(text.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

} // namespace

TEST(FileNames, SuffixTest)
{
    // Case is ignored, but the suffix must begin with a dot and have something after it, so "png"
    // and "." match nothing. A name made of the suffix alone does match.
    struct Case {
        std::string name, suffix;
        bool match;
    } cases[] = {
        {"a.PNG", ".png", true}, {"a.png", ".PNG", true}, {"qz.ini", ".ini", true}, {".ini", ".ini", true},
        {"png", ".png", false},  {"a.png", "png", false}, {"a.png", ".", false},    {"a.pngx", ".png", false},
        {"a.png1", ".png1", true}, {"", ".p", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qz_fileIsSuffix(c.name, c.suffix), c.match) << c.name << " " << c.suffix;
}

TEST(FileNames, DataEquality)
{
    const std::vector<uint8_t> a{1, 2, 3}, b{1, 2, 3}, c{1, 2}, d{1, 2, 4};
    EXPECT_TRUE(qz_fileIsDataEquals(&a, &a));
    // Two null pointers count as equal, while null against real data does not.
    EXPECT_TRUE(qz_fileIsDataEquals(nullptr, nullptr));
    EXPECT_TRUE(qz_fileIsDataEquals(&a, &b));
    EXPECT_FALSE(qz_fileIsDataEquals(&a, &c));
    EXPECT_FALSE(qz_fileIsDataEquals(&a, &d));
    EXPECT_FALSE(qz_fileIsDataEquals(&a, nullptr));
}

TEST_F(Files, DirectoriesAndPaths)
{
    EXPECT_EQ(qz_fileGetResourceDir(), res.path());
    EXPECT_EQ(qz_fileGetSaveDir(), save.path());
    // The file name is appended directly, so the directory strings must already end with their
    // separator.
    EXPECT_EQ(qz_fileGetResourcePath("a.png"), res.path() + "a.png");
    EXPECT_EQ(qz_fileGetResourceFile("a.png"), res.path() + "a.png");
    EXPECT_EQ(qz_fileGetSavePath("d"), save.path() + "d");
    EXPECT_EQ(qz_fileGetSaveFile("d"), save.path() + "d");
}

TEST_F(Files, ReadsResourcesAndSaves)
{
    // The length is given because the text contains a zero byte, at which the constructor without
    // a length would stop.
    const std::string bytes("lev\0el\xFF", 7);
    res.write("nodesave.dat", bytes);
    res.write("关卡/说明.txt", "text");
    save.write("s.txt", "saved");
    EXPECT_EQ(qz_fileGetResourceData("nodesave.dat"), std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(qz_fileGetResourceString("nodesave.dat"), bytes);
    EXPECT_EQ(qz_fileGetResourceString(qztest::gbk("关卡/说明.txt")), "text"); // GBK name, UTF-8 on disk
    EXPECT_TRUE(qz_fileGetResourceData("missing.dat").empty());
    EXPECT_EQ(qz_fileGetResourceString("missing.dat"), "");
    EXPECT_EQ(qz_fileGetSaveString("s.txt"), "saved");
    EXPECT_EQ(qz_fileGetSaveData("s.txt").size(), 5u);
    EXPECT_TRUE(qz_fileGetSaveData("none").empty());
}

TEST_F(Files, WritesRelativeToTheSaveDirectory)
{
    EXPECT_TRUE(qz_fileWrite("w.bin", "0123456789", 10));
    EXPECT_EQ(save.read("w.bin"), "0123456789");
    EXPECT_TRUE(qz_fileWrite("w.bin", std::string("ab")));
    EXPECT_EQ(save.read("w.bin"), "ab"); // truncated
    EXPECT_TRUE(qz_fileWrite("e.bin", std::vector<uint8_t>{}));
    EXPECT_EQ(save.read("e.bin"), "");
    // An absolute path is used as it stands; only relative names are placed in the save directory.
    EXPECT_TRUE(qz_fileWrite(res.file("abs.bin"), std::vector<uint8_t>{1, 0, 2}));
    EXPECT_EQ(res.read("abs.bin"), std::string("\1\0\2", 3));
    EXPECT_FALSE(qz_fileWrite(save.file("no/such/dir/x.bin"), std::string("x")));
}

TEST_F(ResourceWalk, ListsNamesInFileOrder)
{
    // The blank line in the list is skipped and is not reported as an empty name.
    const std::string list = "b.png\n\na/x.ini\nz.wav\n";
    res.write("qzfiles.dat", qz_compress(list.data(), list.size()));
    EXPECT_EQ(walk(), (std::vector<std::string>{"b.png", "a/x.ini", "z.wav"}));
    EXPECT_EQ(walk("."), (std::vector<std::string>{"b.png", "a/x.ini", "z.wav"}));
    EXPECT_EQ(walk("", "a/x.ini"), (std::vector<std::string>{"b.png", "a/x.ini"})); // stops on true
    // Only "" and "." list anything. A subdirectory gives no names, even though the list holds
    // "a/x.ini".
    EXPECT_TRUE(walk("a").empty());

    std::vector<std::string> viaFile;
    qz_fileEnumResource([&](const std::string& n) { viaFile.push_back(n); return false; });
    EXPECT_EQ(viaFile.size(), 3u);
}

TEST_F(ResourceWalk, GzipFramingAndDamagedLists)
{
    // The last name has no newline after it and must still be reported.
    res.write("qzfiles.dat", gzip("one\ntwo"));
    EXPECT_EQ(walk(), (std::vector<std::string>{"one", "two"}));

    res.write("qzfiles.dat", "this is not compressed");
    // Earlier lines are dropped so that the count below covers this one walk. A damaged list
    // yields no names and one log line.
    platform.logs.clear();
    EXPECT_TRUE(walk().empty());
    ASSERT_EQ(platform.logs.size(), 1u);
    EXPECT_EQ(platform.logs[0].rfind("FILES: resource list qzfiles.dat is damaged", 0), 0u) << platform.logs[0];

    std::remove(res.file("qzfiles.dat").c_str());
    EXPECT_TRUE(walk().empty());
}

TEST_F(SaveBlob, RoundTripThroughTheStoredSettingsFile)
{
    uint8_t bytes[28];
    for (int i = 0; i < 28; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    qz_dataSave("_manager_data_", bytes, 28);
    // Plain base64, no line breaks, in the stored settings.
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("_manager_data_"),
              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGw==");
    // Without this the loads below could be answered from memory and would not show that the data
    // reached the disk.
    reopen();

    uint8_t exact[28] = {};
    // A buffer of exactly the data size is accepted, although it has no room for the extra 0 byte
    // that a larger one receives.
    EXPECT_EQ(qz_dataLoad("_manager_data_", exact, 28), 28);
    EXPECT_EQ(std::memcmp(exact, bytes, 28), 0);

    uint8_t roomy[40];
    std::memset(roomy, 0xEE, sizeof roomy);
    EXPECT_EQ(qz_dataLoad("_manager_data_", roomy, 40), 28);
    EXPECT_EQ(std::memcmp(roomy, bytes, 28), 0);
    EXPECT_EQ(roomy[28], 0);    // one 0 byte after the data
    EXPECT_EQ(roomy[29], 0xEE); // and nothing more

    uint8_t small[20];
    std::memset(small, 0xEE, sizeof small);
    // A blob that does not fit is refused as a whole: the result is 0 and no part of it is copied.
    EXPECT_EQ(qz_dataLoad("_manager_data_", small, 20), 0);
    EXPECT_EQ(small[0], 0xEE); // untouched
    EXPECT_EQ(small[19], 0xEE);
}

TEST_F(SaveBlob, MissingEmptyAndLargeBlobs)
{
    uint8_t buffer[8];
    // The 0xEE fill shows which bytes a load writes. For a missing key that is only the first, set
    // to 0.
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(qz_dataLoad("never", buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0xEE);

    qz_dataSave("empty", buffer, 0);
    // The default "x" would come back if the key were absent, so the empty string proves that an
    // empty blob is really stored.
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("empty", "x"), "");
    // The earlier load set this byte to 0, so the marker is put back; otherwise the check after
    // the next load would prove nothing.
    buffer[0] = 0xEE;
    EXPECT_EQ(qz_dataLoad("empty", buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);

    std::vector<uint8_t> blob(1464);
    // Because 37 is odd, every run of 256 bytes contains each value once, zero included, so a load
    // that stopped at a zero byte would be noticed.
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<uint8_t>(i * 37 + 11);
    qz_dataSave("data", blob.data(), static_cast<int>(blob.size()));
    reopen();
    std::vector<uint8_t> back(1464);
    EXPECT_EQ(qz_dataLoad("data", back.data(), 1464), 1464);
    EXPECT_EQ(back, blob);
}
