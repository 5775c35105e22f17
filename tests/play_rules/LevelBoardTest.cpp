// The test boards' reader: a fragment reads as the level it completes to, a level file reads as
// the level compiler reads it, and a board the compiler refuses says why.
#include "tests/support/LevelBoard.h"
#include "tools/levelc/LevelText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The level file form of a record: equal bytes, equal levels.
std::vector<uint8_t> bytesOf(const nodegame& g) {
    // The buffer must have its full size before toBytes writes into it. Comparing the bytes covers
    // what toBytes writes, and nothing else held by the record.
    std::vector<uint8_t> out(nodegame::byteSize);
    g.toBytes(out.data());
    return out;
}

// The expected side of the comparisons goes straight to the level parser, without
// leveltest::board. The empty check guards errors[0], which would be undefined on an empty list. A
// failed parse is reported but does not stop the test, so a byte mismatch that follows may just be
// its result.
nodegame parsed(const std::string& source) {
    nodegame g{};
    std::vector<levelc::LevelError> errors;
    EXPECT_TRUE(levelc::parseLevel(source, "want", 0, g, errors)) << (errors.empty() ? "" : errors[0].text());
    g.rsData();
    return g;
}

} // namespace

// The grids of the fragment differ in height, and each is anchored at its last line, which is row
// 0. The rails grid has three lines, so its T lands in row 2; the single ice line lands in row 0.
// With no tiles grid, playable cells follow the cells written under pieces, even a '.': (1,1)
// becomes an 'o', while the rail at (0,2) makes no tile.
TEST(LevelBoard, AFragmentIsTheBottomLeftOfTheLevelItCompletesTo) {
    const std::string fragment =
        "pieces\n"
        "2k . S1\n"
        "3 Cb\n"
        "ice\n"
        ". I2\n"
        "rails\n"
        "T\n"
        ".\n"
        ".";
    const std::string level =
        "moves 30\n"
        "colours 1 2 3 4 5\n"
        "tiles\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        "o o o . . . .\n"
        "o o . . . . .\n"
        "pieces\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        "2k . S1 . . . .\n"
        "3 Cb . . . . .\n"
        "ice\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". I2 . . . . .\n"
        "rails\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        "T . . . . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n";
    const nodegame g = leveltest::board(fragment);
    EXPECT_EQ(bytesOf(g), bytesOf(parsed(level))) << leveltest::completeSource(fragment);

    // Statements and a tiles grid of its own replace the defaults.
    const nodegame own = leveltest::board("moves 12\ncolours red cyan\ntiles\n= o\npieces\n. 3");
    EXPECT_EQ(own.tagNum[tags::moves], 12);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(own.tagOpen[k], k == 3 || k == 4) << "colour " << k;
    // The board is indexed row first, so board[0][1] is the cell x 1, y 0.
    EXPECT_EQ(own.board[0][0].back.kind, kinds::bridge);
    EXPECT_EQ(own.board[0][1].saga.kind, 3);
}

TEST(LevelBoard, ALevelFileReadsAsTheLevelCompilerReadsIt) {
    std::ifstream in(std::string(QZ_SOURCE_DIR) + "/levels/012.txt");
    // This has to be fatal: with an unreadable file both sides would be given the same empty text
    // and the comparison would say nothing about the level.
    ASSERT_TRUE(in) << "levels/012.txt";
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(bytesOf(leveltest::board(text.str())), bytesOf(parsed(text.str())));
}

TEST(LevelBoard, ARefusedBoardSaysWhyAndWhere) {
    struct Case { const char* board; const char* says; } cases[] = {
        {"pieces\n2 S7", "board:22:5: block strength 7 is out of range (1 to 5)"},
        {"tiles\no .\npieces\n2 3", "a piece on a cell without a playable tile"},
        {"pieces\n1 2 3 4 5 1 2 3", "row has 8 cells, want 7"},
        {"pieces\n1\n1\n1\n1\n1\n1\n1\n1\n1\n1", "unknown statement '1'"},
    };
    for (const Case& c : cases) {
        try {
            leveltest::board(c.board);
            ADD_FAILURE() << c.board << ": read without complaint";
        } catch (const std::invalid_argument& e) {
            // The text is searched for as a part of the message, so a case can leave out the
            // position and check the reason alone.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}
