// The level compiler's lesson-fit check: a guided level whose fixed cells do not hold its lesson's
// chains (before or after the falls between steps), or lack what its tip or booster points at, is
// refused with the file, line and column of the cell; the shipped lesson levels pass.
#include "board/hintdata.h"
#include "tools/levelc/LessonFit.h"
#include "tools/levelc/LevelSet.h"
#include "tools/levelc/LevelText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string shipped(int index) {
    std::ifstream in(fs::path(QZ_SOURCE_DIR) / "levels" / levelc::levelFileName(index));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source with the symbol of cell (x, y) of grid `grid` replaced; also gives that row's line.
std::string withCell(std::string src, const std::string& grid, int x, int y, const std::string& symbol, int* lineOut = nullptr) {
    std::istringstream in(src);
    std::string line, out;
    int number = 0, row = -1;
    while (std::getline(in, line)) {
        ++number;
        std::string code = line.substr(0, line.find('#'));
        const bool blank = code.find_first_not_of(" \t\r") == std::string::npos;
        if (row < 0 && !blank && code.substr(code.find_first_not_of(" \t")) .rfind(grid, 0) == 0 &&
            code.find_first_not_of(" \t", code.find_first_not_of(" \t") + grid.size()) == std::string::npos) {
            row = 8;
        } else if (row >= 0 && !blank) {
            if (row == y) {
                std::istringstream cells(code);
                std::vector<std::string> tok{std::istream_iterator<std::string>(cells), {}};
                tok.at(static_cast<size_t>(x)) = symbol;
                line = " ";
                for (const auto& t : tok) line += " " + t;
                if (lineOut) *lineOut = number;
            }
            --row;
            if (row < 0) row = -2;
        }
        out += line + "\n";
    }
    return out;
}

std::string withLineReplaced(const std::string& src, const std::string& from, const std::string& to) {
    std::string s = src;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

std::vector<std::string> check(const std::string& src, int index) {
    auto rec = std::make_unique<nodegame>();
    std::vector<levelc::LevelError> parseErrors;
    EXPECT_TRUE(levelc::parseLevel(src, "lv.txt", index, *rec, parseErrors))
        << (parseErrors.empty() ? "" : parseErrors[0].text());
    std::vector<std::string> errors;
    const bool ok = levelc::checkLessonFit(*rec, index, src, "lv.txt", errors);
    EXPECT_EQ(ok, errors.empty());
    return errors;
}

} // namespace

TEST(LessonFit, ShippedLessonLevelsFit) {
    for (int index : lessonLevels()) {
        const auto errors = check(shipped(index), index);
        EXPECT_TRUE(errors.empty()) << errors.at(0);
    }
}

TEST(LessonFit, FaultsNameTheCellsLine) {
    struct Case {
        const char* what;
        int index;
        int x, y;          // the cell changed in the pieces grid
        const char* symbol;
        const char* message;  // a part of the one error
        int errorRow = -1;    // the row the error names, when not the changed one
    };
    const Case cases[] = {
        // level 0 step 1: (2,3) (3,4) (4,3) of one colour
        {"a chain cell of another colour", 0, 3, 4, "2", "lesson step 1, cell (3,4) has colour 2, the chain's colour is 1"},
        {"a chain cell left random", 0, 4, 3, "?", "lesson step 1, cell (4,3) must hold a fixed piece"},
        {"a blocker on the chain", 0, 2, 3, "S1", "lesson step 1, cell (2,3) holds a blocker"},
        // level 0 step 2's (2,4) is what falls from (2,5) once (2,3) is gone
        {"what falls in for step 2 is random", 0, 2, 5, "?", "lesson step 2, cell (2,4) must hold a fixed piece", 4},
        // level 2 step 4 ends on the column piece step 3 makes at (5,0) from the colour of (5,1..4)
        {"the column piece made of another colour", 2, 5, 2, "1", "lesson step 3, cell (5,2) has colour 1"},
        {"level 6's ring broken", 6, 3, 6, "2", "lesson step 1, cell (3,6) has colour 2"},
    };
    for (const Case& c : cases) {
        int line = 0;
        const std::string src = withCell(shipped(c.index), "pieces", c.x, c.y, c.symbol, &line);
        if (c.errorRow >= 0) withCell(src, "pieces", c.x, c.errorRow, "?", &line);
        ASSERT_GT(line, 0) << c.what;
        const auto errors = check(src, c.index);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].rfind("lv.txt:" + std::to_string(line) + ":", 0), 0u) << c.what << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.what << ": " << errors[0];
    }
}

TEST(LessonFit, TipsAndBoostersNeedWhatTheyShow) {
    struct Case {
        const char* what;
        int index;
        std::string source;
        const char* message;
    };
    const Case cases[] = {
        {"level 0 with one goal", 0, withLineReplaced(shipped(0), "goal green 10\n", ""), "at least two goals"},
        {"ice lesson without ice under the chain", 8, withCell(withCell(withCell(withCell(shipped(8), "ice", 5, 2, "."), "ice", 5, 3, "."), "ice", 5, 4, "."), "ice", 5, 5, "."),
         "ice under the chain"},
        {"block lesson without the blocks", 12, withCell(withCell(withCell(shipped(12), "pieces", 2, 4, "?"), "pieces", 3, 4, "?"), "pieces", 4, 4, "?"),
         "a block beside the chain"},
        {"spider lesson with spiders off", 17, withLineReplaced(shipped(17), "goal spider 2\n", ""), "a spider beside the chain"},
        {"key lesson without its lock", 30, withCell(shipped(30), "pieces", 5, 3, "1"), "a key and a lock"},
        {"monster booster lesson without monsters", 33,
         withCell(withCell(withCell(shipped(33), "pieces", 2, 4, "?"), "pieces", 3, 2, "?"), "pieces", 3, 0, "?"),
         "needs a monster"},
    };
    for (const Case& c : cases) {
        const auto errors = check(c.source, c.index);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.what << ": " << errors[0];
    }
}

TEST(LessonFit, LevelsWithoutALessonAlwaysPass) {
    // Level 3 (index 3) has no lesson: even a board of blockers passes.
    std::string src = shipped(3);
    for (int x = 0; x < 7; ++x) src = withCell(src, "pieces", x, 3, "S2");
    EXPECT_TRUE(check(src, 3).empty());
}
