// The structure of one board for gravity and chains, worked out once per level: who feeds whom,
// feed paths through bridges, column entry points, chain neighbours and the outline sides.
#pragma once

#include "board/hPos.h"
#include "board/hVeset.h"
#include "board/nodegame.h"
#include "board/rMap.h"

#include <array>
#include <map>
#include <set>
#include <vector>

// The side of a cell on which the board's outline runs.
struct dwontwos {
    enum type { left = 1, bottom = 2, right = 3, top = 4 };
};

// One cell's entry, index x + 7 y. Pointers lead into the record given to GravityMap::build and stay
// valid while that record lives.
struct GravityCell {
    nodedata* cell = nullptr; // null when the cell's tile kind is 0
    __vesk__::hVeset<nodedata*> feeders; // cells that list this one among their sources
    __vesk__::hVeset<nodedata*> sources; // up, up-left, up-right cells a piece can come from
    __vesk__::hVeset<nodedata*> nears;   // playable neighbours a chain may step to
    // For each playable source reached directly or through bridges: the path from this cell up to
    // it (this cell first). A null key with an empty path marks a column-top entry point.
    __vesk__::rMap<nodedata*, std::vector<__vesk__::hPos>> feedPaths;

    void clear();
};

class GravityMap {
public:
    using OutlineMap = std::map<__vesk__::hPos, std::set<dwontwos::type>>;

    // Steps 1 and 3 to 6 of preparing a level: clears every entry, then sources and neighbours of
    // every cell with a tile, feed paths of every playable cell, column entry points and the
    // outline. Fall flags (dwonnewrsgame) are separate.
    void build(nodegame& rec);
    void clear();

    nodegame* game() const { return m_game; }
    GravityCell& at(const __vesk__::hPos& p) { return m_cells[static_cast<size_t>(p.x + 7 * p.y)]; }
    const GravityCell& at(const __vesk__::hPos& p) const { return m_cells[static_cast<size_t>(p.x + 7 * p.y)]; }
    const OutlineMap& outline() const { return m_outline; }

    // The neighbours of c inside the board that a piece or a chain can reach across the rails:
    // `sources` the up, up-left and up-right ones with a tile, `nears` all playable ones.
    void getPosAtFrist(const nodedata* c, std::set<__vesk__::hPos>& sources, std::set<__vesk__::hPos>& nears) const;
    // Feed paths of the playable cell p: every playable source, directly or through bridges.
    void getExPosFrist(const __vesk__::hPos& p);
    // The cell at a when a and b differ, are at most one column and one row apart and a is among
    // b's chain neighbours; null otherwise.
    nodedata* getNear(const __vesk__::hPos& a, const __vesk__::hPos& b) const;

    // Does the column x get a column-top entry point (the null key) on its topmost playable cell?
    bool hasColumnEntry(int x) const;

private:
    void addFeedPaths(GravityCell& target, const GravityCell& from, std::vector<__vesk__::hPos>& path);
    void buildEntryPoints();
    void buildOutline();

    nodegame* m_game = nullptr;
    std::array<GravityCell, 63> m_cells;
    OutlineMap m_outline;
};
