// Boards for tests, written in the level source grammar (levels/FORMAT.md) and read by the level
// compiler's own parser, so that a board from a failing test can be pasted into a level file and a
// level file's grids into a test.
//
// A test may write a fragment of a level; it is completed before parsing:
// - a grid of fewer than 9 rows is the bottom of the board (rows of '.' are added on top), and a
//   row of fewer than 7 symbols is its left part (the rest is '.');
// - without a tiles grid, every cell written in the pieces or ice grid is playable ('o');
// - without a pieces grid, the board holds no pieces;
// - without a moves or colours line, the level has 30 moves and all five colours in play.
// For example, a key and a lock beside a block on thin ice:
//   "pieces\n"
//   "2k 2l S1\n"
//   "ice\n"
//   ". . I1"
// A board the parser refuses throws std::invalid_argument with the parser's messages and the
// completed source (the line numbers are those of the completed source), which fails the test.
#pragma once

#include "board/nodegame.h"
#include "tools/levelc/LevelText.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace leveltest {

namespace detail {

inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line.substr(0, line.find('#')));
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

inline bool isGridName(const std::string& w) { return w == "tiles" || w == "ice" || w == "pieces" || w == "rails"; }

inline bool isStatement(const std::string& w) {
    return w == "moves" || w == "colours" || w == "goal" || w == "number" || w == "flag";
}

struct Grid {
    std::string name;
    std::vector<std::vector<std::string>> rows; // as written, top row first
};

// The 9 x 7 symbols of a grid, board row y = 8 - (row index), short grids and rows filled with '.'.
inline std::array<std::array<std::string, 7>, 9> filled(const Grid& g) {
    std::array<std::array<std::string, 7>, 9> out;
    for (auto& row : out) row.fill(".");
    const std::size_t n = g.rows.size();
    for (std::size_t r = 0; r < n && r < 9; ++r)
        for (std::size_t x = 0; x < g.rows[r].size() && x < 7; ++x) out[9 - n + r][x] = g.rows[r][x];
    return out;
}

} // namespace detail

// The complete level source of a fragment (see the top of this file). Grids of more than 9 rows or
// rows of more than 7 symbols are passed on as written, for the parser to refuse.
inline std::string completeSource(const std::string& fragment) {
    using namespace detail;
    std::vector<std::string> statements;
    std::vector<Grid> grids;
    bool hasMoves = false, hasColours = false;
    Grid* open = nullptr;
    std::istringstream in(fragment);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (isGridName(w[0])) {
            grids.push_back({w[0], {}});
            open = &grids.back();
            if (w.size() > 1) open->rows.emplace_back(w.begin() + 1, w.end()); // left for the parser to refuse
            continue;
        }
        if (isStatement(w[0])) {
            hasMoves = hasMoves || w[0] == "moves";
            hasColours = hasColours || w[0] == "colours";
            statements.push_back(line);
            open = nullptr;
            continue;
        }
        if (open)
            open->rows.push_back(w);
        else
            statements.push_back(line); // a stray row: the parser names it
    }

    auto find = [&](const char* name) {
        return std::find_if(grids.begin(), grids.end(), [&](const Grid& g) { return g.name == name; });
    };
    if (find("tiles") == grids.end()) {
        Grid tiles{"tiles", {}};
        std::array<std::array<bool, 7>, 9> written{};
        for (const Grid& g : grids) {
            const std::size_t n = g.rows.size();
            if ((g.name != "pieces" && g.name != "ice") || n > 9) continue;
            for (std::size_t r = 0; r < n && r < 9; ++r)
                for (std::size_t x = 0; x < g.rows[r].size() && x < 7; ++x) written[9 - n + r][x] = true;
        }
        for (const auto& row : written) {
            std::vector<std::string> symbols;
            for (bool w : row) symbols.push_back(w ? "o" : ".");
            tiles.rows.push_back(symbols);
        }
        grids.insert(grids.begin(), tiles);
    }
    if (find("pieces") == grids.end()) grids.push_back({"pieces", {}});

    std::string out;
    if (!hasMoves) out += "moves 30\n";
    if (!hasColours) out += "colours 1 2 3 4 5\n";
    for (const std::string& s : statements) out += s + "\n";
    for (const Grid& g : grids) {
        out += g.name + "\n";
        const bool oversized = g.rows.size() > 9 || std::any_of(g.rows.begin(), g.rows.end(),
                                                                [](const auto& r) { return r.size() > 7; });
        std::vector<std::vector<std::string>> rows;
        if (oversized)
            rows = g.rows;
        else
            for (const auto& row : filled(g)) rows.emplace_back(row.begin(), row.end());
        for (const auto& row : rows) {
            out += " ";
            for (const std::string& sym : row) out += " " + sym;
            out += "\n";
        }
    }
    return out;
}

// The source numbered line by line, as the parser's messages count them.
inline std::string numbered(const std::string& source) {
    std::string out;
    std::istringstream in(source);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) out += std::to_string(n) + ": " + line + "\n";
    return out;
}

// The record of a board fragment, parsed by the level compiler (level index 0, no nodes).
inline nodegame board(const std::string& fragment) {
    const std::string source = completeSource(fragment);
    nodegame g{};
    std::vector<levelc::LevelError> errors;
    if (!levelc::parseLevel(source, "board", 0, g, errors)) {
        std::string why = "the level parser refuses the board:\n";
        for (const levelc::LevelError& e : errors) why += e.text() + "\n";
        throw std::invalid_argument(why + numbered(source));
    }
    g.rsData();
    return g;
}

} // namespace leveltest
