// The running game against kill -9: the real program plays levels headless with its scripted player
// on one save folder and tells every write of its store on a pipe (QZ_SAVE_ACK_FD); the test kills
// it with SIGKILL at random moments — often right inside a write — restarts it on the next level,
// and after every kill the store must load whole, as the last write the game had finished or the one
// it was making, never older, and the player's progress never goes back.
// 16 kills here; scripts/crash.sh asks for 200 through QZ_GAME_KILLS.
#include "engine/services/UserDefault.h"
#include "meta/shared/PageData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the game said about its writes so far (carried over from one run to the next).
struct Writes {
    uint64_t doneGeneration = 0;  // the newest write known to be durable
    std::string doneData = "-";   // its save record text ("-": none)
    uint64_t begunGeneration = 0; // the newest write begun
    std::string begunData;
};

// One run of the game, its pipe and the lines read from it.
class GameRun {
public:
    GameRun(const fs::path& dir, int level, uint32_t seed)
    {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            if (::chdir(dir.c_str()) != 0) ::_exit(120);
            setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
            setenv("QZ_SAVE_DIR", (dir / "save").c_str(), 1);
            setenv("QZ_SAVE_ACK_FD", std::to_string(fds[1]).c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) ::_exit(121);
            const std::string levelText = std::to_string(level), seedText = std::to_string(seed);
            ::execl(QZ_LINKGAME, QZ_LINKGAME, "--level", levelText.c_str(), "--seed", seedText.c_str(), "--bot",
                    static_cast<char*>(nullptr));
            ::_exit(122);
        }
        ::close(fds[1]);
        m_fd = fds[0];
    }
    ~GameRun()
    {
        if (m_fd >= 0) ::close(m_fd);
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0 && m_fd >= 0; }

    // The next line, waiting until `deadline`; false at the deadline or when the game has closed
    // the pipe (then eof() tells).
    bool nextLine(std::string& line, Clock::time_point deadline)
    {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            if (m_eof) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0) continue;
            char chunk[8192];
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0) {
                m_eof = true;
                continue;
            }
            m_buffer.append(chunk, size_t(n));
        }
    }
    bool eof() const { return m_eof; }

    // Kills the game (unless it has ended) and reaps it; true when the kill ended it.
    bool killAndReap()
    {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_reaped = true;
        m_status = status;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    int status() const { return m_status; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_buffer;
    bool m_eof = false;
    bool m_reaped = false;
    int m_status = 0;
};

// Takes one line of the game's account into `w`; false for a line it cannot read.
bool account(const std::string& line, Writes& w)
{
    std::istringstream in(line);
    std::string word;
    uint64_t generation = 0;
    if (!(in >> word >> generation)) return false;
    if (word == "begin") {
        std::string data;
        if (!(in >> data)) return false;
        w.begunGeneration = generation;
        w.begunData = data;
        return true;
    }
    if (word == "done") {
        if (generation != w.begunGeneration) return false;
        w.doneGeneration = generation;
        w.doneData = w.begunData;
        return true;
    }
    return false;
}

std::string readFile(const fs::path& p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Progress {
    int unlocked = 0;
    int stars = 0;
    long scores = 0;
};

TEST(GameKill, KilledWhilePlayingTheSaveIsTheLastOneWrittenOrTheOneInFlight)
{
    const char* wanted = std::getenv("QZ_GAME_KILLS");
    const int kKills = wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : 16;
    const fs::path dir = QZ_BINARY_DIR "/tests/host/game-kill";
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    const std::string store = (dir / "save" / "UserDefault.store").string();

    std::mt19937 rng(20261226);
    Writes writes;
    Progress before;
    int kills = 0, finished = 0, aimedInWrite = 0, insideWrite = 0, newerFound = 0, olderFound = 0, betweenWrites = 0;
    const auto start = Clock::now();

    for (int round = 0; kills < kKills; ++round) {
        ASSERT_LT(round, kKills * 3) << "the game finished its level far more often than it was killed";
        // The parent lets go of the store (and its lock) before the game starts.
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
        const int level = std::min(before.unlocked + 1, PageDataBlob::levelCount);
        GameRun game(dir, level, 1 + uint32_t(rng() % 1000));
        ASSERT_TRUE(game.started());

        // When to kill. The game writes its store as a level starts and again with the level's result
        // at its end: most runs are killed early — inside the first write (up to 2 ms into it: it
        // may have finished by then), just after it, or at a random moment of play — and one in
        // four plays on to the result and is killed inside that write or just after it.
        enum How { InWrite, AfterWrite, AnyTime };
        const bool toTheResult = round % 4 == 3;
        const How how = toTheResult ? (round % 8 == 3 ? AfterWrite : InWrite) : How(rng() % 3);
        const int wantWrite = toTheResult ? 2 : 1;  // the how-many-th write of the run
        const auto playFor = std::chrono::milliseconds(300 + rng() % 3000);
        const auto deadline = Clock::now() + (how == AnyTime ? playFor : std::chrono::milliseconds(240000));
        int seen = 0;
        std::string line;
        while (game.nextLine(line, deadline)) {
            ASSERT_TRUE(account(line, writes)) << "round " << round << ": unreadable line \"" << line.substr(0, 80) << "\"";
            // Inside the write (up to 2 ms into it: it may have finished by then) or just past one.
            if ((how == InWrite && line.rfind("begin", 0) == 0) || (how == AfterWrite && line.rfind("done", 0) == 0)) {
                if (++seen < wantWrite) continue;
                ::usleep(useconds_t(rng() % 2000));
                break;
            }
        }
        const bool killed = game.killAndReap();
        if (how == InWrite && killed) ++aimedInWrite;
        // What the game managed to say before it died.
        while (game.nextLine(line, Clock::now() + std::chrono::seconds(5)))
            ASSERT_TRUE(account(line, writes)) << "round " << round << ": unreadable line";
        if (killed) {
            ++kills;
        } else {
            ++finished;
            ASSERT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0)
                << "round " << round << ": the game ended with " << game.status() << "\n"
                << readFile(dir / "err.txt");
        }

        // The store as the next start of the game finds it.
        eng::UserDefault::setStorePath(store);
        eng::UserDefault* ud = eng::UserDefault::getInstance();
        if (writes.begunGeneration == 0) {
            EXPECT_EQ(ud->generation(), 0u) << "round " << round;
            continue;
        }
        const uint64_t g = ud->generation();
        // Nothing on disk is right only while nothing was ever written whole.
        if (g > 0 || writes.doneGeneration > 0) {
            ASSERT_EQ(ud->loadSource(), eng::UserDefault::LoadSource::Store) << "round " << round << ": the store did not load";
        }
        const std::string data = ud->getStringForKey(PageData::dataKey, "-");
        const bool inFlight = writes.begunGeneration > writes.doneGeneration;
        if (g == writes.doneGeneration) {
            ASSERT_EQ(data, writes.doneData) << "round " << round << ": generation " << g << " holds other data";
            if (inFlight) ++olderFound;
            else ++betweenWrites;
        } else {
            ASSERT_TRUE(inFlight && g == writes.begunGeneration)
                << "round " << round << ": loaded generation " << g << ", last done " << writes.doneGeneration
                << ", last begun " << writes.begunGeneration;
            ASSERT_EQ(data, writes.begunData) << "round " << round << ": the write in flight is not whole";
            ++newerFound;
        }
        if (inFlight && killed) ++insideWrite;
        // From here on, what loaded is what the game builds on.
        writes.doneGeneration = writes.begunGeneration = g;
        writes.doneData = writes.begunData = data;

        PageData* p = PageData::getInstance();
        Progress now{p->unlockedLevel, 0, 0};
        for (int i = 0; i < PageDataBlob::levelCount; ++i) {
            now.stars += p->bestStars[i];
            now.scores += p->bestScore[i];
        }
        EXPECT_GE(now.unlocked, before.unlocked) << "round " << round << ": the furthest level went back";
        EXPECT_GE(now.stars, before.stars) << "round " << round << ": stars were lost";
        EXPECT_GE(now.scores, before.scores) << "round " << round << ": best scores were lost";
        before = now;
    }
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath("");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%d kills (%d inside a write: %d found the write in flight done, %d the one before it; %d between "
                "writes), %d levels finished before their kill, furthest level %d, %d stars, in %.1f s\n",
                kills, insideWrite, newerFound, olderFound, betweenWrites, finished, before.unlocked + 1, before.stars,
                seconds);
    // The kills must really land inside writes, and some results must be kept, or the test proves
    // little. A kill aimed 0-2 ms into a write can come after its end when the machine is busy (a
    // write may take under a millisecond): a third of the aimed ones is asked for, not all.
    EXPECT_GE(aimedInWrite, kKills / 5);
    EXPECT_GE(insideWrite, std::max(1, aimedInWrite / 3)) << aimedInWrite << " kills aimed inside a write";
    EXPECT_TRUE(before.unlocked > 0 || before.stars > 0 || before.scores > 0) << "no level result was ever kept";
}

} // namespace
