// Fall flags of a board and the rail rules they rest on.
#include "pieces/dwonnew.h"

#include "board/ptp.h"

#include <cstdlib>
#include <cstring>

using __vesk__::hPos;
using __vesk__::okpos;

// Works out, for each cell of a board, from where falling pieces can reach it. dwonnewrsgame
// writes the flag table from the tile and rail layers, and its rail tests build on one another:
// hasRail, then edgeOpen, then diagonalOpen. The flags are a snapshot, so a later change of tiles
// or rails shows only after another call. The record is kept as a plain pointer and must outlive
// its use here.
nodegame* dwonnewpgame = nullptr;
uint8_t dwonnewdatas[63][4] = {};
std::map<hPos, float> dwonnewlockps;

bool isPlayableAt(const nodegame& rec, const hPos& p) { return okpos(p) && rec.cell(p).back.isBack(); }

bool isBridgeAt(const nodegame& rec, const hPos& p) {
    if (!okpos(p)) return false;
    const nodetype& b = rec.cell(p).back;
    return b.kind == kinds::bridge && b.bits == 0;
}

namespace railrules {

// The board test comes before the cell is read, so callers may ask about neighbours beyond the
// edge.
bool hasRail(const nodegame& rec, const hPos& p, uint32_t bit) {
    if (!okpos(p)) return false;
    const nodetype& r = rec.cell(p).rail;
    return r.kind == kinds::rail && (r.bits & bit) != 0;
}

// Rows count upwards, so for dy == 1 the top of a meets the bottom of b. The last return is left
// with dx == -1 alone.
bool edgeOpen(const nodegame& rec, const hPos& a, const hPos& b) {
    int dx = b.x - a.x, dy = b.y - a.y;
    if (std::abs(dx) + std::abs(dy) != 1) return false;
    if (dy == 1) return !hasRail(rec, a, railBits::top) && !hasRail(rec, b, railBits::bottom);
    if (dy == -1) return !hasRail(rec, a, railBits::bottom) && !hasRail(rec, b, railBits::top);
    if (dx == 1) return !hasRail(rec, a, railBits::right) && !hasRail(rec, b, railBits::left);
    return !hasRail(rec, a, railBits::left) && !hasRail(rec, b, railBits::right);
}

// From (2,3) to (3,4) the corners are (3,3) and (2,4). A rail on the right of (2,3) closes the
// first way, but the step stays open if both edges through (2,4) are.
bool diagonalOpen(const nodegame& rec, const hPos& q, const hPos& d) {
    if (std::abs(d.x - q.x) != 1 || std::abs(d.y - q.y) != 1) return false;
    hPos h(d.x, q.y), v(q.x, d.y);
    return (edgeOpen(rec, q, h) && edgeOpen(rec, h, d)) || (edgeOpen(rec, q, v) && edgeOpen(rec, v, d));
}

bool stepOpen(const nodegame& rec, const hPos& a, const hPos& b) {
    int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    if (dx + dy == 1) return edgeOpen(rec, a, b);
    if (dx == 1 && dy == 1) return diagonalOpen(rec, a, b);
    return false;
}

} // namespace railrules

void dwonnewrsgame(nodegame& rec) {
    using namespace railrules;
    dwonnewpgame = &rec;
    std::memset(dwonnewdatas, 0, sizeof dwonnewdatas);
    auto fallable = [&](const hPos& p) { return isPlayableAt(rec, p) || isBridgeAt(rec, p); };
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            hPos q(x, y);
            if (!fallable(q)) continue;
            uint8_t* f = dwonnewdatas[x + 7 * y];
            // The top row has no cells above to receive from, so only a rail on its upper edge
            // keeps new pieces out.
            if (y == nodegame::rows - 1) {
                f[fallFlag::entry] = hasRail(rec, q, railBits::top) ? 0 : 1;
                continue;
            }
            hPos up(x, y + 1);
            bool topOpen = edgeOpen(rec, q, up);
            f[fallFlag::above] = topOpen && fallable(up);
            hPos ul(x - 1, y + 1), ur(x + 1, y + 1);
            f[fallFlag::upLeft] = okpos(ul) && fallable(ul) && diagonalOpen(rec, q, ul);
            f[fallFlag::upRight] = okpos(ur) && fallable(ur) && diagonalOpen(rec, q, ur);
            // A cell under a gap in the board has no feeder and becomes an entry itself. With its
            // top edge closed as well, it keeps all four flags at 0 and receives nothing.
            if (!f[fallFlag::above] && !f[fallFlag::upLeft] && !f[fallFlag::upRight] && topOpen)
                f[fallFlag::entry] = 1;
        }
    }
}
