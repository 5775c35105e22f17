// File utilities: search path order and defaults, writable directory, whole-file reads, inflate.
#include "engine/services/FileUtils.h"

#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using eng::FileUtils;

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// caller reads the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Scoped environment variable; restores the old value.
class EnvVar {
public:
    // The old value is copied before the variable changes, since the pointer from getenv may not
    // survive setenv. A null value unsets the variable. The name is kept as a pointer, so it must
    // outlive this object; string literals do.
    EnvVar(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    // m_had tells a variable that was unset from one that was set but empty, so each goes back to
    // its own state.
    ~EnvVar() {
        if (m_had) ::setenv(m_name, m_old.c_str(), 1); else ::unsetenv(m_name);
    }
private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::destroyInstance(); }
    void TearDown() override { FileUtils::destroyInstance(); }
    testutil::TempDir m_dir;
};

TEST_F(FileUtilsTest, ResourceDirectoryComesFromEnvironmentThenExecutableFolder) {
    {
        EnvVar env("QZ_RESOURCE_DIR", m_dir.path().c_str());
        ASSERT_EQ(FileUtils::getInstance()->getSearchPaths().size(), 1u);
        EXPECT_EQ(FileUtils::getInstance()->getSearchPaths()[0], m_dir.path() + "/");
    }
    // The instance keeps the paths it found under the old environment; only a new one looks again.
    FileUtils::destroyInstance();
    EnvVar env("QZ_RESOURCE_DIR", nullptr);
    const std::string exe = FileUtils::executableDirectory();
    struct stat st;
    // The expected folder depends on where the test program was built: res beside it if that is a
    // directory, else res one level up.
    const bool besideExe = ::stat((exe + "res").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths()[0], besideExe ? exe + "res/" : exe + "../res/");
}

TEST_F(FileUtilsTest, FirstSearchPathHoldingTheFileWins) {
    ::mkdir(m_dir.file("a").c_str(), 0700);
    ::mkdir(m_dir.file("b").c_str(), 0700);
    ::mkdir(m_dir.file("b/music").c_str(), 0700);
    writeFile(m_dir.file("a/both.txt"), "from a");
    writeFile(m_dir.file("b/both.txt"), "from b");
    writeFile(m_dir.file("b/music/only.wav"), "b only");
    FileUtils* fu = FileUtils::getInstance();
    fu->setSearchPaths({m_dir.file("a"), m_dir.file("b")});

    EXPECT_EQ(fu->getStringFromFile("both.txt"), "from a");
    EXPECT_EQ(fu->fullPathForFilename("music/only.wav"), m_dir.file("b/music/only.wav"));
    EXPECT_EQ(fu->fullPathForFilename("missing.png"), "");
    EXPECT_FALSE(fu->isFileExist("missing.png"));
    EXPECT_FALSE(fu->isFileExist("music"));  // a directory is not a file
    // An absolute path comes back unchanged without a check on disk; this file was never created.
    EXPECT_EQ(fu->fullPathForFilename(m_dir.file("anything")), m_dir.file("anything"));
    EXPECT_TRUE(fu->getDataFromFile("missing.png").empty());

    // With true the path goes to the front, and b is now listed twice: b, a, b. That is the count
    // of 3 checked after the refused call.
    fu->addSearchPath(m_dir.file("b"), true);
    EXPECT_EQ(fu->getStringFromFile("both.txt"), "from b");
    fu->setSearchPaths({});  // refused: there is always a resource directory
    EXPECT_EQ(fu->getSearchPaths().size(), 3u);
}

TEST_F(FileUtilsTest, WholeFileReadAndWriteKeepEveryByte) {
    std::string bytes;
    // 300 rounds of all 256 values make 76,800 bytes, with zeros and line ends among them, so a
    // read that stops at a zero or translates newlines shows up.
    for (int round = 0; round < 300; ++round)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = m_dir.file("blob.bin");
    ASSERT_TRUE(fu->writeStringToFile(bytes, path));
    EXPECT_EQ(fu->getStringFromFile(path), bytes);
    ASSERT_TRUE(fu->writeStringToFile("short", path));  // truncates
    EXPECT_EQ(fu->getStringFromFile(path), "short");
    // A write does not create missing parent folders, unlike the writable directory.
    EXPECT_FALSE(fu->writeStringToFile("x", m_dir.file("no/such/dir/file")));
}

TEST_F(FileUtilsTest, WritableDirectoryIsCreatedOnFirstUse) {
    const std::string nested = m_dir.file("deep/er/save");
    {
        EnvVar env("QZ_SAVE_DIR", nested.c_str());
        EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), nested + "/");
        struct stat st;
        EXPECT_EQ(::stat(nested.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    FileUtils::destroyInstance();
    EnvVar noSave("QZ_SAVE_DIR", nullptr);
    // Without QZ_SAVE_DIR the data home is used with linkgame/ added, whereas QZ_SAVE_DIR is taken
    // as it is.
    EnvVar xdg("XDG_DATA_HOME", m_dir.file("xdg").c_str());
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), m_dir.file("xdg/linkgame/"));
    FileUtils::destroyInstance();
    // A relative XDG_DATA_HOME is ignored and HOME decides. This object saves the value set by the
    // one above, and destruction in reverse order brings back the original.
    EnvVar relativeXdg("XDG_DATA_HOME", "relative/ignored");
    EnvVar home("HOME", m_dir.path().c_str());
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), m_dir.file(".local/share/linkgame/"));
}

// Compresses with zlib (windowBits 15) or gzip (31) framing.
std::vector<uint8_t> deflateAs(const std::vector<uint8_t>& in, int windowBits) {
    z_stream zs{};
    // EXPECT is used here because ASSERT returns without a value and would not compile in a
    // function that returns one.
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The output must hold the whole stream, as deflate is called just once with Z_FINISH; the
    // vector is then cut to the bytes written.
    std::vector<uint8_t> out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(FileUtilsInflate, ZlibAndGzipFramingBothInflate) {
    std::vector<uint8_t> text;
    // The pattern has 15 characters, and its shift of 0, 1 or 2 changes every 7919 bytes: at i =
    // 7919 the index is 14, the newline, raised by 1.
    for (int i = 0; i < 3'000'000; ++i) text.push_back(static_cast<uint8_t>("level,map,shop\n"[i % 15] + (i / 7919) % 3));
    for (int bits : {15, 31}) {
        SCOPED_TRACE(bits);
        std::vector<uint8_t> packed = deflateAs(text, bits);
        auto out = FileUtils::inflateMemory(packed.data(), packed.size());
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, text);
    }
    std::vector<uint8_t> empty;
    // Even empty input gives a framed stream, and it inflates to an empty vector. That differs
    // from no result, which a null pointer with size 0 gives below.
    std::vector<uint8_t> packedEmpty = deflateAs(empty, 15);
    auto out = FileUtils::inflateMemory(packedEmpty.data(), packedEmpty.size());
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->empty());
}

TEST(FileUtilsInflate, DamagedTruncatedOrOversizedDataGivesNothing) {
    std::vector<uint8_t> text(200'000);
    // Takes bits 24 to 31 of the product, so neighbours differ widely: i = 1 gives 158 and i = 2
    // gives 60.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    const std::vector<uint8_t> packed = deflateAs(text, 15);

    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> flipped = packed;
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<uint8_t> badCrc = packed;
    // Here all the data inflates and only the checksum at the end disagrees.
    badCrc.back() ^= 1;  // adler-32 trailer
    std::vector<uint8_t> garbage = {'q', 'z', 'q', '!', 1, 2, 3, 4};
    for (const auto* bad : {&truncated, &flipped, &badCrc, &garbage}) {
        EXPECT_FALSE(FileUtils::inflateMemory(bad->data(), bad->size()).has_value());
    }
    EXPECT_FALSE(FileUtils::inflateMemory(nullptr, 0).has_value());
    // The limit is on the inflated size and is inclusive: 200,000 bytes fail under 100,000 and
    // pass under exactly 200,000.
    EXPECT_FALSE(FileUtils::inflateMemory(packed.data(), packed.size(), 100'000).has_value());
    EXPECT_TRUE(FileUtils::inflateMemory(packed.data(), packed.size(), 200'000).has_value());
}

} // namespace
