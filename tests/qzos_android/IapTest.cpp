// The purchase bridge: the callback order of each store, the phone's completion inside the call,
// the developer purchase mode and who may set it, and the store picked for the platform.
#include "JvmEnvironment.h"

#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZHost.h"
#include "qzos/android/QZIAP.h"
#include "qzos/android/QZJni.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZDesktopPlatform.h"

#include <gtest/gtest.h>

namespace {

using Calls = std::vector<std::string>;

// Records every callback; `returned` marks where the request call came back.
struct Recorder : QZIAPDelegate {
    Calls calls;
    void iapOnPurchase(const std::string& id) override { calls.push_back("purchase " + id); }
    void iapOnPurchaseCancel(const std::string& id) override { calls.push_back("cancel " + id); }
    void iapOnPurchaseOK() override { calls.push_back("ok"); }
    void iapOnPurchaseFailed() override { calls.push_back("failed"); }
    void iapOnProductInfo(const std::string& id, const std::string& p) override { calls.push_back(id + "=" + p); }
    void iapOnProductInfoOK() override { calls.push_back("info ok"); }
    void iapcbProductInfoFailed() override { calls.push_back("info failed"); }
    void returned() { calls.push_back("<returned>"); }
};

class IapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QZ_IAP_PURCHASE_DEBUG = 0;
        QZDesktopPlatform::getInstance().setEchoToStderr(false);
    }
    void TearDown() override
    {
        QZ_IAP_PURCHASE_DEBUG = 0;
        qz_osIapSetStore(nullptr);
        qz_jniSetQZUtil(nullptr);
        qz_osUseJavaHost();
        QZDesktopPlatform::getInstance().setEchoToStderr(true);
    }
    // The phone's host hands itself over (a real JVM running the desktop QZUtil class).
    static void becomePhone()
    {
        ASSERT_NE(jvmtest::vm(), nullptr);
        JNIEnv* env = jvmtest::env();
        jobject host = jvmtest::newHostObject();
        jclass c = env->GetObjectClass(host);
        env->CallVoidMethod(host, env->GetMethodID(c, "nativeInitOnGL", "()V"));
        env->DeleteLocalRef(c);
        env->DeleteLocalRef(host);
        jvmtest::takeCalls();
    }
};

TEST_F(IapTest, ThePhoneCompletesEveryRequestBeforeTheCallReturnsAndCallsNoHostMethod)
{
    becomePhone();
    ASSERT_EQ(&qz_osIapGetStore(), dynamic_cast<QZIapPhoneStore*>(&qz_osIapGetStore()));
    Recorder r;
    qz_iapPurchase("0001_03", &r);
    r.returned();
    qz_iapGetInfo({"0001_02", "0001_01"}, &r);
    r.returned();
    qz_iapGetInfo({}, &r);
    r.returned();
    EXPECT_EQ(r.calls, (Calls{"purchase 0001_03", "ok", "<returned>", "0001_01=FREE", "0001_02=FREE", "info ok",
                              "<returned>", "info ok", "<returned>"}));
    EXPECT_TRUE(jvmtest::takeCalls().empty());
}

TEST_F(IapTest, DebugModeTwoIsRefusedOnThePhoneAndCancelsWhereTheDeveloperAidsAreOn)
{
    becomePhone();
    EXPECT_FALSE(qz_dbgIsDebuggerPresent());
    qz_iapPurchaseDebug(2);
    EXPECT_EQ(QZ_IAP_PURCHASE_DEBUG, 0);
    Recorder phone;
    qz_iapPurchase("0001_01", &phone);
    EXPECT_EQ(phone.calls, (Calls{"purchase 0001_01", "ok"}));

    // The same store with the mode set directly (as a developer build may): cancelled.
    qz_osIapPurchaseDebug(2);
    Recorder cancelled;
    qz_iapPurchase("0001_01", &cancelled);
    cancelled.returned();
    EXPECT_EQ(cancelled.calls, (Calls{"cancel 0001_01", "failed", "<returned>"}));

    // Developer aids on, not started with Ctrl held: the framework call sets the mode.
    qz_osSetDeveloperAids(true);
    qz_osSetCtrlDownQuery([] { return true; });
    qz_iapPurchaseDebug(1);
    EXPECT_EQ(QZ_IAP_PURCHASE_DEBUG, 2) << "started with Ctrl held: left alone";
    qz_osSetCtrlDownQuery(nullptr);
    qz_osSetDeveloperAids(true);  // forgets the boot-time answer
    qz_iapPurchaseDebug(1);
    EXPECT_EQ(QZ_IAP_PURCHASE_DEBUG, 1);
}

// Without a scene to ask on, the desktop's developer store takes the question as declined; the
// release store refuses at once. Neither reports a purchase.
TEST_F(IapTest, TheDesktopStoreNeverReportsAPurchaseItDidNotAsk)
{
    EXPECT_FALSE(qz_jniHasHost());
    ASSERT_NE(dynamic_cast<QZIapDesktopStore*>(&qz_osIapGetStore()), nullptr);
    struct Case {
        bool developer;
        int mode;
        Calls purchase;
        Calls info;
    } cases[] = {
        {true, 0, {"cancel 0001_04", "failed"}, {"0001_04=FREE", "info ok"}},
        {true, 2, {"cancel 0001_04", "failed"}, {"0001_04=FREE", "info ok"}},
        {false, 0, {"cancel 0001_04"}, {"info failed"}},
    };
    for (const Case& c : cases) {
        QZIapDesktopStore store(c.developer);
        qz_osIapSetStore(&store);
        QZ_IAP_PURCHASE_DEBUG = c.mode;
        Recorder p, i;
        qz_iapPurchase("0001_04", &p);
        qz_iapGetInfo({"0001_04"}, &i);
        EXPECT_EQ(p.calls, c.purchase);
        EXPECT_EQ(i.calls, c.info);
        EXPECT_EQ(QZDesktopDialog::current(), nullptr);
    }
}

} // namespace
