// Buttons: looks in every state, the press animation and its release, callbacks, label texts,
// placement of "png1" pictures, and the newest-scene rule during a scene change.
#include "UiTestSupport.h"

#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"

#include <string>
#include <vector>

namespace {

using uitest::UiFixture;

// Drives buttons with simulated touches and checks which look is visible, how it is scaled and
// placed, and which callbacks ran in which order. SetUp writes three pictures of different sizes,
// and addButton puts a button into the running scene whose callbacks append to events. Press
// animations are followed by advancing the driver's time past or into their duration. The last
// tests replace the scene or start without a newest one, which decides whether an activation
// counts.
class QZMenuTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // No picture is the largest in both directions: the pressed one is the widest and the
        // disabled one the tallest, so a size taken from a single look would be noticed.
        res.write("btn.png", uitest::sizeOnlyPng(200, 100));
        res.write("btn-down.png", uitest::sizeOnlyPng(220, 90));
        res.write("btn-off.png", uitest::sizeOnlyPng(180, 120));
    }
    // A button at (360, 640) in the running scene, recording its callbacks.
    QZMenu* addButton(const std::string& normal, const std::string& selected = "", const std::string& disabled = "")
    {
        QZMenu* b = QZMenu::createWithImage(normal, selected, disabled);
        b->setPosition(360, 640);
        // The callbacks read lastButton when they fire, not here. A wrong argument adds a "?" and
        // fails the comparison; so would events of an earlier button once addButton has been
        // called again.
        b->setMenuCallback([this](QZMenu* m) { events.push_back(m == lastButton ? "activate" : "activate?"); });
        b->setSelectedCallback([this](QZMenu* m) { events.push_back(m == lastButton ? "selected" : "selected?"); });
        b->setUnselectedCallback([this](QZMenu* m) { events.push_back(m == lastButton ? "unselected" : "unselected?"); });
        scene->addChild(b);
        lastButton = b;
        return b;
    }
    std::vector<std::string> events;
    QZMenu* lastButton = nullptr;
};

TEST_F(QZMenuTest, OnlyTheNormalNameShowsTheNormalPictureInEveryState)
{
    QZMenu* b = addButton("btn.png");
    auto* n = dynamic_cast<eng::Sprite*>(b->getNormalNode());
    auto* s = dynamic_cast<eng::Sprite*>(b->getSelectedNode());
    auto* d = dynamic_cast<eng::Sprite*>(b->getDisabledNode());
    ASSERT_TRUE(n && s && d);
    // The looks are separate nodes even when they share a picture, so the pressed look can be
    // scaled and moved without touching the normal one.
    EXPECT_NE(n, s);
    EXPECT_NE(n, d);
    EXPECT_EQ(s->getTexture(), n->getTexture());
    EXPECT_EQ(d->getTexture(), n->getTexture());
    EXPECT_EQ(b->getContentSize(), eng::Size(200, 100));
    // The button's position is its centre.
    EXPECT_EQ(b->getBoundingBox(), eng::Rect(260, 590, 200, 100));
}

TEST_F(QZMenuTest, SizeIsTheLargestOfTheLooksAndEveryLookIsCentred)
{
    QZMenu* b = addButton("btn.png", "btn-down.png", "btn-off.png");
    // Width 220 comes from the pressed picture and height 120 from the disabled one; the centre of
    // every look is then (110, 60).
    EXPECT_EQ(b->getContentSize(), eng::Size(220, 120));
    for (eng::Node* look : {b->getNormalNode(), b->getSelectedNode(), b->getDisabledNode()}) {
        EXPECT_EQ(look->getPosition(), eng::Vec2(110, 60));
        EXPECT_EQ(look->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    }
}

TEST_F(QZMenuTest, PressGrowsAndShiftsThePressedLookAndReleaseSettlesIt)
{
    QZMenu* b = addButton("btn.png", "btn-down.png");
    // Half of the largest width, 220, and of the largest height, 100, which here belong to
    // different pictures.
    const eng::Vec2 centre(110, 50);
    down({360, 640});
    EXPECT_EQ(events, (std::vector<std::string>{"selected"}));
    EXPECT_TRUE(b->getSelectedNode()->isVisible());
    EXPECT_FALSE(b->getNormalNode()->isVisible());
    // Half way: between the normal look's place and the pressed place.
    driver->stepSeconds(0.075f);
    EXPECT_GT(b->getSelectedNode()->getScaleX(), 1.0f);
    EXPECT_LT(b->getSelectedNode()->getScaleX(), 1.2f);
    // 0.075 s and 0.1 s make 0.175 s, past the 0.15 s of the animation, so the final values can be
    // compared exactly.
    driver->stepSeconds(0.1f);
    EXPECT_FLOAT_EQ(b->getSelectedNode()->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(b->getSelectedNode()->getScaleY(), 1.2f);
    EXPECT_EQ(b->getSelectedNode()->getPosition(), centre + eng::Vec2(4, -4));

    up({360, 640});
    // The release is reported before the activation, so an activation callback finds the button
    // already unselected.
    EXPECT_EQ(events, (std::vector<std::string>{"selected", "unselected", "activate"}));
    EXPECT_TRUE(b->getNormalNode()->isVisible());
    // The normal look takes over where the pressed one was and settles back in 0.15 s.
    EXPECT_FLOAT_EQ(b->getNormalNode()->getScaleX(), 1.2f);
    EXPECT_EQ(b->getNormalNode()->getPosition(), centre + eng::Vec2(4, -4));
    driver->stepSeconds(0.16f);
    EXPECT_FLOAT_EQ(b->getNormalNode()->getScaleX(), 1.0f);
    EXPECT_EQ(b->getNormalNode()->getPosition(), centre);
}

TEST_F(QZMenuTest, WithoutTheEffectPressingOnlySwapsTheLooks)
{
    QZMenu* b = addButton("btn.png", "btn-down.png");
    b->setEffectEnable(false);
    down({360, 640});
    // Longer than the default animation: a wrongly started effect would have reached its full
    // scale by now.
    driver->stepSeconds(0.2f);
    EXPECT_TRUE(b->getSelectedNode()->isVisible());
    EXPECT_FALSE(b->getNormalNode()->isVisible());
    EXPECT_FLOAT_EQ(b->getSelectedNode()->getScaleX(), 1.0f);
    EXPECT_EQ(b->getSelectedNode()->getPosition(), eng::Vec2(110, 50));
    up({360, 640});
    EXPECT_EQ(events, (std::vector<std::string>{"selected", "unselected", "activate"}));
}

TEST_F(QZMenuTest, EffectSettingsAreUsed)
{
    QZMenu* b = addButton("btn.png");
    // A scale below 1 shrinks the pressed look, so the check on the way is for more than 0.8 and
    // not for less.
    b->setEffectScale(0.8f);
    b->setEffectOffset({-10, 6});
    b->setEffectDuration(0.5f);
    down({360, 640});
    // 0.3 s of 0.5 s leaves the animation running; the next 0.25 s bring it to 0.55 s, past its
    // end.
    driver->stepSeconds(0.3f);
    EXPECT_GT(b->getSelectedNode()->getScaleX(), 0.8f);
    driver->stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(b->getSelectedNode()->getScaleX(), 0.8f);
    EXPECT_EQ(b->getSelectedNode()->getPosition(), eng::Vec2(100 - 10, 50 + 6));
    // Released, the normal look starts where the pressed one stood and goes back to the centre.
    up({360, 640});
    EXPECT_FLOAT_EQ(b->getNormalNode()->getScaleX(), 0.8f);
    EXPECT_EQ(b->getNormalNode()->getPosition(), eng::Vec2(100 - 10, 50 + 6));
    driver->stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(b->getNormalNode()->getScaleX(), 1.0f);
    EXPECT_EQ(b->getNormalNode()->getPosition(), eng::Vec2(100, 50));
}

TEST_F(QZMenuTest, LiftingOffTheButtonReleasesWithoutActivating)
{
    addButton("btn.png");
    down({360, 640});
    // The button covers y from 590 to 690, so 900 is well outside it.
    move({360, 900});
    up({360, 900});
    EXPECT_EQ(events, (std::vector<std::string>{"selected", "unselected"}));
}

TEST_F(QZMenuTest, DisabledButtonShowsItsDisabledLookAndIgnoresTouches)
{
    QZMenu* b = addButton("btn.png", "btn-down.png", "btn-off.png");
    b->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    // Disabling the button also disables the menu item inside it; both states are checked as they
    // are separate getters.
    EXPECT_FALSE(b->isItemEnabled());
    EXPECT_TRUE(b->getDisabledNode()->isVisible());
    EXPECT_FALSE(b->getNormalNode()->isVisible());
    driver->tap({360, 640});
    EXPECT_TRUE(events.empty());
    b->setEnabled(true);
    EXPECT_TRUE(b->getNormalNode()->isVisible());
    driver->tap({360, 640});
    // The tap also records the press and the release, so only the last event is compared.
    EXPECT_EQ(events.back(), "activate");
}

TEST_F(QZMenuTest, HiddenAncestorKeepsTheButtonFromTakingTouches)
{
    // The holder stays at the origin, so (360, 640) inside it is the same place in the scene. The
    // button itself remains visible throughout; only its parent is hidden.
    eng::Node* holder = eng::Node::create();
    scene->addChild(holder);
    QZMenu* b = QZMenu::createWithImage("btn.png");
    b->setPosition(360, 640);
    int fired = 0;
    b->setMenuCallback([&](QZMenu*) { ++fired; });
    holder->addChild(b);
    holder->setVisible(false);
    driver->tap({360, 640});
    EXPECT_EQ(fired, 0);
    holder->setVisible(true);
    driver->tap({360, 640});
    EXPECT_EQ(fired, 1);
}

TEST_F(QZMenuTest, CallbackMayRemoveTheButton)
{
    QZMenu* b = addButton("btn.png");
    // The button leaves the scene while its own activation is still on the call stack, so it has
    // to survive until the callback returns. The two extra frames then run without it.
    b->setMenuCallback([](QZMenu* m) { m->removeFromParent(); });
    driver->tap({360, 640});
    driver->step(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(QZMenuTest, SetStringChangesLabelButtonsOnly)
{
    QZMenu* image = addButton("btn.png");
    image->setString("OK");
    // A picture button ignores the text altogether: it is not stored either, and the size stays
    // that of the picture.
    EXPECT_EQ(image->getString(), "");
    EXPECT_EQ(image->getContentSize(), eng::Size(200, 100));
    EXPECT_FALSE(image->isLabel());

    QZMenu* text = QZMenu::createWithBMFont("fonts/t.fnt", "PLAY");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isLabel());
    EXPECT_EQ(text->getString(), "PLAY");
    // Four glyphs of 16 units each.
    EXPECT_FLOAT_EQ(text->getContentSize().width, 64);
    auto* disabled = dynamic_cast<QZLabel*>(text->getDisabledNode());
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->getColor(), eng::Color3B(127, 127, 127));

    text->setString("RESTART");
    // The text must reach all three looks, or the old one would reappear on a press or when the
    // button is disabled.
    for (eng::Node* look : {text->getNormalNode(), text->getSelectedNode(), text->getDisabledNode()})
        EXPECT_EQ(dynamic_cast<QZLabel*>(look)->getString(), "RESTART");
    // The button's size follows the new text: 7 × 16 = 112 here, and 2 × 16 = 32 for "GO" below.
    EXPECT_FLOAT_EQ(text->getContentSize().width, 7 * 16);
    text->setWString(L"GO");
    EXPECT_EQ(text->getString(), "GO");
    EXPECT_EQ(text->getWString(), L"GO");
    EXPECT_FLOAT_EQ(text->getContentSize().width, 32);
}

TEST_F(QZMenuTest, NewButtonsStartAtTheVisibleCentre)
{
    QZMenu* b = QZMenu::createWithImage("btn.png");
    EXPECT_EQ(b->getPosition(), qz_vsAt(0.5f, 0.5f));
}

TEST_F(QZMenuTest, Png1PictureIsPlacedAtItsDesignedPlace)
{
    // A "png1" frame whose canvas position is recorded: the trimmed picture at (200, 900) of the
    // 720 × 1280 canvas, i.e. (200, 740) of the 960-high gate.
    eng::Texture* t = eng::TextureCache::getInstance()->addImage("btn.png");
    ASSERT_NE(t, nullptr);
    eng::SpriteFrameCache::getInstance()->addSpriteFrame(eng::SpriteFrame::createWithTexture(t, {0, 0, 200, 100}),
                                                         "laid.png1");
    // Must come before the button is created, which looks up the recorded place at that moment.
    // The gate is the middle 960 of the canvas's 1280 units, so 160 is taken off the height: 900 -
    // 160 = 740.
    qz_gateAddPositionRecordOfPng1("laid.png1", {200, 900});
    QZMenu* b = QZMenu::createWithImage("laid.png1");
    EXPECT_EQ(b->getPosition(), qz_gateGetPositionOfPng1InScreen("laid.png1"));
    EXPECT_EQ(b->getPosition(), eng::Vec2(200, 986));  // trunc(740 × 1280 / 960)
    // The frame cache and the position records are shared by all tests, so both are cleared of
    // this entry.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("laid.png1");
    qz_gateResetRecordsForTest();
}

TEST_F(QZMenuTest, MissingPictureGivesAnEmptyButtonAndALogLine)
{
    QZMenu* b = QZMenu::createWithImage("no-such.png");
    // A missing picture does not give a null button, so callers can go on placing it and setting
    // callbacks.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), eng::Size(0, 0));
    bool logged = false;
    for (const std::string& line : platform.logs) logged |= line.find("MENU: picture \"no-such.png\"") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- the newest scene -------------------------------------------------------------------------------

TEST_F(QZMenuTest, ButtonOfTheOutgoingSceneDoesNothingWhileAPushRuns)
{
    QZMenu* old = addButton("btn.png");
    QZScene* next = QZScene::create();
    QZMenu* fresh = QZMenu::createWithImage("btn.png");
    int freshFired = 0;
    fresh->setMenuCallback([&](QZMenu*) { ++freshFired; });
    next->addChild(fresh);
    qz_scenePushSlideInLeft(next, 0.3f);
    driver->step(2);
    ASSERT_NE(driver->director().getRunningScene(), scene);  // the transition runs
    // Touches are off during the transition; an activation that still arrives is dropped.
    driver->tap({360, 640});
    // Activates the item directly, past the touch handling, so that the newest-scene rule alone
    // has to stop it.
    old->getItem()->activate();
    EXPECT_EQ(events, std::vector<std::string>{});
    driver->stepSeconds(0.4f);
    ASSERT_EQ(driver->director().getRunningScene(), next);
    // The new button was never moved from its starting place at the visible centre, so this tap
    // hits the same point where the old one stood.
    driver->tap({360, 640});
    EXPECT_EQ(freshFired, 1);
}

TEST_F(QZMenuTest, FirstPressWithoutANewestSceneMakesItsSceneTheNewest)
{
    addButton("btn.png");
    // The rule starts with no newest scene; a press must then adopt the button's own scene instead
    // of being dropped.
    ASSERT_EQ(qz_getNewestSceneForMenu(), nullptr);
    driver->tap({360, 640});
    EXPECT_EQ(events.back(), "activate");
    EXPECT_EQ(qz_getNewestSceneForMenu(), scene);
}

} // namespace
