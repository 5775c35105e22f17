// The host's reports to a window test (see ScreenReport.h).
#include "host/ScreenReport.h"

#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/backend/SdlApp.h"
#include "flow/LevelFlow.h"
#include "flow/nodeflow.h"
#include "host/GameStart.h"
#include "pieces/nodedwon.h"
#include "play/PlayBoard.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace host {

namespace {

using __vesk__::hPos;

struct Reporter {
    ScreenReportOptions options;
    std::map<std::string, int> seen;  // how often each screen was named
    std::vector<std::string> pending;  // named during the frame being made
    int readyFrames = 0;              // frames in a row the board has waited for a chain
    int waits = 0;
};

std::unique_ptr<Reporter> s_reporter;

void say(const std::string& line) {
    std::fprintf(stderr, "SCREEN: %s\n", line.c_str());
    std::fflush(stderr);
}

// The design point of a cell's centre.
std::string points(const nodemove& play, const std::vector<hPos>& cells) {
    std::string s;
    for (const hPos& p : cells) {
        const eng::Vec2 at = play.boardNode->convertToWorldSpace(__vesk__::ptp(p));
        s.append(" ").append(std::to_string(static_cast<int>(at.x + 0.5f)));
        s.append(" ").append(std::to_string(static_cast<int>(at.y + 0.5f)));
    }
    return s;
}

// Three cells of `part` that a finger draws in a row, each plain (no special, key, net or rope),
// on no ice and in a colour no open goal counts; empty when there are none.
std::vector<hPos> spareThree(const nodemove& play, const nodegame& board, const std::vector<hPos>& part) {
    const nodecont* cont = nodecont::getInstance();
    auto plain = [&](const hPos& p) {
        const nodetype t = board.cell(p).saga;
        if (t.kind < kinds::colourFirst || t.kind > kinds::colourLast || t.bits != 0) return false;
        if (board.cell(p).ices.isIces()) return false;
        // Colour goals are counted under the colour's own kind.
        for (int tag : play.tagIds)
            if (tag == t.kind && cont->tagCount[tag] < play.game.tagNum[tag]) return false;
        return true;
    };
    for (const hPos& a : part) {
        if (!plain(a)) continue;
        for (const hPos& b : part) {
            if (b == a || !plain(b) || !play.dwon->getNear(a, b)) continue;
            for (const hPos& c : part)
                if (c != a && c != b && plain(c) && play.dwon->getNear(b, c)) return {a, b, c};
        }
    }
    return {};
}

void reportReady(const nodemove& play) {
    std::string line = "ready " + std::to_string(++s_reporter->waits) + " moves " + std::to_string(play.moves) + " scripted" +
                       points(play, nodemove_drive::scriptedChain(play));
    const nodegame board = nodemove_rules::liveBoard(play.game);
    for (const std::vector<hPos>& part : play.findChains()) {
        const std::vector<hPos> three = spareThree(play, board, part);
        if (three.empty()) continue;
        line += " spare" + points(play, three);
        break;
    }
    say(line);
}

void afterFrame(eng::SdlApp& app) {
    Reporter& r = *s_reporter;
    for (const std::string& name : r.pending) {
        const int n = ++r.seen[name];
        const std::string file = n == 1 ? name : name + "-" + std::to_string(n);
        if (!app.saveScreenshot(r.options.folder + "/" + file + ".png")) std::fprintf(stderr, "SCREEN: %s could not be saved\n", file.c_str());
        say(file);
        if (name == "win")
            if (const auto* flow = dynamic_cast<const nodeflow*>(lastnodemove))
                say("won score " + std::to_string(flow->winScore) + " stars " + std::to_string(flow->winStars) + " reward " +
                    std::to_string(flow->winResult.reward));
    }
    r.pending.clear();
    const nodemove* play = lastnodemove;
    const bool ready = play && play->dwon && play->isReady() && nodemove_drive::settled(*play) && !play->isGuide &&
                       !flowdrive::offerOpen();
    // A few frames in a row: the board has come to rest, not paused between two falls.
    r.readyFrames = ready ? r.readyFrames + 1 : 0;
    if (r.readyFrames == 3) reportReady(*play);
}

} // namespace

bool parseScreenReportOption(int argc, char** argv, int& i, ScreenReportOptions& o, bool& bad) {
    const std::string s = argv[i];
    if (s != "--seed" && s != "--report-screens") return false;
    if (i + 1 >= argc) {
        std::fprintf(stderr, "SCREEN: %s needs %s\n", s.c_str(), s == "--seed" ? "a number" : "a folder");
        bad = true;
        return true;
    }
    const char* v = argv[++i];
    if (s == "--report-screens") {
        o.folder = callerPath(v);
        return true;
    }
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    if (!*v || *end || *v == '-' || n > 0xFFFFFFFFull) {
        std::fprintf(stderr, "SCREEN: --seed takes a number from 0 to 4294967295\n");
        bad = true;
        return true;
    }
    o.seeded = true;
    o.seed = static_cast<uint32_t>(n);
    return true;
}

void installScreenReport(eng::SdlApp& app, const ScreenReportOptions& o) {
    if (o.seeded) LevelFlow::setLevelStartHook([seed = o.seed] { seedAll(seed); });
    if (o.folder.empty()) return;
    s_reporter = std::make_unique<Reporter>();
    s_reporter->options = o;
    LevelFlow::setScreenReport([](const char* screen) {
        if (s_reporter) s_reporter->pending.push_back(screen);
    });
    app.onStep = [&app](uint64_t) {
        if (s_reporter) afterFrame(app);
    };
}

void removeScreenReport(eng::SdlApp& app) {
    LevelFlow::setLevelStartHook({});
    LevelFlow::setScreenReport({});
    if (s_reporter) app.onStep = nullptr;
    s_reporter.reset();
}

} // namespace host
