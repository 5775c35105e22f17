// The scene stack: every push, replace and pop, reverse transitions of 0.5 s, pops by level and by
// class name, the stack string, and scenes that are no framework scenes.
#include "SceneTestSupport.h"

#include "qzos/core/QZSceneStack.h"

#include <gtest/gtest.h>

using namespace eng;
using qzscenetest::named;

namespace {

using Strings = std::vector<std::string>;

// Gives each test its own platform and driver, plus helpers that build a stack, let transitions
// finish and read the stack back as names. Scene changes take effect in a driver step, so the
// tests look at the state both before and after stepping.
struct SceneStack : ::testing::Test {
    // The newest scene is global state that would otherwise carry over from the test before.
    void SetUp() override { qz_setNewestSceneForMenu(nullptr); }

    Director& d() { return driver.director(); }
    // Lists the stack bottom first. An entry that is no QZScene, such as a transition in progress,
    // reads as "-".
    Strings names() const
    {
        Strings out;
        for (Scene* s : Director::getInstance()->getSceneStack())
            out.push_back(dynamic_cast<QZScene*>(s) ? dynamic_cast<QZScene*>(s)->getSceneName() : "-");
        return out;
    }
    // Lets a running transition finish (and one frame more for the switch).
    void settle(float seconds = 0.5f) { driver.stepSeconds(seconds + 2.0f / 60.0f); }
    // A stack of framework scenes, bottom first, each pushed plainly and settled.
    std::vector<RefPtr<QZScene>> stackOf(const Strings& sceneNames)
    {
        // The returned references keep the scenes alive after they are popped, so tests can still
        // compare pointers with them.
        std::vector<RefPtr<QZScene>> out;
        for (const std::string& n : sceneNames) {
            out.emplace_back(named(n.c_str()));
            qz_scenePush(out.back().get());
            // One step per push lets each scene become the running one before the next covers it.
            driver.step();
        }
        return out;
    }

    // Members are built in order and destroyed in reverse, so the platform is there before the
    // driver starts and until it is gone.
    qzscenetest::RecordingPlatform platform;
    HeadlessDriver driver;
};

// What a pop shows: the kind of engine transition over the revealed scene.
struct Shown {
    // expectShown() branches on this flag: true wants a slide from edge, false wants a page turn.
    // A default Shown therefore does not mean "no animation".
    bool slide = false;
    // Matters for slides alone. The page rows of the table fill in LEFT just to reach the members
    // after it.
    TransitionSlideIn::Edge edge = TransitionSlideIn::Edge::LEFT;
    bool page = false;
    bool backwards = false;
};

// One animated push: the value it must store in the pushed scene, the transition it must show, and
// the one a later pop must show.
struct PushCase {
    const char* what;
    void (*push)(Scene*, float);
    QZScene::TRANSITION stored;
    Shown onPush;
    Shown onPop;
};

using Edge = TransitionSlideIn::Edge;
// In each row the pop mirrors the push: a slide leaves by the opposite edge and a page turn flips
// its direction. A scene pushed from the left, for example, is popped with the revealed scene
// coming from the right.
const PushCase kPushCases[] = {
    {"slide in left", qz_scenePushSlideInLeft, QZScene::SLIDE_IN_LEFT, {true, Edge::LEFT}, {true, Edge::RIGHT}},
    {"slide in right", qz_scenePushSlideInRight, QZScene::SLIDE_IN_RIGHT, {true, Edge::RIGHT}, {true, Edge::LEFT}},
    {"slide in top", qz_scenePushSlideInTop, QZScene::SLIDE_IN_TOP, {true, Edge::TOP}, {true, Edge::BOTTOM}},
    {"slide in bottom", qz_scenePushSlideInBottom, QZScene::SLIDE_IN_BOTTOM, {true, Edge::BOTTOM}, {true, Edge::TOP}},
    {"page forward", qz_scenePushPageForward, QZScene::PAGE_FORWARD, {false, Edge::LEFT, true, false},
     {false, Edge::LEFT, true, true}},
    {"page backward", qz_scenePushPageBackward, QZScene::PAGE_BACKWARD, {false, Edge::LEFT, true, true},
     {false, Edge::LEFT, true, false}},
};

// Checks that the running scene is a transition of the wanted kind, edge or direction, bringing in
// the given scene. A failed ASSERT here returns from this helper alone; the calling test goes on.
void expectShown(Scene* running, const Shown& want, Scene* in, float duration, const char* what)
{
    auto* t = dynamic_cast<TransitionScene*>(running);
    ASSERT_NE(t, nullptr) << what;
    EXPECT_EQ(t->getInScene(), in) << what;
    EXPECT_FLOAT_EQ(t->getDuration(), duration) << what;
    if (want.slide) {
        auto* slide = dynamic_cast<TransitionSlideIn*>(t);
        ASSERT_NE(slide, nullptr) << what;
        EXPECT_EQ(slide->getEdge(), want.edge) << what;
    } else {
        auto* page = dynamic_cast<TransitionPageTurn*>(t);
        ASSERT_NE(page, nullptr) << what;
        EXPECT_EQ(page->isBackwards(), want.backwards) << what;
    }
}

} // namespace

// Each round starts from an empty stack, pushes A plainly and B animated, pops B, then pops A.
// That last pop ends the director, so the round closes by making a new one.
TEST_F(SceneStack, EachPushVariantIsReversedByPopInHalfASecond)
{
    for (const PushCase& c : kPushCases) {
        RefPtr<QZScene> a = named("A"), b = named("B");
        qz_scenePush(a.get());
        driver.step();
        c.push(b.get(), 0.3f);
        // The value is stored during the call, before any frame runs. It is what tells the later
        // pop which animation to reverse.
        EXPECT_EQ(b->getTransition(), c.stored) << c.what;
        // The newest scene changes with the request, not with the switch on screen, so it is
        // already B while A is still running.
        EXPECT_EQ(qz_getNewestSceneForMenu(), b.get()) << c.what;
        driver.step();
        expectShown(d().getRunningScene(), c.onPush, b.get(), 0.3f, c.what);
        settle(0.3f);
        ASSERT_EQ(d().getRunningScene(), b.get()) << c.what;
        ASSERT_EQ(names(), (Strings{"A", "B"})) << c.what;

        qz_scenePop();
        EXPECT_EQ(qz_getNewestSceneForMenu(), a.get()) << c.what;
        EXPECT_EQ(names(), (Strings{"-"})) << c.what;  // the transition holds the top until it ends
        driver.step();
        expectShown(d().getRunningScene(), c.onPop, a.get(), 0.5f, c.what);
        // 0.45 s lies between the push's 0.3 s and the pop's 0.5 s, so a pop that reused the
        // push's duration would already have finished here.
        driver.stepSeconds(0.45f);
        EXPECT_NE(d().getRunningScene(), a.get()) << c.what << ": the pop lasts 0.5 s, not the push's 0.3 s";
        settle(0.05f);
        EXPECT_EQ(d().getRunningScene(), a.get()) << c.what;
        EXPECT_EQ(names(), (Strings{"A"})) << c.what;
        EXPECT_TRUE(a->isRunning()) << c.what;
        EXPECT_FALSE(b->isRunning()) << c.what;

        qz_scenePop();  // the last one: the director ends; a fresh one for the next case
        driver.step();
        EXPECT_TRUE(d().isEnded()) << c.what;
        Director::destroyInstance();
        // The new director has no view of its own yet, and the next round needs one of the same
        // size.
        Director::getInstance()->setOpenGLView(GLView::create("again", {720, 1280}));
    }
}

TEST_F(SceneStack, APlainPushPopsWithoutAnimationAndTheLastPopEndsTheDirector)
{
    auto scenes = stackOf({"A", "B"});
    qz_scenePop();
    // The next scene is A itself, not a transition around it, which is how a pop without animation
    // shows.
    EXPECT_EQ(d().getNextScene(), scenes[0].get());
    driver.step();
    EXPECT_EQ(d().getRunningScene(), scenes[0].get());
    EXPECT_EQ(names(), (Strings{"A"}));
    EXPECT_EQ(qz_getNewestSceneForMenu(), scenes[0].get());

    qz_scenePop();
    EXPECT_EQ(qz_getNewestSceneForMenu(), scenes[0].get()) << "popping the last scene leaves the newest scene";
    driver.step();
    EXPECT_TRUE(d().isEnded());
}

TEST_F(SceneStack, PopBackCountsFromTheTopAndIgnoresTooFar)
{
    auto scenes = stackOf({"A", "B", "C", "D"});
    // With four scenes at most three can go. 0 and -1 ask for nothing, 4 and 9 would take the root
    // as well, and all of them are ignored rather than cut down to the nearest valid count.
    qz_scenePopBack(0);
    qz_scenePopBack(4);
    qz_scenePopBack(9);
    qz_scenePopBack(-1);
    driver.step();
    EXPECT_EQ(names(), (Strings{"A", "B", "C", "D"}));
    EXPECT_EQ(d().getRunningScene(), scenes[3].get());

    // Drops D and C, so 4 - 2 = 2 scenes stay.
    qz_scenePopBack(2);
    driver.step();
    EXPECT_EQ(names(), (Strings{"A", "B"}));
    EXPECT_EQ(d().getRunningScene(), scenes[1].get());

    // A level is the number of scenes that remain, counted from the bottom, so a level at or above
    // the present depth changes nothing. The root is level 1.
    qz_scenePopToLevel(2);  // already the top
    qz_scenePopToLevel(5);
    driver.step();
    EXPECT_EQ(names(), (Strings{"A", "B"}));
    qz_scenePopToRoot();
    driver.step();
    EXPECT_EQ(names(), (Strings{"A"}));
    EXPECT_EQ(qz_getNewestSceneForMenu(), scenes[0].get());
}

TEST_F(SceneStack, PopToLevelZeroOrBelowIsLoggedAndEndsTheDirector)
{
    for (int level : {0, -2}) {
        // The second round builds on the director that the first one ended; its stack was left
        // empty, so the log again names just these two scenes.
        stackOf({"PageMain", "PageMap"});
        // Drops whatever was logged while the stack was built, so the count below covers the pop
        // alone.
        platform.logs.clear();
        qz_scenePopToLevel(level);
        ASSERT_EQ(platform.logs.size(), 1u) << level;
        // The message carries the level as it was passed and the stack as it stood before the pop,
        // bottom first.
        EXPECT_EQ(platform.logs[0], "超出场景栈界限level=" + std::to_string(level) + "：PageMain,PageMap") << level;
        driver.step();
        EXPECT_TRUE(d().isEnded()) << level;
        EXPECT_TRUE(d().getSceneStack().empty()) << level;
    }
}

TEST_F(SceneStack, TheLowestPoppedSceneDecidesTheAnimation)
{
    RefPtr<QZScene> a = named("A"), b = named("B"), c = named("C");
    qz_scenePush(a.get());
    driver.step();
    qz_scenePushSlideInTop(b.get(), 0.2f);
    settle(0.2f);
    qz_scenePush(c.get());
    driver.step();
    ASSERT_EQ(names(), (Strings{"A", "B", "C"}));

    // Removes C and B together. C was pushed plainly and B slid in from the top; B is the lower of
    // the two, so its value counts.
    qz_scenePopToRoot();
    EXPECT_FALSE(b->isRunning());
    driver.step();
    // B came in from the top, so A is revealed from the bottom, shown over C (the running scene).
    expectShown(d().getRunningScene(), {true, Edge::BOTTOM}, a.get(), 0.5f, "pop to root");
    EXPECT_EQ(dynamic_cast<TransitionScene*>(d().getRunningScene())->getOutScene(), c.get());
    settle();
    EXPECT_EQ(d().getRunningScene(), a.get());
    EXPECT_EQ(names(), (Strings{"A"}));
    EXPECT_FALSE(c->isRunning());

    // The other way round: a plain scene at the bottom of the popped ones pops plainly even when
    // the one above it slid in.
    RefPtr<QZScene> e = named("E"), f = named("F");
    qz_scenePush(e.get());
    driver.step();
    qz_scenePushSlideInLeft(f.get(), 0.2f);
    settle(0.2f);
    qz_scenePopToRoot();
    driver.step();
    // A runs directly after a single step, so F's slide had no say: E, the lowest popped scene,
    // stored no transition.
    EXPECT_EQ(d().getRunningScene(), a.get());
}

TEST_F(SceneStack, ReplaceKeepsOrStoresTheTransition)
{
    // B entered with a forward page turn; D takes its place keeping that: popping D turns back.
    RefPtr<QZScene> a = named("A"), b = named("B"), dd = named("D");
    qz_scenePush(a.get());
    driver.step();
    qz_scenePushPageForward(b.get(), 0.2f);
    settle(0.2f);
    // With keep set, D takes over the value stored in B, although D itself arrives without
    // animation.
    qz_sceneReplace(dd.get(), true);
    EXPECT_EQ(dd->getTransition(), QZScene::PAGE_FORWARD);
    EXPECT_EQ(qz_getNewestSceneForMenu(), dd.get());
    driver.step();
    EXPECT_EQ(names(), (Strings{"A", "D"}));
    qz_scenePop();
    driver.step();
    expectShown(d().getRunningScene(), {false, Edge::LEFT, true, true}, a.get(), 0.5f, "kept page forward");
    settle();
    EXPECT_EQ(names(), (Strings{"A"}));

    // Without keep the newcomer's own value (0 for a plain replace) stays.
    RefPtr<QZScene> e = named("E");
    // Set beforehand, so that a replace which overwrote the value would show.
    e->setTransition(QZScene::SLIDE_IN_RIGHT);
    qz_sceneReplace(e.get(), false);
    EXPECT_EQ(e->getTransition(), QZScene::SLIDE_IN_RIGHT);
    driver.step();

    // A kept replace over a scene that is no framework scene stores NONE.
    RefPtr<QZScene> g = named("G");
    // Starts from a value other than NONE, to prove that the kept replace writes NONE rather than
    // leaving the field alone.
    g->setTransition(QZScene::PAGE_BACKWARD);
    qz_sceneReplace(Scene::create(), false);
    driver.step();
    qz_sceneReplace(g.get(), true);
    EXPECT_EQ(g->getTransition(), QZScene::NONE);
}

TEST_F(SceneStack, ReplaceVariantsWrapTheSceneAndStoreTheirValueUnlessKeeping)
{
    struct Case {
        void (*replace)(Scene*, bool, float);
        // The value the newcomer must hold when keep is false.
        QZScene::TRANSITION own;
    } cases[] = {
        {qz_sceneReplaceSlideInLeft, QZScene::SLIDE_IN_LEFT},   {qz_sceneReplaceSlideInRight, QZScene::SLIDE_IN_RIGHT},
        {qz_sceneReplaceSlideInTop, QZScene::SLIDE_IN_TOP},     {qz_sceneReplaceSlideInBottom, QZScene::SLIDE_IN_BOTTOM},
        {qz_sceneReplacePageForward, QZScene::PAGE_FORWARD}, {qz_sceneReplacePageBackward, QZScene::PAGE_BACKWARD},
    };
    RefPtr<QZScene> root = named("Root"), top = named("Top");
    qz_scenePush(root.get());
    driver.step();
    qz_scenePushSlideInBottom(top.get(), 0.1f);
    settle(0.1f);
    for (const Case& c : cases) {
        for (bool keep : {false, true}) {
            RefPtr<QZScene> next = named("Next");
            // Has to be read before the replace: after the next step the running scene is the
            // transition, not a QZScene.
            const QZScene::TRANSITION before = dynamic_cast<QZScene*>(d().getRunningScene())->getTransition();
            c.replace(next.get(), keep, 0.25f);
            EXPECT_EQ(next->getTransition(), keep ? before : c.own) << c.own << " keep " << keep;
            EXPECT_EQ(qz_getNewestSceneForMenu(), next.get());
            driver.step();
            auto* t = dynamic_cast<TransitionScene*>(d().getRunningScene());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getInScene(), next.get());
            EXPECT_FLOAT_EQ(t->getDuration(), 0.25f);
            settle(0.25f);
            EXPECT_EQ(d().getRunningScene(), next.get());
            // Only the top entry is exchanged, so Root stays below through all twelve replaces.
            EXPECT_EQ(names(), (Strings{"Root", "Next"}));
        }
    }
}

TEST_F(SceneStack, PopToClassCanPopAndTheStackString)
{
    auto scenes = stackOf({"PageMain", "PageMap", "PageHelp"});
    EXPECT_EQ(qz_sceneGetSceneStackString(), "PageMain,PageMap,PageHelp");
    EXPECT_TRUE(qz_sceneCanPop("PageMain"));
    EXPECT_TRUE(qz_sceneCanPop("PageHelp"));
    EXPECT_FALSE(qz_sceneCanPop("PageShop"));
    EXPECT_FALSE(qz_sceneCanPop("pagemap")) << "names compare byte for byte";

    // A name that is not in the stack is ignored; it does not empty the stack or pop to the root.
    __qz_scenePopToClass("PageShop");
    __qz_scenePopToClass("PageHelp");  // already the top
    driver.step();
    EXPECT_EQ(names(), (Strings{"PageMain", "PageMap", "PageHelp"}));

    __qz_scenePopToClass("PageMap");
    EXPECT_EQ(qz_getNewestSceneForMenu(), scenes[1].get());
    driver.step();
    EXPECT_EQ(names(), (Strings{"PageMain", "PageMap"}));
    EXPECT_EQ(d().getRunningScene(), scenes[1].get());
    EXPECT_FALSE(qz_sceneCanPop("PageHelp"));

    // The topmost of two scenes with one name is the one popped to.
    RefPtr<QZScene> again = named("PageMain"), extra = named("PageTip");
    qz_scenePush(again.get());
    qz_scenePush(extra.get());
    driver.step();
    // The stack is PageMain, PageMap, PageMain, PageTip. Searching from the top removes PageTip
    // alone; a search from the bottom would leave one scene.
    __qz_scenePopToClass("PageMain");
    driver.step();
    EXPECT_EQ(names(), (Strings{"PageMain", "PageMap", "PageMain"}));
    // Both candidates have the same name, so the pointer is what tells them apart.
    EXPECT_EQ(d().getRunningScene(), again.get());
}

TEST_F(SceneStack, ScenesThatAreNoFrameworkScenesPassThrough)
{
    RefPtr<QZScene> a = named("A");
    RefPtr<Scene> plain = Scene::create();
    qz_scenePush(a.get());
    driver.step();
    qz_scenePushSlideInLeft(plain.get(), 0.2f);  // wrapped, but nothing is stored in it
    // The stack string writes "*null" for an entry that is no framework scene, where names() in
    // this fixture writes "-".
    EXPECT_EQ(qz_sceneGetSceneStackString(), "A,*null");
    driver.step();
    EXPECT_EQ(qz_sceneGetSceneStackString(), "A,*null") << "a transition in progress is no framework scene";
    settle(0.2f);
    EXPECT_EQ(d().getRunningScene(), plain.get());
    EXPECT_FALSE(qz_sceneCanPop("B"));
    qz_scenePop();  // the leaving scene is plain: a plain pop
    driver.step();
    EXPECT_EQ(d().getRunningScene(), a.get());
    EXPECT_EQ(qz_sceneGetSceneStackString(), "A");

    // A null scene makes the plain push, the replace and the animated push do nothing, so A stays
    // on the stack.
    qz_scenePush(nullptr);
    qz_sceneReplace(nullptr, true);
    qz_scenePushPageForward(nullptr, 0.1f);
    driver.step();
    EXPECT_EQ(qz_sceneGetSceneStackString(), "A");
}

TEST_F(SceneStack, APushPoppedInTheSameFrameLeavesTheSceneBelowRunning)
{
    RefPtr<QZScene> a = named("A"), b = named("B");
    qz_scenePush(a.get());
    driver.step();
    // Serves as a probe: this action does not end by itself, so if it is gone later, A must have
    // been cleaned up.
    a->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
    for (bool animated : {false, true}) {
        if (animated)
            qz_scenePushSlideInRight(b.get(), 0.3f);
        else
            qz_scenePush(b.get());
        // Comes before any step, so B has not started running and there is no arrival to reverse,
        // even for the animated push.
        qz_scenePop();
        driver.step(3);
        EXPECT_EQ(d().getRunningScene(), a.get()) << animated;
        EXPECT_TRUE(a->isRunning()) << animated;
        EXPECT_EQ(a->getNumberOfRunningActions(), 1u) << "the scene below was cleaned up; animated " << animated;
        EXPECT_EQ(names(), (Strings{"A"}));
    }
}

TEST_F(SceneStack, DirectorSlotsAreReadable)
{
    auto scenes = stackOf({"A"});
    RefPtr<QZScene> b = named("B");
    // Not stepped yet on purpose: the stack already holds both scenes, while A is still running
    // and B waits as the next one.
    qz_scenePush(b.get());
    EXPECT_EQ(qz_sceneGetRunning(), scenes[0].get());
    EXPECT_EQ(qz_sceneGetNext(), b.get());
    EXPECT_EQ(qz_sceneGetSceneStack().size(), 2u);
    // A push leaves the covered scene in the stack, so it must not be cleaned up; the pop at the
    // end sets the flag, because that scene leaves for good.
    EXPECT_FALSE(qz_sceneGetSendCleanupFlag());
    QZClassDataGetter::setSceneNext(nullptr);
    EXPECT_EQ(qz_sceneGetNext(), nullptr);
    // Puts B back before the step, which needs it in this slot to make the switch.
    QZClassDataGetter::setSceneNext(b.get());
    driver.step();
    EXPECT_EQ(qz_sceneGetRunning(), b.get());
    qz_scenePop();
    EXPECT_TRUE(qz_sceneGetSendCleanupFlag());
}
