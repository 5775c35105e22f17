// The developer commands through the level flow: a bot game of the real program ends on the end
// screen, and the save it leaves behind, read by a new start, holds the result as a player's game
// would have stored it.
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Runs the program with the save folder `dir`; returns its exit status and standard output.
int linkgame(const std::string& dir, const std::string& args, std::string& out) {
    const std::string cmd = "QZ_SAVE_DIR='" + dir + "' QZ_RESOURCE_DIR='" QZ_BINARY_DIR "/res' SDL_VIDEODRIVER=dummy " +
                            "SDL_AUDIODRIVER=dummy '" QZ_LINKGAME "' " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    out.clear();
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int valueOf(const std::string& out, const std::string& key) {
    const size_t at = out.find(key + ": ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size() + 2);
}

TEST(PlayCommandFlow, ABotWinIsStoredAsAPlayersWinWould) {
    uitest::TempDir dir;
    std::string out;
    ASSERT_EQ(linkgame(dir.path(), "--level 2 --seed 1 --bot", out), 0);
    ASSERT_NE(out.find("OVER: yes"), std::string::npos) << out;
    const int score = valueOf(out, "SCORE");
    const int stars = valueOf(out, "STARS");
    ASSERT_GT(score, 0) << out;

    // A new start of the game reads what the program left.
    setenv("QZ_SAVE_DIR", dir.path().c_str(), 1);
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
    eng::FileUtils::destroyInstance();
    qz_fileResetDirCache();
    PageData* d = PageData::getInstance();
    EXPECT_EQ(d->unlockedLevel, 2);
    EXPECT_EQ(d->bestScore[1], score);
    EXPECT_EQ(d->bestStars[1], stars);
    EXPECT_EQ(d->lives, 6);
    // A fresh player's 36 masonry, 5 for each of the two starts, and the reward of level index 1
    // at its ratio (7.5 x f with f in [0.4, 1.5]: 3 to 11).
    EXPECT_GE(d->masonry, 36 + 10 + 3);
    EXPECT_LE(d->masonry, 36 + 10 + 11);
    PageData::destroyInstance();
    eng::UserDefault::destroyInstance();
    unsetenv("QZ_SAVE_DIR");
}

} // namespace
