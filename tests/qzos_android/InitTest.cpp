// The framework start-up: every step of qz_init once (the heartbeat against a loopback server, sent
// once however often it is called), the engine hooks it leaves behind (one finger at a time, the
// frame clamp, the atlas hook), the exit hooks, and the settings callback with its messages,
// fall-backs and the native entry points that hand the identifiers to a real JVM's host class.
#include "JvmEnvironment.h"
#include "tests/engine_services/LoopbackHttpServer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Scene.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/core/Touch.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefault.h"
#include "qzos/android/QZAdControl.h"
#include "qzos/android/QZAdInfo.h"
#include "qzos/android/QZHost.h"
#include "qzos/android/QZInit.h"
#include "qzos/android/QZJni.h"
#include "qzos/android/QZSettings.h"
#include "qzos/core/MyScheduler.h"
#include "qzos/core/QZBase64.h"
#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZHooks.h"
#include "qzos/core/QZText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

// What the game of a test hands to the framework.
std::function<void()> g_gameSettings;

using testutil::LoopbackHttpServer;
using testutil::Reply;

// The bytes are GBK, two per character, while the message boxes below carry UTF-8. The getters'
// fall-backs are compared with these raw bytes, so re-encoding this file or the fall-back text
// breaks the settings cases.
const std::string kGbkGameName = "\xD3\xCE\xCF\xB7\xC3\xFB\xB3\xC6";  // "游戏名称"
const std::string kGbkGameUrl = "\xD3\xCE\xCF\xB7\xCD\xF8\xD6\xB7";   // "游戏网址"
// Serves twice per box: alone as the text, and followed by a space and a number as the title, so
// identifier 4 gives the title ending in " 4".
const std::string kUtf8Need = "\xE9\x9C\x80\xE8\xA6\x81\xE5\x88\x9B\xE5\xBB\xBA\xE6\x9C\x89\xE5\x86\x85\xE5\xAE\xB9"
                              "\xE7\x9A\x84qz_callback()\xE5\x87\xBD\xE6\x95\xB0";  // "需要创建有内容的qz_callback()函数"

// The code under test lives in process-wide singletons and globals, so the fixture resets them on
// both sides of each test. Message boxes and log text are caught through the desktop platform's
// hooks, and HTTP results arrive only while tickUntil drives the scheduler.
class InitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's store.
        m_dir = std::filesystem::temp_directory_path() / ("qzinit-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath((m_dir / "UserDefault.store").string());
        QZ_AD_INFO::destroyInstance();
        qz_adResetRun();
        qz_initResetForTest();
        qz_settingsResetForTest();
        g_gameSettings = nullptr;
        // The wrapper looks at g_gameSettings when it is called, not now, so a test can assign its
        // own settings later. The check matters because calling an empty std::function throws.
        qz_setSettingsCallback([] {
            if (g_gameSettings) g_gameSettings();
        });
        QZDesktopPlatform& p = QZDesktopPlatform::getInstance();
        p.setEchoToStderr(false);
        // Both hooks capture this fixture, so the previous ones are kept and put back in TearDown
        // before the object goes away.
        m_oldLog = p.setLogHook([this](const std::string& s) { m_log += s; });
        // Title and text are joined as "title | text" in UTF-8, the form the expected boxes are
        // written in.
        m_oldBox = p.setMsgBoxHook([this](const std::wstring& t, const std::wstring& x) {
            m_boxes.push_back(qz_wcharToUtf8(t) + " | " + qz_wcharToUtf8(x));
        });
        eng::Scheduler::discardMainThreadQueue();
    }
    void TearDown() override
    {
        // The order counts: the client goes first, then the queue is emptied, so a completion it
        // had already queued is dropped rather than run against a director that is being taken
        // down.
        eng::HttpClient::destroyInstance();
        eng::Scheduler::discardMainThreadQueue();
        m_driver.reset();
        eng::Director::destroyInstance();
        // qz_init leaves its atlas hook on the sprite frame cache, so it is taken off by hand
        // here.
        eng::SpriteFrameCache::getInstance()->setAtlasLoadHook(nullptr);
        QZDesktopPlatform& p = QZDesktopPlatform::getInstance();
        // Restored only after the driver and director are gone, so whatever they log or show on
        // the way out still lands in this fixture.
        p.setLogHook(m_oldLog);
        p.setMsgBoxHook(m_oldBox);
        p.setEchoToStderr(true);
        // The heartbeat test points this at a loopback server that was a local of the test and no
        // longer exists.
        qz_httpSetServerUrl("");
        qz_initResetForTest();
        qz_settingsResetForTest();
        // The closure may hold references to locals of a test body that has already returned, so
        // it must be dropped before anything can call it again.
        g_gameSettings = nullptr;
        qz_setSettingsCallback(nullptr);
        QZ_AD_INFO::destroyInstance();
        qz_adResetRun();
        eng::UserDefault::destroyInstance();
        // Comes after the UserDefault instance is destroyed, so no live store still has its file
        // in the folder being removed.
        std::filesystem::remove_all(m_dir);
    }
    // Built on first use, so the settings tests, which never ask for it, run without a driver.
    eng::HeadlessDriver& driver()
    {
        if (!m_driver) m_driver = std::make_unique<eng::HeadlessDriver>();
        return *m_driver;
    }
    // Ticks the director's scheduler (HTTP completions arrive there) for `seconds` or until `done`.
    bool tickUntil(const std::function<bool()>& done, double seconds)
    {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            // The scheduler is fetched on each pass because qz_init replaces it. Each pass
            // advances it by a sixtieth of a second but sleeps only about 2 ms, so scheduler time
            // runs ahead of real time: half a second allows up to some 250 passes, or about 4
            // scheduler seconds.
            eng::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more after the limit, since a server thread may have met the condition in the
        // meantime. The predicate must therefore bear repeated calls.
        return done();
    }
    bool boxed(const std::string& part) const
    {
        for (const std::string& b : m_boxes)
            if (b.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path m_dir;
    std::unique_ptr<eng::HeadlessDriver> m_driver;
    std::string m_log;
    std::vector<std::string> m_boxes;
    QZDesktopPlatform::LogHook m_oldLog;
    QZDesktopPlatform::MsgBoxHook m_oldBox;
};

TEST_F(InitTest, EveryStepRunsOnceAndTheHeartbeatGoesOutOnce)
{
    LoopbackHttpServer server([](const testutil::ReceivedRequest&) { return Reply{200, {}, "ok=1\n"}; });
    // Must precede qz_init, which sends the heartbeat to whatever address is set.
    qz_httpSetServerUrl(server.url("/heartbeat"));
    driver();
    eng::Director* d = eng::Director::getInstance();
    eng::Scheduler* before = d->getScheduler();
    // Pins the starting state; without it, the check for false after qz_init would prove nothing.
    ASSERT_TRUE(d->getEventDispatcher()->isMultipleTouchEnabled());

    qz_init();
    EXPECT_TRUE(qz_initIsDone());
    EXPECT_NE(m_log.find("V3.406\n"), std::string::npos) << m_log;
    // The streamed front() is evaluated only when the expectation fails, that is, when there is at
    // least one box, so an empty vector is never read.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();  // the text self-test and the engine check pass
    EXPECT_FALSE(d->getEventDispatcher()->isMultipleTouchEnabled());
    EXPECT_NE(d->getScheduler(), before);
    EXPECT_NE(dynamic_cast<MyScheduler*>(d->getScheduler()), nullptr);
    EXPECT_EQ(eng::TextureCache::getDefaultAlphaPixelFormat(), 8);
    EXPECT_TRUE(bool(eng::SpriteFrameCache::getInstance()->getAtlasLoadHook()));
    // Stops at the first request, with ten seconds as the upper limit. That there is exactly one
    // is checked after the later calls.
    ASSERT_TRUE(tickUntil([&] { return server.requestCount() >= 1; }, 10)) << m_log;
    EXPECT_EQ(server.received().front().path, "/heartbeat");

    // Later calls change nothing and send nothing.
    eng::Scheduler* installed = d->getScheduler();
    qz_init();
    qz_init();
    // The condition never holds, so this spends the full half second ticking and gives a second
    // heartbeat time to show up.
    tickUntil([] { return false; }, 0.5);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(d->getScheduler(), installed);
}

TEST_F(InitTest, ASecondFingerIsIgnoredWhileTheFirstIsDown)
{
    driver();
    qz_init();
    eng::Scene* scene = eng::Scene::create();
    driver().runScene(scene);
    std::vector<std::string> seen;
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](eng::Touch* t, eng::Event*) {
        // Returning true claims the touch; without it the listener would get no move or end for
        // that finger.
        seen.push_back("began " + std::to_string(t->getId()));
        return true;
    };
    l->onTouchMoved = [&](eng::Touch* t, eng::Event*) { seen.push_back("moved " + std::to_string(t->getId())); };
    l->onTouchEnded = [&](eng::Touch* t, eng::Event*) { seen.push_back("ended " + std::to_string(t->getId())); };
    eng::EventDispatcher* touches = eng::Director::getInstance()->getEventDispatcher();
    touches->addEventListenerWithSceneGraphPriority(l, scene);
    touches->handleTouchBegan(0, {100, 100});
    touches->handleTouchBegan(1, {300, 300});
    touches->handleTouchMoved(1, {310, 300});
    touches->handleTouchMoved(0, {110, 100});
    // Finger 1 lifts while finger 0 is still down. This must neither be reported nor end the first
    // touch, so "ended 0" still follows.
    touches->handleTouchEnded(1, {310, 300});
    touches->handleTouchEnded(0, {110, 100});
    // After the first lifted, a new finger is heard again.
    touches->handleTouchBegan(1, {300, 300});
    // Finger 1 is now heard from beginning to end, which shows that the filter goes by who is down
    // first and not by the id 0.
    touches->handleTouchEnded(1, {300, 300});
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0", "moved 0", "ended 0", "began 1", "ended 1"}));
}

TEST_F(InitTest, ExitCallbacksRunInOrderWhenTheDirectorGoes)
{
    driver();
    qz_init();
    std::vector<int> order;
    qz_hookAtExit([&] { order.push_back(1); });
    qz_hookAtExit([&] { order.push_back(2); });
    qz_hookAtExit([&] { order.push_back(3); });
    // Ordinary frames must not trigger the exit callbacks; only the director's destruction below
    // may.
    driver().step(3);
    EXPECT_TRUE(order.empty());
    // The director is destroyed inside the test because the callbacks refer to the local vector,
    // which would be gone by TearDown. The driver goes first, as it does there.
    m_driver.reset();
    eng::Director::destroyInstance();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(InitTest, TheEngineBuildCheckWantsTheMatchingEngineText)
{
    EXPECT_TRUE(qz_initEngineMatches("eng 1.0 / QZOS V3.406"));
    // One text differs in the framework version, one in the engine version, one is empty and one
    // has a trailing space: only an exact match passes.
    for (const char* other : {"eng 1.0 / QZOS V3.405", "eng 1.1 / QZOS V3.406", "", "eng 1.0 / QZOS V3.406 "})
        EXPECT_FALSE(qz_initEngineMatches(other)) << other;
    EXPECT_FALSE(qz_initEngineMatches(nullptr));
}

struct SettingsCase {
    const char* name;
    // A null function stands for a settings callback that sets nothing.
    std::function<void()> game;
    std::string appName, appUrl;      // what the getters answer
    // Each entry is a whole "title | text" string, because the complete vector is compared.
    std::vector<std::string> boxes;   // parts of the message boxes shown, in order
};

TEST_F(InitTest, SettingsCallbackRunsOnceWithItsMessagesAndFallBacks)
{
    const std::string cbId = qz_base64EncodeString("cb-id"), cbSign = qz_base64EncodeString("cb-sign");
    const SettingsCase cases[] = {
        {"complete",
         [&] {
             qz_set_share_url_android("Game", "https://example.org/store/details?id=org.example.game");
             qz_set_android_admob(cbId.c_str(), cbSign.c_str());
             qz_set_share_url_iphone("Game", "https://example.org/ios");
             qz_set_iphone_admob("x", "y");
         },
         "Game", "https://example.org/store/details?id=org.example.game", {}},
        {"not a store link",
         [&] {
             // A link that is not accepted discards the name as well: "Game" was given, yet both
             // getters answer their fall-backs. The identifiers are set, so the link's box is the
             // only one.
             qz_set_share_url_android("Game", "https://example.org/game");
             qz_set_android_admob(cbId.c_str(), cbSign.c_str());
         },
         kGbkGameName, kGbkGameUrl, {"ERROR | Need Google Play URL. Invalid URL: https://example.org/game"}},
        {"empty callback", nullptr, kGbkGameName, kGbkGameUrl,
         {kUtf8Need + " 4 | " + kUtf8Need, kUtf8Need + " 5 | " + kUtf8Need}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the framework forget that it has read the settings; otherwise the callback would
        // run for the first case only.
        qz_settingsResetForTest();
        m_boxes.clear();
        int calls = 0;
        g_gameSettings = [&] {
            ++calls;
            if (c.game) c.game();
        };
        // This first getter sets off the callback. The three after it must reuse the result, which
        // is why the count is still 1 after all four.
        EXPECT_EQ(qz_get_app_name(), c.appName);
        EXPECT_EQ(qz_get_app_url(), c.appUrl);
        qz_get_cb_key();
        qz_get_cb_sign();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(m_boxes, c.boxes);
    }
    // The placeholder unit is present without any setter being called, which is why the empty
    // callback reports 4 and 5 but not 3.
    EXPECT_EQ(qz_base64DecodeString(qz_get_admob_key()), "desktop-placeholder-admob-unit");
}

// With the host app in place, every settings message is its doMsgBoxOnGL with the exact title and
// text, one per missing identifier in their order, and only on the first reading of the settings.
TEST_F(InitTest, EachMissingIdentifierReachesTheHostsMessageBoxOnce)
{
    ASSERT_NE(jvmtest::vm(), nullptr);
    JNIEnv* env = jvmtest::env();
    jobject host = jvmtest::newHostObject();
    ASSERT_NE(host, nullptr);
    jclass c = env->GetObjectClass(host);
    // The host hands itself to the framework here; from then on messages go to its doMsgBoxOnGL
    // instead of the desktop hook.
    env->CallVoidMethod(host, env->GetMethodID(c, "nativeInitOnGL", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    // This thread does not return to Java after the test, so local references are not released on
    // their own and have to be deleted.
    env->DeleteLocalRef(c);
    env->DeleteLocalRef(host);

    const std::string admob = qz_base64EncodeString("admob-unit");
    const std::string cbId = qz_base64EncodeString("cb-id"), cbSign = qz_base64EncodeString("cb-sign");
    struct Case {
        const char* name;
        std::string admob, cbId, cbSign;
        std::vector<int> missing;  // the numbers in the titles shown, in order
    } cases[] = {
        {"nothing set", "", "", "", {3, 4, 5}},
        {"no AdMob unit", "", cbId, cbSign, {3}},
        {"no Chartboost app", admob, "", cbSign, {4}},
        {"no signature", admob, cbId, "", {5}},
        {"all set", admob, cbId, cbSign, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        qz_settingsResetForTest();
        // Set after the reset, so that the reset cannot replace the case's value, and before the
        // first getter reads the settings.
        qz_setAdmobKeyForTest(k.admob);
        g_gameSettings = [&k] {
            qz_set_share_url_android("Game", "https://example.org/store/details?id=org.example.game");
            qz_set_android_admob(k.cbId.c_str(), k.cbSign.c_str());
        };
        // Throws away calls recorded so far, so the boxes counted below belong to this case alone.
        jvmtest::takeCalls();
        // Three rounds over all the getters: with nothing set, a message repeated on each reading
        // would give nine boxes instead of three.
        for (int round = 0; round < 3; ++round) {
            qz_get_cb_key();
            qz_get_cb_sign();
            qz_get_app_name();
            qz_get_app_url();
        }
        std::vector<std::vector<std::string>> boxes;
        for (const std::vector<std::string>& call : jvmtest::takeCalls())
            if (call[0] == "doMsgBoxOnGL") boxes.push_back(call);
        std::vector<std::vector<std::string>> want;
        // With nothing set this builds three calls, their titles ending in 3, 4 and 5, all with
        // the same text.
        for (int n : k.missing) want.push_back({"doMsgBoxOnGL", kUtf8Need + " " + std::to_string(n), kUtf8Need});
        EXPECT_EQ(boxes, want);
        EXPECT_TRUE(m_boxes.empty()) << "the desktop's own message box was used: " << m_boxes.front();
    }
    // This fixture's TearDown does not detach the host, so it is done here; otherwise later tests
    // would have their message boxes sent to it.
    qz_jniSetQZUtil(nullptr);
    qz_osUseJavaHost();
}

TEST_F(InitTest, TheHostReadsTheIdentifiersThroughItsNativeMethods)
{
    ASSERT_NE(jvmtest::vm(), nullptr);
    // The setters take Base64 text, while the host's native methods are expected to return it
    // decoded. No getter is called beforehand, so the first native call has to trigger this
    // callback itself.
    g_gameSettings = [] {
        qz_set_share_url_android("Game", "https://example.org/store/details?id=org.example.game");
        qz_set_android_admob(qz_base64EncodeString("cb-app-7").c_str(), qz_base64EncodeString("cb-sig-9").c_str());
    };
    JNIEnv* env = jvmtest::env();
    jobject host = jvmtest::newHostObject();
    ASSERT_NE(host, nullptr);
    jclass c = env->GetObjectClass(host);
    auto call = [&](const char* method) {
        jstring s = static_cast<jstring>(env->CallObjectMethod(host, env->GetMethodID(c, method, "()Ljava/lang/String;")));
        EXPECT_FALSE(env->ExceptionCheck()) << method;
        // Most JNI calls are not allowed while an exception is pending, and the expectation above
        // does not stop the test, so it is cleared before going on.
        env->ExceptionClear();
        if (!s) return std::string("<null>");
        const char* chars = env->GetStringUTFChars(s, nullptr);
        // Copied into a string of its own because the characters are no longer valid once
        // released.
        std::string out = chars;
        env->ReleaseStringUTFChars(s, chars);
        env->DeleteLocalRef(s);
        return out;
    };
    EXPECT_EQ(call("nativeGetCBAppIDOnUI"), "cb-app-7");
    EXPECT_EQ(call("nativeGetCBAppSignatureOnUI"), "cb-sig-9");
    EXPECT_EQ(call("nativeGetAdmobIDUI"), "desktop-placeholder-admob-unit");
    env->DeleteLocalRef(c);
    env->DeleteLocalRef(host);
}

} // namespace
