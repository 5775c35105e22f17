// TouchZones: centre zone, middle lines and corner zones of the move handler.
// Called by nodemove::onTouchMoved.
#include "play/TouchZones.h"

#include <cmath>

namespace nodemove_rules {

namespace {

int signOf(int k) { return k > 0 ? 1 : -1; }

float length(const eng::Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

} // namespace

std::optional<hPos> moveTarget(const eng::Vec2& P, const hPos& curPos, int lineType, const nodegame& board) {
    const hPos cand = __vesk__::ptp(P);
    if (cand == curPos) return std::nullopt;

    const eng::Vec2 c = __vesk__::ptp(cand);
    const eng::Vec2 D(P.x - c.x, P.y - c.y);
    if (length(D) < touchZone::centre) return cand;

    if (std::fabs(D.x) < touchZone::middleLine || std::fabs(D.y) < touchZone::middleLine) {
        const int dx = cand.x - curPos.x, dy = cand.y - curPos.y;
        if (static_cast<float>(dx * dx + dy * dy) > touchZone::aroundSq) {
            // Too far for one step: take the step from the head toward the finger.
            if (std::abs(dx) > std::abs(dy)) return hPos(curPos.x + signOf(dx), curPos.y);
            if (std::abs(dy) > std::abs(dx)) return hPos(curPos.x, curPos.y + signOf(dy));
            return hPos(curPos.x + signOf(dx), curPos.y + signOf(dy));
        }
        return cand;
    }

    // Corner zone of the candidate: decide between the diagonal cell and its two orthogonal ways.
    const eng::Vec2 h = __vesk__::ptp(curPos);
    const eng::Vec2 E(P.x - h.x, P.y - h.y);
    if (length(E) <= touchZone::cornerHold) return std::nullopt;
    const hPos G(curPos.x + (E.x < 0 ? -1 : 1), curPos.y + (E.y < 0 ? -1 : 1));
    if (!okpos(G)) return std::nullopt;
    const hPos Hn(G.x, curPos.y), Vn(curPos.x, G.y);
    const int g = getSagaType(board, G), hk = getSagaType(board, Hn), vk = getSagaType(board, Vn);
    const int k = lineType;
    auto matches = [k](int kind) { return kind != 0 && (kind == kinds::colourFree || kind == k); };
    const float ax = std::fabs(E.x), ay = std::fabs(E.y);

    if (g == 0) return ax > ay ? Hn : Vn;
    if (k == kinds::colourFree) return hk == 0 && vk == 0 ? std::optional<hPos>(G) : std::nullopt;
    if (!matches(g)) return std::nullopt;
    if (!matches(hk) && !matches(vk)) return G;
    // ay is never 0 together with ax here (|E| > 62), and ax / 0 is +inf: clearly horizontal.
    const float r = ax / ay;
    if (r > touchZone::clearlyAcross) return matches(hk) ? std::optional<hPos>(Hn) : std::nullopt;
    if (r < touchZone::clearlyAlong) return matches(vk) ? std::optional<hPos>(Vn) : std::nullopt;
    return std::nullopt;
}

int moveByTouch(const eng::Vec2& P, hPos& curPos, const nodegame& board, const std::function<int()>& lineType,
                const std::function<bool(const hPos&)>& tryCell, int passes) {
    int accepted = 0;
    for (int pass = 0; pass < passes; ++pass) {
        std::optional<hPos> X = moveTarget(P, curPos, lineType(), board);
        if (!X || !okpos(*X)) break;
        if (!tryCell(*X)) break;
        curPos = *X;
        ++accepted;
    }
    return accepted;
}

} // namespace nodemove_rules
