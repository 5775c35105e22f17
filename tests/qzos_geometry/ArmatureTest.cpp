// The code-built armature: animation descriptions from lists and patterns, frame events, the
// registered description, and playback with its pictures and events on the fixed frame step.
#include "GeometryTestSupport.h"

#include "qzos/ui/QZArmature.h"

using namespace eng;

namespace {

using Strings = std::vector<std::string>;
using Armature = qzgeomtest::ResourceTest;

} // namespace

// Covers how an animation's frame count and picture list follow from its arguments, and which
// events an animation accepts. It needs no atlas or picture file, because the description holds
// names and frame numbers.
TEST(ArmatureInfo, AnimationsFromListsAndPatterns)
{
    HeadlessDriver driver;
    RefPtr<QZArmatureInfo> info = QZArmatureInfo::create();
    // The pattern numbers run from 3 down to 1, so a first number above the last gives a
    // descending list. The 2 is the requested frame count, which is raised to 3 so that no picture
    // is left without a frame.
    info->addAnimationWithFrameCount("down", "p%02d.png", 3, 1, 2);
    const QZArmatureAnimationInfo* down = info->findAnimation("down");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->images, (Strings{"p03.png", "p02.png", "p01.png"}));
    EXPECT_EQ(down->frames, 3) << "at least one frame per picture";
    // Times turn into frames at 60 a second: 0.5 s gives 30 frames here, and 0.2 s gives 12 for
    // the list below.
    info->addAnimationWithTime("up", "p%d.png", 1, 2, 0.5f);
    EXPECT_EQ(info->findAnimation("up")->images, (Strings{"p1.png", "p2.png"}));
    EXPECT_EQ(info->findAnimation("up")->frames, 30);
    info->addAnimationWithTime("list", Strings{"a.png", "b.png", "c.png", "d.png"}, 0.2f);
    EXPECT_EQ(info->findAnimation("list")->frames, 12);
    // An empty picture list adds no animation, so the lookup gives null rather than an entry
    // without pictures.
    info->addAnimationWithFrameCount("empty", Strings{}, 10);
    EXPECT_EQ(info->findAnimation("empty"), nullptr);
    // 300 letters and a digit would make 301 characters; the formatted name is cut to 199, which
    // loses the number and the extension.
    const std::string longPattern = std::string(300, 'x') + "%d";
    info->addAnimationWithFrameCount("long", longPattern.c_str(), 1, 1, 1);
    EXPECT_EQ(info->findAnimation("long")->images[0].size(), 199u);
    // Replacing keeps one animation of the name.
    info->addAnimationWithFrameCount("down", Strings{"x.png"}, 5);
    EXPECT_EQ(info->findAnimation("down")->images, (Strings{"x.png"}));
    // The four are "down", "up", "list" and "long"; "empty" was refused and the second "down" took
    // the place of the first.
    EXPECT_EQ(info->getAnimations().size(), 4u);

    // Events: frames of the animation only.
    const QZArmatureAnimationInfo* list = info->findAnimation("list");
    // Twelve frames over four pictures give three frames each: picture 2 starts at 2 × 3 = 6, and
    // frame 5 still shows picture 1.
    EXPECT_EQ(list->firstFrameOfImage(2), 6);
    EXPECT_EQ(list->imageAtFrame(5), 1);
    EXPECT_EQ(list->imageAtFrame(6), 2);
    EXPECT_TRUE(info->addFrameEventByFrameIndex("list", "start", 0));
    // 0.1 s is frame 6, the same frame on which picture 2 starts, so "tenth" and "third" share a
    // frame on purpose.
    EXPECT_TRUE(info->addFrameEventByTime("list", "tenth", 0.1f));
    EXPECT_TRUE(info->addFrameEventByImageIndex("list", "third", 2));
    EXPECT_TRUE(info->addFrameEventByImageName("list", "last", "d.png"));
    // The last frame is 11, so 12 is already outside. In the same way 1.0 s would be frame 60, and
    // picture index 4 is one past the last. Each refusal returns false and leaves the time line as
    // it was.
    EXPECT_FALSE(info->addFrameEventByFrameIndex("list", "late", 12));
    EXPECT_FALSE(info->addFrameEventByTime("list", "late", 1.0f));
    EXPECT_FALSE(info->addFrameEventByImageIndex("list", "none", 4));
    EXPECT_FALSE(info->addFrameEventByImageName("list", "none", "z.png"));
    EXPECT_FALSE(info->addFrameEventByFrameIndex("nope", "x", 0));
    // The pointer "list" was fetched before the events were added, so this also shows that they
    // went into the stored animation itself. Events are ordered by frame, and those on one frame
    // keep the order in which they were added.
    Strings at;
    for (const auto& [frame, name] : list->timeLine.events)
        at.push_back(name + "@" + std::to_string(frame));
    EXPECT_EQ(at, (Strings{"start@0", "tenth@6", "third@6", "last@9"}));

    // Looping is on unless it is switched off, and the switch touches the named animation alone.
    info->setLoop("up", false);
    EXPECT_FALSE(info->findAnimation("up")->loop);
    EXPECT_TRUE(info->findAnimation("list")->loop);
}

TEST(ArmatureInfo, JsonDescription)
{
    HeadlessDriver driver;
    RefPtr<QZArmatureInfo> info = QZArmatureInfo::create();
    // The quote in the name must come out escaped in the JSON text, while the lookups by setLoop
    // and the event call use the raw name.
    info->addAnimationWithFrameCount("a\"b", Strings{"x.png", "y.png"}, 4);
    info->setLoop("a\"b", false);
    info->addFrameEventByFrameIndex("a\"b", "hit", 2);
    EXPECT_EQ(info->toJson(), "{\"animations\": [{\"name\": \"a\\\"b\", \"frames\": 4, \"loop\": false, "
                              "\"images\": [\"x.png\", \"y.png\"], \"events\": [{\"frame\": 2, \"name\": \"hit\"}]}]}");
    // Without animations the text is still a complete object with an empty array.
    EXPECT_EQ(QZArmatureInfo::create()->toJson(), "{\"animations\": []}");
}

TEST_F(Armature, PlaysPicturesAndFiresEventsOnTheFrameStep)
{
    // Parsing makes the atlas known without loading it; the armature's pictures are then found by
    // name. In this atlas t1-02 is stored rotated and t1-01 is not, so the rotation flag tells
    // below which picture is showing.
    qz_gateParsePlist("atlas/t1.plist");
    RefPtr<QZArmatureInfo> info = QZArmatureInfo::create();
    // Two pictures over four frames take two frames each, so "turn", tied to picture 1, fires on
    // frame 2.
    info->addAnimationWithFrameCount("walk", Strings{"t1-01.png1", "t1-02.png1"}, 4);
    info->addFrameEventByFrameIndex("walk", "step", 0);
    info->addFrameEventByImageIndex("walk", "turn", 1);
    info->addAnimationWithFrameCount("once", Strings{"t1-02.png1", "t1-01.png1"}, 2);
    info->setLoop("once", false);

    RefPtr<QZArmature> armature = info->createArmuatue();
    EXPECT_EQ(armature->getPosition(), Vec2(360, 640));
    EXPECT_EQ(armature->getContentSize(), Size(20, 10)) << "the first picture of the first animation";
    Strings events;
    armature->setFrameEventCallback([&](QZArmature*, const std::string& anim, const std::string& e, int frame) {
        events.push_back(anim + ":" + e + "@" + std::to_string(frame));
    });
    RefPtr<Scene> scene = Scene::create();
    scene->addChild(armature.get());
    driver.runScene(scene.get());

    // An unknown name returns false and starts nothing. A successful play() fires the event of
    // frame 0 at once, before any step of the director.
    EXPECT_FALSE(armature->play("run"));
    ASSERT_TRUE(armature->play("walk"));
    EXPECT_EQ(events, (Strings{"walk:step@0"}));
    driver.step(2);
    EXPECT_EQ(armature->getCurrentFrame(), 2);
    EXPECT_TRUE(armature->isTextureRectRotated()) << "the second picture from frame 2";
    EXPECT_EQ(events, (Strings{"walk:step@0", "walk:turn@2"}));
    driver.step(2);  // a lap of 4 frames: back at frame 0
    EXPECT_EQ(armature->getCurrentFrame(), 0);
    EXPECT_FALSE(armature->isTextureRectRotated());
    EXPECT_EQ(events.back(), "walk:step@0");
    // One long frame of five frames' time: every event on the way fires once, in order.
    events.clear();
    // From frame 0 the five frames are 1, 2, 3, 0 and 1: "turn" fires on 2, "step" on the wrap to
    // 0, and playback stops over at 1.
    driver.stepDt(5.0f / 60.0f);
    EXPECT_EQ(events, (Strings{"walk:turn@2", "walk:step@0"}));
    EXPECT_EQ(armature->getCurrentFrame(), 1);

    // "once" has two frames and does not loop, so five steps run past its end; it stays on frame
    // 1, which shows the unrotated t1-01.
    ASSERT_TRUE(armature->play("once"));
    driver.step(5);
    EXPECT_FALSE(armature->isPlaying());
    EXPECT_EQ(armature->getCurrentFrame(), 1);
    EXPECT_FALSE(armature->isTextureRectRotated()) << "a finished animation keeps its last picture";
}

TEST_F(Armature, DescriptionsAreRegisteredUnderRunningNumbers)
{
    RefPtr<QZArmatureInfo> info = QZArmatureInfo::create();
    info->addAnimationWithFrameCount("idle", Strings{"alone.png"}, 1);
    RefPtr<QZArmature> a = QZArmature::create(), b = QZArmature::create();
    // Both armatures are given the same description, yet each call registers it again under a new
    // name.
    const std::string first = a->addInfo(info.get());
    const std::string second = b->addInfo(info.get());
    // The name is two underscores, three digits from index 2 and a fixed ending from index 5. Just
    // the difference between the two numbers is checked, so registrations made earlier in the
    // process do not matter.
    ASSERT_EQ(first.size(), std::string("__000_qz_armatureinfo").size());
    EXPECT_EQ(first.substr(0, 2), "__");
    EXPECT_EQ(first.substr(5), "_qz_armatureinfo");
    EXPECT_EQ(std::stoi(second.substr(2, 3)), std::stoi(first.substr(2, 3)) + 1);
    ASSERT_NE(QZArmature::getRegisteredDescription(first), nullptr);
    EXPECT_EQ(*QZArmature::getRegisteredDescription(first), info->toJson());
    EXPECT_EQ(QZArmature::getRegisteredDescription("__999_none"), nullptr);
    // A null description gives an empty name instead of a registration.
    EXPECT_EQ(a->addInfo(nullptr), "");
    EXPECT_EQ(b->getContentSize(), Size(6, 4)) << "an image file as the picture";
}
