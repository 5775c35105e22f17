// The level bot's players: how each one picks the next chain from the live board.
#include "tools/levelbot/BotPlayers.h"

#include "board/nodecont.h"
#include "board/nodegame.h"
#include "pieces/nodedwon.h"
#include "play/PlayBoard.h"
#include "play/nodemove.h"
#include "play/nodemove_replay.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

namespace levelbot {

using __vesk__::hPos;

const char* playerName(PlayerKind k) { return k == PlayerKind::scripted ? "scripted" : "human"; }

bool parsePlayer(const std::string& s, PlayerKind& out) {
    if (s == "scripted") out = PlayerKind::scripted;
    else if (s == "human") out = PlayerKind::human;
    else return false;
    return true;
}

std::vector<hPos> Player::choose(const nodemove& scene) {
    if (m_kind == PlayerKind::scripted) return chooseScripted(scene);
    return chooseHuman(scene);
}

namespace {

using nodemove_drive::openGoals;

bool anyOpen(const std::array<int, tags::count>& open, std::initializer_list<int> list) {
    for (int t : list)
        if (open[t] > 0) return true;
    return false;
}

// How much a chain does for the goals still open, the way a player reads the board: its pieces of
// a wanted colour, ice under it, nets and ropes on it, keys it can open, the blocks, monsters and
// spiders beside it, and a special piece it would make or fire.
float chainValue(const nodegame& b, const std::vector<hPos>& c, const std::array<int, tags::count>& open, int leve) {
    float v = 0.0f;
    int keys = 0, locks = 0, props = 0;
    std::array<std::array<bool, 7>, 9> near{};
    for (const hPos& p : c) {
        const nodetype t = b.cell(p).saga;
        if (isColourKind(t.kind) && t.kind <= 5 && open[t.kind] > 0) v += 1.0f;
        if (b.cell(p).ices.isIces() && open[tags::ice] > 0) v += 1.3f;
        if (t.isNets() && open[tags::nets] > 0) v += 1.3f;
        if (t.isRope() && open[tags::rope] > 0) v += 1.2f;
        if (t.isCFul() && open[tags::colourFree] > 0) v += 1.5f;
        keys += t.isKeys() ? 1 : 0;
        locks += t.isLock() ? 1 : 0;
        if (t.isProp() || t.isCFul()) ++props;
        for (int n = 1; n <= 9; ++n) {
            const hPos q = p.getNumId(n);
            if (okpos(q)) near[q.y][q.x] = true;
        }
    }
    const int opened = std::min(keys, locks);
    if (open[tags::key] > 0) v += 2.5f * static_cast<float>(opened);
    else v += 0.5f * static_cast<float>(opened);
    // Obstacles next to the chain (blocks and monsters orthogonally, spiders all around).
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            if (!near[y][x]) continue;
            const hPos q{x, y};
            if (std::find(c.begin(), c.end(), q) != c.end()) continue;
            const nodetype t = b.cell(q).saga;
            bool orth = false;
            for (const hPos& p : c)
                if (std::abs(p.x - q.x) + std::abs(p.y - q.y) == 1) orth = true;
            if (orth && t.isSold()) v += open[tags::solid] > 0 ? 1.4f : 0.3f;
            if (orth && t.isMons()) v += open[tags::monster] > 0 ? 1.6f : 0.8f;
            if (t.isSpid()) v += open[tags::spider] > 0 ? 1.4f : 0.5f;
        }
    const bool propGoal = anyOpen(open, {tags::row, tags::column, tags::bomb, tags::line}) ||
                          anyOpen(open, {18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
    v += 0.25f * static_cast<float>(c.size());
    if (c.size() >= 5 && leve >= 2) v += propGoal ? 2.0f : 0.6f;
    v += 1.2f * static_cast<float>(props);
    return v;
}

} // namespace

// The scripted player's choice is the game's own (the --bot player draws the same chains).
std::vector<hPos> Player::chooseScripted(const nodemove& s) { return nodemove_drive::scriptedChain(s); }

std::vector<hPos> Player::chooseHuman(const nodemove& s) {
    if (!s.dwon) return {};
    const nodegame b = nodemove_rules::liveBoard(s.game);
    const auto open = openGoals(s);
    auto near = [&s](const hPos& a, const hPos& from) { return s.dwon->getNear(a, from) != nullptr; };
    // The cells a chain of colour k may hold: pieces of that colour (keys and locks too) and
    // colour-free ones, none tied with a rope.
    auto takes = [&b](const hPos& p, int colour) {
        if (!nodemove_rules::isPart(b, p)) return false;
        const nodetype t = b.cell(p).saga;
        if (!isPieceKind(t.kind) || t.isRope()) return false;
        return t.isCFul() || t.kind == colour;
    };

    std::vector<std::vector<hPos>> candidates;
    std::vector<float> values;
    std::vector<hPos> path;
    int budget = 6000;
    std::function<void(int, int)> grow = [&](int colour, int free) {
        const bool valid = path.size() >= 3 || (path.size() >= 2 && free >= 1);
        if (valid) {
            candidates.push_back(path);
            values.push_back(chainValue(b, path, open, s.leve));
        }
        if (static_cast<int>(path.size()) >= humanMaxChain || --budget <= 0) return;
        const hPos head = path.back();
        for (int n = 1; n <= 9; ++n) {
            const hPos q = head.getNumId(n);
            if (q == head || !okpos(q) || std::find(path.begin(), path.end(), q) != path.end()) continue;
            if (!near(q, head)) continue;
            const nodetype t = b.cell(q).saga;
            int c = colour;
            if (colour == 0) {
                if (!nodemove_rules::isPart(b, q) || !isPieceKind(t.kind) || t.isRope()) continue;
                if (!t.isCFul()) c = t.kind;
            } else if (!takes(q, colour)) {
                continue;
            }
            path.push_back(q);
            grow(c, free + (t.isCFul() ? 1 : 0));
            path.pop_back();
        }
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const hPos p{x, y};
            if (!nodemove_rules::isPart(b, p)) continue;
            const nodetype t = b.cell(p).saga;
            if (!isPieceKind(t.kind) || t.isRope()) continue;
            path = {p};
            budget = std::max(budget, 200);  // every start cell gets a look
            grow(t.isCFul() ? 0 : t.kind, t.isCFul() ? 1 : 0);
        }
    if (candidates.empty()) return {};
    // A player does not find the best chain every time: each value gets a random nudge.
    std::uniform_real_distribution<float> noise(0.0f, 1.6f);
    size_t best = 0;
    float bestValue = -1e9f;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const float v = values[i] + noise(m_rng);
        if (v > bestValue) {
            bestValue = v;
            best = i;
        }
    }
    return candidates[best];
}

} // namespace levelbot
