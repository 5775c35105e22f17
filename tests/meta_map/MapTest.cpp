// The level map on the built resources, headless with a fixed step: where it scrolls, the stars it
// shows, locked levels and the highest unlocked level as the gate, the unlock effect after a win, the
// clouds, and the title's way to the map through the tip screen; the help screen's way back.
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "meta/BottomMenu.h"
#include "meta/MapHooks.h"
#include "meta/PageHelp.h"
#include "meta/PageMain.h"
#include "meta/PageMap.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "meta/shared/sceneTip.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A headless director at 60 Hz, stored settings in a fresh folder, the built resources, and a level
// start opener that records what it is asked for.
class MapFixture : public ::testing::Test {
protected:
    // The folders are set first, then the singletons left by an earlier test are dropped, so that
    // the instances created afterwards start from this test's environment.
    void SetUp() override
    {
        setenv("QZ_SAVE_DIR", saveDir.path().c_str(), 1);
        setenv("QZ_RESOURCE_DIR", QZ_BINARY_DIR "/res", 1);
        PageData::destroyInstance();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::destroyInstance();
        qz_fileResetDirCache();
        driver = std::make_unique<eng::HeadlessDriver>();
        eng::SpriteFrameCache::destroyInstance();
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
        qz_setNewestSceneForMenu(nullptr);
        // These are static members and outlive a scene, so positions and requests from an earlier
        // test would otherwise leak into this one.
        PageMap::menu_pos.clear();
        PageMap::mapsleve = 0;
        PageMap::isreplay = PageMap::istonext = PageMap::isudlock = false;
        // The hook captures this fixture, so TearDown must reset the hooks before the fixture goes
        // away.
        MapHooks::setLevelStartOpener([this](eng::Node*, int level) { opened.push_back(level); });
        // Fetched after the old instance was destroyed. Tests change it before entering a screen,
        // because the map reads it while it is being set up.
        data = PageData::getInstance();
    }
    // The driver goes first, so the scenes it runs are torn down while the hooks and the player
    // data still exist.
    void TearDown() override
    {
        driver.reset();
        MapHooks::resetAll();
        PageData::destroyInstance();
        qz_setNewestSceneForMenu(nullptr);
        eng::UserDefault::destroyInstance();
        eng::FileUtils::destroyInstance();
        unsetenv("QZ_SAVE_DIR");
        unsetenv("QZ_RESOURCE_DIR");
    }

    // Enters the map as a new scene and lets the press guard's first frames pass.
    PageMap* enterMap()
    {
        // A second call replaces the running scene, so tests that enter the map again use the
        // newly returned pointer.
        QZScene* scene = PageMap::createScene();
        driver->runScene(scene);
        driver->step(6);
        return mapOf(scene);
    }
    // Looks only at the scene's direct children and gives null when none of them is a map.
    static PageMap* mapOf(eng::Node* scene)
    {
        for (eng::Node* c : scene->getChildren())
            if (auto* m = dynamic_cast<PageMap*>(c)) return m;
        return nullptr;
    }
    std::string runningName() const
    {
        // The cast gives null both when no scene is running and when it is not a QZScene; the name
        // is then empty.
        auto* s = dynamic_cast<QZScene*>(driver->director().getRunningScene());
        return s ? s->getSceneName() : "";
    }
    // Where a level's button is on the screen now.
    static eng::Vec2 onScreen(PageMap* map, int level)
    {
        // menu_pos is in the coordinates of the scrolled content, so the result holds only until
        // the view scrolls again.
        return map->getContent()->convertToWorldSpace(PageMap::menu_pos[size_t(level)]);
    }
    // Whether the sprite shows the picture `name` (an atlas frame or an image file of its own).
    static bool showsFrame(eng::Sprite* s, const std::string& name)
    {
        eng::Sprite* ref = QZSprite::create(name);
        // Frames of one atlas share a texture, so the rectangle has to match too. Requiring a
        // texture on the reference keeps two sprites without one from counting as equal.
        return s && ref->getTexture() && s->getTexture() == ref->getTexture() && s->getTextureRect() == ref->getTextureRect();
    }
    // Steps until the guard takes presses again.
    void waitForGuard() { driver->stepSeconds(std::max(0.0f, __vesk__::hSNode::getInstance()->lockTime) + 0.1f); }

    // Members are destroyed in reverse order, so being declared first keeps the folder in place
    // until the others are gone.
    uitest::TempDir saveDir;
    uitest::RecordingPlatform platform;
    std::unique_ptr<eng::HeadlessDriver> driver;
    PageData* data = nullptr;
    // Level indices, counted from 0, in the order the start dialog was asked for.
    std::vector<int> opened;
};

// ---- building and scrolling ------------------------------------------------------------------------

using MapBuild = MapFixture;

TEST_F(MapBuild, ButtonsStandOnTheLaidOutRoad)
{
    PageMap* map = enterMap();
    ASSERT_EQ(PageMap::menu_pos.size(), 135u);
    EXPECT_EQ(PageMap::menu_pos[0], eng::Vec2(210, 230));
    EXPECT_EQ(PageMap::menu_pos[134], eng::Vec2(210, 5550));
    EXPECT_EQ(map->getScrollView()->getInnerContentSize(), eng::Size(720, 6000));
    // The first, a middle and the last index stand for all 135.
    for (int i : {0, 67, 134}) {
        QZMenu* b = map->getButton(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPosition(), PageMap::menu_pos[size_t(i)]);
        // The index is combined with a base by bitwise OR. Stars and locks use bases of their own,
        // so a level's parts can be told apart by tag.
        EXPECT_EQ(b->getTag(), i | PageMap::buttonTagBase);
        EXPECT_EQ(b->getParent(), map->getContent());
    }
}

TEST_F(MapBuild, FreshPlayerSeesLevelOneOpenWithNoStarsAndTheRestLocked)
{
    PageMap* map = enterMap();
    ASSERT_NE(map->getStars(0), nullptr);
    EXPECT_TRUE(showsFrame(map->getStars(0), "p23-06.png"));
    EXPECT_EQ(map->getStars(0)->getPosition(), PageMap::menu_pos[0] + eng::Vec2(0, -48));
    EXPECT_TRUE(showsFrame(dynamic_cast<eng::Sprite*>(map->getButton(0)->getNormalNode()), "p23-04.png1"));
    // A locked level has no star sprite at all, which differs from an open level with zero stars:
    // that one shows the no-stars picture.
    for (int i = 1; i < 135; ++i) {
        EXPECT_EQ(map->getStars(i), nullptr) << i;
        EXPECT_TRUE(showsFrame(dynamic_cast<eng::Sprite*>(map->getButton(i)->getNormalNode()), "p23-05.png1")) << i;
    }
    // The view shows the bottom of the map, level 1 and the marker on it.
    EXPECT_EQ(map->getScrollView()->getInnerContentOffset(), eng::Vec2(0, 0));
    EXPECT_EQ(map->getMarkerHolder()->getPosition(), PageMap::menu_pos[0]);
}

TEST_F(MapBuild, StarsComeFromTheSaveData)
{
    // The value is the index of the highest open level, so 4 means that the five levels 0 to 4 are
    // open.
    data->unlockedLevel = 4;
    const int stars[] = {3, 1, 2, 0, 0};
    for (int i = 0; i < 5; ++i) data->bestStars[i] = stars[i];
    data->bestStars[7] = 3;  // beyond the gate: not shown
    PageMap* map = enterMap();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The picture number is the star count plus 6: no stars gives p23-06.png, three give
        // p23-09.png.
        EXPECT_TRUE(showsFrame(map->getStars(i), "p23-0" + std::to_string(stars[i] + 6) + ".png"));
        EXPECT_EQ(map->getStars(i)->getTag(), i | PageMap::starTagBase);
    }
    EXPECT_EQ(map->getStars(7), nullptr);
}

TEST_F(MapBuild, ScrollsToTheFocusedLevelAndKeepsItInTheSave)
{
    // The offset is 640 minus the button's y, kept between 1280 - 6000 = -4720 and 0. Focus 60
    // gives 640 - 2600 = -1960. Focus 0 gives 640 - 230 = 410, cut to 0, and focus 134 gives 640 -
    // 5550 = -4910, cut to -4720.
    struct Case {
        int focus;
        float offset;  // the content offset: the level's button in the middle, within the content
    } cases[] = {{0, 0.0f}, {60, 640.0f - 2600.0f}, {100, 640.0f - 4161.0f}, {134, 1280.0f - 6000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        data->unlockedLevel = 134;
        data->focusLevel = c.focus;
        // Cleared in each round so that the check on the saved offset sees what this entry wrote,
        // not the value of the case before.
        data->mapOffset[1] = 0;
        PageMap* map = enterMap();
        EXPECT_FLOAT_EQ(map->getScrollView()->getInnerContentOffset().y, c.offset);
        EXPECT_EQ(map->getMarkerHolder()->getPosition(), PageMap::menu_pos[size_t(c.focus)]);
        EXPECT_FLOAT_EQ(data->mapOffset[1], c.offset);
        EXPECT_EQ(data->focusLevel, c.focus);
        // Level 60 is far enough from both ends that no limit applies, so its button sits at half
        // the view's height.
        if (c.focus == 60) {
            EXPECT_FLOAT_EQ(onScreen(map, 60).y, 640.0f);
        }
    }
}

TEST_F(MapBuild, MarkerHopsOnItsLevel)
{
    PageMap* map = enterMap();
    nodenode* marker = map->getMarker();
    ASSERT_NE(marker, nullptr);
    // The kind may vary from run to run within this range, so only the range is checked.
    EXPECT_GE(marker->type.kind, 1);
    EXPECT_LE(marker->type.kind, 5);
    float highest = 0;
    // 180 frames are 3 s at the fixed step. The lower bound is checked on every frame; the peak
    // afterwards proves that the marker moves, since one resting at 20 would meet the lower bound
    // too.
    for (int f = 0; f < 180; ++f) {
        driver->step();
        highest = std::max(highest, marker->getPositionY());
        EXPECT_GE(marker->getPositionY(), 20.0f - 0.01f);
    }
    EXPECT_GT(highest, 50.0f);
}

// ---- presses and the gate ----------------------------------------------------------------------------

using MapPress = MapFixture;

TEST_F(MapPress, AnOpenLevelOpensTheDialogHalfASecondLater)
{
    data->unlockedLevel = 3;
    PageMap* map = enterMap();
    driver->tap(onScreen(map, 2));
    // The focus moves with the tap itself; only the dialog is delayed. The checks at 0.45 s and
    // 0.55 s bracket the half second.
    EXPECT_EQ(data->focusLevel, 2);
    driver->stepSeconds(0.45f);
    EXPECT_TRUE(opened.empty());
    driver->stepSeconds(0.1f);
    EXPECT_EQ(opened, (std::vector<int>{2}));
    // The input stays locked while the dialog comes: a second tap right away does nothing.
    EXPECT_GT(__vesk__::hSNode::getInstance()->lockTime, 0.0f);
}

TEST_F(MapPress, ALockedLevelShowsTheGateTextAndOpensNothing)
{
    data->unlockedLevel = 2;
    PageMap* map = enterMap();
    const eng::Vec2 before = map->getScrollView()->getInnerContentOffset();
    driver->tap(onScreen(map, 5));
    // Twice the delay of an open level's dialog, so a wrongly scheduled one would have shown up by
    // now.
    driver->stepSeconds(1.0f);
    EXPECT_TRUE(opened.empty());
    // The marker goes to the highest open level; the view stays where it was.
    EXPECT_EQ(data->focusLevel, 2);
    EXPECT_EQ(map->getMarkerHolder()->getPosition(), PageMap::menu_pos[2]);
    EXPECT_EQ(map->getScrollView()->getInnerContentOffset(), before);
    QZLabel* text = nullptr;
    for (eng::Node* c : map->getChildren())
        if (auto* l = dynamic_cast<QZLabel*>(c); l && l->getLocalZOrder() == PageMap::gateTextZ) text = l;
    // The label is recognised by its z order, so a wrong text fails in the string check below and
    // not in the search.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Please complete in front of the gate!");
    // The content size does not include the scale, so the two are multiplied to get the width on
    // screen.
    EXPECT_LE(text->getContentSize().width * text->getScale(), 700.0f + 0.5f);
    EXPECT_EQ(text->getPosition(), qz_vsAt(0.5f, 0.5f) - eng::Vec2(0, 30));
    // It goes away by itself: 2 s of tints, 1.5 s wait, 1 s fade.
    driver->stepSeconds(4.0f);
    for (eng::Node* c : map->getChildren()) EXPECT_EQ(dynamic_cast<QZLabel*>(c), nullptr);
}

// A requested level is held between 0 and the highest open one: with 10 unlocked, 40 opens 10 and
// -3 opens 0; with 134 unlocked, 200 opens 134.
TEST_F(MapPress, TheHighestUnlockedLevelIsTheGate)
{
    struct Case {
        const char* name;
        int unlocked, mapsleve;
        bool replay;
        int opens;  // the level the dialog opens for
    } cases[] = {
        {"replay of an open level", 10, 4, true, 4},
        {"next beyond the gate", 10, 40, false, 10},
        {"negative level", 10, -3, true, 0},
        {"the last level", 134, 200, false, 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        data->unlockedLevel = c.unlocked;
        // A request to the map consists of the level in mapsleve and one flag, both set before the
        // scene is created. Entering the map uses the flag up, so a later entry does not open the
        // dialog again.
        PageMap::mapsleve = c.mapsleve;
        (c.replay ? PageMap::isreplay : PageMap::istonext) = true;
        PageMap* map = enterMap();
        driver->stepSeconds(0.6f);
        EXPECT_EQ(opened, (std::vector<int>{c.opens}));
        EXPECT_EQ(data->focusLevel, c.opens);
        EXPECT_EQ(map->getMarkerHolder()->getPosition(), PageMap::menu_pos[size_t(c.opens)]);
        EXPECT_FALSE(PageMap::isreplay || PageMap::istonext);
    }
    // Focusing beyond the gate never passes it, and levels off the map are ignored.
    data->unlockedLevel = 7;
    PageMap* map = enterMap();
    // 8 is just past the gate and 134 is the last level on the map; both end up at 7.
    for (int asked : {8, 134}) {
        map->resetLeveTs(asked);
        EXPECT_EQ(data->focusLevel, 7);
    }
    // 135 is the first index past the last button.
    map->resetLeveTs(135);
    map->resetLeveTs(-1);
    EXPECT_EQ(data->focusLevel, 7);
}

// ---- the unlock effect -------------------------------------------------------------------------------

using MapUnlock = MapFixture;

TEST_F(MapUnlock, ANewlyReachedLevelBlinksItsLockAwayOnce)
{
    data->unlockedLevel = 5;
    // Marks level 5 as newly reached. Entering the map clears the flag, and that is why the second
    // entry below shows no lock.
    PageMap::isudlock = true;
    PageMap* map = enterMap();
    EXPECT_FALSE(PageMap::isudlock);
    // The marker stands one level back; the lock lies over the new level's open button.
    EXPECT_EQ(data->focusLevel, 4);
    eng::Node* lock = map->getContent()->getChildByTag(5 | PageMap::lockTagBase);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->getPosition(), PageMap::menu_pos[5]);
    EXPECT_NE(map->getStars(5), nullptr);
    // Thirteen fades of 0.1 s, then it is gone.
    driver->stepSeconds(1.2f);
    // 1.2 s is still within the 1.3 s of fades and 1.5 s is past them, so the two checks bracket
    // the end of the effect.
    EXPECT_NE(map->getContent()->getChildByTag(5 | PageMap::lockTagBase), nullptr);
    driver->stepSeconds(0.3f);
    EXPECT_EQ(map->getContent()->getChildByTag(5 | PageMap::lockTagBase), nullptr);
    EXPECT_TRUE(opened.empty());
    // Entering the map again plays nothing.
    PageMap* again = enterMap();
    EXPECT_EQ(again->getContent()->getChildByTag(5 | PageMap::lockTagBase), nullptr);
    // The step back to level 4 was written to the player data, so it also holds for the next
    // entry.
    EXPECT_EQ(data->focusLevel, 4);
}

// With both flags set the request waits for the effect. The focus stays on 4 at 1.8 s, moves to 5
// by 2.0 s, and the dialog follows by 2.3 s, whereas a request without the effect has opened it by
// 0.6 s.
TEST_F(MapUnlock, NextAfterAnUnlockOpensTheDialogAfterTheEffect)
{
    data->unlockedLevel = 5;
    PageMap::isudlock = true;
    PageMap::istonext = true;
    PageMap::mapsleve = 5;
    PageMap* map = enterMap();
    EXPECT_EQ(data->focusLevel, 4);
    EXPECT_NE(map->getContent()->getChildByTag(5 | PageMap::lockTagBase), nullptr);
    driver->stepSeconds(1.8f);
    EXPECT_EQ(data->focusLevel, 4);
    driver->stepSeconds(0.2f);
    EXPECT_EQ(data->focusLevel, 5);
    EXPECT_TRUE(opened.empty());
    driver->stepSeconds(0.3f);
    EXPECT_EQ(opened, (std::vector<int>{5}));
}

// ---- clouds --------------------------------------------------------------------------------------

using MapClouds = MapFixture;

TEST_F(MapClouds, GatherOnlyOverLevelsWellAhead)
{
    struct Case {
        int unlocked;
        size_t clouds;  // the one at the castle and one per cloud level above unlocked + 6
    } cases[] = {{0, 28}, {100, 6}, {130, 1}};
    // For 130 the bound is 136, past the last index 134, so only the cloud at the castle is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked);
        data->unlockedLevel = c.unlocked;
        PageMap* map = enterMap();
        driver->step(20);
        // -1 means that the scan over the levels has ended; the 20 frames before give it time to
        // do so, and the count is final only then.
        EXPECT_EQ(map->getScanIndex(), -1);
        EXPECT_EQ(map->getClouds().size(), c.clouds);
        for (const colordata& cloud : map->getClouds()) {
            EXPECT_GT(cloud.home.y, PageMap::menu_pos[size_t(c.unlocked)].y);
            // Each axis may reach 70, so the diagonal may reach 70 * sqrt(2), about 99.
            EXPECT_LE(cloud.velocity.length(), 70.0f * std::sqrt(2.0f) + 0.01f);
        }
    }
}

TEST_F(MapClouds, StayNearTheirHomes)
{
    PageMap* map = enterMap();
    driver->stepSeconds(20.0f);
    for (const colordata& cloud : map->getClouds()) {
        const eng::Vec2 d = cloud.sprite->getPosition() - cloud.home;
        // The weights make the limit an ellipse: about 139 to either side (125 / 0.9) but only
        // about 104 up or down (125 / 1.2).
        EXPECT_LT(eng::Vec2(d.x * 0.9f, d.y * 1.2f).length(), 125.0f);
    }
}

// ---- title, help and the bottom bar ----------------------------------------------------------------

using TitleScreen = MapFixture;

TEST_F(TitleScreen, PlayGoesThroughTheTipScreenToTheMap)
{
    QZScene* scene = PageMain::createScene();
    driver->runScene(scene);
    driver->step(6);
    PageMain* title = nullptr;
    for (eng::Node* c : scene->getChildren())
        if (auto* t = dynamic_cast<PageMain*>(c)) title = t;
    ASSERT_NE(title, nullptr);
    driver->stepSeconds(1.0f);  // the logo has dropped into place
    EXPECT_NEAR(title->getLogo()->getPositionY(), qz_gateGetPositionOfPng1InScreen("p1-02.png1").y, 0.5f);
    driver->tap(title->getPlayButton()->getPosition());
    // The button is disabled by the press, so a second tap cannot start the change of screen
    // again.
    EXPECT_FALSE(title->getPlayButton()->isItemEnabled());
    // The checks bracket each change: still the title 0.25 s after the tap, the tip screen at 0.35
    // s and the map at 1.05 s.
    driver->stepSeconds(0.25f);
    EXPECT_EQ(runningName(), "PageMain");
    driver->stepSeconds(0.1f);
    EXPECT_EQ(runningName(), "sceneTip");
    driver->stepSeconds(0.7f);
    EXPECT_EQ(runningName(), "PageMap");
    EXPECT_NE(mapOf(driver->director().getRunningScene()), nullptr);
}

TEST_F(TitleScreen, ShareAndMoreGamesPayTheirRewardOnce)
{
    int shares = 0, mores = 0;
    MapHooks::setShareScreen([&] { ++shares; });
    MapHooks::setShowMoreApps([&] { ++mores; });
    // Only the share reward is still to be paid. Two taps on each button must therefore add 1 in
    // total, while both hooks run every time.
    data->rewards[PageData::rewardTitleShare] = 1;
    data->rewards[PageData::rewardTitleMore] = 0;
    const int masonry = data->masonry;
    QZScene* scene = PageMain::createScene();
    driver->runScene(scene);
    driver->step(6);
    PageMain* title = dynamic_cast<PageMain*>(scene->getChildren().front());
    ASSERT_NE(title, nullptr);
    // The bounding box is in the parent's coordinates and a button's position need not be its
    // centre, so the centre is worked out from the box and converted to the screen.
    auto centre = [](QZMenu* b) {
        const eng::Rect r = b->getBoundingBox();
        return b->getParent()->convertToWorldSpace(r.origin + eng::Vec2(r.size.width / 2, r.size.height / 2));
    };
    for (int k = 0; k < 2; ++k) {
        driver->tap(centre(title->getShareButton()));
        driver->step(8);
        driver->tap(centre(title->getMoreButton()));
        driver->step(8);
    }
    EXPECT_EQ(shares, 2);
    EXPECT_EQ(mores, 2);
    EXPECT_EQ(data->masonry, masonry + 1);
    EXPECT_EQ(data->rewards[PageData::rewardTitleShare], 0);
}

using HelpScreen = MapFixture;

TEST_F(HelpScreen, HelpFromTheMapReturnsToTheSameMap)
{
    data->unlockedLevel = 30;
    data->focusLevel = 30;
    PageMap* map = enterMap();
    // Kept to compare pointers at the end: coming back must show this very scene, not a newly
    // built map.
    eng::Scene* mapScene = driver->director().getRunningScene();
    BottomMenu* bar = nullptr;
    for (eng::Node* c : map->getChildren())
        if (auto* b = dynamic_cast<BottomMenu*>(c)) bar = b;
    ASSERT_NE(bar, nullptr);
    driver->tap(bar->getButton(BottomMenu::help)->getPosition());
    driver->stepSeconds(0.4f);
    ASSERT_EQ(runningName(), "PageHelp");
    PageHelp* help = dynamic_cast<PageHelp*>(driver->director().getRunningScene()->getChildren().back());
    ASSERT_NE(help, nullptr);
    // Stacked from the bottom with gaps of 20, shown from the top.
    QZScrollView* view = help->getScrollView();
    QZMenu* back = help->getBackButton();
    EXPECT_FLOAT_EQ(back->getPositionY(), back->getContentSize().height / 2 + 10);
    // Offset 0 shows the bottom of the content, so view height minus content height, negative for
    // a taller content, brings its top into view.
    EXPECT_FLOAT_EQ(view->getInnerContentOffset().y, view->getContentSize().height - view->getInnerContentSize().height);
    // The back button is at the bottom of the content, so the view has to be scrolled there before
    // its screen position can be tapped.
    view->setInnerContentOffset({0, 0}, false, false);
    waitForGuard();
    driver->tap(back->getParent()->convertToWorldSpace(back->getPosition()));
    driver->step(2);
    EXPECT_EQ(driver->director().getRunningScene(), mapScene);
    EXPECT_EQ(data->focusLevel, 30);
}

} // namespace
