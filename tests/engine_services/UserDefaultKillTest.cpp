// Stored user settings against kill -9: a child process saves increasing counters as fast as it
// can and reports each acknowledged flush through a pipe; the parent kills it at random moments,
// hundreds of times, and after every kill what loads must be the last acknowledged state or the one
// that was in flight, whole.
#include "engine/services/UserDefault.h"

#include "TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using eng::UserDefault;

// A few kilobytes that depend on n and hold every kind of byte, so a mix of generations shows.
std::string payloadFor(long n) {
    std::string s(2000 + static_cast<size_t>(n % 5) * 700, '\0');
    uint32_t x = static_cast<uint32_t>(n) * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 23);
    }
    return s;
}

[[noreturn]] void saveForever(const std::string& path, int ackFd) {
    UserDefault::destroyInstance();  // the parent's copy is not this process's state
    UserDefault::setStorePath(path);
    UserDefault* ud = UserDefault::getInstance();
    long n = ud->getIntegerForKey("counter");
    for (;;) {
        ++n;
        ud->setIntegerForKey("counter", static_cast<int>(n));
        ud->setStringForKey("payload", payloadFor(n));
        ud->setIntegerForKey("mirror", static_cast<int>(n * 7));
        if (!ud->flush()) ::_exit(3);
        if (::write(ackFd, &n, sizeof n) != sizeof n) ::_exit(4);
    }
}

TEST(UserDefaultKill, KilledInTheMiddleOfSavesLosesNothingAcknowledged) {
    testutil::TempDir dir;
    const std::string store = dir.file("UserDefault.store");
    // 500 in the test command; scripts/crash.sh asks for more through QZ_KILL_ROUNDS.
    const char* rounds = std::getenv("QZ_KILL_ROUNDS");
    const int kKills = rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 500;
    std::mt19937 rng(20240611);
    long lastLoaded = 0;
    int inFlightSeen = 0, tempLeft = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int round = 0; round < kKills; ++round) {
        // The store's lock belongs to the open file: a copy inherited by the child would keep this
        // process the owner, so the parent lets go of the store before forking.
        UserDefault::destroyInstance();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            saveForever(store, fds[1]);
        }
        ::close(fds[1]);

        // Let it acknowledge one to three saves, then kill it somewhere inside the following ones.
        long lastAck = lastLoaded, ack = 0;
        const int wantAcks = 1 + static_cast<int>(rng() % 3);
        for (int got = 0; got < wantAcks; ++got) {
            ASSERT_EQ(::read(fds[0], &ack, sizeof ack), static_cast<ssize_t>(sizeof ack)) << "child died early";
            lastAck = ack;
        }
        ::usleep(static_cast<useconds_t>(rng() % 4000));
        ::kill(pid, SIGKILL);
        while (::read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) lastAck = ack;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited with " << status;

        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".tmp") != std::string::npos) {
                ++tempLeft;
                break;
            }

        UserDefault::destroyInstance();
        UserDefault::setStorePath(store);
        ::testing::internal::CaptureStderr();
        UserDefault* ud = UserDefault::getInstance();
        const std::string log = ::testing::internal::GetCapturedStderr();
        const long loaded = ud->getIntegerForKey("counter");
        ASSERT_EQ(ud->loadSource(), UserDefault::LoadSource::Store) << "round " << round << ": " << log;
        ASSERT_TRUE(loaded == lastAck || loaded == lastAck + 1)
            << "round " << round << ": acknowledged " << lastAck << ", loaded " << loaded;
        ASSERT_EQ(ud->getStringForKey("payload"), payloadFor(loaded)) << "round " << round;
        ASSERT_EQ(ud->getIntegerForKey("mirror"), loaded * 7) << "round " << round;
        if (loaded == lastAck + 1) ++inFlightSeen;
        lastLoaded = loaded;
    }
    UserDefault::destroyInstance();
    UserDefault::setStorePath("");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d kills in %.1f s, final counter %ld; killed with a temporary file on disk %d times, "
                "in-flight save found complete %d times\n",
                kKills, seconds, lastLoaded, tempLeft, inFlightSeen);
    // The kills must really land inside saves, or the test proves nothing.
    EXPECT_GT(tempLeft + inFlightSeen, kKills / 10);
}

} // namespace
