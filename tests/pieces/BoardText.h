// Tiny boards written as text for the pieces tests, and the board's pieces written back as text.
//
// One line per row, the top row first; a board of fewer than 9 rows sits at the bottom of the 7 x 9
// grid, narrower rows at the left; everything not written is a hole. A cell is
//   tile [rails] [/ice] [:piece]
// tile: o playable, = bridge, . hole; rails: any of B L R T; ice: /1 or /2; piece: 1..5 with flag
// letters k l w h b g n r (key, lock, row prop, column prop, bomb, glow, net, rope), ? (random
// colour, kind 256), C (colour-free), S1..S5 (block), X1..X9 (spider), M (monster).
// Example: "oT/2:3n" is a playable cell with a top rail, thick ice and a netted red piece.
#pragma once

#include "board/NodeBinding.h"
#include "board/nodegame.h"

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace piecestest {

inline nodetype parsePiece(const std::string& s) {
    if (s.empty()) throw std::invalid_argument("empty piece");
    char c = s[0];
    auto number = [&](int lo, int hi) {
        int n = std::stoi(s.substr(1));
        if (n < lo || n > hi) throw std::invalid_argument("piece number out of range: " + s);
        return static_cast<uint32_t>(n);
    };
    if (c == 'C') return {kinds::colourFree, pieceBits::glow | (s.size() > 1 && s[1] == 'b' ? pieceBits::bomb : 0u)};
    if (c == 'S') return {kinds::solid, number(1, 5)};
    if (c == 'X') return {kinds::spider, number(1, 9)};
    if (c == 'M') return {kinds::monster, 0};
    int kind = c == '?' ? kinds::randomColour : (c >= '1' && c <= '5' ? c - '0' : -1);
    if (kind < 0) throw std::invalid_argument("unknown piece: " + s);
    uint32_t bits = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        switch (s[i]) {
        case 'k': bits = (bits & ~pieceBits::lowMask) | pieceBits::key; break;
        case 'l': bits = (bits & ~pieceBits::lowMask) | pieceBits::lock; break;
        case 'w': bits |= pieceBits::wide; break;
        case 'h': bits |= pieceBits::hide; break;
        case 'b': bits |= pieceBits::bomb; break;
        case 'g': bits |= pieceBits::glow; break;
        case 'n': bits |= pieceBits::nets; break;
        case 'r': bits |= pieceBits::rope; break;
        default: throw std::invalid_argument("unknown piece flag: " + s);
        }
    }
    return {kind, bits};
}

inline void parseCell(const std::string& tok, nodedata& cell) {
    size_t i = 0;
    char t = tok[i++];
    if (t == 'o')
        cell.back = {kinds::back, 0};
    else if (t == '=')
        cell.back = {kinds::bridge, 0};
    else if (t != '.')
        throw std::invalid_argument("unknown tile: " + tok);
    uint32_t rails = 0;
    for (; i < tok.size() && std::isupper(static_cast<unsigned char>(tok[i])); ++i) {
        switch (tok[i]) {
        case 'B': rails |= railBits::bottom; break;
        case 'L': rails |= railBits::left; break;
        case 'R': rails |= railBits::right; break;
        case 'T': rails |= railBits::top; break;
        default: throw std::invalid_argument("unknown rail: " + tok);
        }
    }
    if (rails) cell.rail = {kinds::rail, rails};
    if (i < tok.size() && tok[i] == '/') {
        cell.ices = {kinds::ice, static_cast<uint32_t>(tok[i + 1] - '0')};
        i += 2;
    }
    if (i < tok.size() && tok[i] == ':') cell.saga = parsePiece(tok.substr(i + 1));
    else if (i != tok.size()) throw std::invalid_argument("bad cell: " + tok);
}

// A record holding the board; tagOpen of colours 1..5 on, 30 moves.
inline nodegame boardFromText(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> cells;
        std::string tok;
        while (ls >> tok) cells.push_back(tok);
        if (!cells.empty()) rows.push_back(cells);
    }
    if (rows.size() > 9) throw std::invalid_argument("more than 9 rows");
    nodegame g;
    for (size_t r = 0; r < rows.size(); ++r) {
        int y = static_cast<int>(rows.size() - 1 - r);
        if (rows[r].size() > 7) throw std::invalid_argument("more than 7 cells in a row");
        for (size_t x = 0; x < rows[r].size(); ++x) parseCell(rows[r][x], g.board[y][x]);
    }
    g.tagNum[0] = 30;
    for (int k = 1; k <= 5; ++k) g.tagOpen[k] = 1;
    g.rsData();
    return g;
}

// One symbol per cell, top row first: the live piece of each playable cell ("." empty, "#" not
// playable, "1".."5" colour, "C" colour-free, "S" block, "X" spider, "M" monster, "?" other).
inline std::string piecesText(const nodegame& g) {
    std::string out;
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 7; ++x) {
            const nodedata& c = g.board[y][x];
            char ch = '#';
            if (c.back.isBack()) {
                nodetype t = NodeBinding::typeOf(c.saga.node);
                ch = !c.saga.node || t.kind == 0 ? '.'
                     : t.kind >= 1 && t.kind <= 5 ? static_cast<char>('0' + t.kind)
                     : t.kind == kinds::colourFree ? 'C'
                     : t.kind == kinds::solid ? 'S'
                     : t.kind == kinds::spider ? 'X'
                     : t.kind == kinds::monster ? 'M'
                                                  : '?';
            }
            out += ch;
        }
        out += '\n';
    }
    return out;
}

} // namespace piecestest
