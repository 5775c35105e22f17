// TurnRules: monster spread, rope hops and spider countdowns and bursts on the board copy.
// Called by nodemove::upExNode.
#include "play/TurnRules.h"

#include <algorithm>
#include <utility>

namespace nodemove_rules {

namespace {

constexpr uint32_t belowGlow = 0x7F; // kind-specific low bits and the three props
constexpr int ropeTries = 62;
constexpr int ropeChecks = 15;       // draws per try; a fit found only at the last is not taken

nodetype& sagaAt(nodegame& g, const hPos& p) { return g.cell(p).saga; }

// A plain coloured piece that a rope, a net or a monster may take: no key, lock, net or rope.
bool plainColour(const nodetype& t) { return isColourKind(t.kind) && !t.isKeysOrLock() && !t.isNets() && !t.isRope(); }

} // namespace

namespace {

// Where the pieces that act after a move stand, in board order.
struct TurnCensus {
    std::vector<hPos> colourNodes, ropeNodes, monsters, spiders;
};

TurnCensus takeCensus(nodegame& g) {
    TurnCensus c;
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            const hPos p(x, y);
            const nodetype& t = sagaAt(g, p);
            if (isPieceKind(t.kind)) {
                c.colourNodes.push_back(p);
                if (t.isRope()) c.ropeNodes.push_back(p);
            }
            if (t.isMons()) c.monsters.push_back(p);
            if (t.isSpid()) c.spiders.push_back(p);
        }
    }
    return c;
}

// One plain neighbour of a monster, drawn at random, becomes a monster.
void spreadMonster(nodegame& g, const std::vector<hPos>& monsters, TurnState& state, const uint8_t* flagBytes,
                   RuleRandom& rnd, TurnOutcome& out) {
    std::vector<hPos> prey;
    for (const hPos& m : monsters) {
        for (int d = 0; d < 4; ++d) {
            const hPos q = m.getArrowId(d);
            if (!okpos(q)) continue;
            const nodetype& t = sagaAt(g, q);
            if (!plainColour(t)) continue;
            const bool propAllowed = t.kind >= 1 && t.kind <= 5 && flagBytes[t.kind];
            if (t.isProp() && !propAllowed) continue;
            if (std::find(prey.begin(), prey.end(), q) == prey.end()) prey.push_back(q);
        }
    }
    if (prey.empty()) return;
    const hPos q = prey[static_cast<std::size_t>(rnd.below(static_cast<int>(prey.size())))];
    sagaAt(g, q) = nodetype(kinds::monster, 0);
    out.newMonster = q;
    ++state.lastMonsters;
}

// Ropes hop: as many new pieces get one as there are ropes, and as many old ones let go.
void hopRopes(nodegame& g, const std::vector<hPos>& colourNodes, std::vector<hPos> ropeNodes, RuleRandom& rnd,
              TurnOutcome& out) {
    const std::size_t r = ropeNodes.size();
    auto fits = [&](const hPos& p) { return plainColour(sagaAt(g, p)) && !sagaAt(g, p).isProp(); };
    std::vector<hPos> chosen;
    const int n = static_cast<int>(colourNodes.size());
    for (int attempt = 0; attempt < ropeTries && chosen.size() < r; ++attempt) {
        for (int check = 1; check <= ropeChecks; ++check) {
            const hPos p = colourNodes[static_cast<std::size_t>(rnd.below(n))];
            if (!fits(p)) continue;
            if (check < ropeChecks && std::find(chosen.begin(), chosen.end(), p) == chosen.end())
                chosen.push_back(p);
            break;
        }
    }
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        nodetype& t = sagaAt(g, chosen[i]);
        if ((t.bits & belowGlow) == 0) t.bits = (t.bits | pieceBits::rope) & ~pieceBits::nets;
        out.ropeOn.push_back(chosen[i]);
        const std::size_t j = i + static_cast<std::size_t>(rnd.below(static_cast<int>(r - i)));
        std::swap(ropeNodes[i], ropeNodes[j]);
        nodetype& old = sagaAt(g, ropeNodes[i]);
        if ((old.bits & belowGlow) == 0) old.bits &= ~pieceBits::rope;
        out.ropeOff.push_back(ropeNodes[i]);
    }
}

// Spiders count down; one at the end of its count bursts and nets two or three plain neighbours.
void stepSpiders(nodegame& g, const std::vector<hPos>& spiders, RuleRandom& rnd, TurnOutcome& out) {
    for (const hPos& s : spiders) {
        nodetype& t = sagaAt(g, s);
        if (t.bits >= 2) {
            --t.bits;
            out.countdowns.push_back({s, static_cast<int>(t.bits)});
            continue;
        }
        t = nodetype();
        TurnOutcome::Burst burst;
        burst.spider = s;
        const int want = rnd.bit() ? 2 : 3;
        std::vector<hPos> cands;
        for (int k = 1; k <= 9; ++k) {
            const hPos q = s.getNumId(k);
            if (k != 5 && okpos(q) && plainColour(sagaAt(g, q))) cands.push_back(q);
        }
        for (int k = 0; k < want && !cands.empty(); ++k) {
            const std::size_t at = static_cast<std::size_t>(rnd.below(static_cast<int>(cands.size())));
            const hPos q = cands[at];
            cands.erase(cands.begin() + static_cast<std::ptrdiff_t>(at));
            nodetype& v = sagaAt(g, q);
            if ((v.bits & pieceBits::lowMask) == 0) v.bits = (v.bits | pieceBits::nets) & ~pieceBits::rope;
            burst.netted.push_back(q);
        }
        out.bursts.push_back(std::move(burst));
    }
}

} // namespace

TurnOutcome upExNode(nodegame& g, TurnState& state, const uint8_t* flagBytes, RuleRandom& rnd) {
    TurnOutcome out;
    const TurnCensus c = takeCensus(g);
    if (c.colourNodes.empty()) {
        out.noColour = true;
        return out;
    }
    // Monsters spread only when the move destroyed none of them. The random draws come in this
    // order: the monster, the ropes, the spiders.
    const bool unchanged = !c.monsters.empty() && static_cast<int>(c.monsters.size()) == state.lastMonsters;
    state.lastMonsters = static_cast<int>(c.monsters.size());
    if (unchanged) spreadMonster(g, c.monsters, state, flagBytes, rnd, out);
    if (!c.ropeNodes.empty()) hopRopes(g, c.colourNodes, c.ropeNodes, rnd, out);
    stepSpiders(g, c.spiders, rnd, out);
    out.animated = !c.spiders.empty() || !c.ropeNodes.empty() || unchanged;
    return out;
}

} // namespace nodemove_rules
