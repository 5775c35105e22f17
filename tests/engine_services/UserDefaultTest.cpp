// Stored user settings: the file format, typed values, and loading when files are damaged or missing.
#include "engine/services/UserDefault.h"

#include "SettingsStoreFiles.h"
#include "TempDir.h"
#include "engine/services/FileUtils.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using eng::SettingsCodec;
using eng::UserDefault;
using testutil::exists;
using testutil::slurp;
using testutil::spit;
using testutil::Values;

// One byte of each value from 0 to 255, in order, so NUL, line breaks, '=', '%' and bytes above
// 0x7F all occur. The loop counter is an int because an unsigned char could never reach 256 and
// the loop would not end.
std::string allBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

TEST(SettingsCodec, AnyBytesRoundTripInKeysAndValues) {
    // The entries cover an empty key, an empty value, the separator and escape characters inside a
    // key, and a 70000-byte value, longer than 64 KiB. The one-byte NUL key needs its explicit
    // length, since a string built from the bare literal would stop at the NUL and come out empty.
    Values values{{"plain", "AAEC+/=="},
                  {allBytes(), allBytes()},
                  {"", "empty key"},
                  {"empty value", ""},
                  {"line\nbreak=and%percent", "a=b\r\n%41\x00z"},
                  {std::string("\x00", 1), std::string(70000, '\xff')}};
    std::string bytes = SettingsCodec::encode(values, 42);
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {  // only the line ends are raw control bytes
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "raw byte " << int(c) << " at " << i;
    }
    Values back;
    // Starts at a value other than 42, so the check below passes only if decode read the number
    // out of the bytes.
    uint64_t generation = 0;
    std::string error;
    ASSERT_TRUE(SettingsCodec::decode(bytes, back, generation, error)) << error;
    EXPECT_EQ(back, values);
    EXPECT_EQ(generation, 42u);
}

// Most cases spoil one valid encoding in a single way. Besides returning false, decode must give a
// reason and leave both output arguments as they were.
TEST(SettingsCodec, EveryKindOfDamageIsRecognised) {
    const std::string good = SettingsCodec::encode({{"data", "AAECAwQ="}, {"sound", "true"}, {"n", "12"}}, 7);
    std::string flipped = good;
    // Works because these letters are written unescaped, so the text can be found in the encoding.
    // A becomes B, which is still an allowed character, so the line stays well formed and only its
    // content is wrong.
    flipped[good.find("AAEC")] = 'B';
    std::string recounted = good;
    // Nine characters replace nine, so the length stays the same and the three entries now stand
    // against a count of four.
    recounted.replace(recounted.find("entries 3"), 9, "entries 4");
    std::string noNewline = good.substr(0, good.size() - 1);
    std::string badEscape = SettingsCodec::encode({{"k", "v"}}, 1);
    const struct { const char* name; std::string bytes; } cases[] = {
        {"empty", ""},
        {"truncated in the middle", good.substr(0, good.size() / 2)},
        {"last line cut", noNewline},
        {"one byte changed", flipped},
        {"count changed", recounted},
        {"junk appended", good + "x=y\n"},
        {"zero filled", std::string(good.size(), '\0')},
        {"other format", "[settings]\ndata=1\n"},
        {"two stores glued", good + good},
    };
    for (const auto& c : cases) {
        // Marker contents: a failed decode that cleared or partly filled its outputs would change
        // the single entry or the 99.
        Values values{{"untouched", "yes"}};
        uint64_t generation = 99;
        std::string error;
        EXPECT_FALSE(SettingsCodec::decode(c.bytes, values, generation, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(values.size(), 1u) << c.name;
        EXPECT_EQ(generation, 99u) << c.name;
    }
    std::string raw;
    // In turn: an escape cut short, digits that are not hex, an escape refused although 4 and a
    // are both hex digits, and a raw '=' and a raw tab, which may appear only escaped.
    for (const char* bad : {"%4", "%zz", "%4a", "a=b", "tab\there"}) EXPECT_FALSE(SettingsCodec::unescape(bad, raw)) << bad;
}

// UserDefault is one instance per process, so each test starts and ends by dropping it and works
// on a store in its own directory. A changed path takes effect when the next getInstance creates
// the instance.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefault::destroyInstance();
        UserDefault::setStorePath(m_dir.file("UserDefault.store"));
    }
    // Runs before m_dir is destroyed, so no instance outlives the directory it works in. The empty
    // path brings back the default location for whatever test follows.
    void TearDown() override {
        UserDefault::destroyInstance();
        UserDefault::setStorePath("");
    }
    // Forces a real load from disk, where getInstance alone would hand back the live instance with
    // its values in memory. Pointers taken earlier must be replaced by the returned one.
    UserDefault* reopen() {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }
    std::string store() const { return m_dir.file("UserDefault.store"); }
    std::string backup() const { return store() + ".bak"; }

    // Two flushes: the store holds {"level": "2"}, the backup the generation before, {"level": "1"}.
    void writeTwoGenerations() {
        // The instance is still alive on return, so a caller that wants the files read again has
        // to destroy or reopen it first.
        UserDefault* ud = UserDefault::getInstance();
        ud->setStringForKey("level", "1");
        ASSERT_TRUE(ud->flush());
        ud->setStringForKey("level", "2");
        ASSERT_TRUE(ud->flush());
        ASSERT_EQ(testutil::readStoreFile(store()), (Values{{"level", "2"}}));
        ASSERT_EQ(testutil::readStoreFile(backup()), (Values{{"level", "1"}}));
    }
    testutil::TempDir m_dir;
};

TEST_F(UserDefaultTest, TypedValuesSurviveAReopen) {
    UserDefault* ud = UserDefault::getInstance();
    // Fresh means that neither a store nor a backup was there; two damaged files give Empty
    // instead.
    EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Fresh);
    ud->setStringForKey("data", allBytes());
    ud->setBoolForKey("sound", true);
    ud->setBoolForKey("music", false);
    ud->setIntegerForKey("max", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating it would not be
    // an int expression.
    ud->setIntegerForKey("min", -2147483647 - 1);
    ud->setStringForKey("gone", "x");
    ud->deleteValueForKey("gone");
    ASSERT_TRUE(ud->flush());

    ud = reopen();
    EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Store);
    EXPECT_EQ(ud->getStringForKey("data"), allBytes());
    EXPECT_TRUE(ud->getBoolForKey("sound"));
    // The default is the opposite of the stored value, so a lost key would show up as true.
    EXPECT_FALSE(ud->getBoolForKey("music", true));
    EXPECT_EQ(ud->getIntegerForKey("max"), 2147483647);
    EXPECT_EQ(ud->getIntegerForKey("min"), -2147483647 - 1);
    EXPECT_EQ(ud->getStringForKey("gone", "default"), "default");
}

TEST_F(UserDefaultTest, TextThatIsNotOfTheAskedTypeGivesTheDefault) {
    UserDefault* ud = UserDefault::getInstance();
    // The numbers 2147483648 and -2147483649 lie one beyond each end of the int range and must
    // give the default, not wrap or clamp. The others have no digits, trailing text, a leading
    // space, a hex prefix or a fraction.
    const char* notNumbers[] = {"", "12x", " 5", "0x10", "2147483648", "-2147483649", "1.5"};
    for (const char* text : notNumbers) {
        ud->setStringForKey("n", text);
        EXPECT_EQ(ud->getIntegerForKey("n", -7), -7) << '"' << text << '"';
    }
    ud->setStringForKey("b", "yes");
    // Asked with both defaults, because a single call could not tell a fallback from "yes" being
    // read as true.
    EXPECT_TRUE(ud->getBoolForKey("b", true));
    EXPECT_FALSE(ud->getBoolForKey("b", false));
}

TEST_F(UserDefaultTest, FlushKeepsTheVerifiedPreviousGenerationAsBackup) {
    writeTwoGenerations();
    UserDefault* ud = UserDefault::getInstance();
    ud->setStringForKey("level", "3");
    ASSERT_TRUE(ud->flush());
    EXPECT_EQ(testutil::readStoreFile(store()), (Values{{"level", "3"}}));
    EXPECT_EQ(testutil::readStoreFile(backup()), (Values{{"level", "2"}}));
    for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Each way the store can be spoiled on disk: what loads is the backup, the spoiled file is kept
// byte for byte under a new name, and later flushes never overwrite it.
TEST_F(UserDefaultTest, DamagedStoreIsSetAsideAndTheBackupIsUsed) {
    const struct { const char* name; std::string (*spoil)(const std::string&); } cases[] = {
        {"truncated", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        {"byte flipped", [](const std::string& s) { std::string t = s; t[t.size() / 2] ^= 0x20; return t; }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"zeros", [](const std::string& s) { return std::string(s.size(), '\0'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the numbering of set-aside files starts again at 1.
        testutil::TempDir dir;
        UserDefault::destroyInstance();
        UserDefault::setStorePath(dir.file("UserDefault.store"));
        const std::string storePath = dir.file("UserDefault.store");
        UserDefault* ud = UserDefault::getInstance();
        ud->setStringForKey("level", "1");
        ASSERT_TRUE(ud->flush());
        ud->setStringForKey("level", "2");
        ASSERT_TRUE(ud->flush());

        const std::string spoiled = c.spoil(slurp(storePath));
        spit(storePath, spoiled);
        ::testing::internal::CaptureStderr();
        ud = reopen();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Backup);
        EXPECT_EQ(ud->getStringForKey("level"), "1");
        EXPECT_NE(log.find("SETTINGS: "), std::string::npos) << log;
        EXPECT_EQ(slurp(storePath + ".damaged-1"), spoiled);

        // Playing on: the store is written again from the recovered state, the set-aside file stays.
        ud->setStringForKey("level", "5");
        // The spoiled store was renamed away, so this flush has no previous store to turn into the
        // backup. The backup still holds level 1, and that is what loads after the second damage.
        ASSERT_TRUE(ud->flush());
        spit(storePath, "spoiled again");
        ::testing::internal::CaptureStderr();
        ud = reopen();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ud->getStringForKey("level"), "1");  // the backup, as the store never verified again
        EXPECT_EQ(slurp(storePath + ".damaged-1"), spoiled);
        EXPECT_EQ(slurp(storePath + ".damaged-2"), "spoiled again");
    }
}

TEST_F(UserDefaultTest, StoreSpoiledWhileRunningNeverReplacesTheBackup) {
    writeTwoGenerations();
    spit(store(), "spoiled behind our back");
    // This is the instance left alive by writeTwoGenerations, so the damage is first met by the
    // flush below and not by a load.
    UserDefault* ud = UserDefault::getInstance();  // loaded before the damage
    ud->setStringForKey("level", "3");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(ud->flush());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(testutil::readStoreFile(store()), (Values{{"level", "3"}}));
    // Level 2 existed on disk only in the spoiled store, so the backup stays at 1: it is replaced
    // only by a store that verifies.
    EXPECT_EQ(testutil::readStoreFile(backup()), (Values{{"level", "1"}}));
    EXPECT_EQ(slurp(store() + ".damaged-1"), "spoiled behind our back");
}

TEST_F(UserDefaultTest, MissingOrUnusableFilesFallBackInOrder) {
    writeTwoGenerations();
    UserDefault::destroyInstance();
    ASSERT_EQ(::unlink(store().c_str()), 0);  // lost store, backup still there
    ::testing::internal::CaptureStderr();
    UserDefault* ud = reopen();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Backup);
    EXPECT_EQ(ud->getStringForKey("level"), "1");
    EXPECT_NE(log.find("SETTINGS: "), std::string::npos);
    ASSERT_TRUE(ud->flush());  // nothing changed, but the store file is written again
    EXPECT_EQ(testutil::readStoreFile(store()), (Values{{"level", "1"}}));

    UserDefault::destroyInstance();
    spit(store(), "bad");
    spit(backup(), "bad too");
    ::testing::internal::CaptureStderr();
    ud = reopen();
    log = ::testing::internal::GetCapturedStderr();
    // With both files unusable the settings start empty, yet each file is kept under its own
    // .damaged-1 name.
    EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Empty);
    EXPECT_EQ(ud->getStringForKey("level", "none"), "none");
    EXPECT_NE(log.find("SETTINGS: "), std::string::npos);
    EXPECT_EQ(slurp(store() + ".damaged-1"), "bad");
    EXPECT_EQ(slurp(backup() + ".damaged-1"), "bad too");
}

TEST_F(UserDefaultTest, DefaultStoreLivesInTheWritableDirectory) {
    // Undoes the path from SetUp, so the location is derived from the writable directory of
    // FileUtils.
    UserDefault::setStorePath("");
    eng::FileUtils::getInstance()->setWritablePath(m_dir.file("save"));
    UserDefault* ud = reopen();
    EXPECT_EQ(ud->storePath(), m_dir.file("save/UserDefault.store"));
    ud->setBoolForKey("sound", true);
    EXPECT_TRUE(ud->flush());
    EXPECT_EQ(testutil::readStoreFile(m_dir.file("save/UserDefault.store")), (Values{{"sound", "true"}}));
    // FileUtils is shared by the whole process too, and its writable path would otherwise still
    // point into this test's directory.
    eng::FileUtils::destroyInstance();
}

} // namespace
