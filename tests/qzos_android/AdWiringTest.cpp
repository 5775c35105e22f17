// The desktop's interstitial is the game's own marked house promotion, shown only once a server
// answer allowed ads; with no server configured nothing is sent.
#include "engine/core/Director.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Scene.h"
#include "engine/services/UserDefault.h"
#include "qzos/android/QZAdControl.h"
#include "qzos/android/QZAdInfo.h"
#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZDesktopHost.h"
#include "qzos/core/QZDesktopPlatform.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class AdWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("qzad-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath((m_dir / "UserDefault.store").string());
        QZ_AD_INFO::destroyInstance();
        qz_adResetRun();
        qz_adSetRatePrompt(nullptr, nullptr);
        qz_adSetClock([this] { return now; });
        qz_httpSetServerUrl("");
        QZDesktopHost::getInstance().clearCalls();
        QZDesktopPlatform::getInstance().setEchoToStderr(false);
        m_oldLog = QZDesktopPlatform::getInstance().setLogHook([this](const std::string& s) { log += s; });
        driver = std::make_unique<eng::HeadlessDriver>();
        driver->runScene(eng::Scene::create());
    }
    void TearDown() override
    {
        driver.reset();
        QZDesktopPlatform::getInstance().setLogHook(m_oldLog);
        QZDesktopPlatform::getInstance().setEchoToStderr(true);
        qz_adSetClock(nullptr);
        QZ_AD_INFO::destroyInstance();
        qz_adResetRun();
        eng::UserDefault::destroyInstance();
        std::filesystem::remove_all(m_dir);
    }
    size_t promotions() const
    {
        size_t n = 0;
        for (const auto& c : QZDesktopHost::getInstance().calls()) n += c == "showAdmob()" || c == "showCB()";
        return n;
    }

    double now = 1000;
    std::string log;
    std::unique_ptr<eng::HeadlessDriver> driver;
    std::filesystem::path m_dir;
    QZDesktopPlatform::LogHook m_oldLog;
};

TEST_F(AdWiringTest, TheHousePromotionWaitsForTheServersYesAndIsMarked)
{
    // The default rules would allow an ad after 300 s, but no server said so: nothing shows, and
    // without a configured server the heartbeat sends nothing.
    qz_adShowAd();
    now += 400;
    qz_adShowAd();
    EXPECT_EQ(promotions(), 0u);
    EXPECT_EQ(QZDesktopDialog::current(), nullptr);
    qz_httpSendHeartBeat();
    EXPECT_NE(log.find("no server configured"), std::string::npos);

    // An answer that allows ads: the next request past the spacing shows the house promotion.
    qz_httpOnHeartBeat("HEART_BEAT", "", true, 200, 0.1f, {},
                       {{"server_ad", "true"}, {"sec_between_ad", "40"}, {"boothappytime", "300"}});
    now += 50;
    qz_adShowAd();
    ASSERT_EQ(promotions(), 1u);
    QZDesktopDialog* d = QZDesktopDialog::current();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getTitle().rfind("Promotion", 0), 0u) << d->getTitle();
    EXPECT_NE(std::find(QZDesktopHost::housePromotions().begin(), QZDesktopHost::housePromotions().end(), d->getText()),
              QZDesktopHost::housePromotions().end());
    d->choose(0);

    // "server_ad" false takes it away again.
    qz_httpOnHeartBeat("HEART_BEAT", "", true, 200, 0.1f, {}, {{"server_ad", "false"}});
    now += 500;
    qz_adShowAd();
    EXPECT_EQ(promotions(), 1u);
}

TEST_F(AdWiringTest, TheBannerFollowsTheScreensRequests)
{
    EXPECT_FALSE(qz_adIsBannerShown());
    qz_adShowBanner(true);
    EXPECT_TRUE(qz_adIsBannerShown());
    qz_adShowBanner(false);
    EXPECT_FALSE(qz_adIsBannerShown());
    EXPECT_NE(log.find("AD: banner on"), std::string::npos);
    EXPECT_NE(log.find("AD: banner off"), std::string::npos);
}

} // namespace
