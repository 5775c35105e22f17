// nodettwo: board-wide markers that shade the pieces a chain cannot take (or the cells a booster
// would hit).
#pragma once

#include "board/hArray.h"
#include "board/hPos.h"
#include "board/nodegame.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <set>

class nodettwo : public eng::Node {
public:
    // Markers stand at the cell centres (ptp) as the board origin stands at creation.
    static nodettwo* create();
    bool init() override;

    // Hides every marker, then marks each cell outside `cells` whose piece (the node in the cell's
    // piece layer of `game`) has a colour kind other than `kind`; keys and locks count as colour
    // pieces.
    void rsShow(const std::set<__vesk__::hPos>& cells, const nodegame& game, int kind);
    // Marks exactly the cells in `cells`.
    void rsProp(const std::set<__vesk__::hPos>& cells);

    eng::Sprite* markerAt(const __vesk__::hPos& p) const { return m_markers[p.y][p.x]; }

protected:
    nodettwo() = default;

private:
    __vesk__::hArray<__vesk__::hArray<eng::Sprite*, 7>, 9> m_markers{}; // children
};
