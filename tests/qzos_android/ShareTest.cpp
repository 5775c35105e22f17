// Rating switch per version, the account lookup, screenshots, and the desktop host's dialogs for
// links, rating and sharing on a headless scene; sharing and the rating decline through the real
// JVM's desktop QZUtil class.
#include "JvmEnvironment.h"

#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "qzos/android/QZAppSettings.h"
#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/android/QZJni.h"
#include "qzos/android/QZShare.h"
#include "qzos/android/QZSnapShoot.h"
#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder for the store and the saved files, fresh settings, and hooks that
// write message boxes into boxes and links into opened. The desktop host answers unless a test
// puts the Java host in its place.
class ShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("qzshare-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "save");
        // The old instance goes first, so that the next getInstance begins with the new store
        // path.
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath((m_dir / "UserDefault.store").string());
        eng::FileUtils::getInstance()->setWritablePath((m_dir / "save").string() + "/");
        // The writable path has just changed, so folders remembered from an earlier test must be
        // forgotten.
        qz_fileResetDirCache();
        qz_resetAppSettings();
        QZDesktopPlatform& p = QZDesktopPlatform::getInstance();
        p.setEchoToStderr(false);
        // Each box is kept as "title|text" in UTF-8, the form the tests compare.
        m_oldBox = p.setMsgBoxHook([this](const std::wstring& t, const std::wstring& x) {
            boxes.push_back(qz_wcharToUtf8(t) + "|" + qz_wcharToUtf8(x));
        });
        host().clearCalls();
        // Only records the address and reports success, so no browser is started.
        host().setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        driver.reset();
        qz_setNewestSceneForMenu(nullptr);
        // The opener captures this fixture and must be taken off before the fixture is destroyed.
        host().setUrlOpener(nullptr);
        // Takes off the overrides. A test that overrides another fact has to add it to this list.
        for (QZHostInfo i : {QZHostInfo::AppID, QZHostInfo::AppVersionName}) host().setInfo(i, std::nullopt);
        QZDesktopPlatform::getInstance().setMsgBoxHook(m_oldBox);
        QZDesktopPlatform::getInstance().setEchoToStderr(true);
        qz_setSettingsCallback(nullptr);
        qz_resetAppSettings();
        // For the test that goes through the JVM: without a host object the next call falls back
        // to the desktop platform.
        qz_jniSetQZUtil(nullptr);
        qz_osUseJavaHost();
        eng::UserDefault::destroyInstance();
        eng::FileUtils::getInstance()->setWritablePath("");
        qz_fileResetDirCache();
        fs::remove_all(m_dir);
    }
    static QZDesktopHost& host() { return QZDesktopHost::getInstance(); }
    // Not part of SetUp, since only tests that show a dialog or take a screenshot need a running
    // scene.
    void startScene()
    {
        driver = std::make_unique<eng::HeadlessDriver>();
        qz_setNewestSceneForMenu(nullptr);  // the buttons answer on this test's scene
        driver->runScene(eng::Scene::create());
    }
    // Presses the dialog's button with that caption (through a tap, as the player would).
    void answer(const std::string& caption)
    {
        QZDesktopDialog* d = QZDesktopDialog::current();
        // A failed ASSERT leaves only this helper, and the calling test goes on after it.
        ASSERT_NE(d, nullptr);
        for (size_t i = 0; i < d->choiceCount(); ++i)
            if (d->caption(i) == caption) {
                eng::Node* b = reinterpret_cast<eng::Node*>(d->button(i));
                driver->step(1);  // the dialog's listeners join at the next dispatch
                // The button's position is relative to its parent, so the parent converts it to
                // the world coordinates that tap expects.
                driver->tap(b->getParent()->convertToWorldSpace(b->getPosition()));
                driver->step(8);
                // Pressing a button must also close the dialog, which the eight steps above leave
                // time for.
                ASSERT_EQ(QZDesktopDialog::current(), nullptr) << caption;
                return;
            }
        // Reached only when no caption matched.
        FAIL() << "no button " << caption;
    }

    fs::path m_dir;
    QZDesktopPlatform::MsgBoxHook m_oldBox;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::vector<std::string> boxes;
    std::vector<std::string> opened;
};

TEST_F(ShareTest, DecliningTheRatingHoldsForThisVersionOnly)
{
    host().setInfo(QZHostInfo::AppVersionName, L"1.0");
    EXPECT_TRUE(qz_isNeedRate());
    qz_setNeverRate();
    EXPECT_FALSE(qz_isNeedRate());
    // Dropping the instance forces the next question to read the store again, so the answer cannot
    // come from memory.
    eng::UserDefault::destroyInstance();  // kept on disk
    EXPECT_FALSE(qz_isNeedRate());
    // The key starts with the version name. Version 1.1 therefore looks for another key, finds
    // nothing, and the question is open again.
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("1.0NeverRate"));
    host().setInfo(QZHostInfo::AppVersionName, L"1.1");
    EXPECT_TRUE(qz_isNeedRate());
}

TEST_F(ShareTest, TheAccountIsTheFirstFragmentOfTheListInTheLowerCasedAppId)
{
    struct Case {
        const char* appId;
        const char* page;  // nullptr: none
    } cases[] = {
        {"org.linkgame.desktop", "https://example.org/store/linkgame"},
        {"ORG.LINKGAME.DESKTOP", "https://example.org/store/linkgame"},
        {"com.funbox.linkgame.app", "https://example.org/store/linkgame"},  // both: the list's order wins
        {"com.funbox.tilestudio.app", "https://example.org/store/tilestudio"},
        {"com.linkgamex.app", nullptr},  // a fragment is a whole word between full stops
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const QZStoreAccount* a = qz_findStoreAccount(c.appId);
        if (!c.page) {
            EXPECT_EQ(a, nullptr) << c.appId;
            continue;
        }
        ASSERT_NE(a, nullptr) << c.appId;
        EXPECT_STREQ(a->developerPage, c.page) << c.appId;
    }
    for (const QZStoreAccount& a : qz_storeAccounts()) {
        const std::string f = a.fragment;
        // The full stops at both ends make a fragment match whole words only: ".linkgame." is not
        // found in "com.linkgamex.app".
        EXPECT_TRUE(f.size() > 2 && f.front() == '.' && f.back() == '.') << f;
        // rfind with position 0 tests whether the text starts with the prefix.
        EXPECT_EQ(std::string(a.privacyPage).rfind("https://example.org/", 0), 0u) << f;
    }
    // The number of accounts is fixed here, so adding or removing one means changing this line
    // too.
    EXPECT_EQ(qz_storeAccounts().size(), 8u);
}

TEST_F(ShareTest, AnUnknownAppIdGetsItsMessagesAndOpensNothing)
{
    host().setInfo(QZHostInfo::AppID, L"com.nobody.app");
    qz_osCreateMoreAppsURL();
    EXPECT_EQ(qz_osGetMoreAppsURL(), "");
    qz_show_privacypolicy();
    // One box from each of the two calls, in the order they were made.
    EXPECT_EQ(boxes, (std::vector<std::string> {"error|invalid app id, can't get moreapps url",
                                                "Invalid App ID|Invalid App ID"}));
    startScene();
    qz_adShowMoreApps();  // the empty address: a notice, no link
    ASSERT_NE(QZDesktopDialog::current(), nullptr);
    EXPECT_EQ(QZDesktopDialog::current()->choiceCount(), 1u);
    answer("OK");
    EXPECT_TRUE(opened.empty());
    // The host is called even with an empty address, and shows its notice itself.
    EXPECT_EQ(host().calls(), (std::vector<std::string> {"showMoreApps()"}));
}

// More apps, privacy page and the rating prompt: the address is shown first; only the player's
// yes opens it.
TEST_F(ShareTest, LinksOpenOnlyAfterThePlayerConfirmsTheShownAddress)
{
    // The mixed case has to lead to the same account as the lower-case id.
    host().setInfo(QZHostInfo::AppID, L"org.LinkGame.desktop");
    host().setInfo(QZHostInfo::AppVersionName, L"2.0");
    // The callback supplies the name and address that the rating prompt uses, as the last check of
    // this test shows.
    qz_setSettingsCallback([] { qz_set_share_url_android("linkgame", "https://example.org/details?id=org.linkgame"); });
    startScene();
    // The cases run in order on one store. "Never" has to stay last, because it switches the
    // rating question off for whatever follows.
    struct Case {
        void (*call)();
        const char* answer;
        std::vector<std::string> opened;
        bool needRateAfter;
    } cases[] = {
        {&qz_adShowMoreApps, "Cancel", {}, true},
        {&qz_adShowMoreApps, "Open", {"https://example.org/store/linkgame"}, true},
        {&qz_show_privacypolicy, "Open", {"https://example.org/privacy/linkgame"}, true},
        {&qz_osShowRate, "Later", {}, true},
        {&qz_osShowRate, "Never", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case compares only the links it opened itself.
        opened.clear();
        c.call();
        QZDesktopDialog* d = QZDesktopDialog::current();
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->getText().find("https://example.org/"), std::string::npos) << d->getText();
        EXPECT_TRUE(opened.empty()) << "nothing opens before the answer";
        answer(c.answer);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(qz_isNeedRate(), c.needRateAfter);
    }
    EXPECT_EQ(host().calls().back(), "rate(linkgame|https://example.org/details?id=org.linkgame)");
}

TEST_F(ShareTest, HalfSizeScreenshotsAverageEachBlockRoundingUpAndComeOutUpright)
{
    // A 1281 × 721 frame, bottom row first, each pixel's bytes telling its row and column.
    const int w = 1281, h = 721;
    std::vector<uint8_t> frame(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The row needs more than a byte, so its high part goes into p[2]: row 720 is stored
            // as 208 and 2. The column keeps only its low byte.
            uint8_t* p = &frame[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(y), p[1] = uint8_t(x), p[2] = uint8_t(y >> 8), p[3] = 200;
        }
    // Top-left block of the picture (rows 720 and 719 of the buffer, columns 0 and 1): bytes
    // 0, 1, 1, 1 in the alpha channel average to (3 + 2) >> 2 = 1.
    for (auto [x, y, a] : {std::tuple {0, 720, 0}, {1, 720, 1}, {0, 719, 1}, {1, 719, 1}})
        frame[(size_t(y) * w + x) * 4 + 3] = uint8_t(a);
    eng::Image* half = qz_snapShootFromFrame(frame.data(), w, h, true);
    // Both sides are odd and are halved downwards. The last column and the bottom row of the
    // picture, which is row 0 of the buffer, have no partner and are left out.
    ASSERT_EQ(half->getWidth(), 640);
    ASSERT_EQ(half->getHeight(), 360);
    EXPECT_EQ(half->pixelAt(0, 0).a, 1);
    // Upright: picture row 0 comes from the top rows (720 and 719) of the buffer, and so on.
    EXPECT_EQ(half->pixelAt(0, 0).r, uint8_t((720 + 720 + 719 + 719 + 2) >> 2 & 0xFF));
    // Picture column 5 covers buffer columns 10 and 11. Their mean of 10.5 is rounded up: 44 >> 2
    // = 11.
    EXPECT_EQ(half->pixelAt(5, 3).g, (10 + 11 + 10 + 11 + 2) >> 2);
    EXPECT_EQ(half->pixelAt(639, 359).a, 200);
    eng::Image* full = qz_snapShootFromFrame(frame.data(), w, h, false);
    ASSERT_EQ(full->getWidth(), w);
    EXPECT_EQ(full->pixelAt(7, 0).r, uint8_t(720));
    // At full size no row is lost, so the last picture row is row 0 of the buffer.
    EXPECT_EQ(full->pixelAt(7, 720).r, 0);
}

TEST_F(ShareTest, ScreenshotFilesAreNamedByLocalTimeAndSize)
{
    startScene();
    const std::string jpg = qz_snapShootAndSaveJpg(true, false);
    ASSERT_FALSE(jpg.empty());
    EXPECT_TRUE(fs::is_regular_file(jpg));
    const std::string name = fs::path(jpg).filename().string();
    // "YYYY-MM-DD_hh-mm-ss_mmm_360x640.jpg" of the 720 × 1280 frame at half size.
    ASSERT_EQ(name.size(), std::string("2026-01-02_03-04-05_006_360x640.jpg").size()) << name;
    // The length was asserted first, so the fixed positions here and below exist. The digits of
    // the time are not compared, as they differ from run to run.
    EXPECT_EQ(name.substr(name.size() - 12), "_360x640.jpg");
    for (size_t i : {4u, 7u}) EXPECT_EQ(name[i], '-');
    EXPECT_EQ(name[10], '_');
    std::ifstream in(jpg, std::ios::binary);
    unsigned char magic[3] {};
    in.read(reinterpret_cast<char*>(magic), 3);
    // A JPEG file starts with the bytes FF D8.
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
}

TEST_F(ShareTest, TheDesktopKeepsASharedScreenshotAndItsTextInTheSharedFolderAndSaysWhere)
{
    qz_setSettingsCallback([] { qz_set_share_url_android("linkgame", "https://example.org/details?id=x"); });
    startScene();
    qz_shareScreen();
    const std::string folder = QZDesktopHost::sharedFolder();
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    // A directory iterator gives no particular order, so the paths are sorted to bring the picture
    // before the text.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].extension(), ".jpg");
    EXPECT_EQ(files[1].extension(), ".txt");
    std::ifstream text(files[1]);
    std::string line;
    std::getline(text, line);
    // The sentence is built from the name and address given by the settings callback.
    EXPECT_EQ(line, "Check out linkgame on Google Play! https://example.org/details?id=x");
    ASSERT_NE(QZDesktopDialog::current(), nullptr);
    // The dialog has to name the kept copy, so that the player can find it.
    EXPECT_NE(QZDesktopDialog::current()->getText().find(files[0].string()), std::string::npos);
    answer("OK");
    // The screenshot first written to the save folder is still there beside the shared copy.
    EXPECT_TRUE(fs::is_regular_file(m_dir / "save" / "_screen_.jpg"));
}

TEST_F(ShareTest, WithoutStorageNothingIsShared)
{
    std::ofstream(m_dir / "file") << "x";
    // The path leads through an ordinary file, so the folder can be neither created nor written
    // to, whatever rights the test runs with.
    eng::FileUtils::getInstance()->setWritablePath((m_dir / "file" / "save").string() + "/");
    qz_fileResetDirCache();
    startScene();
    qz_shareScreenText("hello");
    EXPECT_EQ(boxes, (std::vector<std::string> {"Need SDCard|Need SDCard"}));
    EXPECT_EQ(QZDesktopDialog::current(), nullptr);
    // The storage check comes before the host is called, so the host's record stays empty.
    EXPECT_TRUE(host().calls().empty());
}

// A screenshot that cannot be written (its name taken by a folder): no crash, the host still gets
// the path, and the desktop host says the sharing failed instead of keeping anything.
TEST_F(ShareTest, AScreenshotThatCannotBeWrittenIsToldAndNothingIsKept)
{
    // A folder already bears the name of the screenshot, which makes opening it for writing fail.
    fs::create_directories(m_dir / "save" / "_screen_.jpg");
    startScene();
    qz_shareScreenText("hello");
    ASSERT_FALSE(host().calls().empty());
    EXPECT_NE(host().calls().back().find("_screen_.jpg"), std::string::npos) << host().calls().back();
    QZDesktopDialog* d = QZDesktopDialog::current();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->getText().find("could not be saved"), std::string::npos) << d->getText();
    answer("OK");
    const std::string folder = QZDesktopHost::sharedFolder();
    size_t kept = 0;
    // The folder may not exist at all, and iterating over a missing one would throw. The count
    // then stays 0.
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder)) kept += e.is_regular_file();
    EXPECT_EQ(kept, 0u);
}

// The phone's path through the real JVM: the screenshot written to the host's storage before the
// host is called; the host's "never" lands in the rating switch.
TEST_F(ShareTest, ThroughTheJavaHostTheScreenshotExistsWhenSharedAndNeverRateLandsHere)
{
    ASSERT_NE(jvmtest::vm(), nullptr);
    JNIEnv* env = jvmtest::env();
    jobject hostObject = jvmtest::newHostObject();
    jclass c = env->GetObjectClass(hostObject);
    // From here on the platform calls go to Java and no longer to the C++ desktop host.
    env->CallVoidMethod(hostObject, env->GetMethodID(c, "nativeInitOnGL", "()V"));
    jvmtest::takeCalls();
    startScene();
    qz_shareScreenText("\xB7\xD6\xCF\xED");  // "分享" in GBK
    auto calls = jvmtest::takeCalls();
    ASSERT_FALSE(calls.empty());
    // Other host calls may come before the sharing one, so the last entry is taken rather than the
    // first.
    const auto& share = calls.back();
    ASSERT_EQ(share.size(), 5u);
    EXPECT_EQ(share[0], "doShareScreenGL");
    EXPECT_EQ(share[1], "\xE5\x88\x86\xE4\xBA\xAB");
    EXPECT_EQ(fs::path(share[2]).filename(), "_screen_.jpg");
    // Java's own record says "true" here, and the copy it names must exist as a file.
    EXPECT_EQ(share[3], "true");
    EXPECT_EQ(fs::path(share[4]).parent_path().filename(), "shared");
    EXPECT_TRUE(fs::is_regular_file(share[4]));
    // The test itself removes the folder the Java host filled.
    fs::remove_all(fs::path(share[4]).parent_path());

    EXPECT_TRUE(qz_isNeedRate());
    env->CallVoidMethod(hostObject, env->GetMethodID(c, "declineRating", "()V"));
    // Checked before the result, because a native method that is not bound would show up here as a
    // Java exception.
    ASSERT_FALSE(env->ExceptionCheck());
    // The Java method reaches the same switch that qz_setNeverRate turns, through the registered
    // natives.
    EXPECT_FALSE(qz_isNeedRate());
    env->DeleteLocalRef(c);
    env->DeleteLocalRef(hostObject);
}

} // namespace
