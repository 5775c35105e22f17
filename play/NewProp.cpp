// NewProp: which special piece a chain creates, and on which cell.
// Called by nodemove::upVnode.
#include "play/NewProp.h"

namespace nodemove_rules {

std::optional<NewProp> upVnode(const ChainModel& chain, int leve, const nodegame& board) {
    const int n = static_cast<int>(chain.size());
    const int k = chain.lineType;
    if (leve <= 1 || n < 2) return std::nullopt;

    NewProp out;
    // Tested first, so ten cells on level 6 give the colour-free piece however the chain ends; on
    // level 5 the same chain falls through to the line and bomb branch.
    if (leve >= 6 && n >= colourFreeChain) {
        out.type = nodetype(kinds::colourFree, pieceBits::glow);
    } else if (leve >= 2 && n >= propChain && k != kinds::colourFree) {
        const hPos& a = chain.linePos[n - 2];
        const hPos& b = chain.linePos[n - 1];
        if (a.x == b.x)
            out.type = nodetype(k, pieceBits::hide);
        else if (a.y == b.y)
            out.type = nodetype(k, pieceBits::wide);
        else if (leve >= 4)
            out.type = nodetype(k, pieceBits::bomb);
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }

    // Walks back from the chain's end: with a key on the last cell the piece lands one cell
    // earlier, yet its prop still follows the final step onto the key.
    for (int i = n - 1; i >= 0; --i) {
        if (!pieceAt(board, chain.linePos[i]).isKeysOrLock()) {
            out.pos = chain.linePos[i];
            return out;
        }
    }
    return std::nullopt;
}

} // namespace nodemove_rules
