// Every host call through a real JVM running the desktop QZUtil class: the method reached, its
// arguments as Java received them (GBK, wide and UTF-8 texts converted at the edge) and its result.
#include "JvmEnvironment.h"

#include "qzos/android/QZHost.h"
#include "qzos/android/QZJni.h"
#include "qzos/android/QZUtilJni.h"
#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::vector<std::string>>;
using Call = std::vector<std::string>;

// GBK bytes and UTF-8 bytes of the same texts.
const std::string kGbkTitle = "\xD3\xCE\xCF\xB7";  // "游戏"
const std::string kUtf8Title = "\xE6\xB8\xB8\xE6\x88\x8F";
const std::string kGbkYes = "\xCA\xC7";             // "是"
const std::string kUtf8Yes = "\xE6\x98\xAF";

// Each test starts with the Java host in charge, an empty call record and an empty m_log. TearDown
// puts back everything that outlives a test: the log hook, the echo, the Java class's static
// advert state and the choice of platform.
class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first call starts the VM. A failed ASSERT in SetUp keeps the test body from running
        // without one.
        ASSERT_NE(jvmtest::vm(), nullptr);
        JNIEnv* env = jvmtest::env();
        // The natives are registered while the object is made, so nativeInitOnGL can be called on
        // it straight away.
        jobject host = jvmtest::newHostObject();
        ASSERT_NE(host, nullptr);
        // The host hands itself over the way the phone's app does at start-up.
        jclass c = env->GetObjectClass(host);
        env->CallVoidMethod(host, env->GetMethodID(c, "nativeInitOnGL", "()V"));
        ASSERT_FALSE(env->ExceptionCheck());
        // Both local references can go here, because the bridge holds a global reference of its
        // own.
        env->DeleteLocalRef(c);
        env->DeleteLocalRef(host);
        // Drops whatever start-up recorded, so the tests can compare calls by exact index and
        // count.
        jvmtest::takeCalls();
        QZDesktopPlatform::getInstance().setEchoToStderr(false);
        // The hook captures this fixture, so the previous one is kept and must be put back before
        // the fixture is destroyed.
        m_oldLogHook = QZDesktopPlatform::getInstance().setLogHook([this](const std::string& s) { m_log += s; });
    }
    void TearDown() override
    {
        QZDesktopPlatform::getInstance().setLogHook(m_oldLogHook);
        QZDesktopPlatform::getInstance().setEchoToStderr(true);
        // The advert state is set through static Java methods and would otherwise carry over into
        // the next test.
        jvmtest::setAdsReady(false, false);
        jvmtest::dismissAds();
        // The host object must be cleared first: qz_osUseJavaHost then finds none and selects the
        // desktop platform again.
        qz_jniSetQZUtil(nullptr);
        qz_osUseJavaHost();
    }
    std::string m_log;
    QZDesktopPlatform::LogHook m_oldLogHook;
};

TEST_F(JniHostTest, NativeInitStoresTheVmAndHostAndSwitchesThePlatformLayer)
{
    EXPECT_EQ(qz_jniGetJavaVM(), jvmtest::vm());
    EXPECT_EQ(qz_jniGetJniEnv(), jvmtest::env());
    ASSERT_NE(qz_jniGetQZUtil(), nullptr);
    // A local reference would become invalid once the native method that received it returned, so
    // the stored one has to be global.
    EXPECT_EQ(jvmtest::env()->GetObjectRefType(qz_jniGetQZUtil()), JNIGlobalRefType);
    // Both sides are cast to the base type so that the addresses compared are those of the same
    // subobject.
    EXPECT_EQ(&qz_osGetHost(), static_cast<QZHost*>(&QZUtilJni::getInstance()));
    EXPECT_NE(&qz_osGetPlatform(), static_cast<QZPlatform*>(&QZDesktopPlatform::getInstance()));

    // Without a host object the layer falls back to the desktop.
    qz_jniSetQZUtil(nullptr);
    EXPECT_FALSE(qz_osUseJavaHost());
    EXPECT_EQ(&qz_osGetPlatform(), static_cast<QZPlatform*>(&QZDesktopPlatform::getInstance()));
}

TEST_F(JniHostTest, DialogsPagesAndSharingReachJavaWithTheirTexts)
{
    // The narrow texts go in as GBK and are expected in Java's record as UTF-8. Plain ASCII is the
    // same in both.
    qz_osConfirmURL(kGbkTitle, "text", "https://example.org/app", kGbkYes, "No");
    qz_osRate(kGbkTitle, "https://example.org/details?id=x");
    qz_osShowMoreApps("https://example.org/more");
    // The emoji must come back as the four bytes F0 9F 98 80. JNI's modified UTF-8 would spell it
    // as two surrogates of three bytes each, so this catches a conversion that relies on it.
    qz_osShareScreen(L"\u5206\u4EAB \U0001F600", "shot.png");  // "分享" and an emoji outside the BMP
    // The format is filled in on the C++ side: 7 and the GBK text become one string, and Java
    // receives only the finished text.
    qz_msgBox(kGbkTitle.c_str(), "%d %s", 7, kGbkYes.c_str());

    const Calls calls = jvmtest::takeCalls();
    // An ASSERT, because the indexed reads below would run past the end of a shorter record.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], (Call {"doConfirmURLOnGL", kUtf8Title, "text", "https://example.org/app", kUtf8Yes, "No"}));
    EXPECT_EQ(calls[1], (Call {"doRateOnGL", kUtf8Title, "https://example.org/details?id=x"}));
    EXPECT_EQ(calls[2], (Call {"doShowMoreAppsGL", "https://example.org/more"}));
    // The last two values were not passed by the caller. The ShareTest case with a written
    // screenshot gets "true" and a stored path in these two places.
    EXPECT_EQ(calls[3], (Call {"doShareScreenGL", "\xE5\x88\x86\xE4\xBA\xAB \xF0\x9F\x98\x80", "shot.png", "false", ""}));
    EXPECT_EQ(calls[4], (Call {"doMsgBoxOnGL", kUtf8Title, "7 " + kUtf8Yes}));
}

TEST_F(JniHostTest, BooleanQueriesAndAdsFollowTheHost)
{
    EXPECT_TRUE(qz_osHasSDCard());  // the desktop host's card is the temporary directory
    EXPECT_FALSE(qz_osGetSDCardPath().empty());
    EXPECT_FALSE(qz_osCanShowCB());
    EXPECT_FALSE(qz_osCanShowAdmob());
    // Only one of the two networks is made ready, which shows that neither query answers for the
    // other.
    jvmtest::setAdsReady(true, false);
    EXPECT_TRUE(qz_osCanShowCB());
    EXPECT_FALSE(qz_osCanShowAdmob());
    EXPECT_FALSE(qz_osIsShowingCB());
    qz_osShowCB();
    EXPECT_TRUE(qz_osIsShowingCB());
    EXPECT_FALSE(qz_osIsShowingAdmob());
    qz_osShowAdmob();  // not ready: nothing shows
    EXPECT_FALSE(qz_osIsShowingAdmob());

    Calls calls = jvmtest::takeCalls();
    std::vector<std::string> names;
    // Only the method names are compared here, not the arguments.
    for (auto& c : calls) names.push_back(c[0]);
    // One entry for each C++ call above, in order. The repeated canShow and isShowing names show
    // that answers are asked for anew and not cached.
    EXPECT_EQ(names, (std::vector<std::string> {"hasSDCard", "getSDCardPath", "canShowCBGL", "canShowAdmobGL",
                                                 "canShowCBGL", "canShowAdmobGL", "isShowingCBGL", "doShowCBGL",
                                                 "isShowingCBGL", "isShowingAdmobGL", "doShowAdmobGL",
                                                 "isShowingAdmobGL"}));
}

TEST_F(JniHostTest, EveryDeviceFactComesFromItsOwnMethod)
{
    for (int i = 0; i < QZ_HOST_INFO_COUNT; ++i) {
        // The cast relies on the enumerators running without gaps from 0 to QZ_HOST_INFO_COUNT -
        // 1.
        const auto which = static_cast<QZHostInfo>(i);
        const std::wstring value = qz_osGetHostInfo(which);
        // Taken inside the loop, so that each fact is tied to exactly one Java call of its own.
        const Calls calls = jvmtest::takeCalls();
        ASSERT_EQ(calls.size(), 1u) << qz_hostInfoMethod(which);
        EXPECT_EQ(calls[0][0], qz_hostInfoMethod(which));
        // Every fact of the desktop host has a value (the country may be empty in the C locale).
        if (which != QZHostInfo::Country) {
            EXPECT_FALSE(value.empty()) << qz_hostInfoMethod(which);
        }
    }
    EXPECT_EQ(qz_osGetHostInfo(QZHostInfo::AppID), L"org.linkgame.desktop");
    // This call names the Java method directly instead of going through QZHostInfo, and still
    // gives a wide text.
    EXPECT_EQ(qz_androidCallQZUtilStringMethod("getAppVersionName"), L"3.406");
}

TEST_F(JniHostTest, GenericStringCallsCarryUtf8BothWays)
{
    const std::wstring a = L"\u6E38\u620F";     // "游戏"
    const std::wstring b = L"x\U0001F600y";     // a character outside the BMP
    const std::string joined = qz_callJavaString("joinTexts", {a, b});
    // The "+" between the two texts is put there by the Java method, so this result has made the
    // trip in both directions.
    EXPECT_EQ(joined, kUtf8Title + "+x\xF0\x9F\x98\x80y");
    EXPECT_TRUE(qz_callJavaBool("sameTexts", {a, a}));
    EXPECT_FALSE(qz_callJavaBool("sameTexts", {a, b}));
    qz_callJavaVoid("doMsgBoxOnGL", {L"t", L""});  // an empty text stays an empty Java string

    // Variable arguments: an int and a Java string.
    jstring label = qz_jniGetStringUTF8(kUtf8Yes);
    ASSERT_NE(label, nullptr);
    // The last description is the result type and those before it are the parameters: int and
    // String, giving String. The variable arguments must follow in the same order and with
    // matching types.
    const std::string described = qz_jniCallQZUtilStringMethod(
        "describeNumber", {qz_jniSigOf(JAVA_TYPE_I), qz_jniSigString(), qz_jniSigString()}, -42, label);
    // The caller made this local reference and has to release it. The call above does not take it
    // over.
    jvmtest::env()->DeleteLocalRef(label);
    EXPECT_EQ(described, kUtf8Yes + "=-42");

    const Calls calls = jvmtest::takeCalls();
    // joinTexts, sameTexts twice, doMsgBoxOnGL and describeNumber: the message box is therefore
    // entry 3 and describeNumber entry 4.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], (Call {"joinTexts", kUtf8Title, "x\xF0\x9F\x98\x80y"}));
    EXPECT_EQ(calls[3], (Call {"doMsgBoxOnGL", "t", ""}));
    EXPECT_EQ(calls[4], (Call {"describeNumber", "-42", kUtf8Yes}));
}

TEST_F(JniHostTest, MalformedUtf8BecomesReplacementCharactersNotAVmError)
{
    // The text is joined from two literals because a "b" directly after \xFF would be read as
    // another hex digit of the escape.
    jstring s = qz_jniGetStringUTF8(std::string("a\xFF") + "b\xE6\xB8");
    ASSERT_NE(s, nullptr);
    // The lone FF gives one U+FFFD (EF BF BD). The cut-off sequence E6 B8 gives two, one for each
    // of its bytes.
    EXPECT_EQ(qz_jniGetString(s), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
    jvmtest::env()->DeleteLocalRef(s);
    jstring g = qz_jniGetStringGBK(kGbkTitle);
    EXPECT_EQ(qz_jniGetString(g), kUtf8Title);
    jvmtest::env()->DeleteLocalRef(g);
    EXPECT_EQ(qz_jniGetString(static_cast<jstring>(nullptr)), "");
}

TEST_F(JniHostTest, MissingMethodsAndJavaExceptionsAreLoggedAndCleared)
{
    EXPECT_EQ(qz_jniGetQZUtilMethod("noSuchMethod", {qz_jniSigOf(JAVA_TYPE_V)}), nullptr);
    // The lookup fails, so the call gives the empty string and logs the signature it looked for:
    // one String in, one String out.
    EXPECT_EQ(qz_callJavaString("noSuchMethod", {L"x"}), "");
    // Right name, wrong signature.
    EXPECT_FALSE(qz_callJavaBool("getAppID", {}));
    qz_callJavaVoid("throwOnPurpose", {});
    // With an exception pending, most JNI functions must not be called, so it has to be cleared
    // before the bridge is used again.
    EXPECT_FALSE(jvmtest::env()->ExceptionCheck());
    // The bridge still works afterwards.
    EXPECT_EQ(qz_osGetHostInfo(QZHostInfo::AppID), L"org.linkgame.desktop");
    EXPECT_NE(m_log.find("JNI: the host class has no method with the signature (Ljava/lang/String;)Ljava/lang/String;"
                         " (QZUtil.noSuchMethod)"),
              std::string::npos)
        << m_log;
    // A boolean call without arguments asks for ()Z. The method exists with another result type,
    // and the lookup goes by name and signature together.
    EXPECT_NE(m_log.find("JNI: the host class has no method with the signature ()Z (QZUtil.getAppID)"), std::string::npos);
    EXPECT_NE(m_log.find("JNI: QZUtil.throwOnPurpose threw a Java exception (cleared)"), std::string::npos);
}

TEST_F(JniHostTest, AnUnsupportedVariableArgumentShowsTheErrorBoxAndLeavesItsSlotZero)
{
    // A long parameter cannot be passed: the slot stays 0 and the message box says so.
    qz_jniCallQZUtilVoidMethod("describeNumber", {qz_jniSigOf(JAVA_TYPE_J), qz_jniSigOf(JAVA_TYPE_V)});
    const Calls calls = jvmtest::takeCalls();
    // Only the first call is fixed, the error box. The test does not demand that it is the only
    // one.
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Call {"doMsgBoxOnGL", "\xE5\x87\xBA\xE9\x94\x99", "jni"}));  // "出错"
}

TEST_F(JniHostTest, WithoutAHostObjectCallsAreSkippedAndTheDesktopAnswers)
{
    // The platform layer still points at the Java host here, so the next two calls show what a
    // missing object does: an empty string, false, and nothing recorded.
    qz_jniSetQZUtil(nullptr);
    EXPECT_EQ(qz_callJavaString("joinTexts", {L"a", L"b"}), "");
    EXPECT_FALSE(qz_callJavaBool("sameTexts", {L"a", L"a"}));
    EXPECT_TRUE(jvmtest::takeCalls().empty());
    EXPECT_NE(m_log.find("JNI: no Java host object: call skipped (QZUtil.joinTexts)"), std::string::npos) << m_log;
    qz_osUseJavaHost();
    EXPECT_EQ(qz_osGetHostInfo(QZHostInfo::AppID), L"org.linkgame.desktop");  // the C++ desktop host now
    // Both hosts answer with the same app id, so only the empty record shows that Java was not
    // asked.
    EXPECT_TRUE(jvmtest::takeCalls().empty());
}

} // namespace
