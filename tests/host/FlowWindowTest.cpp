// A level's screens in a real window under Xvfb, played with the mouse: the program started as a
// player starts it (title, map) on a save that has reached level 10; level 10's start dialog with
// its goal and pre-level booster, closed; level 2 won with the scripted player's chains drawn by
// mouse drags, its win screen and Next; level 8's pause menu, then chains no goal counts until the
// moves run out, the out-of-moves offer refused and the fail screen. The program saves each screen
// once it has settled (--report-screens) and plays every level from one seed (--seed); the
// pictures are compared with their software goldens (QZ_UPDATE_GOLDEN=1 writes them) and the save
// the program left is read back.
#include "engine/backend/SdlImageIO.h"
#include "engine/core/Image.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

const std::string kGoldenDir = std::string(QZ_SOURCE_DIR) + "/tests/host/golden/";

// The furthest level open (index): level 10.
constexpr int kFurthest = 9;

void forgetSave()
{
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
    eng::FileUtils::destroyInstance();
    qz_fileResetDirCache();
}

std::string readText(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

bool have(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

bool loadPng(const fs::path& p, eng::Image& out)
{
    const std::string bytes = readText(p);
    return !bytes.empty() && eng::sdlDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
}

// A part of the picture left out of the comparison, in picture pixels (y down).
struct Box {
    int x0, y0, x1, y1;
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Compares the program's picture `name` with its golden: at most `allowed` pixels inside `within`
// and outside `skip` may differ by more than 8 in a colour channel. A failing picture is kept
// beside the test.
void expectGolden(const fs::path& shots, const std::string& name, const Box& within, const std::vector<Box>& skip = {},
                  size_t allowed = 200)
{
    SCOPED_TRACE(name);
    const fs::path shot = shots / (name + ".png");
    const std::string golden = kGoldenDir + "flow_" + name + "_software.png";
    ASSERT_TRUE(fs::exists(shot)) << "the program saved no " << shot.filename();
    const char* update = std::getenv("QZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        std::printf("golden written: %s\n", golden.c_str());
        return;
    }
    eng::Image got, want;
    ASSERT_TRUE(loadPng(shot, got)) << shot;
    ASSERT_TRUE(loadPng(golden, want)) << "no golden " << golden << " (run with QZ_UPDATE_GOLDEN=1 to make it)";
    ASSERT_EQ(got.getWidth(), want.getWidth());
    ASSERT_EQ(got.getHeight(), want.getHeight());
    size_t over = 0;
    for (int y = 0; y < got.getHeight(); ++y)
        for (int x = 0; x < got.getWidth(); ++x) {
            if (!within.holds(x, y) || std::any_of(skip.begin(), skip.end(), [&](const Box& b) { return b.holds(x, y); }))
                continue;
            const auto a = got.pixelAt(x, y), b = want.pixelAt(x, y);
            if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 8) ++over;
        }
    EXPECT_LE(over, allowed) << over << " pixels differ from the golden";
    if (over > allowed) fs::copy_file(shot, name + ".actual.png", fs::copy_options::overwrite_existing);
}

TEST(FlowWindow, DialogWinPauseOfferAndFailScreensMatchTheirGoldens)
{
    for (const char* tool : {"xvfb-run", "xdotool"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    const fs::path work = fs::path(QZ_BINARY_DIR) / "tests/host/flow-window";
    fs::remove_all(work);
    fs::create_directories(work / "save");
    setenv("QZ_SAVE_DIR", (work / "save").c_str(), 1);
    setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
    forgetSave();

    // A player who has won levels 1 to 9, one to three stars each, and signed in today; every life
    // there, some masonry, two of the pre-level booster in stock and its introduction long past.
    PageData* d = PageData::getInstance();
    d->unlockedLevel = kFurthest;
    d->focusLevel = kFurthest;
    for (int level = 0; level < kFurthest; ++level) {
        d->bestScore[level] = 3000 + 500 * level;
        d->bestStars[level] = 1 + level % 3;
    }
    const int seededBest2 = d->bestScore[1], seededStars2 = d->bestStars[1], seededBest8 = d->bestScore[7];
    d->lives = 6;
    d->masonry = 20;
    d->gold = 500;
    for (int k = 0; k < 3; ++k) {
        d->preProps[k] = 2;
        d->preIntro[k] = 4;
    }
    d->signTime = PageDataBlob::timeToStored(std::time(nullptr));
    d->signCount = 1;
    d->saveNow();
    const int masonryBefore = d->masonry;
    forgetSave();

    const std::string cmd = "QZ_SAVE_DIR='" + (work / "save").string() + "' SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                            "xvfb-run -a -s '-screen 0 1280x1400x24 -nolisten tcp' bash '" QZ_SOURCE_DIR
                            "/tests/host/flow_window_test.sh' '" QZ_LINKGAME "' '" QZ_BINARY_DIR "/res' '" +
                            work.string() + "' > '" + (work / "driver.txt").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string log = readText(work / "driver.txt") + readText(work / "err.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    ASSERT_FALSE(fs::exists(work / "fail.txt")) << readText(work / "fail.txt") << log;
    EXPECT_EQ(readText(work / "rc.txt"), "0\n") << "the program's exit status after SIGTERM";

    // Every level plays from one seed, but the pieces' own idle motions draw from the board's
    // generator at moments a mouse cannot pin down: after the first chains the refills, and with
    // them the score, the board behind a dimmer and the shaking hearts, differ from run to run. So
    // the dialogs' panels are compared, less what moves with the game: the numbers of the score (the
    // save checks them below), the wobbling close buttons, the hearts and the celebration's pieces.
    // The pause menu opens on the level's first board, which the seed fixes: all of it.
    const fs::path shots = work / "shots";
    const Box panel{48, 185, 690, 1080};
    const Box closeButton{595, 185, 690, 275};
    const Box aboveRibbon{48, 185, 600, 262};  // the board's pieces hop up behind the panel's top edge
    // START wobbles from its first frame on; the map's drifting clouds show above the panel.
    expectGolden(shots, "dialog", {48, 215, 690, 1080}, {{175, 865, 545, 1030}});
    // The reward's gem wobbles once it has landed; the celebration's pieces hop up to NEXT's lower
    // edge; the stars' sparkles are left to the allowance.
    expectGolden(shots, "win", {48, 185, 690, 965}, {closeButton, aboveRibbon, {330, 530, 460, 650}, {385, 675, 565, 765}}, 700);
    expectGolden(shots, "pause", {0, 0, 720, 1280});
    expectGolden(shots, "offer", {58, 155, 662, 870}, {{580, 330, 665, 415}}, 300);
    // RETRY wobbles from the moment the screen has settled, at a phase the machine's pace decides.
    expectGolden(shots, "fail", panel, {closeButton, aboveRibbon, {200, 485, 525, 675}, {200, 880, 520, 1012}});

    // What the program stored: level 2's win with the score the win screen showed, the reward paid,
    // and the life the loss of level 8 took.
    forgetSave();
    d = PageData::getInstance();
    const std::string err = readText(work / "err.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, std::regex("SCREEN: won score ([0-9]+) stars ([0-9]+) reward ([0-9]+)"))) << err;
    EXPECT_EQ(d->unlockedLevel, kFurthest);
    EXPECT_EQ(d->bestScore[1], std::max(seededBest2, std::stoi(m[1])));
    EXPECT_EQ(d->bestStars[1], std::max(seededStars2, std::stoi(m[2])));
    EXPECT_GT(std::stoi(m[2]), 0);
    EXPECT_EQ(d->bestScore[7], seededBest8) << "a lost level keeps its best";
    EXPECT_EQ(d->lives, 5);
    EXPECT_EQ(d->masonry, masonryBefore + std::stoi(m[3]) + 2 * 5) << "the reward and two starts' bonus: the program's and this reading's";
    forgetSave();
    unsetenv("QZ_SAVE_DIR");
}

} // namespace
