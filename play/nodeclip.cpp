// nodeclip: the clip box over the board's pieces.
#include "play/nodeclip.h"

#include "board/nodegame.h"
#include "board/ptp.h"
#include "qzos/ui/QZScissorBox.h"

#include <algorithm>

namespace {

// Up to the board's top border line, just above the highest row's tiles.
constexpr float kHeadroom = 4.0f;
// Far enough to never cut anything sideways or below.
constexpr float kFar = 10000.0f;

} // namespace

nodeclip::Pair nodeclip::createPair(const nodegame* game) {
    auto* opens = new nodeclip();
    auto* closes = new nodeclip();
    opens->init();
    closes->init();
    opens->autorelease();
    closes->autorelease();
    opens->m_game = game;
    opens->m_closer = closes;
    closes->m_opener = opens;
    return {opens, closes};
}

float nodeclip::topEdge(const nodegame& game) {
    for (int y = 8; y >= 0; --y)
        for (int x = 0; x < 7; ++x)
            if (game.board[y][x].back.isBackBrid())
                return __vesk__::ptp(__vesk__::hPos{x, y}).y + __vesk__::cellSize / 2 + kHeadroom;
    return kFar;
}

bool nodeclip::somethingAbove(float top) const {
    const eng::Node* parent = getParent();
    if (!parent || !m_closer) return false;
    const int from = getLocalZOrder(), to = m_closer->getLocalZOrder();
    for (const eng::Node* c : parent->getChildren()) {
        const int z = c->getLocalZOrder();
        if (z < from || z >= to || c == this || !c->isVisible()) continue;
        if (c->getPositionY() + __vesk__::cellSize / 2 > top) return true;
    }
    return false;
}

void nodeclip::visit(eng::Renderer&, const eng::AffineTransform& parentTransform, uint32_t) {
    if (m_opener) {
        if (m_opener->m_pushed) QZScissorBox::getInstance()->popBox();
        m_opener->m_pushed = false;
        return;
    }
    m_pushed = false;
    if (!m_game || !isVisible()) return;
    const float top = topEdge(*m_game);
    if (top >= kFar || !somethingAbove(top)) return;
    // The board node is only moved, never turned: its world box is its own box shifted.
    const eng::Vec2 a = parentTransform.apply({-kFar, -kFar});
    const eng::Vec2 b = parentTransform.apply({kFar, top});
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    QZScissorBox::getInstance()->pushBox(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
    m_pushed = true;
}
