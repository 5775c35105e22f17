// Reach checks of a level: keys against locks per colour, colour goals against the colours that
// can appear, obstacle goals against what the board holds, and cells the refill never reaches.
#include "tools/levelc/ReachChecks.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <sstream>

namespace levelc {

using __vesk__::hPos;

namespace {

// The source lines of the goal statements by tag, and of the rows of the tiles grid (top row
// first as written).
struct SourceLines {
    std::map<int, int> goal;
    std::array<int, 9> tileRow{};
};

int tagOfWord(const std::string& w) {
    for (int t = 1; t < tags::count; ++t)
        if (w == tagName(t)) return t;
    if (w.size() == 1 && w[0] >= '1' && w[0] <= '5') return w[0] - '0';
    return -1;
}

SourceLines findLines(std::string_view source) {
    SourceLines s;
    std::istringstream in{std::string(source)};
    std::string line;
    int number = 0, tilesLeft = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (tilesLeft > 0) {
            s.tileRow[static_cast<size_t>(9 - tilesLeft)] = number;
            --tilesLeft;
            continue;
        }
        if (w[0] == "tiles" && w.size() == 1) tilesLeft = 9;
        if (w[0] == "goal" && w.size() >= 2)
            if (int t = tagOfWord(w[1]); t > 0) s.goal[t] = number;
    }
    return s;
}

bool playable(const nodegame& g, int x, int y) { return x >= 0 && x < 7 && y >= 0 && y < 9 && g.board[y][x].back.isBack(); }
bool passes(const nodegame& g, int x, int y) {
    return x >= 0 && x < 7 && y >= 0 && y < 9 && g.board[y][x].back.isBackBrid();
}
const nodetype& rail(const nodegame& g, int x, int y) { return g.board[y][x].rail; }
bool railB(const nodegame& g, int x, int y) { return rail(g, x, y).isRailB(); }
bool railL(const nodegame& g, int x, int y) { return rail(g, x, y).isRailL(); }
bool railR(const nodegame& g, int x, int y) { return rail(g, x, y).isRailR(); }
bool railT(const nodegame& g, int x, int y) { return rail(g, x, y).isRailT(); }

} // namespace

std::vector<hPos> unreachableCells(const nodegame& g) {
    // reached[y][x]: a piece can arrive in this cell (playable or bridge), worked out from the
    // top row down with the refill's own fall rules: straight down, or diagonally round a corner
    // that one of its two ways leaves open; a cell with no way from above takes new pieces in.
    std::array<std::array<bool, 7>, 9> reached{};
    for (int y = 8; y >= 0; --y)
        for (int x = 0; x < 7; ++x) {
            if (!passes(g, x, y)) continue;
            if (y == 8) {
                reached[y][x] = !railT(g, x, y);
                continue;
            }
            const bool topClosed = railT(g, x, y) || railB(g, x, y + 1);
            const bool down = !topClosed && passes(g, x, y + 1);
            auto diagonal = [&](int dx) {
                const int sx = x + dx;
                if (!passes(g, sx, y + 1)) return false;
                // Round through the side neighbour, or through the cell above.
                const bool sideOpen = dx < 0 ? (!railL(g, x, y) && !railR(g, sx, y) && !railT(g, sx, y) && !railB(g, sx, y + 1))
                                             : (!railR(g, x, y) && !railL(g, sx, y) && !railT(g, sx, y) && !railB(g, sx, y + 1));
                const bool upOpen = dx < 0 ? (!topClosed && !railL(g, x, y + 1) && !railR(g, sx, y + 1))
                                           : (!topClosed && !railR(g, x, y + 1) && !railL(g, sx, y + 1));
                return sideOpen || upOpen;
            };
            const bool left = diagonal(-1), right = diagonal(1);
            if (!down && !left && !right) {
                reached[y][x] = !topClosed;
                continue;
            }
            reached[y][x] = (down && reached[y + 1][x]) || (left && reached[y + 1][x - 1]) || (right && reached[y + 1][x + 1]);
        }
    std::vector<hPos> out;
    for (int y = 8; y >= 0; --y)
        for (int x = 0; x < 7; ++x)
            if (playable(g, x, y) && !reached[y][x]) out.push_back({x, y});
    return out;
}

bool checkReach(const nodegame& g, std::string_view source, const std::string& file, std::vector<LevelError>& errors) {
    const size_t before = errors.size();
    const SourceLines lines = findLines(source);
    auto fail = [&](int line, const std::string& message) { errors.push_back({file, line, 1, message}); };
    auto goalLine = [&](int tag) {
        auto it = lines.goal.find(tag);
        return it == lines.goal.end() ? 0 : it->second;
    };
    auto active = [&](int tag) { return g.tagNum[tag] > 0 && (tag <= 5 || g.tagOpen[tag]); };

    // What the board holds at the start.
    std::array<int, 6> keys{}, locks{}, placed{};  // by colour 1..5 (0 unused)
    int randomKeys = 0, randomLocks = 0, tiedKeys = 0;
    int ice = 0, blockHits = 0, nets = 0, ropes = 0, spiders = 0, monsters = 0, colourFree = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const nodedata& c = g.board[y][x];
            if (!c.back.isBack()) continue;
            if (c.ices.isIces()) ice += static_cast<int>(c.ices.bits);
            const nodetype& t = c.saga;
            if (t.isSold()) blockHits += static_cast<int>(t.bits);
            if (t.isSpid()) ++spiders;
            if (t.isMons()) ++monsters;
            if (t.isCFul()) ++colourFree;
            if (!isColourKind(t.kind)) continue;
            if (t.isNets()) ++nets;
            if (t.isRope()) ++ropes;
            // A rope leaves a key or a lock only with the piece, so a tied one never joins a chain.
            const bool random = t.kind == kinds::randomColour;
            if (t.isKeys()) (random ? randomKeys : t.isRope() ? tiedKeys : keys[static_cast<size_t>(t.kind)])++;
            if (t.isLock()) (random ? randomLocks : t.isRope() ? tiedKeys : locks[static_cast<size_t>(t.kind)])++;
            if (!random && !t.isNets() && !t.isKeys()) ++placed[static_cast<size_t>(t.kind)];
        }

    // Keys: a chain opens as many keys as it holds locks, and a chain is one colour. Keys and
    // locks of a random colour take their colours independently, so they promise nothing.
    if (active(tags::key)) {
        int openable = 0;
        std::string perColour;
        for (int k = 1; k <= 5; ++k) {
            openable += std::min(keys[static_cast<size_t>(k)], locks[static_cast<size_t>(k)]);
            if (keys[static_cast<size_t>(k)] || locks[static_cast<size_t>(k)])
                perColour += std::string(perColour.empty() ? "" : ", ") + tagName(k) + " " + std::to_string(keys[static_cast<size_t>(k)]) +
                             "/" + std::to_string(locks[static_cast<size_t>(k)]);
        }
        if (g.tagNum[tags::key] > openable)
            fail(goalLine(tags::key), "the key goal asks for " + std::to_string(g.tagNum[tags::key]) + " keys but its keys and locks open at most " +
                                          std::to_string(openable) + " (keys/locks per colour: " + (perColour.empty() ? "none" : perColour) +
                                          (randomKeys + randomLocks ? "; keys and locks of a random colour never count" : "") +
                                          (tiedKeys ? "; keys and locks tied with a rope never count" : "") + ")");
    }
    // Colours: a colour not in play appears only where it is placed.
    for (int k = 1; k <= 5; ++k)
        if (g.tagNum[k] > 0 && !g.tagOpen[k] && g.tagNum[k] > placed[static_cast<size_t>(k)])
            fail(goalLine(k), std::string("the ") + tagName(k) + " goal asks for " + std::to_string(g.tagNum[k]) + " but " + tagName(k) +
                                  " is not in play and only " + std::to_string(placed[static_cast<size_t>(k)]) + " are placed");
    // Obstacles a goal counts. Ice, monsters, nets and ropes are recounted after every fall, and a
    // counter is raised so that its goal never asks for more than the board then holds: a goal
    // larger than what the level places would jump at the first recount (0/10 to 7/10 with three
    // monsters), whatever spreads, is thrown by spiders or falls in later. Blocks and spiders are
    // not recounted, but only ever leave the board (spiders may fall in when their tag is on).
    struct Held {
        int tag;
        int have;
        bool canGrow;
        const char* what;
    };
    const Held held[] = {
        {tags::ice, ice, false, "ice (layers)"},
        {tags::solid, blockHits, false, "block hits"},
        {tags::nets, nets, false, "netted pieces"},
        {tags::rope, ropes, false, "roped pieces"},
        {tags::spider, spiders, g.tagOpen[tags::spider] != 0, "spiders"},
        {tags::monster, monsters, false, "monsters"},
    };
    for (const Held& h : held) {
        if (!active(h.tag) || h.canGrow || g.tagNum[h.tag] <= h.have) continue;
        const bool recounted = h.tag == tags::nets || h.tag == tags::rope || h.tag == tags::monster;
        fail(goalLine(h.tag), std::string("the ") + tagName(h.tag) + " goal asks for " + std::to_string(g.tagNum[h.tag]) + " but the level has " +
                                  std::to_string(h.have) + " " + h.what +
                                  (recounted ? " at the start (the counter would jump to what the board holds after the first move)" : ""));
    }
    // Special pieces come from long chains: none on the first two levels, no bombs before the
    // fifth, no colour-free pieces before the seventh (unless placed).
    const int leve = g.leveId;
    if (active(tags::colourFree) && leve < 6 && g.tagNum[tags::colourFree] > colourFree)
        fail(goalLine(tags::colourFree), "the colourfree goal cannot be met: chains make colour-free pieces from level 7 on, and " +
                                             std::to_string(colourFree) + " are placed");
    for (int t : {int(tags::row), int(tags::column), int(tags::line), 18, 19, 20, 21, 22})
        if (active(t) && leve < 2) fail(goalLine(t), std::string("the ") + tagName(t) + " goal cannot be met: chains make line pieces from level 3 on");
    for (int t : {int(tags::bomb), 23, 24, 25, 26, 27})
        if (active(t) && leve < 4) fail(goalLine(t), std::string("the ") + tagName(t) + " goal cannot be met: chains make bombs from level 5 on");
    for (int k = 1; k <= 5; ++k)
        for (int t : {tags::lineColourFirst + k - 1, tags::bombColourFirst + k - 1})
            if (active(t) && !g.tagOpen[k])
                fail(goalLine(t), std::string("the ") + tagName(t) + " goal cannot be met: " + tagName(k) + " is not in play");

    for (const hPos& p : unreachableCells(g))
        errors.push_back({file, lines.tileRow[static_cast<size_t>(8 - p.y)], 1 + 2 * p.x,
                          "no piece can ever reach this playable cell (column " + std::to_string(p.x + 1) + " of the row): nothing falls or enters into it"});
    return errors.size() == before;
}

} // namespace levelc
