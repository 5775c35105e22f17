// The include checker: the table's reading, arrows and their inheritance, SDL kept to the units
// that name it, and planted wrong includes in a small tree found with file and line; the project's
// own table read and a wrong include planted in a copy of one of its folders.
#include "tools/layercheck/LayerCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using layercheck::Table;

namespace {

// A `unit` line cuts files out of a folder by prefix, here game/Rules out of game. An arrow lists
// what a unit may include; nothing after it means no other unit, and `*` means every unit but not
// SDL, which has to be named.
const char* const kTable = R"(
# a small tree
unit rules = game/Rules
base ->
board -> base
rules -> board
game -> rules
backend -> base SDL
host -> * SDL
tests -> *
)";

// EXPECT is used because gtest's ASSERT cannot return from a function with a result; after a
// failed parse the caller still gets the table as it stands.
Table table(const std::string& text = kTable) {
    Table t;
    std::string error;
    EXPECT_TRUE(t.parse(text, error)) << error;
    return t;
}

// A scratch tree of files, removed at the end of the test.
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests running at the same time out of each other's
        // trees; remove_all clears what a stopped run with the same id left.
        top = fs::path(QZ_BINARY_DIR) / "tests" / "layering" /
              ("tree-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(top);
        fs::create_directories(top);
    }
    // gtest calls this even when an ASSERT ends the test body early.
    void TearDown() override { fs::remove_all(top); }
    // Writing to a name already used replaces the file, which lets a test turn a good include into
    // a wrong one. The temporary stream closes at the end of the statement, so check() reads the
    // full text.
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories((top / rel).parent_path());
        std::ofstream(top / rel) << text;
    }
    std::vector<std::string> check(const Table& t) {
        std::vector<std::string> out;
        for (const auto& v : layercheck::checkTree(top.string(), t)) out.push_back(v.text());
        return out;
    }
    fs::path top;
};

TEST(LayerTable, ArrowsAndTheirInheritance) {
    const Table t = table();
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    // Arrows add up along a chain: rules -> board -> base lets rules include base. They never run
    // backwards, and backend and board sharing base gives neither the other. The empty name stands
    // for a file in no unit, which is not held back.
    for (const Case& c : {Case{"board", "base", true}, Case{"rules", "base", true}, Case{"game", "base", true},
                          Case{"base", "board", false}, Case{"board", "rules", false}, Case{"rules", "game", false},
                          Case{"game", "game", true}, Case{"backend", "SDL", true}, Case{"game", "SDL", false},
                          Case{"host", "SDL", true}, Case{"host", "game", true}, Case{"tests", "backend", true},
                          Case{"tests", "SDL", false}, Case{"backend", "board", false}, Case{"", "game", true}})
        EXPECT_EQ(t.allows(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(LayerTable, UnitsByTheLongestPrefix) {
    const Table t = table();
    // Both "game" and "game/Rules" fit this path and the longer one wins. In RulesView the prefix
    // is followed by "V", not a dot or a slash, so that file falls back to game.
    EXPECT_EQ(t.unitOf("game/Rules.h"), "rules");
    EXPECT_EQ(t.unitOf("game/Rules.cpp"), "rules");
    EXPECT_EQ(t.unitOf("game/RulesView.cpp"), "game") << "a prefix ends at a dot or a slash";
    EXPECT_EQ(t.unitOf("game/scene/Scene.h"), "game");
    EXPECT_EQ(t.unitOf("gamex/Scene.h"), "");
    EXPECT_EQ(t.unitOf("docs/notes.h"), "");
}

TEST(LayerTable, BadLinesAreNamed) {
    for (const char* text : {"board base\n", "\nunit rules game/Rules\n", "unit = x\n"}) {
        Table t;
        std::string error;
        EXPECT_FALSE(t.parse(text, error)) << text;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

TEST_F(Tree, AWrongIncludeIsFoundWithItsFileAndLine) {
    put("base/Value.h", "#pragma once\n");
    put("board/Grid.h", "#pragma once\n#include \"base/Value.h\"\n");
    put("game/Rules.h", "#pragma once\n#include \"board/Grid.h\"\n");
    put("game/Rules.cpp", "// rules\n#include \"game/Rules.h\"\n#include \"game/Scene.h\"\n");
    put("game/Scene.h", "#pragma once\n#include \"game/Rules.h\"\n  #  include <SDL.h>\n");
    put("backend/Window.cpp", "#include <SDL2/SDL_video.h>\n#include \"base/Value.h\"\n");
    put("tests/GridTest.cpp", "#include \"Helper.h\"\n#include \"game/Scene.h\"\n#include <SDL_mixer.h>\n");
    put("tests/Helper.h", "#pragma once\n");
    put("build/Generated.h", "#include \"game/Scene.h\"\n#include <SDL.h>\n");
    const std::vector<std::string> expected = {
        "game/Rules.cpp:3: includes \"game/Scene.h\": rules may not include game",
        "game/Scene.h:3: includes \"SDL.h\": game may not include SDL",
        "tests/GridTest.cpp:3: includes \"SDL_mixer.h\": tests may not include SDL",
    };
    // Whole vectors are compared, so the order counts too: by path, then by line.
    EXPECT_EQ(check(table()), expected);
}

TEST_F(Tree, IncludesBesideTheFileCountAsThatFolders) {
    put("board/Grid.h", "#pragma once\n#include \"Cell.h\"\n");
    put("board/Cell.h", "#pragma once\n");
    put("base/Value.h", "#pragma once\n#include \"../board/Cell.h\"\n");
    // The path is resolved from the including file's folder to find its unit, but the message
    // keeps it as written.
    EXPECT_EQ(check(table()), std::vector<std::string>{"base/Value.h:2: includes \"../board/Cell.h\": base may not include board"});
}

// The project's own table, and one of its folders copied with a planted include of a layer above.
TEST_F(Tree, TheProjectsTableCatchesAPlantedIncludeInARuleFile) {
    std::ifstream in(QZ_SOURCE_DIR "/tools/layercheck/layers.txt");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const Table project = table(text.str());
    put("play/ChainModel.cpp", "#include \"play/ChainModel.h\"\n#include \"board/nodegame.h\"\n");
    put("board/Grid.h", "#pragma once\n#include \"engine/math/Vec2.h\"\n");
    // The clean result first proves that the findings below come from the planted lines alone. The
    // included files need not exist in the tree; their paths decide the unit.
    EXPECT_TRUE(check(project).empty());
    // Replaces the good ChainModel.cpp. The table has this file in a unit of its own, play_rules,
    // as the expected message shows.
    put("play/ChainModel.cpp", "#include \"play/ChainModel.h\"\n#include \"vesk/hTimer.h\"\n");
    put("board/Grid.h", "#pragma once\n#include \"engine/core/Node.h\"\n");
    put("pieces/nodenode.cpp", "#include <SDL.h>\n#include \"play/nodemove.h\"\n");
    put("engine/services/HttpClient.cpp", "#include \"engine/core/Scheduler.h\"\n");
    const std::vector<std::string> expected = {
        "board/Grid.h:2: includes \"engine/core/Node.h\": board may not include engine/core",
        "engine/services/HttpClient.cpp:1: includes \"engine/core/Scheduler.h\": engine/services may not include engine/core",
        "pieces/nodenode.cpp:1: includes \"SDL.h\": pieces may not include SDL",
        "pieces/nodenode.cpp:2: includes \"play/nodemove.h\": pieces may not include play",
        "play/ChainModel.cpp:2: includes \"vesk/hTimer.h\": play_rules may not include vesk",
    };
    EXPECT_EQ(check(project), expected);
}

} // namespace
