// Stored user settings under injected I/O errors: ENOSPC and EIO on write, fsync and rename at
// every single call of a flush, plus short writes. The old state must stay whole and flush() must
// report the failure; the next flush after the fault must succeed.
#include "engine/services/FileSyscalls.h"
#include "engine/services/UserDefault.h"

#include "SettingsStoreFiles.h"
#include "TempDir.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using eng::UserDefault;
using testutil::Values;

enum class Step { Write, FsyncFile, FsyncDirectory, Rename, Read };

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
    sys.write = faultyWrite;
    sys.fsync = faultyFsync;
    sys.rename = faultyRename;
    sys.read = faultyRead;
}

void disarm() {
    g_fault = Fault{};
    eng::resetFileSyscalls();
}

const char* stepName(Step s) {
    switch (s) {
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
    const Step steps[] = {Step::Write, Step::FsyncFile, Step::FsyncDirectory, Step::Rename};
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
                if (step == Step::FsyncDirectory && *onDisk == wanted) {
                    // The last directory sync comes after the rename: the new file is in place but
                    // not known to be durable, so the failure is still reported.
                    EXPECT_EQ(testutil::readStoreFile(backup()), m_old);
                } else {
                    EXPECT_EQ(*onDisk, m_old);
                    std::optional<Values> bak = testutil::readStoreFile(backup());
                    ASSERT_TRUE(bak.has_value());
                    EXPECT_TRUE(*bak == m_old || *bak == m_older);
                }
                struct stat st;
                EXPECT_NE(::lstat((store() + ".tmp").c_str(), &st), 0) << "temporary file left behind";

                // The instance keeps its unsaved state and the next flush stores it.
                ASSERT_TRUE(ud->flush());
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
            EXPECT_FALSE(ud->flush());
            ::testing::internal::GetCapturedStderr();
            eng::resetFileSyscalls();
            EXPECT_EQ(testutil::readStoreFile(store()), m_old);
            EXPECT_EQ(testutil::readStoreFile(backup()), m_older);
        }
        UserDefault::destroyInstance();  // the unsaved levels are gone with the process
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("level"), 12);
    }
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
