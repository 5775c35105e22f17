// The play scene's start: the level picked is the level loaded, the goal popup and the moment play
// begins with and without a tap, the goals listed in tag order, the ad requests on entering.
#include "tests/play_scene/PlaySceneFixture.h"

#include "meta/shared/PageData.h"
#include "qzos/core/QZAdRequest.h"
#include "qzos/core/QZScene.h"

namespace {

using namespace playtest;

const char* const kGreens =
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n"
    "2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n2 2 2 2 2 2 2\n";

TEST_F(PlaySceneTest, LoadsThePickedLevelAndBeginsWithoutATap) {
    start(levelSource("moves 20\ncolours green\ngoal green 9", kGreens), 7);
    EXPECT_EQ(scene->leve, 7);
    // The level arrives 0.1 s after the scene was made; play begins when the popup has come down
    // (0.5 s), waited (1.5 s) and gone back up (0.4 s).
    int frames = 0;
    while (!scene->popup && frames < 60) driver->step(), ++frames;
    ASSERT_NE(scene->popup, nullptr);
    EXPECT_EQ(scene->moves, 20);
    EXPECT_FALSE(scene->isStart);
    const double loadedAt = driver->time();
    untilBegun();
    EXPECT_NEAR(driver->time() - loadedAt, 2.4, 2.5 / 60);
}

TEST_F(PlaySceneTest, ATapOnceThePopupHasArrivedBeginsPlay0_4sLater) {
    start(levelSource("moves 20\ncolours green\ngoal green 9", kGreens));
    while (!scene->popup) driver->step();
    const double loadedAt = driver->time();
    // A tap before the popup has arrived (0.5 s) does nothing.
    driver->stepSeconds(0.3f);
    driver->tap(qz_vsAt(0.5f, 0.2f));
    driver->stepSeconds(0.7f);
    EXPECT_FALSE(scene->isStart);
    driver->tap(qz_vsAt(0.5f, 0.2f));
    const double tappedAt = driver->time();
    EXPECT_NEAR(tappedAt - loadedAt, 1.0, 1.5 / 60);
    untilBegun();
    EXPECT_NEAR(driver->time() - tappedAt, 0.4, 2.5 / 60);
}

TEST_F(PlaySceneTest, GoalsAreListedInTagOrderAndUnflaggedOnesLeftOut) {
    // Colour goals need no flag; a special-piece goal without its flag byte is no goal.
    start(levelSource("moves 20\ncolours green red\nnumber net 2\ngoal red 4\ngoal green 5\ngoal monster 1", kGreens));
    untilBegun();
    EXPECT_EQ(scene->tagIds, (std::vector<int>{2, 3, 12}));
    ASSERT_EQ(scene->tagTracks.size(), 3u);
    EXPECT_EQ(scene->tagTracks[0].required, 5);
    EXPECT_EQ(scene->tagTracks[1].required, 4);
}

TEST_F(PlaySceneTest, AHundredAndEightyEightMovesHideTheMovesPanel) {
    start(levelSource("moves 200\ncolours green\ngoal green 9", kGreens));
    untilBegun();
    EXPECT_FALSE(scene->movesPanel->isVisible());
    EXPECT_EQ(scene->moves, 200);
}

const char* const kGreensForStart = kGreens;

} // namespace

namespace {

using namespace playtest;

TEST_F(PlaySceneTest, ChosenPreLevelBoostersHandThePopupsEndToUpFirst) {
    next_prop[0] = 1;
    next_prop[2] = 1;
    PageData* data = PageData::getInstance();
    for (int p = 0; p < 3; ++p) data->preIntro[p] = 0;
    start(levelSource("moves 20\ncolours green\ngoal green 9", kGreensForStart));
    while (!scene->popup) driver->step();
    next_prop[0] = next_prop[2] = 0;
    // The introduction words record the boosters taken into the level, before the save request.
    EXPECT_EQ(data->preIntro[0], PageDataBlob::introTakenBit);
    EXPECT_EQ(data->preIntro[1], 0);
    EXPECT_EQ(data->preIntro[2], PageDataBlob::introTakenBit);
    EXPECT_TRUE(data->isSavePending());
    // The popup's end step leaves play to upFirst, which the timer runs from the next frame on.
    int frames = 0;
    while (scene->dimmer && frames < 600) driver->step(), ++frames;
    ASSERT_EQ(scene->dimmer, nullptr);
    EXPECT_FALSE(scene->isStart);
    EXPECT_TRUE(__vesk__::hTimer::getInstance()->auto_func_isRuningByTag(scene, 0));
    driver->step();
    EXPECT_TRUE(scene->isStart);
    EXPECT_FALSE(__vesk__::hTimer::getInstance()->auto_func_isRuningByTag(scene, 0));
}

} // namespace

namespace {

using namespace playtest;

// Entering the play scene asks the ad service for an interstitial and the banner; leaving it takes
// the banner away.
TEST_F(PlaySceneTest, EnteringAsksForAnAdAndTheBannerLeavingHidesTheBanner) {
    int ads = 0;
    std::vector<bool> banner;
    qz_adInstallRequestHandlers({[&] { ++ads; }, [&](bool on) { banner.push_back(on); }});
    start(levelSource("moves 20\ncolours green\ngoal green 9", kGreens));
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(banner, std::vector<bool>{true});
    driver->runScene(QZScene::create());
    driver->step(2);
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(banner, (std::vector<bool>{true, false}));
    qz_adInstallRequestHandlers({});
}

} // namespace
