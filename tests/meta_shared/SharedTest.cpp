// The dimmer's tap rule and swallowing, the number labels and their copies on buttons, and the tip
// screen's picture and timing.
#include "tests/qzos_ui/UiTestSupport.h"

#include "board/nodefile.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/NumLabel.h"
#include "meta/shared/sceneTip.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZMenu.h"
#include "vesk/hTimer.h"

#include <set>
#include <string>
#include <vector>

namespace {

using uitest::UiFixture;

// ---- EmptyMenu --------------------------------------------------------------------------------------

class EmptyMenuTest : public UiFixture {
protected:
    // The button and the dimmer overlap at (360, 640), with the dimmer above at z 62, so one tap
    // there tells through taps and belowFired which of the two took it.
    void SetUp() override
    {
        UiFixture::SetUp();
        res.write("btn.png", uitest::sizeOnlyPng(200, 100));
        below = QZMenu::createWithImage("btn.png");
        below->setPosition(360, 640);
        below->setMenuCallback([this](QZMenu*) { ++belowFired; });
        scene->addChild(below, 0);
        dimmer = EmptyMenu::create();
        dimmer->setTapFunc([this] { ++taps; });
        scene->addChild(dimmer, 62);
        driver->step();
    }
    EmptyMenu* dimmer = nullptr;
    QZMenu* below = nullptr;
    int taps = 0;
    int belowFired = 0;
};

TEST_F(EmptyMenuTest, CoversTheWindowInHalfTransparentBlack)
{
    // The size and box are those of the 720 x 1280 window, and 128 of 255 is the half opacity. A
    // colour passed to create brings its own opacity as the fourth value, as the 196 at the end
    // shows.
    EXPECT_EQ(dimmer->getContentSize(), eng::Size(720, 1280));
    EXPECT_EQ(dimmer->getBoundingBox(), eng::Rect(0, 0, 720, 1280));
    EXPECT_EQ(dimmer->getOpacity(), 128);
    EXPECT_EQ(dimmer->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(EmptyMenu::create({0, 0, 0, 196})->getOpacity(), 196);
}

TEST_F(EmptyMenuTest, TapCallsTheFunctionAndNothingBelowIsPressed)
{
    driver->tap({360, 640});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(belowFired, 0);
}

TEST_F(EmptyMenuTest, OnlyASingleShortTouchIsATap)
{
    // Positions are absolute, and the id tells the fingers apart. The move limit of 30 still
    // counts as a tap: from x 100 to 130 it fires, to 131 it does not. "out and back" ends where
    // it began and yet fails, so a touch that once went too far stays spoiled. With two fingers
    // down neither one makes a tap, whichever lifts first.
    struct Step {
        char what;  // d(own), m(ove), u(p)
        int id;
        float x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int taps;
    } cases[] = {
        {"moved 30", {{'d', 0, 100, 100}, {'m', 0, 130, 100}, {'u', 0, 130, 100}}, 1},
        {"moved 31", {{'d', 0, 100, 100}, {'m', 0, 131, 100}, {'u', 0, 131, 100}}, 0},
        {"out and back", {{'d', 0, 100, 100}, {'m', 0, 100, 200}, {'m', 0, 100, 100}, {'u', 0, 100, 100}}, 0},
        {"second finger lifts first", {{'d', 0, 100, 100}, {'d', 1, 300, 300}, {'u', 1, 300, 300}, {'u', 0, 100, 100}}, 0},
        {"first finger lifts first", {{'d', 0, 100, 100}, {'d', 1, 300, 300}, {'u', 0, 100, 100}, {'u', 1, 300, 300}}, 0},
        {"then a single tap again", {{'d', 0, 100, 100}, {'u', 0, 100, 100}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one dimmer, so the count starts again for each. touchCount has to be
        // back at 0 after the last finger lifts, or the next case would begin with a finger still
        // counted. The final single tap shows that the two-finger cases leave nothing behind.
        taps = 0;
        for (const Step& s : c.steps) {
            if (s.what == 'd') down({s.x, s.y}, s.id);
            if (s.what == 'm') move({s.x, s.y}, s.id);
            if (s.what == 'u') up({s.x, s.y}, s.id);
        }
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(dimmer->touchCount, 0);
    }
}

TEST_F(EmptyMenuTest, HiddenDimmerLetsTouchesThrough)
{
    dimmer->setVisible(false);
    driver->tap({360, 640});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(belowFired, 1);
    // Shown again, the same dimmer takes the tap: belowFired stays at the 1 it got while the
    // dimmer was hidden.
    dimmer->setVisible(true);
    driver->tap({360, 640});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(belowFired, 1);
}

TEST_F(EmptyMenuTest, TapFunctionMayRemoveTheDimmer)
{
    // This replaces the counting function from SetUp, and the dimmer leaves the scene from inside
    // its own callback. A belowFired of 1 after two taps means that the first was still swallowed
    // and the second reached the button.
    dimmer->setTapFunc([this] { dimmer->removeFromParent(); });
    driver->tap({360, 640});
    driver->step();
    driver->tap({360, 640});
    EXPECT_EQ(belowFired, 1);
}

// ---- NumLabel and MNLabel ------------------------------------------------------------------------------

using NumLabelTest = UiFixture;

TEST_F(NumLabelTest, SameNumberLeavesATextSetInBetween)
{
    NumLabel* label = NumLabel::createWithBMFont("fonts/t.fnt", 12);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "12");
    label->setString("BONUS");
    // setNumber compares with the number it last set, not with the text on show. setString leaves
    // that number alone, so 12 again changes nothing and "BONUS" stays until a different number
    // arrives.
    label->setNumber(12);
    EXPECT_EQ(label->getString(), "BONUS");
    label->setNumber(13);
    EXPECT_EQ(label->getString(), "13");
    EXPECT_EQ(label->getNumber(), 13);
}

TEST_F(NumLabelTest, TextFormCachesNoNumber)
{
    // Made from text, the label holds no number even though the text reads "0". The first
    // setNumber therefore writes in any case, and 0 replaces "x".
    NumLabel* label = NumLabel::createWithBMFont("fonts/t.fnt", "0");
    EXPECT_FALSE(label->getNumber().has_value());
    label->setString("x");
    label->setNumber(0);
    EXPECT_EQ(label->getString(), "0");
}

TEST_F(NumLabelTest, UpNumFollowsTheValueFunction)
{
    NumLabel* label = NumLabel::createWithBMFont("fonts/t.fnt", 5);
    label->upNum(0.5f);  // no function: nothing
    EXPECT_EQ(label->getString(), "5");
    // The function reads gold by reference, and the label asks for it on each upNum call. A change
    // of gold shows at the next call and not before.
    int gold = 250;
    label->setValueFunc([&] { return gold; });
    label->upNum(0.5f);
    EXPECT_EQ(label->getString(), "250");
    gold = -3;
    label->upNum(0.5f);
    EXPECT_EQ(label->getString(), "-3");
}

class MNLabelTest : public UiFixture {
protected:
    // The button picture is 200 x 100, so its middle is (100, 50), where setMenu puts the label.
    // The record gives an offset of 15, 0, a scale of 1.2 both ways and the colour 255, 200, 0,
    // which the layout test reads back.
    void SetUp() override
    {
        UiFixture::SetUp();
        res.write("btn.png", uitest::sizeOnlyPng(200, 100));
        writeIni("qzfont.ini", "Map金币fnt = 15, 0, 1.2, 1.2, 255, 200, 0\n");
        button = QZMenu::createWithImage("btn.png");
        scene->addChild(button);
        label = MNLabel::createWithBMFont("fonts/t.fnt", 100);
        label->setMenu(button);
    }
    std::vector<NumLabel*> all() const { return {label, label->getSelectedCopy(), label->getDisabledCopy()}; }
    QZMenu* button = nullptr;
    MNLabel* label = nullptr;
};

// The label and its two copies hang on the three look nodes of the button, one on each, so the
// number stays on show whichever look the button switches to.
TEST_F(MNLabelTest, SitsOnEveryLookOfTheButton)
{
    EXPECT_EQ(label->getMenu(), button);
    EXPECT_EQ(label->getParent(), button->getNormalNode());
    EXPECT_EQ(label->getSelectedCopy()->getParent(), button->getSelectedNode());
    EXPECT_EQ(label->getDisabledCopy()->getParent(), button->getDisabledNode());
    for (NumLabel* l : all()) {
        EXPECT_EQ(l->getLocalZOrder(), 1);
        EXPECT_EQ(l->getPosition(), eng::Vec2(100, 50));
        EXPECT_EQ(l->getString(), "100");
    }
}

TEST_F(MNLabelTest, ChangesReachBothCopies)
{
    // The setters are called on the label alone. Each value differs from what SetUp left, so a
    // setter that failed to pass its change on would show in one of the copies.
    label->setNumber(7);
    label->setColor({10, 20, 30});
    label->setAnchorPoint({0.3f, 0.5f});
    label->setRotation(15);
    label->setOpacity(40);
    label->setScaleX(2);
    label->setVisible(false);
    for (NumLabel* l : all()) {
        EXPECT_EQ(l->getString(), "7");
        EXPECT_EQ(l->getColor(), eng::Color3B(10, 20, 30));
        EXPECT_EQ(l->getAnchorPoint(), eng::Vec2(0.3f, 0.5f));
        EXPECT_FLOAT_EQ(l->getRotation(), 15);
        EXPECT_EQ(l->getOpacity(), 40);
        EXPECT_FLOAT_EQ(l->getScaleX(), 2);
        EXPECT_FALSE(l->isVisible());
    }
    label->setString("Full(6)");
    for (NumLabel* l : all()) EXPECT_EQ(l->getString(), "Full(6)");
}

TEST_F(MNLabelTest, IniLayoutReachesBothCopies)
{
    // The record name is handed over in GBK, while the literal in this source is UTF-8. The offset
    // is added to the place setMenu chose: 100 + 15 = 115, and y stays 50.
    label->modifyByINI(qz_utf8ToGbk("Map金币fnt"), "qzfont.ini");
    for (NumLabel* l : all()) {
        EXPECT_EQ(l->getPosition(), eng::Vec2(115, 50));
        EXPECT_FLOAT_EQ(l->getScaleY(), 1.2f);
        EXPECT_EQ(l->getColor(), eng::Color3B(255, 200, 0));
    }
}

TEST_F(MNLabelTest, PressedButtonShowsTheCopyOnItsGrowingLook)
{
    driver->step();
    button->setPosition(360, 640);
    down({360, 640});
    // The look grows over time, so the scale is read only after 0.2 s of holding, when it has
    // reached 1.2. The touch is lifted at the end so that no press stays open.
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(button->getSelectedNode()->isVisible());
    EXPECT_TRUE(label->getSelectedCopy()->isVisible());
    EXPECT_FLOAT_EQ(button->getSelectedNode()->getScaleX(), 1.2f);
    up({360, 640});
}

// ---- sceneTip --------------------------------------------------------------------------------------------

class SceneTipTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        for (int i = 1; i <= 5; ++i) res.write("p20-0" + std::to_string(i) + ".png", uitest::sizeOnlyPng(720, 1280));
        // The level store is dropped before the source is set, so the next read has to go through
        // this function and be counted. It answers with a zero-filled block of the full file size.
        nodefile::release();
        nodefile::setSource([this] {
            ++levelReads;
            return std::vector<uint8_t>(nodefile::fileBytes, 0);
        });
    }
    void TearDown() override
    {
        // The source function holds this fixture's pointer, so it is taken out before the fixture
        // goes. The store filled from it is dropped as well, and the next test starts with none.
        nodefile::release();
        nodefile::setSource({});
        UiFixture::TearDown();
    }
    QZScene::CloneCallback factory()
    {
        // The scene built here is named "PageMap", which is how the tests recognise it once it
        // runs. built counts the calls, so a test can tell when the factory ran and that it ran
        // once.
        return [this] {
            ++built;
            QZScene* s = QZScene::create();
            s->setSceneName("PageMap");
            return s;
        };
    }
    sceneTip* tipOf(eng::Scene* s)
    {
        // Only direct children are searched, and the result is null when none of them is a tip.
        for (eng::Node* c : s->getChildren())
            if (auto* t = dynamic_cast<sceneTip*>(c)) return t;
        return nullptr;
    }
    std::string runningName()
    {
        auto* s = dynamic_cast<QZScene*>(driver->director().getRunningScene());
        return s ? s->getSceneName() : "?";
    }
    int built = 0;
    int levelReads = 0;
};

TEST_F(SceneTipTest, ShowsOneOfFiveFullScreenPictures)
{
    // The fixed seed makes the 60 draws the same in each run. The set must equal 1 to 5 exactly,
    // so every picture has to turn up and no other number may. built stays 0 because creating a
    // tip screen does not yet call the factory.
    qz_randSeed(2024);
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        QZScene* s = sceneTip::createScene(factory(), 0.5f);
        sceneTip* tip = tipOf(s);
        ASSERT_NE(tip, nullptr);
        seen.insert(tip->getTipNumber());
        ASSERT_NE(tip->getPicture(), nullptr);
        EXPECT_FALSE(tip->getPicture()->isEffectEnable());
        EXPECT_EQ(tip->getPicture()->getBoundingBox(), eng::Rect(0, 0, 720, 1280));
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(built, 0);
}

TEST_F(SceneTipTest, NextSceneIsBuiltAfterATenthAndShownDSecondsLater)
{
    struct Case {
        float d;
    } cases[] = {{0.75f}, {1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        // built starts again for each delay, while levelReads runs on through both, so the final 1
        // means that the two screens together read the level store once.
        built = 0;
        QZScene* s = sceneTip::createScene(factory(), c.d);
        EXPECT_STREQ(s->getSceneName(), "sceneTip");
        driver->runScene(s);
        sceneTip* tip = tipOf(s);
        // 1/64 s frames: the build falls in frame 7 (0.109 s), the change in the first frame whose
        // time reaches d + 0.1.
        const int showFrame = int(std::ceil((c.d + 0.1f) * 64));
        // Six frames are 0.094 s, just short of the 0.1 s at which the next scene is built.
        driver->step(6);
        EXPECT_EQ(built, 0);
        driver->step();
        EXPECT_EQ(built, 1);
        ASSERT_NE(tip->getNextScene(), nullptr);
        // Seven frames are done by now. For d = 0.75, 0.85 * 64 = 54.4 gives showFrame 55, so 47
        // more frames reach frame 54, the last one of the tip, and the step after it is the
        // change.
        driver->step(showFrame - 8);
        EXPECT_EQ(runningName(), "sceneTip");
        driver->step();
        EXPECT_EQ(runningName(), "PageMap");
        // Still 1 after the change: the scene built ahead is the one shown, and the factory is not
        // called a second time.
        EXPECT_EQ(built, 1);
    }
    // The level store was made sure of on the way.
    EXPECT_EQ(levelReads, 1);
}

TEST_F(SceneTipTest, FirstTipOfTheRunMakesTheStarEffectsAhead)
{
    // Whether the stars were made is remembered beyond one tip screen, so an earlier test may have
    // set it. The timer may hold other entries too, so the test measures growth from kept and not
    // a total.
    sceneTip::resetStarsForTest();
    const size_t kept = __vesk__::hTimer::getInstance()->keep.size();
    driver->runScene(sceneTip::createScene(factory(), 0.75f));
    // The stars come d / 3 after the build: at 0.35 s, frame 23 of 1/64 s.
    driver->step(22);
    // Frame 22 is at 0.344 s, just before the 0.1 + 0.75 / 3 = 0.35 s at which the stars are made.
    EXPECT_FALSE(sceneTip::starsPrepared());
    driver->step();
    EXPECT_TRUE(sceneTip::starsPrepared());
    EXPECT_EQ(__vesk__::hTimer::getInstance()->keep.size(), kept + sceneTip::STARS_AHEAD);
    driver->stepSeconds(1.0f);
    // The next tip screen of the run makes none.
    driver->runScene(sceneTip::createScene(factory(), 0.75f));
    driver->stepSeconds(1.0f);
    EXPECT_EQ(__vesk__::hTimer::getInstance()->keep.size(), kept + sceneTip::STARS_AHEAD);
}

TEST_F(SceneTipTest, NextSceneInheritsTheRunningTransition)
{
    QZScene* s = sceneTip::createScene(factory(), 0.3f);
    // The transition is set on the tip scene before it runs, and the factory's scene sets none
    // itself. The change is due at 0.3 + 0.1 = 0.4 s, so 0.5 s is enough to see it handed on.
    s->setTransition(QZScene::SLIDE_IN_TOP);
    driver->runScene(s);
    driver->stepSeconds(0.5f);
    auto* next = dynamic_cast<QZScene*>(driver->director().getRunningScene());
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->getSceneName(), "PageMap");
    EXPECT_EQ(next->getTransition(), QZScene::SLIDE_IN_TOP);
}

TEST_F(SceneTipTest, CloneBuildsAnotherTipTowardsTheSameScreen)
{
    QZScene* s = sceneTip::createScene(factory(), 0.3f);
    // Only the copy is run. Reaching "PageMap" shows that the clone carries both the factory and a
    // delay that ends within the 0.5 s.
    QZScene* copy = s->cloneScene();
    ASSERT_NE(tipOf(copy), nullptr);
    driver->runScene(copy);
    driver->stepSeconds(0.5f);
    EXPECT_EQ(runningName(), "PageMap");
}

TEST_F(SceneTipTest, PictureTakesTouchesSoNothingBelowIsPressed)
{
    // With d = 1.5 the change is due at 1.6 s, so the tip screen is still the running one when the
    // tap comes.
    QZScene* s = sceneTip::createScene(factory(), 1.5f);
    int fired = 0;
    res.write("btn.png", uitest::sizeOnlyPng(100, 100));
    QZMenu* under = QZMenu::createWithImage("btn.png");
    under->setMenuCallback([&](QZMenu*) { ++fired; });
    s->addChild(under, -1);
    driver->runScene(s);
    driver->tap({360, 640});
    EXPECT_EQ(fired, 0);
}

} // namespace
