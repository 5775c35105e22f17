// nodetone: the board-wide preview of what a chain will clear: a highlight per cell, and a
// colour-free copy per cell for the pieces a colour-wiping chain would take; the copies sparkle in
// turn while shown.
#pragma once

#include "board/hArray.h"
#include "board/hPos.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <set>
#include <vector>

class nodenode;

class nodetone : public eng::Node {
public:
    static constexpr float sparklePeriod = 0.45f; // seconds between two choices of sparkling copies

    // Cells are placed at their centres (ptp) as the board origin stands at creation.
    static nodetone* create();
    bool init() override;

    // The highlight of every cell in `cells` shows, every other one hides.
    void rsShow(const std::set<__vesk__::hPos>& cells);
    // The colour-free copy of every cell in `cells` shows; every other one hides and closes.
    void rsCful(const std::set<__vesk__::hPos>& cells);

    nodenode* copyAt(const __vesk__::hPos& p) const { return m_copies[p.y][p.x]; }
    eng::Sprite* highlightAt(const __vesk__::hPos& p) const { return m_highlights[p.y][p.x]; }
    // One round of the sparkle: picks the copies to open (normally every 0.45 s while visible).
    // Returns them.
    std::vector<nodenode*> sparkle();

protected:
    nodetone() = default;

private:
    __vesk__::hArray<__vesk__::hArray<nodenode*, 7>, 9> m_copies{};     // children, order 2
    __vesk__::hArray<__vesk__::hArray<eng::Sprite*, 7>, 9> m_highlights{}; // children, order 1
};
