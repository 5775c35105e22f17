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


// The HUD stands where the artists placed its pictures, in the first scene of the process and in
// every later one: set-up forgets the picture records each time while the engine keeps the frames.
TEST_F(PlaySceneTest, TheHudStandsAtItsDesignedPlacesInEverySceneOfTheProcess) {
    struct Placed {
        std::string picture;
        eng::Vec2 at;
    };
    auto hud = [this] {
        std::vector<Placed> out;
        for (int k = 0; k < 5; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "p6-%02d-02.png1", k + 1);
            out.push_back({name, scene->propUser[k]->getPosition()});
        }
        out.push_back({"p5-07.png1", scene->pauseButton->getPosition()});
        out.push_back({"p5-03.png1", scene->panelSprite->getPosition()});
        return out;
    };
    const std::string level = levelSource("moves 20\ncolours green\ngoal green 9", kGreens);
    start(level);
    untilBegun();
    const std::vector<Placed> first = hud();
    const eng::Size visible = qz_vsSize();
    const eng::Vec2 origin = qz_vsOrigin();
    for (const Placed& p : first) {
        EXPECT_EQ(p.at, qz_gateGetPositionOfPng1InScreen(p.picture)) << p.picture;
        EXPECT_GT(p.at.y, origin.y) << p.picture << " stands below the screen";
        EXPECT_LT(p.at.y, origin.y + visible.height) << p.picture;
        EXPECT_GT(p.at.x, origin.x) << p.picture;
        EXPECT_LT(p.at.x, origin.x + visible.width) << p.picture;
    }
    // The booster bar is one row in the lower half, the goal panel in the upper half.
    for (int k = 1; k < 5; ++k) EXPECT_FLOAT_EQ(first[k].at.y, first[0].at.y);
    EXPECT_LT(first[0].at.y, origin.y + visible.height / 2);
    EXPECT_GT(first[6].at.y, origin.y + visible.height / 2);

    // A second test in the same process: the fixture's set-up again, the same level again.
    TearDown();
    SetUp();
    start(level);
    untilBegun();
    const std::vector<Placed> second = hud();
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(second[i].at, first[i].at) << first[i].picture;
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
