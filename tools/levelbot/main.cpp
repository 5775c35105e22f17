// levelbot: plays levels x seeds with the bot players on worker processes and prints a table of
// wins, moves left, score and stars per level (and, with --games, every game as a line).
#include "tools/levelbot/BotGame.h"

#include "board/nodefile.h"
#include "engine/services/FileUtils.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using levelbot::Outcome;
using levelbot::PlayerKind;

// Turns the command line into a list of jobs, forks workers to play them and gathers their results
// into one report. The workers share an atomic counter from which each draws its next job, and
// each sends finished games as text lines through its own pipe. The parent collects the lines,
// waits for the workers, sorts the games and prints the table. The counter and the resources must
// be set up before the first fork. The exit status tells the caller whether the run, or the check,
// succeeded.
struct Options {
    std::vector<int> levels;
    int seeds = 10;
    uint32_t firstSeed = 1;
    std::vector<PlayerKind> players{PlayerKind::scripted};
    int jobs = 2;
    std::string games;  // file for one line per game
    bool drawn = false;
    bool quiet = false;
    // Each level only until one of its games is won (the players take turns, seed by seed); the
    // command fails when a level is never won.
    bool check = false;
};

// Returns 2 so that main can pass it on as the exit status, apart from the 1 used for a failed run
// or check.
int usage() {
    std::fprintf(stderr,
                 "usage: levelbot [--levels LIST] [--seeds N] [--first-seed S] [--players scripted,human]\n"
                 "                [--jobs N] [--games FILE] [--drawn] [--quiet] [--check]\n"
                 "  LIST: levels as the map numbers them, e.g. 1-135 or 3,7,20-25 (default all)\n"
                 "  --seeds: games per level and player, seeds S .. S+N-1 (default 10 from 1)\n"
                 "  --jobs: worker processes (default 2)\n"
                 "  --games: also write every game as a tab-separated line to FILE\n"
                 "  --drawn: draw every frame as the game's window runtime does (slow; for comparison)\n"
                 "  --check: play each level only until a game is won; fail when one never is\n"
                 "  --quiet: print only the rows of levels never won\n");
    return 2;
}

// Reads a list such as "3,20-22" into 3, 20, 21, 22, appending to what is there; order and
// duplicates are kept. On false, some levels may already have been added.
bool parseLevels(const std::string& s, std::vector<int>& out) {
    size_t at = 0;
    // The loop also runs when `at` equals the size, so an empty list or a trailing comma yields an
    // empty part, which neither sscanf accepts. After the last part `at` is size + 1, which ends
    // the loop.
    while (at <= s.size()) {
        size_t comma = s.find(',', at);
        if (comma == std::string::npos) comma = s.size();
        const std::string part = s.substr(at, comma - at);
        int a = 0, b = 0;
        char dash = 0;
        if (std::sscanf(part.c_str(), "%d%c%d", &a, &dash, &b) == 3 && dash == '-') {
        } else if (std::sscanf(part.c_str(), "%d", &a) == 1) {
            b = a;
        } else {
            return false;
        }
        // With a <= b required, checking the low end of a and the high end of b covers the whole
        // range.
        if (a < 1 || b > nodefile::levelCount || a > b) return false;
        for (int l = a; l <= b; ++l) out.push_back(l);
        at = comma + 1;
    }
    return !out.empty();
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` on to the option's value, so the outer loop does not take that value for an
        // option. Gives null when the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--levels") {
            if (!(v = value()) || !parseLevels(v, o.levels)) return false;
        } else if (a == "--seeds") {
            // atoi gives 0 for text that is no number, so the test for less than 1 refuses that as
            // well.
            if (!(v = value()) || (o.seeds = std::atoi(v)) < 1) return false;
        } else if (a == "--first-seed") {
            if (!(v = value())) return false;
            o.firstSeed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        } else if (a == "--players") {
            if (!(v = value())) return false;
            // The list starts with the scripted player as default, which must go before the named
            // players are added. --levels, by contrast, adds to earlier ones.
            o.players.clear();
            std::string s = v;
            for (size_t at = 0; at <= s.size();) {
                size_t comma = s.find(',', at);
                if (comma == std::string::npos) comma = s.size();
                PlayerKind k;
                if (!levelbot::parsePlayer(s.substr(at, comma - at), k)) return false;
                o.players.push_back(k);
                at = comma + 1;
            }
        } else if (a == "--jobs") {
            if (!(v = value()) || (o.jobs = std::atoi(v)) < 1) return false;
        } else if (a == "--games") {
            if (!(v = value())) return false;
            o.games = v;
        } else if (a == "--drawn") {
            o.drawn = true;
        } else if (a == "--check") {
            o.check = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            return false;
        }
    }
    if (o.levels.empty())
        for (int l = 1; l <= nodefile::levelCount; ++l) o.levels.push_back(l);
    return true;
}

// A game, or with --check a level to play game after game until one is won.
struct Job {
    // With --check only the level of a job is used; work then goes through the seeds and players
    // itself.
    int level;
    uint32_t seed;
    PlayerKind player;
};

void writeLine(int out, const std::string& line) {
    // write may take only part of the line, so the rest is sent until all of it is out. If it
    // fails, the worker leaves with status 3, which the parent counts as a failed worker.
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(out, line.data() + done, line.size() - done);
        if (n <= 0) _exit(3);
        done += static_cast<size_t>(n);
    }
}

// The worker: takes the next job from the shared counter until none is left, writing one line
// per game to `out`.
void work(const Options& o, const std::vector<Job>& jobs, std::atomic<int>* next, int out) {
    for (;;) {
        // fetch_add hands each index to exactly one worker, without a lock. The counter runs past
        // the end, once per worker: 10 jobs and 2 workers leave it at 12.
        const int i = next->fetch_add(1);
        if (i >= static_cast<int>(jobs.size())) break;
        const Job& j = jobs[static_cast<size_t>(i)];
        auto play = [&o](int level, uint32_t seed, PlayerKind p) {
            return o.drawn ? levelbot::playDrawn(level, seed, p) : levelbot::playFast(level, seed, p);
        };
        if (!o.check) {
            writeLine(out, play(j.level, j.seed, j.player).line() + "\n");
            continue;
        }
        bool won = false;
        // Seeds are the outer loop and players the inner one: from seed 1 with two players, both
        // try seed 1 before either tries seed 2. The first win leaves the inner loop through break
        // and the outer one through `won`.
        for (int k = 0; k < o.seeds && !won; ++k)
            for (PlayerKind p : o.players) {
                const Outcome r = play(j.level, o.firstSeed + static_cast<uint32_t>(k), p);
                writeLine(out, r.line() + "\n");
                if ((won = r.won)) break;
            }
    }
}

// Wilson score interval of a win rate, 95 %.
void wilson(int wins, int n, double& lo, double& hi) {
    if (n == 0) {
        lo = hi = 0;
        return;
    }
    // Unlike the plain rate, this stays cautious for few games: 10 wins of 10 give a centre of
    // 0.861 and a half width of 0.139, so about 72 to 100 %. No wins in 10 still allow up to about
    // 28 %.
    const double z = 1.96, p = double(wins) / n, d = 1 + z * z / n;
    const double c = (p + z * z / (2 * n)) / d, h = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
    lo = std::max(0.0, c - h);
    hi = std::min(1.0, c + h);
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) return usage();
    // The resources beside the build's programs, and a save folder of this run only.
    if (!std::getenv("QZ_RESOURCE_DIR")) {
        const std::string res = eng::FileUtils::executableDirectory() + "../../res";
        setenv("QZ_RESOURCE_DIR", res.c_str(), 1);
    }
    std::string saveDir = (std::filesystem::temp_directory_path() / "levelbot-save-XXXXXX").string();
    // mkdtemp writes the unique name over the XXXXXX in saveDir itself, so the string holds the
    // real folder afterwards. A folder given in the environment is kept and no temporary one is
    // made.
    if (!std::getenv("QZ_SAVE_DIR") && ::mkdtemp(saveDir.data())) setenv("QZ_SAVE_DIR", saveDir.c_str(), 1);
    // The last argument 0 leaves an audio driver already chosen in the environment as it is.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Done once in the parent; each forked worker starts with a copy of the prepared state.
    levelbot::prepareResources();

    std::vector<Job> jobs;
    for (int l : o.levels) {
        if (o.check) {
            // One job stands for the whole level here, so a single worker plays it and can stop at
            // the first win.
            jobs.push_back({l, o.firstSeed, o.players.front()});
            continue;
        }
        // Otherwise each game is its own job: 2 levels, 2 players and 10 seeds make 40.
        for (PlayerKind p : o.players)
            for (int k = 0; k < o.seeds; ++k) jobs.push_back({l, o.firstSeed + static_cast<uint32_t>(k), p});
    }
    // Long games first would balance better, but the order of levels is a fair mix already.
    auto* next = static_cast<std::atomic<int>*>(
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (next == MAP_FAILED) {
        std::perror("BOT: mmap");
        return 1;
    }
    // The counter is built in the shared mapping before any fork. In ordinary memory each worker
    // would get its own copy and play every job again.
    new (next) std::atomic<int>(0);

    const auto start = std::chrono::steady_clock::now();
    // More workers than jobs would have nothing to do.
    const int workers = std::min<int>(o.jobs, static_cast<int>(jobs.size()));
    std::vector<pid_t> pids;
    std::vector<pollfd> fds;
    for (int w = 0; w < workers; ++w) {
        int p[2];
        if (::pipe(p) != 0) {
            std::perror("BOT: pipe");
            return 1;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(p[0]);
            // A save folder of each worker's own: the game keeps one running copy per folder.
            const std::string own = std::string(std::getenv("QZ_SAVE_DIR") ? std::getenv("QZ_SAVE_DIR") : ".") + "/worker-" + std::to_string(w);
            setenv("QZ_SAVE_DIR", own.c_str(), 1);
            eng::FileUtils::getInstance()->setWritablePath(own);
            work(o, jobs, next, p[1]);
            ::close(p[1]);
            // _exit does not flush the C streams, so that happens first. _exit is used to keep the
            // child from running the exit handlers it inherited from the parent.
            std::fflush(nullptr);
            _exit(0);
        }
        ::close(p[1]);
        // The parent has just closed its write end. Only the worker then holds one, since later
        // forks no longer inherit it, and the pipe reports its end as soon as that worker is gone.
        pids.push_back(pid);
        fds.push_back({p[0], POLLIN, 0});
    }
    // A read can stop in the middle of a line, so each pipe keeps its unfinished text here, under
    // the same index as in `fds`.
    std::vector<std::string> partial(fds.size());
    std::vector<Outcome> results;
    size_t open = fds.size();
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            // A hangup may come while data is still in the pipe, so it is read like any input;
            // only a read of 0 or less closes it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[8192];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll ignores entries with a negative descriptor, so the slot can stay and the
                // indices of the others do not shift.
                fds[i].fd = -1;
                --open;
                continue;
            }
            partial[i].append(buf, static_cast<size_t>(n));
            size_t nl;
            // One read may bring several lines. From "a\nb" the first is parsed and "b" waits for
            // more. Text left without a newline when a worker ends is dropped, and so is a line
            // that does not parse.
            while ((nl = partial[i].find('\n')) != std::string::npos) {
                Outcome r;
                if (Outcome::parseLine(partial[i].substr(0, nl), r)) results.push_back(r);
                partial[i].erase(0, nl + 1);
            }
        }
    }
    int failedWorkers = 0;
    // Waiting comes only after all pipes are drained: a worker blocked on a full pipe could never
    // exit. A worker ended by a signal counts as failed, as does one with a nonzero status.
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedWorkers;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Games arrive in the order they finish, which depends on the workers. Sorting by level,
    // player and seed gives the same order for any number of jobs.
    std::sort(results.begin(), results.end(), [](const Outcome& a, const Outcome& b) {
        return a.level != b.level ? a.level < b.level : a.player != b.player ? a.player < b.player : a.seed < b.seed;
    });

    if (!o.games.empty()) {
        std::ofstream f(o.games);
        f << "# level\tseed\tplayer\twon\tmoves\tmovesLeft\tchains\tscore\tstars\tframes\tend\n";
        for (const Outcome& r : results) f << r.line() << "\n";
    }

    // The table: one row per level and player.
    struct Row {
        int games = 0, wins = 0, stuck = 0;
        double movesLeft = 0, score = 0, stars = 0, unused = 0;
        int moves = 0;
    };
    std::map<std::pair<int, int>, Row> rows;
    uint64_t frames = 0;
    for (const Outcome& r : results) {
        Row& row = rows[{r.level, static_cast<int>(r.player)}];
        ++row.games;
        row.moves = r.moves;
        frames += r.frames;
        // Every ending other than a win or spent moves lands in this column, including "too long",
        // "no scene" and "no renderer".
        if (r.end != "won" && r.end != "out of moves") ++row.stuck;
        // The sums below cover won games only, so the averages describe wins and are not pulled
        // down by losses.
        if (!r.won) continue;
        ++row.wins;
        row.movesLeft += r.movesLeft;
        row.score += r.score;
        row.stars += r.stars;
        // The share of moves left over: 5 left of 25 adds 0.2, shown as 20 %. Levels without a
        // limit, from 188 moves up, add nothing.
        if (r.moves > 0 && r.moves < 188) row.unused += double(r.movesLeft) / r.moves;
    }
    std::map<int, int> levelWins;
    // Adds up the players of a level, since for --check a win by either of them is enough.
    for (const auto& [key, row] : rows) levelWins[key.first] += row.wins;
    int unwinnable = 0;
    if (!o.quiet) std::printf("level  player    games  won%%  (95%% interval)  moves  left  unused%%  score  stars  stuck\n");
    for (const auto& [key, row] : rows) {
        double lo, hi;
        wilson(row.wins, row.games, lo, hi);
        // Without a win the sums are all 0, so dividing by 1 prints zeros instead of dividing by
        // zero.
        const double w = row.wins ? row.wins : 1;
        // Counted before the --quiet skip, though only rows with a win are skipped, so the total
        // below is the same in both modes.
        if (row.wins == 0) ++unwinnable;
        if (o.quiet && row.wins > 0) continue;
        std::printf("%5d  %-8s  %5d  %4.0f  (%3.0f-%3.0f)       %5d  %4.1f  %6.0f  %6.0f  %4.2f  %5d\n", key.first,
                    levelbot::playerName(static_cast<PlayerKind>(key.second)), row.games, 100.0 * row.wins / row.games,
                    100 * lo, 100 * hi, row.moves, row.movesLeft / w, 100 * row.unused / w, row.score / w, row.stars / w,
                    row.stuck);
    }
    std::printf("BOT: %zu games of %zu levels on %d workers in %.1f s (%.0f games a minute, %.0f frames a second)\n",
                results.size(), o.levels.size(), workers, seconds, results.size() / seconds * 60, frames / seconds);
    if (unwinnable) std::printf("BOT: %d level/player rows never won\n", unwinnable);
    if (o.check) {
        std::string never;
        // A level for which no game came back has no entry yet; the lookup creates one with 0, so
        // it is listed as never won.
        for (int l : o.levels)
            if (levelWins[l] == 0) never += " " + std::to_string(l);
        if (!never.empty()) {
            std::printf("BOT: levels never won in %d seeds:%s\n", o.seeds, never.c_str());
            return 1;
        }
        std::printf("BOT: every level was won\n");
    }
    // With --check a level stops at its first win, so the number of games is not known beforehand
    // and only the workers' statuses are tested. Otherwise each job must have brought back exactly
    // one result.
    if (failedWorkers || (!o.check && results.size() != jobs.size())) {
        std::fprintf(stderr, "BOT: %d workers failed; %zu of %zu games reported\n", failedWorkers, results.size(), jobs.size());
        return 1;
    }
    return 0;
}
