// nodecont: bonus tables, star thresholds, scoring and goal counting of the running level.
#include "board/nodecont.h"

#include "board/NodeBinding.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<nodecont> g_instance;
// Kept outside the instance, so it survives release() and runs again at the next creation.
std::function<void()> g_onCreate;
std::function<float()> g_angle;

// Colour tags exist only for the five real colours; a kind-256 piece (never on a live node) has
// no colour tag and must not index one.
bool realColour(int32_t kind) { return kind >= 1 && kind <= 5; }

} // namespace

// Both tables are running sums whose steps shrink, so each further piece adds less. With 80
// entries, every index setRcont can produce (0..75) is inside them.
nodecont::nodecont() {
    // Accumulated in single precision, in this order; later thresholds depend on the exact sums.
    lenBonus[0] = 0.0f;
    lenBonus[1] = 0.0f;
    lenBonus[2] = 0.1f;
    lenBonus[3] = 0.0f;
    lenBonus[4] = 0.05f;
    float a = 0.09f;
    // Entry i + 1 is written from entry i, hence the stop one short of the size. The first step is
    // 0.9 * 0.09 = 0.081, so lenBonus[5] is 0.131 and lenBonus[6] about 0.208.
    for (int i = 4; i < bonusSize - 1; ++i) {
        lenBonus[i + 1] = lenBonus[i] + 0.9f * a;
        a *= 0.95f;
    }
    float b = 0.075f;
    // Entries 0 to 5 stay 0, so up to five extra pieces add nothing to the rate; the sixth brings
    // 0.75 * 0.075 = 0.05625.
    for (int i = 5; i < bonusSize - 1; ++i) {
        extBonus[i + 1] = extBonus[i] + 0.75f * b;
        b *= 0.9f;
    }
}

nodecont* nodecont::getInstance() {
    if (!g_instance) {
        g_instance = std::make_unique<nodecont>();
        // Runs after g_instance is set, so a hook that calls getInstance() gets this object
        // instead of creating another.
        if (g_onCreate) g_onCreate();
    }
    return g_instance.get();
}

// Pointers obtained from getInstance() dangle after this; the next call builds a new object with
// zeroed counters.
void nodecont::release() { g_instance.reset(); }

void nodecont::setOnCreate(std::function<void()> hook) { g_onCreate = std::move(hook); }

void nodecont::setAngleSource(std::function<float()> source) { g_angle = std::move(source); }

// With the thresholds at 0, updateStars takes its angle branch until setRgame fills them. The
// chain bonus and the census are left as they are.
void nodecont::clearLevel() {
    std::fill(std::begin(tagCount), std::end(tagCount), 0);
    score = 0;
    stars = 0;
    std::fill(std::begin(starScore), std::end(starScore), 0);
}

// Three steps: weigh the obstacles on playable cells into W, derive a difficulty factor Q from
// level index, board size and blockers, then combine both with the moves or the goals into three
// thresholds.
void nodecont::setRgame(const nodegame& rec) {
    int A = 0, I = 0, B = 0, S = 0, M = 0, P = 0, N = 0, K = 0, L = 0, R = 0;
    for (const auto& row : rec.board) {
        for (const nodedata& c : row) {
            if (!c.back.isBack()) continue;
            ++A;
            // Ice is a separate layer, so a cell can add its ice here and its piece below.
            if (c.ices.isIces()) I += static_cast<int>(c.ices.bits);
            const nodetype& s = c.saga;
            if (s.isSold()) {
                ++B;
                S += static_cast<int>(s.bits);
            } else if (s.isMons()) {
                ++M;
            } else if (s.isSpid()) {
                ++P;
            } else if (isColourKind(s.kind)) {
                // A piece adds to one counter only, with nets before keys, locks and props. This
                // differs from nodecensus::addCell, which counts each of its attributes
                // independently.
                if (s.isNets())
                    ++N;
                else if (s.isKeys())
                    ++K;
                else if (s.isLock())
                    ++L;
                else if (s.isProp())
                    ++R;
            }
        }
    }
    // Spiders weigh 100: they are counted twice at 50.
    int W = 50 * I + 50 * P + 50 * M + 66 * S + 20 * N + 96 * R + 99 * K + 99 * L + 50 * P;

    // Grows with the level index, from 0.9 at level 0 to about 1.1 at level 134.
    float F = 0.9f + 0.2f * static_cast<float>(rec.leveId) / 135.0f;
    float G = 0.8f + 0.3f * static_cast<float>(A) / 63.0f;
    // The test keeps S / B from dividing by zero, and B > 0 also means A > 0. For example, 4
    // blockers with 16 hits in total on 40 cells give -0.1 * 4 / 40 * 2 = -0.02.
    if (B > 0)
        G += -0.1f * static_cast<float>(B) / static_cast<float>(A) *
             std::sqrt(static_cast<float>(S) / static_cast<float>(B));
    float Q = F * G;
    float w = static_cast<float>(W);

    int moves = rec.tagNum[tags::moves];
    float t[3];
    // Here the move count says nothing about the reachable score, so the goal amounts of tags 1 to
    // 4 take its place.
    if (moves > unlimitedMovesAbove) {
        // Summed wide: a damaged record's numbers must not overflow.
        int64_t goals = int64_t{rec.tagNum[1]} + rec.tagNum[2] + rec.tagNum[3] + rec.tagNum[4];
        float T = 38.0f * static_cast<float>(goals);
        t[0] = Q * (1.1f * T + 0.8f * w);
        t[1] = Q * (1.2f * T + 0.9f * w);
        t[2] = Q * (1.3f * T + w);
    } else {
        float m = static_cast<float>(moves);
        // 38 is what basePoints gives a plain colour piece. With 20 moves, W = 0 and Q = 1 this is
        // 4 * 38 * 20 * 1.05 = 3192.
        t[0] = Q * (4.0f * 38.0f * m + w) * (1.0f + lenBonus[4] + extBonus[0]);
        t[1] = Q * (6.0f * 38.0f * m + w) * (1.0f + lenBonus[6] + extBonus[8]);
        t[2] = Q * (7.5f * 38.0f * m + w) * (1.0f + lenBonus[8] + extBonus[16]);
    }
    for (int i = 0; i < 3; ++i) {
        // Truncation; a damaged record with absurd numbers must not overflow the conversion.
        float v = std::clamp(t[i], -2.0e9f, 2.0e9f);
        starScore[i] = static_cast<int>(v);
    }
}

// Call it before scoring the removed items, since scoreItem multiplies by the bonusRate left here.
// A count of 5 with 6 extra adds 20 + 12 to the score and sets the rate to 1 + 0.131 + 0.05625 =
// 1.18725.
void nodecont::setRcont(int count, int extra) {
    int c = std::clamp(count, 0, maxRcont);
    int e = std::clamp(extra, 0, maxRcont);
    lastCount = c;
    lastExtra = e;
    // Returns before any points are added, so an extra count without a chain scores nothing.
    if (c == 0) {
        bonusRate = 1.0f;
        return;
    }
    score += 4 * c;
    if (extra != 0) score += 2 * extra; // the extra count as passed
    bonusRate = 1.0f + lenBonus[c] + extBonus[e];
}

// Ice, spiders, monsters, solids and netted pieces have a flat value that hides any other
// attribute. Otherwise the attributes add up: a colour piece with a bomb and a key is worth 36 +
// 64 + 38 = 138.
int nodecont::basePoints(const nodetype& t) {
    if (t.isIces() || t.isSpid() || t.isMons()) return 50;
    if (t.isSold()) return 66;
    if (t.isNets()) return 58;
    int a = 0;
    if (t.isPropBomb()) a += 36;
    if (t.isPropHide()) a += 36;
    if (t.isPropWide()) a += 36;
    if (t.isCFul()) a += 100;
    if (t.isKeys()) a += 64;
    if (t.isLock()) a += 163;
    if (t.isRope()) a += 52;
    if (isColourKind(t.kind)) a += 38;
    return a;
}

int nodecont::scoreItem(const nodetype& type) {
    // At a rate of 1.18725 a plain colour piece gives 38 * 1.18725 = 45.1, cut to 45.
    int points = static_cast<int>(static_cast<float>(basePoints(type)) * bonusRate);
    score += points;
    countType = type;
    // The scratch copy outlives this call, so it must not hold on to a node that may be gone by
    // then.
    countType.node = nullptr;
    // Picks the nodetype overload, which only counts; the node overload would score the item
    // again.
    reset(countType);
    updateStars();
    return points;
}

void nodecont::reset(nodenode* node) {
    int points = scoreItem(NodeBinding::typeOf(node));
    const NodeBinding& b = NodeBinding::current();
    // Only the label depends on the node and the handler; the points are already in the score.
    if (node && b.showPoints) b.showPoints(node, points);
}

void nodecont::updateStars() {
    // A zero first threshold means that no thresholds are set.
    if (starScore[0] != 0) {
        // Tested from the highest down and strictly: with a first threshold of 3192, a score of
        // 3192 earns no star and 3193 earns one.
        stars = score > starScore[2] ? 3 : score > starScore[1] ? 2 : score > starScore[0] ? 1 : 0;
        return;
    }
    // Without a source the angle is 0, which gives 0 stars.
    float angle = g_angle ? g_angle() : 0.0f;
    // |sin| reaches 1 exactly, which would make four stars of three.
    stars = std::min(3, static_cast<int>(std::fabs(std::sin(angle)) * 4.0f));
}

void nodecont::reset(const nodetype& t) {
    if (t.isKeys()) {
        ++tagCount[tags::key];
    } else if (t.isSold()) {
        ++tagCount[tags::solid];
    } else if (t.isMons()) {
        ++tagCount[tags::monster];
    } else if (t.isSpid()) {
        ++tagCount[tags::spider];
    } else if (t.isIces()) {
        ++tagCount[tags::ice];
    } else if (t.isCFul()) {
        ++tagCount[tags::colourFree];
    } else if (isColourKind(t.kind)) {
        if (t.isNets()) {
            ++tagCount[tags::nets];
            // Leaves before the colour and prop tags, so a netted piece does not advance a colour
            // goal.
            return;
        }
        bool colour = realColour(t.kind);
        // For real colours the kind is itself the tag index, 1 to 5.
        if (colour) ++tagCount[t.kind];
        if (t.isPropBomb()) {
            ++tagCount[tags::bomb];
            // Bombs by colour use tags 23 to 27.
            if (colour) ++tagCount[22 + t.kind];
        }
        if (t.isPropHide()) {
            ++tagCount[tags::column];
            ++tagCount[tags::line];
            // Tags 18 to 22 count line pieces by colour and are shared with the wide case below. A
            // piece with both props adds twice to them and to the line tag.
            if (colour) ++tagCount[17 + t.kind];
        }
        if (t.isPropWide()) {
            ++tagCount[tags::row];
            ++tagCount[tags::line];
            if (colour) ++tagCount[17 + t.kind];
        }
        if (t.isRope()) ++tagCount[tags::rope];
    }
}

// Same order of tests as reset, except that nets do not end it: a netted bomb of kind 3 lists 3,
// bomb, 25 and nets, while reset counts only the net. The returned reference is to tagList, so the
// next call overwrites the result.
const std::vector<int>& nodecont::cstype(const nodetype& t) {
    tagList.clear();
    if (t.isKeys()) {
        tagList.push_back(tags::key);
    } else if (t.isSold()) {
        tagList.push_back(tags::solid);
    } else if (t.isMons()) {
        tagList.push_back(tags::monster);
    } else if (t.isSpid()) {
        tagList.push_back(tags::spider);
    } else if (t.isIces()) {
        tagList.push_back(tags::ice);
    } else if (t.isCFul()) {
        tagList.push_back(tags::colourFree);
    } else if (isColourKind(t.kind)) {
        bool colour = realColour(t.kind);
        if (colour) tagList.push_back(t.kind);
        if (t.isPropBomb()) {
            tagList.push_back(tags::bomb);
            if (colour) tagList.push_back(22 + t.kind);
        }
        if (t.isPropHide()) {
            tagList.push_back(tags::column);
            tagList.push_back(tags::line);
            if (colour) tagList.push_back(17 + t.kind);
        }
        if (t.isPropWide()) {
            tagList.push_back(tags::row);
            tagList.push_back(tags::line);
            if (colour) tagList.push_back(17 + t.kind);
        }
        if (t.isNets()) tagList.push_back(tags::nets);
        if (t.isRope()) tagList.push_back(tags::rope);
    }
    return tagList;
}
