// The newest-scene rule that decides whether a button may act, and the scene-factory convention
// with its version check.
#include "SceneTestSupport.h"

#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZVersion.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eng;
using qzscenetest::named;

namespace {

// A full-window layer that acts on a press (touch up) the way a button does: only when the
// newest-scene rule lets its scene act.
class PressLayer : public Layer {
public:
    static PressLayer* create()
    {
        auto* l = new PressLayer();
        l->init();
        l->setTouchEnabled(true);
        l->autorelease();
        return l;
    }
    bool onTouchBegan(Touch*, Event*) override { return true; }
    void onTouchEnded(Touch*, Event*) override
    {
        if (qz_sceneMenuMayActivate(getScene()))
            ++presses;
    }
    int presses = 0;
};

struct NewestScene : ::testing::Test {
    void SetUp() override { qz_setNewestSceneForMenu(nullptr); }
    // A framework scene holding a press layer.
    QZScene* pressScene(const char* name, PressLayer** layer)
    {
        QZScene* s = named(name);
        *layer = PressLayer::create();
        s->addChild(*layer);
        return s;
    }
    void settle(float seconds) { driver.stepSeconds(seconds + 2.0f / 60.0f); }

    qzscenetest::RecordingPlatform platform;
    HeadlessDriver driver;
};

} // namespace

TEST_F(NewestScene, APressOnALeavingSceneDoesNothing)
{
    PressLayer *onA = nullptr, *onB = nullptr;
    RefPtr<QZScene> a = pressScene("A", &onA), b = pressScene("B", &onB);
    qz_scenePush(a.get());
    qz_setNewestSceneForMenu(nullptr);  // nothing set yet: the first press adopts its scene
    driver.step();
    const Vec2 centre{360, 640};
    driver.tap(centre);
    EXPECT_EQ(onA->presses, 1);
    EXPECT_EQ(qz_getNewestSceneForMenu(), a.get());

    // A finger lifts on A after B was asked for, before the switch: A is on its way out.
    driver.touchBegan(0, centre);
    qz_scenePushSlideInLeft(b.get(), 0.3f);
    driver.touchEnded(0, centre);
    EXPECT_EQ(onA->presses, 1);
    driver.tap(centre);
    EXPECT_EQ(onA->presses, 1);
    settle(0.3f);
    driver.tap(centre);
    EXPECT_EQ(onB->presses, 1);
    EXPECT_EQ(onA->presses, 1);

    // Popping B brings A forward again; B, still shown until the switch, may no longer act.
    qz_scenePop();
    driver.tap(centre);
    EXPECT_EQ(onB->presses, 1);
    settle(0.5f);
    driver.tap(centre);
    EXPECT_EQ(onA->presses, 2);
}

TEST_F(NewestScene, ClearedWhenItsSceneGoesAway)
{
    {
        RefPtr<QZScene> gone = named("Gone");
        qz_setNewestSceneForMenu(gone.get());
        EXPECT_EQ(qz_getNewestSceneForMenu(), gone.get());
    }
    driver.step();  // drains the autorelease pool: the scene is destroyed
    EXPECT_EQ(qz_getNewestSceneForMenu(), nullptr);
    // Another scene's destruction leaves it alone.
    RefPtr<QZScene> kept = named("Kept");
    qz_setNewestSceneForMenu(kept.get());
    { RefPtr<QZScene> other = named("Other"); }
    driver.step();
    EXPECT_EQ(qz_getNewestSceneForMenu(), kept.get());
}

namespace {

// A screen made the way every screen of the game is made.
class PageHelp {
public:
    static QZScene* createScene()
    {
        QZScene* scene = qz_sceneCreateForScreen("PageHelp", &PageHelp::createScene);
        Layer* layer = Layer::create();
        layer->setName("PageHelp layer");
        scene->addChild(layer);
        return scene;
    }
};

using SceneFactory = NewestScene;

} // namespace

TEST_F(SceneFactory, NameCloneCallbackAndFreshCopies)
{
    RefPtr<QZScene> scene = PageHelp::createScene();
    EXPECT_STREQ(scene->getSceneName(), "PageHelp");
    EXPECT_EQ(scene->getTransition(), QZScene::NONE);
    EXPECT_TRUE(platform.boxes.empty());
    ASSERT_FALSE(platform.logs.empty());
    EXPECT_EQ(platform.logs.back(), "★创建场景★ PageHelp\n");

    RefPtr<QZScene> copy = scene->cloneScene();
    RefPtr<QZScene> viaInterface = scene->clone();
    QZScene::CloneCallback callback = scene->getCloneCallback();
    RefPtr<QZScene> viaCallback = callback();
    for (QZScene* fresh : {copy.get(), viaInterface.get(), viaCallback.get()}) {
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, scene.get());
        EXPECT_STREQ(fresh->getSceneName(), "PageHelp");
        EXPECT_NE(fresh->getChildByName("PageHelp layer"), nullptr);
        EXPECT_NE(fresh->getChildByName("PageHelp layer"), scene->getChildByName("PageHelp layer"));
    }
}

TEST_F(SceneFactory, ABareSceneHasDefaultsAndNoFactory)
{
    RefPtr<QZScene> bare = QZScene::create();
    EXPECT_STREQ(bare->getSceneName(), "<null>");
    EXPECT_EQ(bare->getTransition(), QZScene::NONE);
    EXPECT_EQ(bare->getStackInfo().file, "");
    EXPECT_EQ(bare->getStackInfo().line, 0);
    EXPECT_EQ(bare->getContentSize(), Size(720, 1280));
    bare->setSceneName(nullptr);
    EXPECT_STREQ(bare->getSceneName(), "<null>");
    EXPECT_THROW(bare->cloneScene(), std::bad_function_call);
}

TEST_F(SceneFactory, AVersionMismatchIsShownAndEndsTheDirector)
{
    qz_scenePush(named("A"));
    driver.step();
    qz_checkVersion(3, 406);
    driver.step();
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_FALSE(driver.director().isEnded());

    qz_checkVersion(3, 405);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0], "头文件和库文件不匹配|头文件和库文件不匹配；库 = v3.406, 头文件 = v3.405");
    driver.step();
    EXPECT_TRUE(driver.director().isEnded());
}
