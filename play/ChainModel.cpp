// ChainModel: adding, stepping back and merging props along the chain.
// Called by nodemove::pushPos, pushShow, popShow and onTouchEnded.
#include "play/ChainModel.h"

#include "play/PropMerge.h"

#include <algorithm>

namespace nodemove_rules {

namespace {

// Keeps the drawn chain as four parallel vectors plus prop counters and changes it one cell at a
// time at the head. pushPos chooses between stepping back, refusing and adding; pushShow and
// popShow then make the change and must keep the vectors equally long. The counters and linePiece
// follow the board pieces, whereas lineCopy holds the merged props of the selected copies.
// lineBits remembers each copy's props from when it became the head, so that a step back can undo
// the merge that followed.
int ownBits(const nodetype& t) {
    return (t.isPropWide() ? lineBit::wide : 0) | (t.isPropHide() ? lineBit::hide : 0) |
           (t.isPropBomb() ? lineBit::bomb : 0) | (t.isCFul() ? lineBit::colourFree : 0);
}

uint32_t propsOf(const nodetype& t) { return isPieceKind(t.kind) ? (t.bits & pieceBits::props) : 0; }

void setProps(nodetype& t, uint32_t props) { t.bits = (t.bits & ~pieceBits::props) | (props & pieceBits::props); }

// A piece a chain can take: a chainable kind (1..6, 256; keys and locks too) that no rope holds.
bool takesChain(const nodetype& t) { return isPieceKind(t.kind) && !t.isRope(); }

} // namespace

bool ChainModel::contains(const hPos& p) const { return std::find(linePos.begin(), linePos.end(), p) != linePos.end(); }

ChainModel::Step ChainModel::pushPos(const hPos& X, const nodegame& board, const NearFn& near, RuleRandom& rnd) {
    Step step;
    if (!okpos(X)) return step;
    const nodetype piece = pieceAt(board, X);
    if (empty()) {
        if (!takesChain(piece)) return step;
        step.change = Change::added;
        step.merged = pushShow(X, board, rnd);
        return step;
    }
    // Tested before contains: the cell before the head is in the chain too, and would otherwise be
    // refused instead of causing a step back.
    if (size() >= 2 && linePos[size() - 2] == X) {
        step.change = Change::popped;
        step.restored = popShow();
        return step;
    }
    if (contains(X)) return step;
    if (!near || !near(X, head())) return step;
    // A non-piece (block, spider, monster) never joins, even a chain of colour-free pieces only,
    // whose lineType 6 would otherwise let any kind in.
    if (!takesChain(piece)) return step;
    // A chain of kind 3 takes kind 3 or a colour-free piece; one whose lineType is still 6 takes
    // whichever colour comes first.
    if (!piece.isCFul() && lineType != kinds::colourFree && lineType != piece.kind) return step;
    step.change = Change::added;
    step.merged = pushShow(X, board, rnd);
    return step;
}

bool ChainModel::pushShow(const hPos& X, const nodegame& board, RuleRandom& rnd) {
    const nodetype piece = pieceAt(board, X);
    nodetype copy(piece.kind, piece.bits);
    const int own = ownBits(copy);
    bool merged = false;
    int bits = own;
    if (empty()) {
        lineWide = (own & lineBit::wide) ? 1 : 0;
        lineHide = (own & lineBit::hide) ? 1 : 0;
        lineBomb = (own & lineBit::bomb) ? 1 : 0;
        lineCFul = (own & lineBit::colourFree) ? 1 : 0;
        lineType = piece.kind;
    } else {
        // Counted from the board piece before the merge, because popShow subtracts what linePiece
        // carries; counting merged props would let the totals drift.
        lineWide += (own & lineBit::wide) ? 1 : 0;
        lineHide += (own & lineBit::hide) ? 1 : 0;
        lineBomb += (own & lineBit::bomb) ? 1 : 0;
        lineCFul += (own & lineBit::colourFree) ? 1 : 0;
        // This is still the old head, since copy is appended further down. The reference must not
        // be used after lineCopy.push_back, which may move the elements.
        nodetype& prevCopy = lineCopy.back();
        const uint32_t P = propsOf(prevCopy), N = propsOf(copy);
        PropPair m = mergeProps(P, N, rnd);
        if (m.head != N || m.prev != P) {
            merged = true;
            setProps(copy, m.head);
            setProps(prevCopy, m.prev);
        }
        bits = ownBits(copy) | (own & lineBit::colourFree);
        if (lineType == kinds::colourFree) lineType = piece.kind;
    }
    linePos.push_back(X);
    linePiece.push_back(nodetype(piece.kind, piece.bits));
    lineCopy.push_back(copy);
    lineBits.push_back(bits);
    return merged;
}

bool ChainModel::popShow() {
    if (empty()) return false;
    // The reference is valid only until linePiece.pop_back, so the counters are lowered first.
    const nodetype& last = linePiece.back();
    lineWide -= last.isPropWide() ? 1 : 0;
    lineHide -= last.isPropHide() ? 1 : 0;
    lineBomb -= last.isPropBomb() ? 1 : 0;
    lineCFul -= last.isCFul() ? 1 : 0;
    linePos.pop_back();
    linePiece.pop_back();
    lineCopy.pop_back();
    lineBits.pop_back();
    bool restored = false;
    if (!empty() && lineBits.back() != 0) {
        const int b = lineBits.back();
        // A record of 5 (wide 1 + bomb 4) gives back those two props; a record of 8, colour-free
        // alone, leaves the copy without props.
        uint32_t props = ((b & lineBit::wide) ? pieceBits::wide : 0) | ((b & lineBit::hide) ? pieceBits::hide : 0) |
                         ((b & lineBit::bomb) ? pieceBits::bomb : 0);
        setProps(lineCopy.back(), props);
        restored = true;
    }
    // For a colour-free piece followed by kind 2, lineType is 2. Popping the second leaves
    // lineCFul 1 and size 1, so lineType returns to 6 and any colour may follow again.
    if (!empty() && static_cast<std::size_t>(lineCFul) == size()) lineType = kinds::colourFree;
    return restored;
}

bool ChainModel::isValid() const { return size() >= 3 || (size() >= 2 && lineCFul >= 1); }

void ChainModel::clear() {
    linePos.clear();
    linePiece.clear();
    lineCopy.clear();
    lineBits.clear();
    lineWide = lineHide = lineBomb = lineCFul = 0;
    lineType = 0;
}

// The lower bound keeps 0 from becoming -1; the upper one keeps unlimited counts from wearing
// down.
int movesAfterRelease(int moves) { return moves >= 1 && moves <= unlimitedMovesAbove ? moves - 1 : moves; }

} // namespace nodemove_rules
