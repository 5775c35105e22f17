// The scripted player's choice of chain, shared by the game's --bot player and the level bot.
#include "play/nodemove_replay.h"

#include "board/nodecont.h"
#include "pieces/nodedwon.h"
#include "play/PlayBoard.h"
#include "play/nodemove.h"

#include <algorithm>
#include <functional>

namespace nodemove_drive {

using __vesk__::hPos;

std::array<int, tags::count> openGoals(const nodemove& s) {
    std::array<int, tags::count> open{};
    const nodecont* cont = nodecont::getInstance();
    for (int tag : s.tagIds)
        if (tag > 0 && tag < tags::count) open[tag] = std::max(0, s.game.tagNum[tag] - cont->tagCount[tag]);
    return open;
}

namespace {

// The special pieces an open goal asks for that a chain of this colour can make: a bomb, a
// column-clearer, a row-clearer.
struct Wanted {
    bool bomb = false, column = false, row = false;
    bool any() const { return bomb || column || row; }
};

Wanted wantedProps(const std::array<int, tags::count>& open, int colour, int leve) {
    Wanted w;
    if (colour < 1 || colour > 5 || leve < 2) return w;
    const bool line = open[tags::line] > 0 || open[tags::lineColourFirst + colour - 1] > 0;
    w.column = line || open[tags::column] > 0;
    w.row = line || open[tags::row] > 0;
    w.bomb = leve >= 4 && (open[tags::bomb] > 0 || open[tags::bombColourFirst + colour - 1] > 0);
    return w;
}

// Whether a chain drawn in this order ends with the step that makes a wanted special piece (a
// chain of five to nine cells: the last step straight down a column makes a column-clearer, along
// a row a row-clearer, a diagonal one a bomb).
bool makesWanted(const std::vector<hPos>& path, const Wanted& w) {
    if (path.size() < 5 || path.size() > 9 || !w.any()) return false;
    const hPos& a = path[path.size() - 2];
    const hPos& b = path.back();
    if (a.x == b.x) return w.column;
    if (a.y == b.y) return w.row;
    return w.bomb;
}

} // namespace

std::vector<hPos> scriptedChain(const nodemove& s) {
    if (!s.dwon) return {};
    const nodegame b = nodemove_rules::liveBoard(s.game);
    const auto open = openGoals(s);
    auto near = [&s](const hPos& a, const hPos& from) { return s.dwon->getNear(a, from) != nullptr; };
    std::array<std::array<int, 7>, 9> kind{};  // colour kind, colour-free, 0 not chainable
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const hPos p{x, y};
            if (!nodemove_rules::isPart(b, p)) continue;
            const nodetype t = b.cell(p).saga;
            if (!isPieceKind(t.kind) || t.isRope()) continue;
            kind[y][x] = t.isCFul() ? kinds::colourFree : t.kind;
        }

    std::vector<hPos> longest, wanted;
    std::vector<hPos> path;
    std::array<std::array<bool, 7>, 9> inPath{};
    for (int colour = 1; colour <= 5; ++colour) {
        const Wanted w = wantedProps(open, colour, s.leve);
        auto takes = [&](const hPos& q) { return kind[q.y][q.x] == colour || kind[q.y][q.x] == kinds::colourFree; };
        // The cells one chain of this colour can reach, grown from each piece of the colour.
        std::array<std::array<bool, 7>, 9> seen{};
        for (int y0 = 0; y0 < 9; ++y0)
            for (int x0 = 0; x0 < 7; ++x0) {
                if (kind[y0][x0] != colour || seen[y0][x0]) continue;
                std::vector<hPos> part{hPos{x0, y0}};
                seen[y0][x0] = true;
                for (size_t k = 0; k < part.size(); ++k)
                    for (int n = 1; n <= 9; ++n) {
                        const hPos q = part[k].getNumId(n);
                        if (q == part[k] || !okpos(q) || seen[q.y][q.x] || !takes(q) || !near(q, part[k])) continue;
                        seen[q.y][q.x] = true;
                        part.push_back(q);
                    }
                if (part.size() < 2) continue;
                // Paths a finger can draw through them, within a small search budget.
                int budget = 4000;
                std::function<void()> extend = [&]() {
                    int free = 0;
                    for (const hPos& q : path) free += kind[q.y][q.x] == kinds::colourFree ? 1 : 0;
                    const bool valid = path.size() >= 3 || (path.size() >= 2 && free >= 1);
                    if (valid && path.size() > longest.size()) longest = path;
                    if (valid && path.size() > wanted.size() && makesWanted(path, w)) wanted = path;
                    if (--budget <= 0 || path.size() >= part.size()) return;
                    const hPos head = path.back();
                    for (const hPos& q : part) {
                        if (inPath[q.y][q.x] || !near(q, head)) continue;
                        inPath[q.y][q.x] = true;
                        path.push_back(q);
                        extend();
                        path.pop_back();
                        inPath[q.y][q.x] = false;
                        if (budget <= 0) return;
                    }
                };
                for (const hPos& start : part) {
                    if (budget <= 0) break;
                    path = {start};
                    inPath[start.y][start.x] = true;
                    extend();
                    inPath[start.y][start.x] = false;
                }
            }
    }
    return wanted.empty() ? longest : wanted;
}

} // namespace nodemove_drive
