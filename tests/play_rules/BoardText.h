// Tiny boards written as text for the play rule tests, and a scripted random source.
//
// A board is given as rows of blank-separated cells, the top row first; the last row written is
// row 0 and the first cell of a row is column 0. Cells not written are holes (no cell).
//   #  hole          =  bridge        .  playable, empty
//   1..5 colour piece, ? kind 256, C colour-free; after a colour: k key, l lock, w row prop,
//        h column prop, b bomb, g glow, n net, r rope (C takes w h b)
//   S1..S5 solid block, X1..X9 spider, M monster
// Suffixes: ~1 / ~2 ice under the cell, ^ followed by rail letters B L R T.
// Example: "2w 2 2~1 S2^T".
#pragma once

#include "board/nodegame.h"
#include "play/RuleRandom.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace boardtext {

inline nodetype pieceFrom(const std::string& tok, std::size_t& i) {
    const char c = tok[i];
    auto number = [&]() {
        std::size_t j = i + 1;
        int v = 0;
        while (j < tok.size() && std::isdigit(static_cast<unsigned char>(tok[j]))) v = v * 10 + (tok[j++] - '0');
        i = j;
        return static_cast<uint32_t>(v);
    };
    if (c == 'S') return nodetype(kinds::solid, number());
    if (c == 'X') return nodetype(kinds::spider, number());
    if (c == 'M') {
        ++i;
        return nodetype(kinds::monster, 0);
    }
    nodetype t;
    if (c >= '1' && c <= '5')
        t = nodetype(c - '0', 0);
    else if (c == '?')
        t = nodetype(kinds::randomColour, 0);
    else if (c == 'C')
        t = nodetype(kinds::colourFree, pieceBits::glow);
    else
        ADD_FAILURE() << "bad piece symbol in '" << tok << "'";
    ++i;
    for (; i < tok.size() && std::islower(static_cast<unsigned char>(tok[i])); ++i) {
        switch (tok[i]) {
        case 'k': t.bits |= pieceBits::key; break;
        case 'l': t.bits |= pieceBits::lock; break;
        case 'w': t.bits |= pieceBits::wide; break;
        case 'h': t.bits |= pieceBits::hide; break;
        case 'b': t.bits |= pieceBits::bomb; break;
        case 'g': t.bits |= pieceBits::glow; break;
        case 'n': t.bits |= pieceBits::nets; break;
        case 'r': t.bits |= pieceBits::rope; break;
        default: ADD_FAILURE() << "bad flag in '" << tok << "'";
        }
    }
    return t;
}

inline void cellFrom(const std::string& tok, nodedata& cell) {
    std::size_t i = 0;
    if (tok[0] == '#') {
        i = 1;
    } else if (tok[0] == '=') {
        cell.back = nodetype(kinds::bridge, 0);
        i = 1;
    } else if (tok[0] == '.') {
        cell.back = nodetype(kinds::back, 0);
        i = 1;
    } else {
        cell.back = nodetype(kinds::back, 0);
        cell.saga = pieceFrom(tok, i);
    }
    while (i < tok.size()) {
        if (tok[i] == '~') {
            cell.ices = nodetype(kinds::ice, static_cast<uint32_t>(tok[i + 1] - '0'));
            i += 2;
        } else if (tok[i] == '^') {
            uint32_t rails = 0;
            for (++i; i < tok.size() && std::isupper(static_cast<unsigned char>(tok[i])); ++i) {
                switch (tok[i]) {
                case 'B': rails |= railBits::bottom; break;
                case 'L': rails |= railBits::left; break;
                case 'R': rails |= railBits::right; break;
                case 'T': rails |= railBits::top; break;
                default: ADD_FAILURE() << "bad rail in '" << tok << "'";
                }
            }
            cell.rail = nodetype(kinds::rail, rails);
        } else {
            ADD_FAILURE() << "bad suffix in '" << tok << "'";
            return;
        }
    }
}

// The board of `text`; its record is otherwise zero (no moves, no goals, level index 0).
inline nodegame board(const std::string& text) {
    nodegame g{};
    g.rsData();
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string w;
        while (words >> w) row.push_back(w);
        if (!row.empty()) rows.push_back(row);
    }
    if (rows.size() > 9) ADD_FAILURE() << "more than 9 rows";
    for (std::size_t r = 0; r < rows.size() && r < 9; ++r) {
        const int y = static_cast<int>(rows.size() - 1 - r);
        if (rows[r].size() > 7) ADD_FAILURE() << "row with more than 7 cells";
        for (std::size_t x = 0; x < rows[r].size() && x < 7; ++x) cellFrom(rows[r][x], g.board[y][x]);
    }
    return g;
}

// A random source that plays back what the test wrote and fails the test when it runs dry.
struct Script {
    std::deque<int> nexts;
    std::deque<bool> bits;
    std::deque<float> units;
    std::deque<int> colours;

    template <class T>
    static T take(std::deque<T>& q, const char* what) {
        if (q.empty()) {
            ADD_FAILURE() << "scripted random ran out of " << what;
            return T{};
        }
        T v = q.front();
        q.pop_front();
        return v;
    }

    // The source reads this script, which must outlive it.
    nodemove_rules::RuleRandom random() {
        nodemove_rules::RuleRandom r;
        r.next = [this] { return take(nexts, "next"); };
        r.bit = [this] { return take(bits, "bit"); };
        r.unit = [this] { return take(units, "unit"); };
        r.colour = [this] { return take(colours, "colour"); };
        return r;
    }
};

// A source that must not be drawn from at all.
inline nodemove_rules::RuleRandom noRandom() {
    nodemove_rules::RuleRandom r;
    r.next = [] { ADD_FAILURE() << "unexpected draw"; return 0; };
    r.bit = [] { ADD_FAILURE() << "unexpected coin"; return false; };
    r.unit = [] { ADD_FAILURE() << "unexpected unit draw"; return 0.0f; };
    r.colour = [] { ADD_FAILURE() << "unexpected colour draw"; return 1; };
    return r;
}

} // namespace boardtext
