// GravityMap: sources, chain neighbours, feed paths, entry points and outline sides of a board.
#include "pieces/GravityMap.h"

#include "board/ptp.h"
#include "pieces/dwonnew.h"

#include <cstdlib>

using __vesk__::hPos;
using __vesk__::okpos;

// Works out, once per board, which cells feed, neighbour and border which others. A build clears
// all entries, links sources, feeders and chain neighbours across open rails, walks the sources
// upward into feed paths, and last marks column entries and outline sides. The order matters: feed
// paths need the finished source sets, and an entry point depends on whether a cell has feed
// paths. Entries hold pointers into the record, which has to outlive them.
void GravityCell::clear() {
    cell = nullptr;
    feeders.clear();
    sources.clear();
    nears.clear();
    feedPaths.clear();
}

void GravityMap::clear() {
    for (GravityCell& c : m_cells) c.clear();
    m_outline.clear();
    m_game = nullptr;
}

void GravityMap::getPosAtFrist(const nodedata* c, std::set<hPos>& sources, std::set<hPos>& nears) const {
    sources.clear();
    nears.clear();
    if (!c || !m_game) return;
    const hPos q = c->pos;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            hPos n(q.x + dx, q.y + dy);
            if (!okpos(n) || !railrules::stepOpen(*m_game, q, n)) continue;
            const nodedata& nc = m_game->cell(n);
            // Row y + 1 is the one above. A source just needs a tile, so a bridge counts, while a
            // chain neighbour has to be playable.
            if (dy == 1 && nc.back.kind != kinds::none) sources.insert(n);
            if (nc.back.isBack()) nears.insert(n);
        }
    }
}

// Climbs depth first with one shared path: push a source, store a copy or go on through a bridge,
// then pop. For (3,2) under a bridge at (3,3) and a playable (3,4), the stored path is (3,2),
// (3,3), (3,4). Each step rises one row, so the recursion ends.
void GravityMap::addFeedPaths(GravityCell& target, const GravityCell& from, std::vector<hPos>& path) {
    for (nodedata* s : from.sources) {
        path.push_back(s->pos);
        if (s->back.isBack())
            target.feedPaths[s] = path;
        else if (isBridgeAt(*m_game, s->pos))
            addFeedPaths(target, at(s->pos), path);
        path.pop_back();
    }
}

void GravityMap::getExPosFrist(const hPos& p) {
    if (!m_game || !isPlayableAt(*m_game, p)) return;
    std::vector<hPos> path{p};
    GravityCell& e = at(p);
    addFeedPaths(e, e, path);
}

nodedata* GravityMap::getNear(const hPos& a, const hPos& b) const {
    if (a == b || std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1) return nullptr;
    // Checked before at(), whose index x + 7 y would turn (7,0) into the entry of (0,1).
    if (!okpos(a) || !okpos(b) || !m_game) return nullptr;
    nodedata* ca = &m_game->cell(a);
    return at(b).nears.contains(ca) ? ca : nullptr;
}

bool GravityMap::hasColumnEntry(int x) const {
    for (int y = nodegame::rows - 1; y >= 0; --y) {
        hPos p(x, y);
        if (!m_game || !isPlayableAt(*m_game, p)) continue;
        nodedata* none = nullptr;
        auto* found = at(p).feedPaths.find(none);
        // The pointer tells whether the null key exists; the path stored under it is itself empty.
        return found != nullptr;
    }
    return false;
}

void GravityMap::buildEntryPoints() {
    for (int x = 0; x < nodegame::columns; ++x) {
        for (int y = nodegame::rows - 1; y >= 0; --y) {
            hPos p(x, y);
            if (!isPlayableAt(*m_game, p)) continue;
            // A railed top keeps the column closed when it is near the top of the board or the
            // cell above closes the edge too.
            bool topRail = railrules::hasRail(*m_game, p, railBits::top);
            // A top rail at y 4 does not close the column by itself; it does when (x,5) has a
            // bottom rail too. From y 6 up the top rail is enough.
            if (topRail && (y >= 6 || railrules::hasRail(*m_game, hPos(x, y + 1), railBits::bottom))) break;
            GravityCell& e = at(p);
            if (e.feedPaths.empty()) e.feedPaths[nullptr] = {};
            break;
        }
    }
}

void GravityMap::buildOutline() {
    struct Side {
        int arrow; // hPos::getArrowId direction
        dwontwos::type type;
        uint32_t own, facing; // rail of this cell on that side, rail of the neighbour facing it
    };
    static const Side sides[4] = {
        {0, dwontwos::bottom, railBits::bottom, railBits::top},
        {1, dwontwos::left, railBits::left, railBits::right},
        {2, dwontwos::right, railBits::right, railBits::left},
        {3, dwontwos::top, railBits::top, railBits::bottom},
    };
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            hPos p(x, y);
            if (!isPlayableAt(*m_game, p)) continue;
            for (const Side& s : sides) {
                hPos n = p.getArrowId(s.arrow);
                if (isPlayableAt(*m_game, n)) continue;
                bool railed = railrules::hasRail(*m_game, p, s.own) ||
                              (okpos(n) && railrules::hasRail(*m_game, n, s.facing));
                // The map is touched for open sides only, so a cell without one gets no outline
                // entry.
                if (!railed) m_outline[p].insert(s.type);
            }
        }
    }
}

void GravityMap::build(nodegame& rec) {
    clear();
    m_game = &rec;
    std::set<hPos> sources, nears;
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            hPos p(x, y);
            nodedata& c = rec.cell(p);
            if (c.back.kind == kinds::none) continue;
            // getPosAtFrist reads the position from the cell, so it is set first.
            c.pos = p;
            GravityCell& e = at(p);
            e.cell = &c;
            getPosAtFrist(&c, sources, nears);
            for (const hPos& s : sources) {
                nodedata* sc = &rec.cell(s);
                e.sources.insert(sc);
                // This writes into the row above, which the loop has not reached yet; clearing
                // entries on arrival instead of up front would lose these feeders.
                at(s).feeders.insert(&c);
            }
            for (const hPos& n : nears) e.nears.insert(&rec.cell(n));
        }
    }
    for (int y = 0; y < nodegame::rows; ++y)
        for (int x = 0; x < nodegame::columns; ++x) getExPosFrist(hPos(x, y));
    buildEntryPoints();
    buildOutline();
}
