// Stored user settings against stores that are no file, are far too large, or are held by another
// copy of the game: every case loads at once, keeps what is there, and the game plays on.
#include "engine/services/FileSyscalls.h"
#include "engine/services/UserDefault.h"

#include "SettingsStoreFiles.h"
#include "TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using eng::UserDefault;
using testutil::exists;
using testutil::slurp;
using testutil::spit;
using testutil::Values;

void makeSparse(const std::string& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// A store of generation 2 ({"level": "2"}) with its backup of generation 1 ({"level": "1"}).
void writeTwoGenerations(const std::string& store) {
    UserDefault::destroyInstance();
    UserDefault::setStorePath(store);
    UserDefault* ud = UserDefault::getInstance();
    ud->setStringForKey("level", "1");
    ASSERT_TRUE(ud->flush());
    ud->setStringForKey("level", "2");
    ASSERT_TRUE(ud->flush());
    UserDefault::destroyInstance();
}

std::string randomBytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (char& c : s) c = char((x = x * 1664525u + 1013904223u) >> 24);
    return s;
}

enum class Kind { Regular, Directory, Fifo, Symlink, Missing };

Kind kindOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return Kind::Missing;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    if (S_ISFIFO(st.st_mode)) return Kind::Fifo;
    if (S_ISLNK(st.st_mode)) return Kind::Symlink;
    return Kind::Regular;
}

// Each damaged store with its outcome: what loads, what the damaged files became, and that the game
// then saves normally. Every load runs under an alarm: a store that blocks fails the test instead
// of hanging it.
TEST(UserDefaultDamage, EveryDamagedStoreLoadsAtOnceAndIsKept) {
    using Spoil = void (*)(const std::string& store, const std::string& backup);
    const struct Case {
        const char* name;
        Spoil spoil;
        UserDefault::LoadSource source;
        const char* level;   // what loads ("" = nothing)
        Kind storeAside;     // what "<store>.damaged-1" is afterwards
        Kind backupAside;    // what "<store>.bak.damaged-1" is afterwards
    } cases[] = {
        {"truncated", [](const std::string& s, const std::string&) { spit(s, slurp(s).substr(0, 40)); },
         UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"empty", [](const std::string& s, const std::string&) { spit(s, ""); },
         UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"random bytes", [](const std::string& s, const std::string&) { spit(s, randomBytes(3000)); },
         UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"flipped bits", [](const std::string& s, const std::string&) {
             std::string b = slurp(s);
             for (size_t i = 7; i < b.size(); i += 29) b[i] ^= 0x04;
             spit(s, b);
         }, UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"wrong checksum", [](const std::string& s, const std::string&) {
             std::string b = slurp(s);
             const size_t at = b.rfind("crc32 ") + 6;
             b[at] = b[at] == '0' ? '1' : '0';
             spit(s, b);
         }, UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"directory in its place", [](const std::string& s, const std::string&) {
             ::unlink(s.c_str());
             ::mkdir(s.c_str(), 0700);
             spit(s + "/inside", "x");
         }, UserDefault::LoadSource::Backup, "1", Kind::Directory, Kind::Missing},
        {"FIFO", [](const std::string& s, const std::string&) {
             ::unlink(s.c_str());
             ::mkfifo(s.c_str(), 0600);
         }, UserDefault::LoadSource::Backup, "1", Kind::Fifo, Kind::Missing},
        {"symlink to a device", [](const std::string& s, const std::string&) {
             ::unlink(s.c_str());
             ASSERT_EQ(::symlink("/dev/zero", s.c_str()), 0);
         }, UserDefault::LoadSource::Backup, "1", Kind::Symlink, Kind::Missing},
        {"huge: 64 GiB sparse", [](const std::string& s, const std::string&) { makeSparse(s, off_t(64) << 30); },
         UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"large: 1 GiB", [](const std::string& s, const std::string&) { makeSparse(s, off_t(1) << 30); },
         UserDefault::LoadSource::Backup, "1", Kind::Regular, Kind::Missing},
        {"backup only", [](const std::string& s, const std::string&) { ::unlink(s.c_str()); },
         UserDefault::LoadSource::Backup, "1", Kind::Missing, Kind::Missing},
        {"both damaged", [](const std::string& s, const std::string& b) {
             spit(s, randomBytes(500));
             ::unlink(b.c_str());
             ::mkfifo(b.c_str(), 0600);
         }, UserDefault::LoadSource::Empty, "", Kind::Regular, Kind::Fifo},
        {"store damaged, backup huge", [](const std::string& s, const std::string& b) {
             spit(s, "");
             makeSparse(b, off_t(64) << 30);
         }, UserDefault::LoadSource::Empty, "", Kind::Regular, Kind::Regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir;
        const std::string store = dir.file("UserDefault.store"), backup = store + ".bak";
        writeTwoGenerations(store);
        c.spoil(store, backup);

        ::alarm(20);
        ::testing::internal::CaptureStderr();
        UserDefault::setStorePath(store);
        UserDefault* ud = UserDefault::getInstance();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ::alarm(0);
        EXPECT_EQ(ud->loadSource(), c.source) << log;
        EXPECT_EQ(ud->getStringForKey("level"), c.level);
        EXPECT_NE(log.find("SETTINGS: "), std::string::npos) << "a log line says what happened";
        EXPECT_EQ(kindOf(store + ".damaged-1"), c.storeAside) << log;
        EXPECT_EQ(kindOf(backup + ".damaged-1"), c.backupAside) << log;

        // Playing on: the next save writes a good store.
        ud->setStringForKey("level", "7");
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(ud->flush());
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(testutil::readStoreFile(store), (Values{{"level", "7"}}));
        UserDefault::destroyInstance();
    }
    UserDefault::setStorePath("");
}

// No permission to read the store. File modes do not bind root (and tests may run as root), so the
// refusal comes from the system call table, as the kernel would give it.
TEST(UserDefaultDamage, UnreadableStoreIsSetAsideAndTheBackupIsUsed) {
    testutil::TempDir dir;
    static std::string s_store;
    s_store = dir.file("UserDefault.store");
    writeTwoGenerations(s_store);
    eng::fileSyscalls().open = [](const char* path, int flags, mode_t mode) {
        if (s_store == path && !(flags & (O_WRONLY | O_RDWR))) {
            errno = EACCES;
            return -1;
        }
        return eng::systemFileSyscalls().open(path, flags, mode);
    };
    ::testing::internal::CaptureStderr();
    UserDefault::setStorePath(s_store);
    UserDefault* ud = UserDefault::getInstance();
    const std::string log = ::testing::internal::GetCapturedStderr();
    eng::resetFileSyscalls();
    EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Backup);
    EXPECT_EQ(ud->getStringForKey("level"), "1");
    EXPECT_NE(log.find("Permission denied"), std::string::npos) << log;
    EXPECT_EQ(testutil::readStoreFile(s_store + ".damaged-1"), (Values{{"level", "2"}})) << "kept whole";
    UserDefault::destroyInstance();
    UserDefault::setStorePath("");
}

// A second copy of the game on the same folder: it reads the settings, never writes, renames or
// removes anything there, and says so once. When the first copy is gone, the folder is free.
TEST(UserDefaultLock, SecondCopyPlaysWithoutSavingAndTouchesNothing) {
    testutil::TempDir dir;
    const std::string store = dir.file("UserDefault.store");
    writeTwoGenerations(store);
    const std::string before = slurp(store);
    spit(store + ".tmp-999999-1", "the first copy's write in progress");

    // The first copy, as another process would hold it: its own open file on the lock.
    const int other = ::open((store + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    ::testing::internal::CaptureStderr();
    UserDefault::setStorePath(store);
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_FALSE(ud->ownsStore());
    EXPECT_EQ(ud->getStringForKey("level"), "2") << "the settings are read";
    for (int i = 0; i < 5; ++i) {
        ud->setIntegerForKey("n", i);
        EXPECT_FALSE(ud->flush());
    }
    EXPECT_FALSE(ud->flushNow());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("another copy of the game is using"), std::string::npos) << log;
    size_t lines = 0;
    for (char ch : log) lines += ch == '\n';
    EXPECT_EQ(lines, 2u) << "once at start, once at the first refused save:\n" << log;
    EXPECT_EQ(slurp(store), before);
    EXPECT_TRUE(exists(store + ".tmp-999999-1")) << "another copy's temporary file stays";
    UserDefault::destroyInstance();

    // The same with a damaged store: the second copy reads the backup but sets nothing aside.
    spit(store, "damaged");
    ::testing::internal::CaptureStderr();
    ud = UserDefault::getInstance();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ud->getStringForKey("level"), "1");
    EXPECT_EQ(slurp(store), "damaged");
    EXPECT_FALSE(exists(store + ".damaged-1"));
    UserDefault::destroyInstance();

    ::close(other);  // the first copy ends
    ::testing::internal::CaptureStderr();
    ud = UserDefault::getInstance();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ud->ownsStore());
    EXPECT_TRUE(exists(store + ".damaged-1"));
    EXPECT_FALSE(exists(store + ".tmp-999999-1")) << "left-overs are cleared by the owner";
    ud->setStringForKey("level", "3");
    EXPECT_TRUE(ud->flush());
    EXPECT_EQ(testutil::readStoreFile(store), (Values{{"level", "3"}}));
    UserDefault::destroyInstance();
    UserDefault::setStorePath("");
}

// Two flushes in one process, and flushes of two processes one after the other, never share a
// temporary name (a shared one let one writer rename the other's half-written file into place).
TEST(UserDefaultLock, TemporaryNamesAreUnique) {
    testutil::TempDir dir;
    const std::string path = dir.file("x");
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) names.insert(eng::DurableFile::newTempPathFor(path));
    EXPECT_EQ(names.size(), 100u);
    for (const std::string& n : names) EXPECT_EQ(n.rfind(eng::DurableFile::tempPrefixFor(path) + "-", 0), 0u) << n;
    const std::string mine = *names.begin();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string theirs = eng::DurableFile::newTempPathFor(path);
        const bool clash = names.count(theirs) > 0;
        ::_exit(::write(fds[1], &clash, 1) == 1 ? 0 : 1);
    }
    bool clash = true;
    ASSERT_EQ(::read(fds[0], &clash, 1), 1);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_FALSE(clash) << "a child process made one of the parent's names, e.g. " << mine;
}

} // namespace
