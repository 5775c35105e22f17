// The skeleton node: a small fixture's pose at chosen times against transforms worked out by hand,
// skins, events, tracks with loop and delay, a table of damaged files, and QZSkeleton's lists.
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/SpriteFrameCache.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZSkeleton.h"

#include <cmath>

namespace {

using namespace uitest;

// root at (100, 50); arm 10 along root, turned 90°; hand 20 along the arm, twice as wide. The
// bones are listed children first: the reader orders them.
const char* const kFixture = R"({
  "skeleton": { "name": "waver" },
  "bones": [
    { "name": "hand", "parent": "arm", "x": 20, "scaleX": 2 },
    { "name": "arm", "parent": "root", "x": 10, "rotation": 90 },
    { "name": "root", "x": 100, "y": 50 }
  ],
  "slots": [ { "name": "palm", "bone": "hand", "attachment": "palm" } ],
  "skins": {
    "default": { "palm": { "palm": { "region": "palm.png", "x": 5 } } },
    "blue": { "palm": { "palm": { "region": "palm-blue.png", "x": 5 } } }
  },
  "events": { "tick": {} },
  "animations": {
    "wave": {
      "bones": {
        "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": -90 } ] },
        "root": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 0.5, "x": 10, "y": 0 } ] },
        "hand": { "scale": [ { "time": 0, "x": 1, "y": 1 }, { "time": 1, "x": 1, "y": 3 } ] }
      },
      "events": [ { "time": 0.5, "name": "tick" } ]
    },
    "rest": { "bones": { "root": { "translate": [ { "time": 0, "x": 0, "y": 5 }, { "time": 0.2, "x": 0, "y": 5 } ] } } },
    "tilt": { "bones": { "arm": { "rotate": [ { "time": 0, "angle": 30 } ] } } }
  }
})";

constexpr float kR = 0.70710678f;  // cos 45° = sin 45°

// a and b are where the bone's x axis points, c and d its y axis, tx and ty its origin. A turn of
// 90° gives 0, 1, −1, 0. Positions run into the hundreds, so they get a wider tolerance than the
// axes.
void expectTransform(const eng::AffineTransform& m, float a, float b, float c, float d, float tx, float ty)
{
    EXPECT_NEAR(m.a, a, 1e-4);
    EXPECT_NEAR(m.b, b, 1e-4);
    EXPECT_NEAR(m.c, c, 1e-4);
    EXPECT_NEAR(m.d, d, 1e-4);
    EXPECT_NEAR(m.tx, tx, 1e-3);
    EXPECT_NEAR(m.ty, ty, 1e-3);
}

class SkeletonTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        res.write("parts.png", sizeOnlyPng(64, 32));
        auto* cache = eng::SpriteFrameCache::getInstance();
        // The names must equal the "region" entries of the fixture's skins, since that is how a
        // slot finds its picture.
        cache->addSpriteFrame(eng::SpriteFrame::create("parts.png", {0, 0, 32, 32}), "palm.png");
        cache->addSpriteFrame(eng::SpriteFrame::create("parts.png", {32, 0, 32, 32}), "palm-blue.png");
        // Only QZSkeleton reads this file; make() parses the same text directly.
        res.write("waver.json", kFixture);
    }
    void TearDown() override
    {
        // The frame cache is shared by the whole process, so it is emptied to keep these frames
        // out of other tests.
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        UiFixture::TearDown();
    }
    // A function that returns a value cannot use ASSERT_NE, so a failed load is only recorded here
    // and each caller must check for null itself.
    eng::SkeletonNode* make()
    {
        eng::SkeletonNode* s = eng::SkeletonNode::createWithJson(kFixture, "", 1, "waver.json");
        EXPECT_NE(s, nullptr) << eng::SkeletonNode::lastError();
        return s;
    }
};

TEST_F(SkeletonTest, PoseAtChosenTimesMatchesTheHandWorkedTransforms)
{
    eng::SkeletonNode* s = make();
    ASSERT_NE(s, nullptr);
    // Setup pose: arm at (110, 50) turned 90°, hand 20 further up.
    expectTransform(s->getBoneWorld("arm"), 0, 1, -1, 0, 110, 50);
    // The arm points straight up, so the hand's 20 units go into y, 50 + 20 = 70, and its scaleX
    // of 2 doubles only the first axis.
    expectTransform(s->getBoneWorld("hand"), 0, 2, -1, 0, 110, 70);

    s->setAnimation(0, "wave", false);
    s->advance(0.5f);
    // root moved by 10; arm at 90 − 45 = 45°; hand scaled (2, 2) at (20, 0) of the arm.
    expectTransform(s->getBoneWorld("root"), 1, 0, 0, 1, 110, 50);
    // The origin's x is 100 from the root, 10 from its translation and 10 for the arm. Key values
    // add to the setup pose: 90° and half of −90° give 45°.
    expectTransform(s->getBoneWorld("arm"), kR, kR, -kR, kR, 120, 50);
    // Scale keys multiply the setup scale: x is 2 × 1, and y is 1 times 2, halfway between the
    // keys 1 and 3.
    expectTransform(s->getBoneWorld("hand"), 2 * kR, 2 * kR, -2 * kR, 2 * kR, 120 + 20 * kR, 50 + 20 * kR);
    // The palm 5 along the hand: its sprite placed, turned and scaled from that transform.
    eng::Sprite* palm = s->getSlotSprite("palm");
    ASSERT_NE(palm, nullptr);
    // The palm's offset of 5 is doubled by the hand's scale, so it sits 20 + 10 = 30 units along
    // the arm.
    EXPECT_NEAR(palm->getPosition().x, 120 + 30 * kR, 1e-3);
    EXPECT_NEAR(palm->getPosition().y, 50 + 30 * kR, 1e-3);
    EXPECT_NEAR(palm->getRotation(), -45, 1e-3) << "the node turns clockwise";
    EXPECT_NEAR(palm->getScaleX(), 2, 1e-4);
    EXPECT_NEAR(palm->getScaleY(), 2, 1e-4);

    // Past the end of a one-shot animation: the last keys hold (arm at 0°, hand (2, 3)).
    s->advance(0.75f);
    expectTransform(s->getBoneWorld("arm"), 1, 0, 0, 1, 120, 50);
    expectTransform(s->getBoneWorld("hand"), 2, 0, 0, 3, 140, 50);
    // 0.5 + 0.75 would be 1.25, but the time of a track that does not loop stops at the
    // animation's length.
    EXPECT_FLOAT_EQ(s->getTrackTime(0), 1);

    // A higher track overrides the arm; the root keeps track 0's translation.
    s->setAnimation(1, "tilt", true);
    // 2.0944 radians are 120°, the arm's 90° plus tilt's 30°. The pose is right at once, without
    // another advance, and a single key holds from its time on.
    expectTransform(s->getBoneWorld("arm"), std::cos(2.0944f), std::sin(2.0944f), -std::sin(2.0944f),
                    std::cos(2.0944f), 120, 50);
    // With no track left nothing of the last pose may remain; the bones return to the setup pose.
    s->clearTracks();
    expectTransform(s->getBoneWorld("arm"), 0, 1, -1, 0, 110, 50);
}

TEST_F(SkeletonTest, SkinsSwapRegionsAndUnknownNamesChangeNothing)
{
    eng::SkeletonNode* s = make();
    ASSERT_NE(s, nullptr);
    eng::SpriteFrame* plain = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("palm.png");
    eng::SpriteFrame* blue = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("palm-blue.png");
    // The two frames share one texture and differ in where they start, x 0 against 32, which is
    // how the test tells them apart.
    EXPECT_EQ(s->getSlotSprite("palm")->getTextureRect().origin.x, plain->getRect().origin.x);
    EXPECT_TRUE(s->setSkin("blue"));
    EXPECT_EQ(s->getSlotSprite("palm")->getTextureRect().origin.x, blue->getRect().origin.x);
    // A refused skin must leave the current one in place, so blue is still set afterwards.
    EXPECT_FALSE(s->setSkin("gold"));
    EXPECT_EQ(s->getSkin(), "blue");
    s->setAnimation(0, "nope", true);
    EXPECT_EQ(s->getCurrentAnimation(0), "");
}

TEST_F(SkeletonTest, TracksLoopQueueAfterTheirDelayAndFireEventsEachPass)
{
    eng::SkeletonNode* s = make();
    ASSERT_NE(s, nullptr);
    std::vector<std::string> events;
    s->setEventListener([&](int track, const std::string& e) { events.push_back(std::to_string(track) + e); });
    s->setAnimation(0, "wave", true);
    // Measured from the start, rest begins at 1.5: one pass of wave, 1 s long, plus the delay of
    // 0.5.
    s->addAnimation(0, "rest", false, 0.5f);
    s->advance(1.4f);
    EXPECT_EQ(s->getCurrentAnimation(0), "wave") << "rest waits for one pass and its delay";
    EXPECT_NEAR(s->getTrackTime(0), 0.4f, 1e-5);
    // Only the tick at 0.5 has passed by 1.4; the one of the second pass is due at 1.5.
    EXPECT_EQ(events, std::vector<std::string>{"0tick"});
    s->advance(0.2f);
    EXPECT_EQ(s->getCurrentAnimation(0), "rest");
    // The time left over goes to the next animation: 1.4 + 0.2 is 0.1 past the change at 1.5.
    EXPECT_NEAR(s->getTrackTime(0), 0.1f, 1e-5);
    // The root is back at x 100, since wave no longer moves it, and rest lifts it by 5.
    expectTransform(s->getBoneWorld("root"), 1, 0, 0, 1, 100, 55);

    events.clear();
    s->setAnimation(1, "wave", true);
    s->advance(2.6f);  // passes 0.5, 1.5 and 2.5 of the loop
    EXPECT_EQ(events, (std::vector<std::string>{"1tick", "1tick", "1tick"}));
    // About a billion passes lie in this step. Without a limit on the events fired in one call it
    // would hang or exhaust memory; 256 more are allowed.
    s->advance(1e9f);  // a huge step stays bounded
    EXPECT_LE(events.size(), 3u + 256u);
}

TEST_F(SkeletonTest, DamagedFilesAreRefusedWithTheirReason)
{
    auto bones = [](const std::string& list) { return "{\"bones\": [" + list + "]}"; };
    // The brackets are balanced, so this is valid JSON and can only be refused for its depth of
    // 100.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    struct Case {
        std::string json;
        const char* reason;
    } cases[] = {
        {"{", "bad JSON"},
        {deep, "64 levels"},
        {"{}", "no bones"},
        {bones("{\"name\": \"a\", \"parent\": \"ghost\"}"), "parent \"ghost\" is not a bone"},
        {bones("{\"name\": \"a\", \"parent\": \"b\"}, {\"name\": \"b\", \"parent\": \"a\"}"), "cycle"},
        {bones("{\"name\": \"a\", \"parent\": \"a\"}"), "cycle"},
        {bones("{\"name\": \"a\"}, {\"name\": \"a\"}"), "defined twice"},
        {bones("{\"name\": \"a\", \"x\": \"far\"}"), "\"x\" must be a number"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})", "bone \"b\" is not a bone"},
        {R"({"bones": [{"name": "a"}], "skins": {"default": {"s": {}}}})", "slot \"s\" is not a slot"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"b": {}}}}})", "bone \"b\" is not a bone"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"events": [{"time": 1, "name": "e"}]}}})",
         "event \"e\" is not an event"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
         "never go back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 60));
        EXPECT_EQ(eng::SkeletonNode::createWithJson(c.json, "", 1, "bad.json"), nullptr);
        EXPECT_NE(eng::SkeletonNode::lastError().find(c.reason), std::string::npos) << eng::SkeletonNode::lastError();
        // rfind with position 0 can match only at the very start, so the message must begin with
        // this prefix and name the file.
        EXPECT_EQ(eng::SkeletonNode::lastError().rfind("SKELETON: bad.json: ", 0), 0u);
    }
}

TEST_F(SkeletonTest, QZSkeletonStartsAtTheVisibleCentreAndListsItsData)
{
    QZSkeleton* s = QZSkeleton::create("waver.json", "", 1);
    // create hands back a node even if loading failed, as the missing file below shows, so success
    // has to be asked for with isLoaded.
    ASSERT_TRUE(s->isLoaded());
    EXPECT_EQ(s->getPosition(), qz_vsAt(0.5f, 0.5f));
    // The names come sorted and not in the order of the file, where wave stands first.
    EXPECT_EQ(s->getAnimations(), (std::vector<std::string>{"rest", "tilt", "wave"}));
    EXPECT_EQ(s->getSkins(), (std::vector<std::string>{"blue", "default"}));
    EXPECT_EQ(s->getEvents("wave"), std::vector<std::string>{"tick"});
    EXPECT_FLOAT_EQ(s->getAnimationsTime().at("wave"), 1);
    // An animation lasts until its latest key, 0.2 for rest and 1 for wave.
    EXPECT_FLOAT_EQ(s->getAnimationsTime().at("rest"), 0.2f);
    EXPECT_TRUE(s->hasAnimation("tilt"));
    EXPECT_FALSE(s->hasSkin("gold"));
    EXPECT_NE(s->getSkeletonInfo().find("\"parent\": \"arm\""), std::string::npos) << s->getSkeletonInfo();
    s->setAnimation(0, "wave", false, false);
    s->addAnimation(0, "rest", false, 0);
    // Takes over at once, although wave has not finished and rest is still waiting in the queue.
    s->setAnimation(0, "tilt", true, true);
    EXPECT_EQ(s->getCurrentAnimation(0), "tilt");
    QZSkeleton* missing = QZSkeleton::create("none.json", "", 1);
    EXPECT_FALSE(missing->isLoaded());
    // The lists of a skeleton that did not load are empty and can still be asked for.
    EXPECT_TRUE(missing->getAnimations().empty());
}

} // namespace
