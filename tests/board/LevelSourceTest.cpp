// The level source format: what a source compiles to, every kind of mistake with its location,
// the dump, and the round trip of the shipped level set.
#include "board/nodefile.h"
#include "tools/levelc/LevelSet.h"
#include "tools/levelc/LevelText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Line 1 moves, 2 colours, 3 goal, 5 "tiles", 6..14 its rows, 15 "pieces", 16..24 its rows.
std::string baseSource() {
    std::string s = "moves 20\ncolours yellow green\ngoal yellow 10\n\ntiles\n";
    for (int i = 0; i < 9; ++i) s += "  o o o o o o o\n";
    s += "pieces\n";
    for (int i = 0; i < 9; ++i) s += "  ? ? ? ? ? ? ?\n";
    return s;
}

// The source with line `n` (1-based) replaced.
std::string withLine(int n, const std::string& text) {
    // The text after the replaced line is taken from its newline onwards, so the number of lines
    // stays the same and the expected line numbers hold. Here n must lie between 1 and 24; past
    // the last line the search would wrap to the start.
    std::string s = baseSource();
    size_t at = 0;
    for (int i = 1; i < n; ++i) at = s.find('\n', at) + 1;
    size_t end = s.find('\n', at);
    return s.substr(0, at) + text + s.substr(end);
}

// For sources that must be refused: it checks that parsing fails and returns the messages in the
// order they were reported, each as file, line, column and text.
std::vector<std::string> errorsOf(const std::string& source) {
    auto rec = std::make_unique<nodegame>();
    std::vector<levelc::LevelError> errors;
    EXPECT_FALSE(levelc::parseLevel(source, "test.txt", 0, *rec, errors));
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.text());
    return out;
}

// For sources that must compile. On failure it shows the first error but still returns the record,
// so the caller's own checks go on and may fail as well.
std::unique_ptr<nodegame> compile(const std::string& source, int index = 0) {
    auto rec = std::make_unique<nodegame>();
    std::vector<levelc::LevelError> errors;
    bool ok = levelc::parseLevel(source, "test.txt", index, *rec, errors);
    EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0].text());
    return rec;
}

} // namespace

TEST(LevelSource, CompilesEveryLayerAndTag) {
    std::string src = withLine(16, "  1kr ?wh Cb S5 X9 M 5lg"); // top row (row 8)
    // The extra statements go in front of the tiles grid and use the three ways to set a tag: goal
    // sets number and flag, number sets the number alone, and flag sets the flag alone.
    src = src.substr(0, src.find("tiles")) + "goal ice 3\nnumber row 4\nflag spider\ngoal rope 6\nflag moves\n\n" +
          src.substr(src.find("tiles"));
    src += "ice\n  I1 I2 . . . . .\n";
    for (int i = 0; i < 8; ++i) src += "  . . . . . . .\n";
    src += "rails # comment lines and blank lines may sit anywhere\n\n";
    // Grids are written from the top row down, so this first line is row 8 and the last line of
    // the grid is row 0. That is why TR at the very end is looked up in board[0][6].
    src += "  B L R T BL LRT BLRT\n";
    for (int i = 0; i < 7; ++i) src += "  . . . . . . . # row " + std::to_string(7 - i) + "\n";
    src += "  . . . . . . TR\n";
    auto rec = compile(src, 11);

    const nodedata* top = &rec->board[8][0];
    EXPECT_EQ(top[0].saga.kind, 1);
    // The flag letters add up: k is 4 and r is 0x200. For the next cell, w is 0x10 and h is 0x20,
    // which gives 0x30.
    EXPECT_EQ(top[0].saga.bits, 0x204u);
    EXPECT_EQ(top[1].saga.kind, 256);
    EXPECT_EQ(top[1].saga.bits, 0x30u);
    EXPECT_EQ(top[2].saga.kind, 6);
    EXPECT_EQ(top[2].saga.bits, 0xC0u);
    EXPECT_EQ(top[3].saga.kind, 7);
    // For blocks, spiders and ice the bits word holds the number itself: S5 gives 5, X9 gives 9
    // and I2 gives 2.
    EXPECT_EQ(top[3].saga.bits, 5u);
    EXPECT_EQ(top[4].saga.kind, 10);
    EXPECT_EQ(top[4].saga.bits, 9u);
    EXPECT_EQ(top[5].saga.kind, 12);
    EXPECT_EQ(top[6].saga.kind, 5);
    EXPECT_EQ(top[6].saga.bits, 0x85u);
    EXPECT_EQ(top[0].ices.kind, 8);
    EXPECT_EQ(top[1].ices.bits, 2u);
    EXPECT_EQ(top[6].rail.bits, 0xF0u);
    // Without the bottom edge the bits drop from 0xF0 to 0xE0, so B is 0x10; TR gives 0xC0, which
    // leaves 0x20 for L.
    EXPECT_EQ(top[5].rail.bits, 0xE0u);
    EXPECT_EQ(rec->board[0][6].rail.bits, 0xC0u);
    EXPECT_EQ(rec->board[0][0].back.kind, 9);
    EXPECT_EQ(rec->board[0][0].saga.kind, 256);
    EXPECT_EQ(rec->board[3][4].pos, __vesk__::hPos(4, 3));

    EXPECT_EQ(rec->tagNum[0], 20);
    EXPECT_EQ(rec->tagOpen[0], 1);
    EXPECT_EQ(rec->tagOpen[1], 1);
    EXPECT_EQ(rec->tagOpen[2], 1);
    EXPECT_EQ(rec->tagOpen[3], 0);
    EXPECT_EQ(rec->tagNum[1], 10);
    EXPECT_EQ(rec->tagNum[10], 3);
    EXPECT_EQ(rec->tagOpen[10], 1);
    // The number without a goal: 'number row 4' stores 4 and leaves the flag off, while 'flag
    // spider' below does the reverse, with number 0 and flag 1.
    EXPECT_EQ(rec->tagNum[6], 4);
    EXPECT_EQ(rec->tagOpen[6], 0);
    EXPECT_EQ(rec->tagNum[11], 0);
    EXPECT_EQ(rec->tagOpen[11], 1);
    EXPECT_EQ(rec->tagNum[16], 6);
    EXPECT_EQ(rec->tagOpen[16], 1);
    EXPECT_EQ(rec->leveId, 11);
}

// Lines and columns count from 1. Rows start with two spaces, so with one-character cells the cell
// in column x sits at 3 + 2x: the bad 7 at x = 5 is reported at 13.
TEST(LevelSource, MistakesNameTheirLineAndColumn) {
    // Where there is no symbol to point at, the place is fixed by rule: a missing statement is
    // reported at 1:1, a short row at its last cell, and a short grid on the line where its next
    // row should have been. A piece on a hole is reported in the pieces grid, ten lines below the
    // tile that causes it.
    struct Case { std::string source; std::string error; } cases[] = {
        {withLine(16, "  X12 ? ? ? ? ? ?"), "test.txt:16:3: spider counter 12 is out of range (1 to 9)"},
        {withLine(17, "  ? ? S6 ? ? ? ?"), "test.txt:17:7: block strength 6 is out of range (1 to 5)"},
        {withLine(17, "  ? ? S ? ? ? ?"), "test.txt:17:7: unknown piece symbol 'S' (a block is S1 to S5)"},
        {withLine(18, "  ? ? ? ? ? 7 ?"), "test.txt:18:13: colour 7 is out of range (1 to 5)"},
        {withLine(18, "  ? ? ? ? ? ? Q"), "test.txt:18:15: unknown symbol 'Q' in the pieces grid"},
        {withLine(19, "  ? I2 ? ? ? ? ?"), "test.txt:19:5: 'I2' belongs in the ice grid, not the pieces grid"},
        {withLine(6, "  o o M o o o o"), "test.txt:6:7: 'M' belongs in the pieces grid, not the tiles grid"},
        {withLine(6, "  o o o o o o x"), "test.txt:6:15: unknown symbol 'x' in the tiles grid"},
        {withLine(7, "  o o oo o o o o"), "test.txt:7:7: unknown tile symbol 'oo' (tiles: o playable, = bridge, . none)"},
        {withLine(20, "  BT ? ? ? ? ? ?"), "test.txt:20:3: 'BT' belongs in the rails grid, not the pieces grid"},
        {withLine(20, "  ? ? ? ? ? ? ? ?"), "test.txt:20:17: row has 8 cells, want 7"},
        {withLine(20, "  ? ? ? # ? ? ? ?"), "test.txt:20:7: row has 3 cells, want 7"},
        {withLine(21, "  1kl ? ? ? ? ? ?"), "test.txt:21:3: a piece cannot be both a key (k) and a lock (l)"},
        {withLine(21, "  ? 2nr ? ? ? ? ?"), "test.txt:21:5: a piece cannot carry both a net (n) and a rope (r)"},
        {withLine(21, "  ? ? 3kn ? ? ? ?"), "test.txt:21:7: a key or a lock cannot carry a net"},
        {withLine(21, "  ? ? ? Cg ? ? ?"), "test.txt:21:9: the colour-free piece takes only the prop flags w, h and b"},
        {withLine(21, "  ? ? ? ? 1ww ? ?"), "test.txt:21:11: flag 'w' is given twice"},
        {withLine(21, "  ? ? ? ? ? 1z ?"), "test.txt:21:13: unknown piece flag 'z' (flags: k key, l lock, w row, h column, b bomb, g glow, n net, r rope)"},
        {withLine(21, "  ? ? ? ? ? ? Mb"), "test.txt:21:15: unknown piece symbol 'Mb' (a monster is M alone)"},
        {withLine(6, "  . o o o o o o"), "test.txt:16:3: a piece on a cell without a playable tile"},
        {withLine(14, "  o o o o o o ="), "test.txt:24:15: a piece on a cell without a playable tile"},
        {withLine(1, "moves 0"), "test.txt:1:7: the move count 0 is out of range (1 to 999)"},
        {withLine(1, "moves 1000"), "test.txt:1:7: the move count 1000 is out of range (1 to 999)"},
        {withLine(1, "moves ten"), "test.txt:1:7: the move count must be a whole number, not 'ten'"},
        {withLine(1, "moves 20 30"), "test.txt:1:10: 'moves' takes the form: moves <count>"},
        {withLine(1, "# no moves"), "test.txt:1:1: no moves line (the level's move count)"},
        {withLine(2, "colours yellow purple"), "test.txt:2:16: unknown colour 'purple' (yellow green red cyan magenta, or 1 to 5)"},
        {withLine(2, "colours 1 yellow"), "test.txt:2:11: colour 'yellow' is listed twice"},
        {withLine(2, ""), "test.txt:1:1: no colours line (the colours in play)"},
        {withLine(3, "goal fish 3"), "test.txt:3:6: unknown tag 'fish' (see the tag table of the level format)"},
        {withLine(3, "goal ice 0"), "test.txt:3:10: the goal count 0 is out of range (1 to 9999)"},
        {withLine(3, "goal moves 5"), "test.txt:3:6: the move count is set with the moves line"},
        {withLine(3, "flag red"), "test.txt:3:6: colours in play are set with the colours line"},
        {withLine(3, "goal yellow 10 on"), "test.txt:3:16: 'goal' takes the form: goal <tag> <count>"},
        {withLine(4, "goal yellow 5"), "test.txt:4:6: the number of 'yellow' is already given on line 3"},
        {withLine(4, "flag yellow"), "test.txt:4:6: colours in play are set with the colours line"},
        {withLine(4, "speed 5"), "test.txt:4:1: unknown statement 'speed' (moves, colours, goal, number, flag, or a grid: tiles, ice, pieces, rails)"},
        {withLine(14, "pieces"), "test.txt:14:1: the tiles grid has 8 rows, want 9"},
        {withLine(5, "tiles o"), "test.txt:5:7: the tiles grid's rows start on the next line"},
        {baseSource() + "rails\n  BB . . . . . .\n", "test.txt:26:3: rail edge 'B' is given twice"},
        {baseSource() + "ice\n  I3 . . . . . .\n", "test.txt:26:3: ice thickness 3 is out of range (1 or 2)"},
        {baseSource() + "ice\n  . I0 . . . . .\n", "test.txt:26:5: ice thickness 0 is out of range (1 or 2)"},
        {baseSource() + "ice\n  . . . . . . .\n", "test.txt:27:1: the ice grid has 1 rows, want 9"},
        {baseSource() + "tiles\n", "test.txt:25:1: a second tiles grid (the first is on line 5)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors = errorsOf(c.source);
        ASSERT_FALSE(errors.empty()) << c.error;
        // Only the first message is compared, because one mistake may bring others after it; the
        // whole text must match, location included.
        EXPECT_EQ(errors[0], c.error);
    }
}

TEST(LevelSource, WholeLevelMistakes) {
    std::string noTiles = baseSource();
    noTiles = noTiles.substr(0, noTiles.find("tiles")) + noTiles.substr(noTiles.find("pieces"));
    // Using at(0) throws on an empty list, so a source that is wrongly accepted fails the test
    // instead of reading past the end.
    EXPECT_EQ(errorsOf(noTiles).at(0), "test.txt:1:1: no tiles grid");
    std::string noPieces = baseSource().substr(0, baseSource().find("pieces"));
    EXPECT_EQ(errorsOf(noPieces).at(0), "test.txt:1:1: no pieces grid");
    // Holes everywhere: the tiles rows are lines 6..14 and the pieces rows 16..24.
    std::string s = baseSource();
    for (int i = 6; i <= 24; ++i)
        if (i != 15) {
            size_t at = 0;
            for (int k = 1; k < i; ++k) at = s.find('\n', at) + 1;
            s.replace(at, s.find('\n', at) - at, "  . . . . . . .");
        }
    EXPECT_EQ(errorsOf(s).at(0), "test.txt:5:1: the tiles grid has no playable cell (o)");

    // Every mistake of a file is listed, not just the first.
    std::string many = withLine(16, "  X12 S9 ? ? ? ? ?");
    // X12 and S9 are both out of range in the same row, so the count also shows that the parser
    // goes on within a row after an error.
    EXPECT_EQ(errorsOf(many).size(), 2u);
}

// The dump need not repeat the source's spelling, only its meaning. The source is written loosely
// on purpose, with rail edges out of order, and the final test compares the compiled bytes of both
// texts.
TEST(LevelSource, DumpWritesWhatCompilesBack) {
    std::string src = withLine(16, "  3khr ?wb Cwh S2 X1 M 4g");
    src += "rails\n";
    for (int i = 0; i < 8; ++i) src += "  . . . . . . .\n";
    src += "  TRLB . . . . . .\n";
    auto rec = compile(src, 4);
    std::string text, err;
    ASSERT_TRUE(levelc::formatLevel(*rec, text, err)) << err;
    // Cells are padded to the widest symbol of the grid, here the four characters of 3khr, so that
    // the columns line up.
    EXPECT_NE(text.find("  3khr ?wb  Cwh  S2   X1   M    4g"), std::string::npos) << text;
    // The edges come out in the fixed order B, L, R, T, although the source said TRLB.
    EXPECT_NE(text.find("  BLRT ."), std::string::npos) << text;
    EXPECT_EQ(text.find("ice\n"), std::string::npos); // an empty grid is left out
    auto again = compile(text, 4);
    std::vector<uint8_t> a(5216), b(5216);
    rec->toBytes(a.data());
    again->toBytes(b.data());
    EXPECT_EQ(a, b);
}

// The records are damaged directly in memory, because the parser would not produce such values.
// formatLevel must refuse them, since leaving them out would give a text that compiles to
// different bytes.
TEST(LevelSource, DumpRefusesWhatTheTextCannotSay) {
    auto base = compile(baseSource(), 0);
    // The lambdas capture nothing and so convert to plain function pointers. The board is indexed
    // by row first: board[2][3] is reported as column 3, row 2.
    struct Case { void (*damage)(nodegame&); const char* error; } cases[] = {
        {[](nodegame& g) { g.board[2][3].ices = nodetype(8, 3); }, "cell (column 3, row 2): kind 8 with bits 3 does not belong in the ice layer"},
        {[](nodegame& g) { g.board[2][3].saga = nodetype(9, 0); }, "cell (column 3, row 2): kind 9 with bits 0 is not a piece"},
        {[](nodegame& g) { g.board[0][0].saga = nodetype(2, 0x300); }, "cell (column 0, row 0): a piece carries both a net and a rope"},
        {[](nodegame& g) { g.board[0][0].saga = nodetype(2, 0x1003); }, "cell (column 0, row 0): colour piece bits are not a combination of key, lock, props, glow, net and rope"},
        {[](nodegame& g) { g.board[8][6].back = nodetype(0, 0); }, "cell (column 6, row 8): ice or a piece on a cell without a playable tile"},
        {[](nodegame& g) { g.board[1][1].rail = nodetype(13, 0); }, "cell (column 1, row 1): kind 13 with bits 0 does not belong in the rails layer"},
        {[](nodegame& g) { g.board[1][1].reserved[1] = 1; }, "cell (column 1, row 1): reserved bytes are not zero"},
        {[](nodegame& g) { g.tagNum[29] = 1; }, "reserved tag slot 29 is not zero"},
        {[](nodegame& g) { g.tagOpen[8] = 3; }, "flag of 'bomb' is neither 0 nor 1"},
        {[](nodegame& g) { g.tagNum[12] = -1; }, "number of 'monster' is out of range (0 to 9999)"},
        {[](nodegame& g) { g.tagNum[0] = 0; }, "move count 0 is out of range (1 to 999)"},
        {[](nodegame& g) { g.tagOpen[1] = g.tagOpen[2] = 0; }, "no colour in play"},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, so one fault cannot hide behind another and base stays
        // valid for the next case.
        nodegame g = *base;
        c.damage(g);
        std::string text, err;
        EXPECT_FALSE(levelc::formatLevel(g, text, err)) << c.error;
        EXPECT_EQ(err, c.error);
    }
}

namespace {

// The process id keeps test runs at the same time apart, and the name keeps the tests of one run
// apart. Leftovers of an earlier run under the same id are removed first; the caller deletes the
// folder when done.
fs::path scratch(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("board_levels_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Binary mode keeps line ends as given. The stream is a temporary, so the file is closed by the
// end of the statement and can be read straight away.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace

// Goes from the shipped sources to bytes, to dumped texts and back to bytes. The bytes are
// compared and not the texts, since comments and spacing in a source have no place in the record.
TEST(LevelSet, ShippedLevelsRoundTripByteForByte) {
    std::vector<uint8_t> built;
    std::vector<std::string> errors;
    ASSERT_TRUE(levelc::buildLevels(fs::path(QZ_SOURCE_DIR) / "levels", built, errors)) << errors.at(0);
    ASSERT_EQ(built.size(), 704160u);

    std::vector<std::pair<std::string, std::string>> files;
    ASSERT_TRUE(levelc::dumpLevels(built, "nodesave.dat", files, errors)) << errors.at(0);
    ASSERT_EQ(files.size(), 135u);
    EXPECT_EQ(files.front().first, "001.txt");
    EXPECT_EQ(files.back().first, "135.txt");

    fs::path dir = scratch("roundtrip");
    for (const auto& [name, text] : files) writeText(dir / name, text);
    std::vector<uint8_t> again;
    ASSERT_TRUE(levelc::buildLevels(dir, again, errors)) << errors.at(0);
    EXPECT_TRUE(again == built);
    fs::remove_all(dir);

    // Every shipped level loads through the level store and is playable data.
    auto levels = std::make_unique<nodegame[]>(135);
    std::vector<std::string> log;
    // Calls the loader directly on an array of 135 levels, so the store's shared instance is not
    // involved. The return value is the number of levels loaded.
    EXPECT_EQ(nodefile::load(built.data(), built.size(), levels.get(), "nodesave.dat",
                             [&](const std::string& l) { log.push_back(l); }),
              135);
    EXPECT_TRUE(log.empty());
    for (int k = 0; k < 135; ++k) {
        EXPECT_EQ(levels[k].leveId, k);
        EXPECT_GT(levels[k].tagNum[0], 0) << k;
    }
}

TEST(LevelSet, FolderMistakes) {
    fs::path dir = scratch("folder");
    // Writes 001.txt to 133.txt, all empty. The set of names is checked before any text is parsed,
    // so the empty files add no errors and exactly two remain: the stray 136.txt and the two
    // missing levels. The .md file is passed over.
    for (int k = 0; k < 133; ++k) writeText(dir / levelc::levelFileName(k), "");
    writeText(dir / "136.txt", "");
    writeText(dir / "notes.md", "not a level");
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors;
    EXPECT_FALSE(levelc::buildLevels(dir, bytes, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("136.txt: unexpected level source name (want 001.txt to 135.txt)"), std::string::npos);
    EXPECT_NE(errors[1].find("133 level sources, want 135 (missing 134.txt, 135.txt)"), std::string::npos) << errors[1];
    EXPECT_TRUE(bytes.empty());
    fs::remove_all(dir);

    errors.clear();
    std::vector<std::pair<std::string, std::string>> files;
    // One record short: 134 * 5216 is 698944. The size is checked first, so no text is made from a
    // file that does not fit.
    EXPECT_FALSE(levelc::dumpLevels(std::vector<uint8_t>(5216 * 134), "short.dat", files, errors));
    EXPECT_EQ(errors.at(0), "short.dat: 698944 bytes, want 704160 (135 levels of 5216 bytes)");
}

// Runs the real program on a copy of the level folder. The first build must succeed, so that there
// is an output file which the failing build could damage.
TEST(LevelSet, CompilerWritesNothingOnAnError) {
    fs::path dir = scratch("tool");
    for (const auto& e : fs::directory_iterator(fs::path(QZ_SOURCE_DIR) / "levels"))
        if (e.path().extension() == ".txt") fs::copy_file(e.path(), dir / e.path().filename());
    fs::path out = dir / "out.dat";
    std::string levelc = QZ_LEVELC;
    auto run = [&](const std::string& args) {
        // Every run overwrites err.log, so a test reads it before the next run. The result is 0
        // only if the command itself ended with 0.
        return std::system((levelc + " " + args + " 2>" + (dir / "err.log").string()).c_str());
    };
    ASSERT_EQ(run("build " + dir.string() + " -o " + out.string()), 0);
    EXPECT_EQ(fs::file_size(out), 704160u);
    auto before = nodefile::readFile(out.string());

    writeText(dir / "077.txt", "moves 20\ncolours red\ntiles\n  o o o o o o o\n");
    EXPECT_NE(run("build " + dir.string() + " -o " + out.string()), 0);
    EXPECT_EQ(nodefile::readFile(out.string()), before); // the old file is untouched
    std::ifstream err(dir / "err.log");
    std::string first;
    std::getline(err, first);
    EXPECT_NE(first.find("LEVEL: "), std::string::npos);
    EXPECT_NE(first.find("077.txt:5:1: the tiles grid has 1 rows, want 9"), std::string::npos) << first;

    fs::path dumped = dir / "dumped";
    ASSERT_EQ(run("dump " + out.string() + " -o " + dumped.string()), 0);
    EXPECT_TRUE(fs::exists(dumped / "001.txt"));
    EXPECT_TRUE(fs::exists(dumped / "135.txt"));
    EXPECT_NE(run("dump " + (dir / "none.dat").string() + " -o " + (dir / "nothing").string()), 0);
    // A dump whose input cannot be read must not leave an empty output folder behind.
    EXPECT_FALSE(fs::exists(dir / "nothing"));
    EXPECT_NE(run("frobnicate"), 0);
    fs::remove_all(dir);
}

// The level files are the levels' only source: the drafting aid writes a new level's file from a
// board shape, and one that the compiler takes, but never writes over an existing one.
TEST(LevelSet, DraftAidWritesOnlyNewLevelFiles) {
    fs::path dir = scratch("draft");
    for (const auto& e : fs::directory_iterator(fs::path(QZ_SOURCE_DIR) / "levels"))
        if (e.path().extension() == ".txt") fs::copy_file(e.path(), dir / e.path().filename());
    const std::string aid = std::string("python3 ") + QZ_SOURCE_DIR + "/tools/levelc/draft_level.py";
    auto run = [&](const std::string& args) { return std::system((aid + " " + args + " 2>" + (dir / "err.log").string()).c_str()); };
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The text is kept before the aid runs and must not be empty; otherwise the check that the
    // file is unchanged would prove nothing.
    const std::string designed = read(dir / "077.txt");
    ASSERT_FALSE(designed.empty());
    // The output path is added by each caller. The single quotes are for the shell, which would
    // split the reason at its space.
    const std::string args = "--shape vase --colours yrgc --moves 21 --why 'a vase' --goal red 20 ";
    EXPECT_NE(run(args + (dir / "077.txt").string()), 0);
    EXPECT_EQ(read(dir / "077.txt"), designed);
    EXPECT_NE(read(dir / "err.log").find("077.txt exists"), std::string::npos) << read(dir / "err.log");

    // With the file gone the same command must succeed, which shows that the earlier refusal came
    // from the existing file and not from the arguments.
    fs::remove(dir / "077.txt");
    ASSERT_EQ(run(args + (dir / "077.txt").string()), 0) << read(dir / "err.log");
    const std::string drafted = read(dir / "077.txt");
    // The number in the title matches the file name 077.txt, and the words after it are the --why
    // text.
    EXPECT_EQ(drafted.substr(0, drafted.find('\n')), "# Level 77 - a vase");
    std::vector<uint8_t> built;
    std::vector<std::string> errors;
    // The draft is compiled together with the other 134 levels, because buildLevels accepts only a
    // complete folder.
    EXPECT_TRUE(levelc::buildLevels(dir, built, errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_NE(run("--shape nowhere " + (dir / "078.txt").string()), 0);
    fs::remove_all(dir);
}
