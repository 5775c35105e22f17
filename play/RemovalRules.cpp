// RemovalRules: multiplier, keys and locks, hit order, goals of items, recount, goal countdown.
// Called by nodemove::removerByTsPos, isTagetByNode, isTagetByPos, chick_gettypecount and the goal panel.
#include "play/RemovalRules.h"

#include <algorithm>

namespace nodemove_rules {

RcontArgs rcontArgs(int n, int t, int moves, int addMoves, bool isOver) {
    const int m = moves, a = addMoves;
    if (!isOver) {
        if (a == 0 || a <= m) return {n, t};
        // Each bought move beyond those left costs 2%, down to a floor of half. With 10 more
        // bought than left k is 0.8, so n = 7 and t = 12 become 5 and 9; the casts drop the
        // fraction.
        const float k = std::max(0.5f, 1.0f - 0.02f * static_cast<float>(a - m));
        return {static_cast<int>(k * static_cast<float>(n)), static_cast<int>(k * static_cast<float>(t))};
    }
    // Bonus time with no bought moves: 5 moves left give 10 and 15, 4 left give 9 (from 9.5) and
    // 14.
    if (a == 0 && m != 0) return {static_cast<int>(0.5f * static_cast<float>(m) + 7.5f), m + 10};
    if (a != 0 && m < a) {
        // The two numbers have separate floors. A gap of 4 gives k = 0.8, so 3 and 4; a very large
        // gap stops at 2 and 3.
        const float k = 1.0f - 0.05f * static_cast<float>(a - m);
        return {static_cast<int>(std::max(k, 0.5f) * 4.0f), static_cast<int>(std::max(k, 0.6f) * 6.0f)};
    }
    // Reached when nothing was bought and no move is left, or when at least as many moves are left
    // as were bought.
    return {6, 10};
}

std::vector<hPos> keysAndLocksHit(const nodegame& board, const std::vector<hPos>& linePos) {
    int keys = 0, locks = 0;
    for (const hPos& p : linePos) {
        const nodetype t = pieceAt(board, p);
        keys += t.isKeys() ? 1 : 0;
        locks += t.isLock() ? 1 : 0;
    }
    // The totals must be known before picking, since a lock may come later in the chain than its
    // key. Key, key, lock gives one pair: the first key and the lock are hit, the second key
    // stays.
    const int pairs = std::min(keys, locks);
    std::vector<hPos> out;
    int k = 0, l = 0;
    for (const hPos& p : linePos) {
        const nodetype t = pieceAt(board, p);
        if (t.isKeys() && k < pairs) {
            ++k;
            out.push_back(p);
        } else if (t.isLock() && l < pairs) {
            ++l;
            out.push_back(p);
        }
    }
    return out;
}

RemovalOutcome removerByTsPos(const nodegame& board, const std::vector<hPos>& linePos, const ClearSet& cs, int moves,
                              int addMoves, bool isOver, nodecont& counters, const RemovalHits& hits) {
    // The hits change the board the caller may have handed in; decide everything on the board as
    // it was (a key hit in the pairing still occupies its cell for the rest of the removal).
    const nodegame before = board;
    RemovalOutcome out;
    out.propParts = propEffectCells(cs);
    for (const auto& row : cs.tsMark)
        for (int m : row)
            if (m & static_cast<int>(pieceBits::props)) out.propSound = true;

    out.rcont = rcontArgs(static_cast<int>(linePos.size()), static_cast<int>(cs.tsPos.size()), moves, addMoves, isOver);
    // Must come before the first hit, because hits may score through the same counters, as those
    // of boardHits do; it stays in force until the reset at the end.
    counters.setRcont(out.rcont.count, out.rcont.value);

    auto fly = [&](const hPos& p, HitLayer l) {
        if (hits.fly) hits.fly(p, l);
    };
    // Without a hit callback the item counts as not gone, so the ice under a piece is left alone
    // too.
    auto hit = [&](const hPos& p, HitLayer l) { return hits.hit ? hits.hit(p, l) : false; };

    out.keysLocks = keysAndLocksHit(before, linePos);
    for (const hPos& p : out.keysLocks) {
        if (pieceAt(before, p).isKeys()) fly(p, HitLayer::piece);
        // The result is not used: ice under an opened key or lock is not hit, and the loop below
        // skips these cells as well.
        hit(p, HitLayer::piece);
    }

    for (const hPos& p : cs.tsPos) {
        if (!okpos(p)) continue;
        if (!hasPiece(before, p)) {
            if (hasIce(before, p)) {
                fly(p, HitLayer::ice);
                hit(p, HitLayer::ice);
            }
            continue;
        }
        const nodetype t = pieceAt(before, p);
        // Paired keys and locks were already hit above and still show in `before`; unpaired ones
        // have to stay on the board.
        if (t.isKeysOrLock()) continue;
        fly(p, HitLayer::piece);
        const bool gone = hit(p, HitLayer::piece);
        // A netted piece only loses its net and reports false, which shields its ice for this
        // removal; a destroyed block or monster leaves the ice untouched as well.
        if (gone && isPieceKind(t.kind) && hasIce(before, p)) {
            fly(p, HitLayer::ice);
            hit(p, HitLayer::ice);
        }
    }

    counters.setRcont(0, 0);
    return out;
}

bool hitType(nodetype& t) {
    if (isPieceKind(t.kind)) {
        if (t.isNets()) {
            t.bits &= ~(pieceBits::props | pieceBits::nets);
            return false;
        }
        t = nodetype();
        return true;
    }
    switch (t.kind) {
    case kinds::ice:
    case kinds::solid:
        // For these two kinds the bits are the remaining level: 2 drops to 1 and the item stays,
        // and the next hit clears it.
        if (t.bits > 1) {
            --t.bits;
            return false;
        }
        t = nodetype();
        return true;
    case kinds::spider:
    case kinds::monster:
    case kinds::none:
        t = nodetype();
        return true;
    default:
        return false;
    }
}

RemovalHits boardHits(nodegame& board, nodecont& counters) {
    RemovalHits h;
    h.hit = [&board, &counters](const hPos& p, HitLayer l) {
        if (!okpos(p)) return false;
        nodetype& t = l == HitLayer::piece ? board.cell(p).saga : board.cell(p).ices;
        // Scored before hitType, which may clear the type or strip its net and props.
        counters.scoreItem(nodetype(t.kind, t.bits));
        return hitType(t);
    };
    return h;
}

int isTagetByType(const nodetype& t, const std::vector<int>& goalTags, nodecont& counters) {
    auto goalOf = [&](int tag) {
        auto it = std::find(goalTags.begin(), goalTags.end(), tag);
        return it == goalTags.end() ? -1 : static_cast<int>(it - goalTags.begin());
    };
    const std::vector<int> cats = counters.cstype(t);
    if (cats.empty()) return -1;
    if (cats.size() == 1) return goalOf(cats[0]);
    // A netted piece counts only as a net when it is hit.
    if (t.isNets()) return goalOf(tags::nets);
    // When several categories have goals the last one wins: for categories {a, b} and goals [a, b]
    // the result is 1.
    for (auto it = cats.rbegin(); it != cats.rend(); ++it) {
        const int g = goalOf(*it);
        if (g >= 0) return g;
    }
    return -1;
}

int isTagetByPos(const nodegame& board, const hPos& p, const std::vector<int>& goalTags, nodecont& counters) {
    if (!okpos(p)) return -1;
    // A piece hides the ice below it: if the piece has no goal the answer is -1, even when the ice
    // has one.
    if (hasPiece(board, p)) return isTagetByType(pieceAt(board, p), goalTags, counters);
    if (hasIce(board, p)) return isTagetByType(board.cell(p).ices, goalTags, counters);
    return -1;
}

void chick_gettypecount(const __vesk__::hArray<int, 9>& census, const uint8_t* flagBytes, const int32_t* tagNum,
                        int* tagCount) {
    struct Pair {
        int tag, census;
    };
    static constexpr Pair pairs[] = {
        {tags::ice, 1}, {tags::monster, 2}, {tags::key, 5}, {tags::nets, 4}, {tags::rope, 8},
    };
    for (const Pair& p : pairs) {
        const int R = tagNum[p.tag];
        if (!flagBytes[p.tag] || R == 0) continue;
        const int onBoard = census[p.census];
        // With R = 20, 5 collected and 12 on the board, 15 would remain, so the counter rises to
        // 8. The test only passes when the new value is higher, so a counter is never lowered
        // here.
        if (onBoard < R - tagCount[p.tag]) tagCount[p.tag] = R - onBoard;
    }
}

GoalTrack GoalTrack::make(int tag, int required, int counter) {
    GoalTrack g;
    g.tag = tag;
    g.required = required;
    g.shown = g.animated = required - counter;
    return g;
}

GoalTrack::Event GoalTrack::step(float dt, int counter) {
    const int remaining = required - counter;
    if (shown == remaining) {
        timer = 0.0f;
        return Event::none;
    }
    // The timer is cleared only once the label has caught up, so the pause is served once and
    // every later pass counts one step. From 10 to 7, the passes after the pause give 9, 8 and 7.
    timer += dt;
    if (timer < pause) return Event::none;
    // Counters only grow, so the count only goes down; a raised goal never counts up.
    if (animated > remaining) --animated;
    // Setting `shown` here lets the next pass take the early return and rearm the pause. If the
    // remaining count has risen above the label, the label jumps to it at once.
    if (animated <= remaining) {
        animated = remaining;
        shown = remaining;
    }
    if (animated >= 1) return Event::counted;
    // Below 1 the event is sent a single time; `doneShown` is not cleared here, so later changes
    // of the counter cannot repeat it.
    if (!doneShown) {
        doneShown = true;
        return Event::done;
    }
    return Event::none;
}

} // namespace nodemove_rules
