// nodeclip: keeps the board's pieces below the top edge of the board.
//
// A refill piece is created one row above its entry cell and slides down into it; on a board whose
// top row sits right under the goal panel that row lies over the panel, so a new piece would be
// seen on the moves card for a moment. Two marker nodes in the board node bracket the pieces' z
// orders: while a piece between them reaches above the board's highest playable row, the opening
// one pushes a clip box that ends at the board's top border and the closing one pops it. A board at
// rest is drawn without a clip (one batch fewer). Nothing else in the board node (lines, banners,
// particles, the selected copies) is clipped.
#pragma once

#include "engine/core/Node.h"

struct nodegame;

class nodeclip : public eng::Node {
public:
    struct Pair {
        nodeclip* opens;
        nodeclip* closes;
    };
    // The two markers; `game` is the running level's record (read at every frame, so a level
    // loaded later is followed).
    static Pair createPair(const nodegame* game);

    // The clip's upper edge in the board node's space, or a value above the window when no row of
    // the record is playable (nothing is clipped then).
    static float topEdge(const nodegame& game);

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    // Whether a sibling drawn between the two markers reaches above `top`.
    bool somethingAbove(float top) const;

    const nodegame* m_game = nullptr;   // set on the opening marker only
    nodeclip* m_closer = nullptr;       // set on the opening marker only
    nodeclip* m_opener = nullptr;       // set on the closing marker only
    bool m_pushed = false;              // the opener pushed a box this frame
};
