// The level compiler's reach checks: goals a level's own contents cannot reach, and playable cells
// no piece can ever reach, each named by the line it is about.
#include "tools/levelc/LevelText.h"
#include "tools/levelc/ReachChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Header lines first (goals from line 3 on), then "tiles" and its 9 rows, "pieces" and its rows,
// and the optional "rails" grid. The tiles' top row is on line header lines + 2.
std::string source(const std::string& header, const std::vector<std::string>& pieces,
                   const std::vector<std::string>& tiles = {}, const std::vector<std::string>& rails = {}) {
    // The newline before "tiles" ends the header's last line, so a header is passed without one;
    // an extra line break would shift all the line numbers the cases expect.
    std::string s = header + "\ntiles\n";
    // With no tiles given the whole board is playable. Otherwise all nine rows must be there, as
    // they are read by index without a check.
    for (int i = 0; i < 9; ++i) s += "  " + (tiles.empty() ? std::string("o o o o o o o") : tiles[static_cast<size_t>(i)]) + "\n";
    s += "pieces\n";
    for (int i = 0; i < 9; ++i) {
        // Rows the caller leaves out are filled with "?", while given rows are used as they stand,
        // even over holes.
        std::string row = i < static_cast<int>(pieces.size()) ? pieces[static_cast<size_t>(i)] : std::string("? ? ? ? ? ? ?");
        // Pieces only on playable cells: holes and bridges of the tiles stay empty.
        if (!tiles.empty() && i >= static_cast<int>(pieces.size()))
            for (size_t k = 0; k < row.size(); k += 2)
                if (tiles[static_cast<size_t>(i)][k] != 'o') row[k] = '.';
        s += "  " + row + "\n";
    }
    if (!rails.empty()) {
        s += "rails\n";
        for (const std::string& r : rails) s += "  " + r + "\n";
    }
    return s;
}

std::vector<std::string> check(const std::string& src, int index = 20) {
    auto rec = std::make_unique<nodegame>();
    std::vector<levelc::LevelError> errors;
    // The source has to parse first, or the reach check would judge a half-filled record. The
    // failure is not fatal, so the check still runs after it.
    EXPECT_TRUE(levelc::parseLevel(src, "l.txt", index, *rec, errors)) << (errors.empty() ? "" : errors[0].text());
    // From here on the list holds only what checkReach adds, so a test can compare the number of
    // errors exactly.
    errors.clear();
    levelc::checkReach(*rec, src, "l.txt", errors);
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.text());
    return out;
}

TEST(ReachChecks, GoalsTheContentsCannotReachNameTheirLine) {
    // A key needs a lock of its own colour. Red has one key and one lock and gives 1, green has
    // two keys and no lock and gives 0, so this row opens 1 key in all.
    const std::string keys = "3k ? 3l ? 2k ? 2k";
    struct Case {
        const char* what;
        std::string src;
        int index;
        const char* error;  // "" = no error
    };
    const Case cases[] = {
        {"one red pair opens one key", source("moves 9\ncolours red green\ngoal key 1", {keys}), 20, ""},
        {"green keys without a green lock", source("moves 9\ncolours red green\ngoal key 2", {keys}), 20,
         "l.txt:3:1: the key goal asks for 2 keys but its keys and locks open at most 1 (keys/locks per colour: green 2/0, red 1/1)"},
        {"a key tied with a rope", source("moves 9\ncolours red\ngoal key 1", {"3kr 3l ? ? ? ? ?"}), 20,
         "keys and locks tied with a rope never count"},
        {"random keys and locks", source("moves 9\ncolours red\ngoal key 1", {"?k ?l ? ? ? ? ?"}), 20,
         "keys and locks of a random colour never count"},
        {"magenta placed but not in play", source("moves 9\ncolours red\ngoal red 5\ngoal magenta 3", {"5 5 ? ? ? ? ?"}), 20,
         "l.txt:4:1: the magenta goal asks for 3 but magenta is not in play and only 2 are placed"},
        {"enough magenta placed", source("moves 9\ncolours red\ngoal magenta 2", {"5 5 ? ? ? ? ?"}), 20, ""},
        {"more block hits than blocks", source("moves 9\ncolours red\ngoal block 4", {"S2 S1 ? ? ? ? ?"}), 20,
         "l.txt:3:1: the block goal asks for 4 but the level has 3 block hits"},
        {"nets without spiders", source("moves 9\ncolours red\ngoal net 3", {"?n ?n ? ? ? ? ?"}), 20, "the level has 2 netted pieces"},
        // Recounted goals larger than what the level places would jump at the first recount, even
        // where spiders throw more nets, refills bring ropes or monsters spread.
        {"nets spiders would throw", source("moves 9\ncolours red\ngoal net 3\ngoal spider 1", {"?n ?n X3 ? ? ? ?"}), 20,
         "l.txt:3:1: the net goal asks for 3 but the level has 2 netted pieces at the start (the counter would jump"},
        {"ropes refills would bring", source("moves 9\ncolours red\ngoal rope 8", {"?r ? ? ? ? ? ?"}), 20,
         "the rope goal asks for 8 but the level has 1 roped pieces at the start"},
        {"monsters that would spread", source("moves 9\ncolours red\ngoal monster 4", {"M M M ? ? ? ?"}), 20,
         "the monster goal asks for 4 but the level has 3 monsters at the start"},
        {"every monster placed", source("moves 9\ncolours red\ngoal monster 3", {"M M M ? ? ? ?"}), 20, ""},
        {"every rope placed", source("moves 9\ncolours red\ngoal rope 2", {"?r 3r ? ? ? ? ?"}), 20, ""},
        {"spiders that never come", source("moves 9\ncolours red\nnumber spider 4\ngoal red 3", {"X3 ? ? ? ? ? ?"}), 20, ""},
        {"bombs before chains make them", source("moves 9\ncolours red\ngoal bomb 1", {}), 3, "l.txt:3:1: the bomb goal cannot be met: chains make bombs from level 5 on"},
        {"bombs from level 5", source("moves 9\ncolours red\ngoal bomb 1", {}), 4, ""},
        {"colour-free before level 7, none placed", source("moves 9\ncolours red\ngoal colourfree 1", {}), 5, "chains make colour-free pieces from level 7 on"},
        {"colour-free placed early", source("moves 9\ncolours red\ngoal colourfree 1", {"C ? ? ? ? ? ?"}), 5, ""},
        {"green line pieces without green", source("moves 9\ncolours red\ngoal line-green 1", {}), 20, "green is not in play"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = check(c.src, c.index);
        if (!*c.error) {
            EXPECT_TRUE(errors.empty()) << c.what << ": " << (errors.empty() ? "" : errors[0]);
            continue;
        }
        // Exactly one error is wanted, and the assertion must come before errors[0] is read. The
        // text is then matched as a part, because several rows give only a piece of the message.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << c.what << ": " << errors[0];
    }
}

TEST(ReachChecks, CellsNoPieceCanReach) {
    const std::string header = "moves 9\ncolours red\ngoal red 3";  // tiles rows on lines 5..13
    struct Case {
        const char* what;
        std::vector<std::string> tiles, rails;
        std::vector<std::string> errors;
    };
    const std::vector<std::string> full(9, "o o o o o o o");
    std::vector<std::string> noRails(9, ". . . . . . .");
    // Each call copies the empty grid and replaces one row, so the walls of one case cannot leak
    // into another.
    auto railAt = [&](int row, const std::string& r) {
        std::vector<std::string> g = noRails;
        g[static_cast<size_t>(row)] = r;
        return g;
    };
    std::vector<std::string> holeRow = full;
    holeRow[3] = ". . . . . . .";  // a row of holes: the row below takes new pieces in
    // Bridges are not playable, yet the row under them must still count as reachable, just like
    // the row under the holes.
    std::vector<std::string> bridges = full;
    bridges[4] = "= = = = = = =";
    const Case cases[] = {
        {"a plain board", full, {}, {}},
        {"a row of holes", holeRow, {}, {}},
        {"a row of bridges", bridges, {}, {}},
        {"a single wall on top of a cell: fed round the corner", full, railAt(4, ". . . T . . ."), {}},
        {"walls on top of two cells side by side", full, railAt(4, ". . T T . . ."), {}},
        {"a wall under the whole row", full, railAt(4, "B B B B B B B"),
         {"l.txt:10:1:", "l.txt:10:3:", "l.txt:10:5:", "l.txt:10:7:", "l.txt:10:9:", "l.txt:10:11:", "l.txt:10:13:", "l.txt:11:1:"}},
        {"a walled pocket", full, railAt(8, "R . . . . . ."), {}},
        {"a corner shut from above and the side", full, [&] { auto g = railAt(7, "B . . . . . ."); g[8] = "R . . . . . ."; return g; }(),
         {"l.txt:13:1: no piece can ever reach this playable cell (column 1 of the row)"}},
        {"the top row under a wall", full, railAt(0, ". T . . . . ."), {"l.txt:5:3:"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> errors = check(source(header, {}, c.tiles, c.rails));
        SCOPED_TRACE(c.what);
        // Eight expected entries act as the mark for "at least these". A new case that happens to
        // list exactly eight would get this looser check too.
        if (c.errors.size() == 8) {  // the whole row below the wall and more: at least those
            ASSERT_GE(errors.size(), 8u);
        } else {
            ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors[0]);
        }
        // Errors are compared by position, so the check has to report the cells row by row from
        // the top and from left to right.
        for (size_t i = 0; i < c.errors.size(); ++i) EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
    }
}

} // namespace
