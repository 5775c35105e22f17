// The host program as a process: --help, file names relative to the caller's folder, and SIGTERM or
// SIGINT ending every kind of run — window-less real time, the scripted player, the screens, the
// demos — within a second, with status 0 and the save written.
#include "engine/services/UserDefault.h"
#include "meta/shared/PageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kWork = QZ_BINARY_DIR "/tests/host/process";

struct Child {
    pid_t pid = -1;
};

using Env = std::vector<std::pair<std::string, std::string>>;

// Starts linkgame in `cwd` with stdout and stderr to files there.
Child start(const std::vector<std::string>& args, const fs::path& cwd, const Env& env = {})
{
    fs::create_directories(cwd);
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(120);
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        setenv("QZ_SAVE_DIR", (cwd / "save").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        if (!freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(121);
        std::vector<char*> argv;
        std::string prog = QZ_LINKGAME;
        argv.push_back(prog.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(122);
    }
    return c;
}

// Waits up to `limit` for the child; -1 when it is still running.
int waitFor(const Child& c, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t r = waitpid(c.pid, &status, WNOHANG);
        if (r == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string read(const fs::path& p)
{
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(HostProcess, HelpListsTheWaysInAndTheSharedOptions)
{
    const fs::path dir = kWork / "help";
    const Child c = start({"--help"}, dir);
    ASSERT_EQ(waitFor(c, std::chrono::seconds(20)), 0);
    const std::string out = read(dir / "out.txt");
    for (const char* word : {"--level", "--replay", "--bot", "--screen", "--demo", "--headless", "--frames", "--screenshot"})
        EXPECT_NE(out.find(word), std::string::npos) << word << " is missing from\n" << out;
}

TEST(HostProcess, FileNamesAreTheCallersOwn)
{
    const fs::path dir = kWork / "relative";
    fs::remove_all(dir);
    const Child c = start({"--level", "2", "--seed", "5", "--bot", "--record", "game.replay", "--screenshot", "end.png"}, dir);
    ASSERT_EQ(waitFor(c, std::chrono::seconds(240)), 0) << read(dir / "err.txt");
    EXPECT_TRUE(fs::exists(dir / "game.replay"));
    EXPECT_GT(fs::file_size(dir / "end.png"), 1000u);
    const Child again = start({"--replay", "game.replay"}, dir);
    ASSERT_EQ(waitFor(again, std::chrono::seconds(240)), 0) << read(dir / "err.txt");
    EXPECT_NE(read(dir / "out.txt").find("SCORE: "), std::string::npos);
}

struct SignalCase {
    const char* name;
    std::vector<std::string> args;
    int signal;
};

TEST(HostProcess, SigtermAndSigintEndEveryRunWithinASecond)
{
    const SignalCase cases[] = {
        {"title", {"--headless"}, SIGTERM},
        {"level", {"--level", "1", "--headless"}, SIGINT},
        {"bot", {"--level", "60", "--bot"}, SIGTERM},
        {"map", {"--screen", "map", "--headless"}, SIGINT},
        {"widgets", {"--demo", "widgets", "--headless"}, SIGTERM},
        {"engine", {"--demo", "engine", "--headless"}, SIGINT},
    };
    for (const SignalCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        const fs::path dir = kWork / sc.name;
        fs::remove_all(dir);
        const Child c = start(sc.args, dir);
        // Running, and still running after start-up.
        ASSERT_EQ(waitFor(c, std::chrono::milliseconds(2500)), -1) << read(dir / "err.txt");
        kill(c.pid, sc.signal);
        const auto sent = std::chrono::steady_clock::now();
        const int status = waitFor(c, std::chrono::seconds(10));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        if (status == -1) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
        }
        EXPECT_EQ(status, 0) << read(dir / "err.txt");
        EXPECT_LT(took.count(), 1000);
        if (std::string(sc.name) != "engine") {
            EXPECT_TRUE(fs::exists(dir / "save" / "UserDefault.store")) << "nothing saved";
        }
    }
}

// The loudest sample of a raw 16-bit recording.
int loudest(const fs::path& raw)
{
    std::ifstream f(raw, std::ios::binary);
    int most = 0;
    int16_t s = 0;
    while (f.read(reinterpret_cast<char*>(&s), sizeof s)) most = std::max(most, std::abs(int(s)));
    return most;
}

// A save with the sound switch as given, in `dir`/save.
void writeSave(const fs::path& dir, bool soundOn)
{
    fs::create_directories(dir / "save");
    eng::UserDefault::destroyInstance();
    eng::UserDefault::setStorePath((dir / "save" / "UserDefault.store").string());
    PageData::getInstance()->soundOn = soundOn ? 1 : 0;
    PageData::getInstance()->saveNow();
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
}

struct SoundCase {
    const char* name;
    std::vector<std::string> args;
    bool soundOn;
};

// Sound as SDL's disk driver writes it: the title's music and the play scene's effects are heard
// with the sound switch on, and nothing at all with it off. A slow machine reaches the first sound
// later: the "on" run waits until it is heard (up to a generous limit), and the "off" run of the
// same screen then lasts at least as long as the "on" run needed, so silence is shown over the
// stretch where the sound came.
TEST(HostProcess, TheGameIsHeardOnlyWithTheSoundSwitchOn)
{
    using clock = std::chrono::steady_clock;
    auto fileSize = [](const fs::path& f) {
        std::error_code ec;
        const auto n = fs::file_size(f, ec);
        return ec ? uintmax_t{0} : n;
    };
    const SoundCase cases[] = {
        {"title-on", {"--headless"}, true},
        {"title-off", {"--headless"}, false},
        {"play-on", {"--level", "60", "--bot"}, true},
        {"play-off", {"--level", "60", "--bot"}, false},
    };
    uintmax_t heardAfter = 0;  // bytes the last "on" run had written when it was heard
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = kWork / c.name;
        fs::remove_all(dir);
        writeSave(dir, c.soundOn);
        const fs::path raw = dir / "audio.raw";
        // Paced to real time (about 23 ms per buffer): a couple of seconds are a few hundred KB.
        const Child child = start(c.args, dir, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}});
        ASSERT_EQ(waitFor(child, std::chrono::milliseconds(4000)), -1) << read(dir / "err.txt");
        const auto limit = clock::now() + std::chrono::seconds(30);
        if (c.soundOn) {
            while (loudest(raw) <= 1000 && clock::now() < limit)
                ASSERT_EQ(waitFor(child, std::chrono::milliseconds(250)), -1) << read(dir / "err.txt");
            heardAfter = fileSize(raw);
        } else {
            while (fileSize(raw) < heardAfter && clock::now() < limit)
                ASSERT_EQ(waitFor(child, std::chrono::milliseconds(250)), -1) << read(dir / "err.txt");
        }
        kill(child.pid, SIGTERM);
        ASSERT_EQ(waitFor(child, std::chrono::seconds(10)), 0) << read(dir / "err.txt");
        ASSERT_TRUE(fs::exists(raw)) << read(dir / "err.txt");
        EXPECT_GT(fs::file_size(raw), 40000u);
        if (c.soundOn)
            EXPECT_GT(loudest(raw), 1000);
        else
            EXPECT_EQ(loudest(raw), 0);
    }
}

} // namespace
