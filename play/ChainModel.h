// ChainModel: the chain a finger draws — its cells, the selected copies' types and the counters.
//
// Held by nodemove as its chain state; nodemove::pushPos calls ChainModel::pushPos and then shows
// what changed (the selected copies, the line, the sound), nodemove::onTouchEnded asks isValid.
#pragma once

#include "board/nodegame.h"
#include "play/PlayBoard.h"
#include "play/RuleRandom.h"

#include <cstddef>
#include <vector>

namespace nodemove_rules {

// Per-cell record bits (lineBits): the props a copy carried when it became the head.
namespace lineBit {
inline constexpr int wide = 1;
inline constexpr int hide = 2;
inline constexpr int bomb = 4;
inline constexpr int colourFree = 8;
} // namespace lineBit

class ChainModel {
public:
    // The four vectors below always have one entry per chained cell, in drag order.
    std::vector<hPos> linePos;
    std::vector<nodetype> linePiece; // the board piece's type when the cell joined (lineNodes)
    std::vector<nodetype> lineCopy;  // the selected copy's type, props merged (lineShows)
    std::vector<int> lineBits;       // lineBit:: flags recorded as the cell became the head
    int lineWide = 0;                // chained board pieces carrying each prop, colour-free ones
    int lineHide = 0;
    int lineBomb = 0;
    int lineCFul = 0;
    int lineType = 0; // the chain's colour kind; 6 while only colour-free pieces; 0 without chain

    enum class Change {
        none,  // the chain is as it was
        added, // X became the new head (pushShow ran)
        popped // the finger went back: the old head left (popShow ran)
    };

    // The result of one pushPos, for the scene to show.
    struct Step {
        Change change = Change::none;
        bool merged = false;   // added: the merge changed the previous copy's or the new copy's props
        bool restored = false; // popped: the new head's copy got its recorded props back
        explicit operator bool() const { return change != Change::none; }
    };

    // Tries to extend the chain by X, or to shorten it when X is the cell before the head.
    // `near` is the neighbour test of the gravity controller (getNear).
    Step pushPos(const hPos& X, const nodegame& board, const NearFn& near, RuleRandom& rnd);

    // Appends X (pushPos accepted it); returns whether the merge changed any copy's props.
    bool pushShow(const hPos& X, const nodegame& board, RuleRandom& rnd);
    // Removes the head; returns whether the new head's copy got props restored. No-op when empty.
    bool popShow();

    // Long enough to release: three cells, or two with a colour-free piece.
    bool isValid() const;
    std::size_t size() const { return linePos.size(); }
    bool empty() const { return linePos.empty(); }
    const hPos& head() const { return linePos.back(); }
    bool contains(const hPos& p) const;
    // Only colour-free pieces are chained (the preview then hides the second overlay).
    bool onlyColourFree() const { return !empty() && static_cast<std::size_t>(lineCFul) == size(); }
    // Empties the chain and zeroes the counters and lineType.
    void clear();
};

// Moves left after a valid release: 1..187 lose one; 0 and the unlimited counts stay.
int movesAfterRelease(int moves);

} // namespace nodemove_rules
