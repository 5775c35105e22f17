// Stored user settings under injected I/O errors: ENOSPC and EIO on create, write, fsync, close and
// rename at every single call of a flush (for the backup and for the store), plus short writes. The
// old state must stay whole and flush() must report the failure; the next flush after the fault must
// succeed. Also: a disk that stays full is retried with back-off and logged once per change of state.
#include "engine/services/FileSyscalls.h"
#include "engine/services/UserDefault.h"

#include "SettingsStoreFiles.h"
#include "TempDir.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using eng::UserDefault;
using testutil::Values;

enum class Step { Create, Write, FsyncFile, FsyncDirectory, Close, Rename, Read };

// The one fault armed for the next flush: the `failAt`-th call of `step` fails with `err`.
struct Fault {
    Step step = Step::Write;
    int err = 0;
    int failAt = 0;
    int seen = 0;
    bool fired = false;
    size_t maxChunk = 0;  // when > 0, writes are cut to this many bytes (short writes)
} g_fault;

bool hits(Step step) {
    if (g_fault.step != step || g_fault.err == 0) return false;
    if (++g_fault.seen != g_fault.failAt) return false;
    g_fault.fired = true;
    errno = g_fault.err;
    return true;
}

// Descriptors whose close() a flush checks: the files it writes and the directory it syncs.
std::set<int> g_checkedFds;

int faultyOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) && hits(Step::Create)) return -1;
    const int fd = eng::systemFileSyscalls().open(path, flags, mode);
    if (fd >= 0 && (flags & (O_WRONLY | O_DIRECTORY))) g_checkedFds.insert(fd);
    return fd;
}

// As on Linux, a failing close() still releases the descriptor.
int faultyClose(int fd) {
    const bool checked = g_checkedFds.erase(fd) > 0;
    const int rc = eng::systemFileSyscalls().close(fd);
    if (checked && hits(Step::Close)) return -1;
    return rc;
}

ssize_t faultyWrite(int fd, const void* data, size_t size) {
    if (hits(Step::Write)) return -1;
    if (g_fault.maxChunk > 0 && size > g_fault.maxChunk) size = g_fault.maxChunk;
    return eng::systemFileSyscalls().write(fd, data, size);
}

int faultyFsync(int fd) {
    struct stat st;
    const bool dir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    if (hits(dir ? Step::FsyncDirectory : Step::FsyncFile)) return -1;
    return eng::systemFileSyscalls().fsync(fd);
}

int faultyRename(const char* from, const char* to) {
    if (hits(Step::Rename)) return -1;
    return eng::systemFileSyscalls().rename(from, to);
}

ssize_t faultyRead(int fd, void* data, size_t size) {
    if (hits(Step::Read)) return -1;
    return eng::systemFileSyscalls().read(fd, data, size);
}

void arm(Step step, int err, int failAt, size_t maxChunk = 0) {
    g_fault = Fault{step, err, failAt, 0, false, maxChunk};
    eng::FileSyscalls& sys = eng::fileSyscalls();
    sys.open = faultyOpen;
    sys.close = faultyClose;
    sys.write = faultyWrite;
    sys.fsync = faultyFsync;
    sys.rename = faultyRename;
    sys.read = faultyRead;
}

void disarm() {
    g_fault = Fault{};
    g_checkedFds.clear();
    eng::resetFileSyscalls();
}

const char* stepName(Step s) {
    switch (s) {
    case Step::Create: return "create";
    case Step::Close: return "close";
    case Step::Write: return "write";
    case Step::FsyncFile: return "fsync(file)";
    case Step::FsyncDirectory: return "fsync(directory)";
    case Step::Rename: return "rename";
    case Step::Read: return "read";
    }
    return "?";
}

class UserDefaultFault : public ::testing::Test {
protected:
    void SetUp() override {
        UserDefault::destroyInstance();
        UserDefault::setStorePath(store());
        UserDefault* ud = UserDefault::getInstance();
        ud->setStringForKey("data", std::string(600, 'o'));
        ASSERT_TRUE(ud->flush());
        ud->setStringForKey("data", std::string(900, 'O'));  // the acknowledged "old" state
        ud->setIntegerForKey("level", 12);
        ASSERT_TRUE(ud->flush());
        m_old = *testutil::readStoreFile(store());
        m_older = *testutil::readStoreFile(backup());
    }
    void TearDown() override {
        disarm();
        UserDefault::destroyInstance();
        UserDefault::setStorePath("");
    }
    std::string store() const { return m_dir.file("UserDefault.store"); }
    std::string backup() const { return store() + ".bak"; }

    testutil::TempDir m_dir;
    Values m_old, m_older;
};

// Fails the k-th call of one step for k = 1, 2, ... until a flush goes through without reaching
// it; after each failure checks the files on disk, then lets the same instance flush again.
TEST_F(UserDefaultFault, EveryFailingCallLeavesTheOldStateWhole) {
    const Step steps[] = {Step::Create, Step::Write, Step::FsyncFile, Step::FsyncDirectory, Step::Close, Step::Rename};
    for (Step step : steps) {
        for (int err : {ENOSPC, EIO}) {
            int failures = 0;
            for (int k = 1;; ++k) {
                SCOPED_TRACE(std::string(stepName(step)) + " errno " + std::to_string(err) + " call " + std::to_string(k));
                UserDefault* ud = UserDefault::getInstance();
                const std::string value = "new " + std::to_string(k) + std::string(500, 'n');
                ud->setStringForKey("data", value);
                Values wanted = m_old;
                wanted["data"] = value;

                arm(step, err, k, step == Step::Write ? 97 : 0);  // short writes: many write calls
                ::testing::internal::CaptureStderr();
                const bool ok = ud->flush();
                const std::string log = ::testing::internal::GetCapturedStderr();
                const bool fired = g_fault.fired;
                disarm();
                if (!fired) {
                    // Past the last call of this step: the flush (short writes and all) succeeds.
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(testutil::readStoreFile(store()), wanted);
                    ud->setStringForKey("data", m_old.at("data"));  // back to the old state
                    ASSERT_TRUE(ud->flush());
                    m_older = *testutil::readStoreFile(backup());
                    break;
                }
                ++failures;
                EXPECT_FALSE(ok);
                EXPECT_NE(log.find("SETTINGS: flush failed"), std::string::npos) << log;

                std::optional<Values> onDisk = testutil::readStoreFile(store());
                ASSERT_TRUE(onDisk.has_value()) << "the store file must always verify";
                if ((step == Step::FsyncDirectory || step == Step::Close) && *onDisk == wanted) {
                    // The last directory sync (and its close) comes after the rename: the new file
                    // is in place but not known to be durable, so the failure is still reported.
                    EXPECT_EQ(testutil::readStoreFile(backup()), m_old);
                } else {
                    EXPECT_EQ(*onDisk, m_old);
                    std::optional<Values> bak = testutil::readStoreFile(backup());
                    ASSERT_TRUE(bak.has_value());
                    EXPECT_TRUE(*bak == m_old || *bak == m_older);
                }
                for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
                    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
                        << "temporary file left behind: " << e.path();

                // The instance keeps its unsaved state and the next attempt stores it.
                EXPECT_TRUE(ud->hasUnsavedChanges());
                EXPECT_FALSE(ud->flush()) << "inside the back-off nothing is tried";
                ASSERT_TRUE(ud->flushNow());
                EXPECT_EQ(testutil::readStoreFile(store()), wanted);
                // A fresh process sees the same.
                UserDefault::destroyInstance();
                EXPECT_EQ(UserDefault::getInstance()->getStringForKey("data"), value);
                ud = UserDefault::getInstance();
                ud->setStringForKey("data", m_old.at("data"));
                ASSERT_TRUE(ud->flush());
                m_older = *testutil::readStoreFile(backup());
            }
            // Each step happens for the backup and for the store, and writes are cut short many
            // times over, so every step must have failed at least twice.
            EXPECT_GE(failures, step == Step::Write ? 10 : 2) << stepName(step);
            if (step == Step::Create) {
                EXPECT_EQ(failures, 2) << "one temporary file for the backup, one for the store";
            }
            std::printf("%s errno %d: %d failing calls\n", stepName(step), err, failures);
        }
    }
}

TEST_F(UserDefaultFault, PersistentFailureKeepsReportingAndNeverSpoilsTheStore) {
    for (Step step : {Step::Write, Step::FsyncFile, Step::Rename}) {
        SCOPED_TRACE(stepName(step));
        UserDefault* ud = UserDefault::getInstance();
        for (int attempt = 0; attempt < 3; ++attempt) {
            ud->setIntegerForKey("level", 100 + attempt);
            eng::FileSyscalls& sys = eng::fileSyscalls();
            if (step == Step::Write) sys.write = [](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; };
            if (step == Step::FsyncFile) sys.fsync = [](int) { errno = EIO; return -1; };
            if (step == Step::Rename) sys.rename = [](const char*, const char*) { errno = EIO; return -1; };
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(ud->flushNow());
            ::testing::internal::GetCapturedStderr();
            eng::resetFileSyscalls();
            EXPECT_EQ(testutil::readStoreFile(store()), m_old);
            EXPECT_EQ(testutil::readStoreFile(backup()), m_older);
        }
        UserDefault::destroyInstance();  // the unsaved levels are gone with the process
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 12);
    }
}

int g_writeErrno = 0;
int g_creates = 0;

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The map asks for a save every sixteen frames; with the disk full that must not become a write
// attempt and a log line each time.
TEST_F(UserDefaultFault, DiskFullIsRetriedWithBackOffAndLoggedOncePerChange) {
    double now = 1000.0;
    UserDefault::setClock([&now] { return now; });
    eng::FileSyscalls& sys = eng::fileSyscalls();
    sys.open = [](const char* path, int flags, mode_t mode) {
        if (flags & O_CREAT) ++g_creates;
        return eng::systemFileSyscalls().open(path, flags, mode);
    };
    sys.write = [](int fd, const void* data, size_t size) -> ssize_t {
        if (g_writeErrno != 0) {
            errno = g_writeErrno;
            return -1;
        }
        return eng::systemFileSyscalls().write(fd, data, size);
    };
    UserDefault* ud = UserDefault::getInstance();
    // Runs `seconds` of frames at 60 per second, a save request every sixteenth frame; returns the
    // write attempts (temporary files created) and appends the log to `log`.
    auto play = [&](double seconds, std::string& log) {
        g_creates = 0;
        ::testing::internal::CaptureStderr();
        for (int frame = 0; frame < int(seconds * 60); ++frame, now += 1.0 / 60) {
            if (frame % 16 != 0) continue;
            ud->setIntegerForKey("lifeTime", 5000 + frame);
            ud->flush();
        }
        log += ::testing::internal::GetCapturedStderr();
        return g_creates;
    };
    std::string log;
    g_writeErrno = ENOSPC;
    // Attempts at 0, 1, 3 and 7 s (the backup's temporary file fails first), then 15, 31, ...
    EXPECT_EQ(play(10.0, log), 4);
    EXPECT_EQ(countOf(log, "SETTINGS: "), 1u) << log;
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    EXPECT_EQ(testutil::readStoreFile(store()), m_old);
    EXPECT_TRUE(ud->hasUnsavedChanges());
    EXPECT_NEAR(ud->secondsUntilRetry(), 5.0, 0.6);  // the 8 s wait from the attempt at about 7 s

    g_writeErrno = EIO;  // another reason: one more line
    log.clear();
    EXPECT_EQ(play(10.0, log), 1);
    EXPECT_EQ(countOf(log, "SETTINGS: "), 1u) << log;
    EXPECT_NE(log.find("Input/output error"), std::string::npos) << log;
    EXPECT_EQ(testutil::readStoreFile(store()), m_old);

    // The back-off tops out at a minute.
    log.clear();
    EXPECT_EQ(play(300.0, log), 6);  // 31, 63, 123, 183, 243 and 303 s into the failing run
    EXPECT_EQ(countOf(log, "SETTINGS: "), 0u) << log;

    g_writeErrno = 0;  // space again: the next due attempt writes, and says so once
    log.clear();
    play(61.0, log);
    EXPECT_EQ(countOf(log, "SETTINGS: "), 1u) << log;
    EXPECT_NE(log.find("written again"), std::string::npos) << log;
    EXPECT_FALSE(ud->hasUnsavedChanges());
    ASSERT_TRUE(testutil::readStoreFile(store()).has_value());
    EXPECT_EQ(testutil::readStoreFile(store())->count("lifeTime"), 1u);
    EXPECT_TRUE(testutil::readStoreFile(backup()).has_value());
    UserDefault::setClock({});
}

TEST_F(UserDefaultFault, ReadErrorAtStartSetsTheStoreAsideAndUsesTheBackup) {
    UserDefault::destroyInstance();
    arm(Step::Read, EIO, 1);
    ::testing::internal::CaptureStderr();
    UserDefault* ud = UserDefault::getInstance();
    const std::string log = ::testing::internal::GetCapturedStderr();
    disarm();
    EXPECT_EQ(ud->loadSource(), UserDefault::LoadSource::Backup);
    EXPECT_EQ(ud->getStringForKey("data"), m_older.at("data"));
    EXPECT_NE(log.find("SETTINGS: "), std::string::npos);
    // Nothing was lost: the unread file is kept whole under its new name.
    EXPECT_EQ(testutil::readStoreFile(store() + ".damaged-1"), m_old);
}

} // namespace
