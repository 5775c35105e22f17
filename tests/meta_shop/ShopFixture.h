// Fixture of the meta page tests: the save fixture (temporary settings folder, set clock, headless
// driver), the built resources with their layout records, a framework scene to open pages on, a
// scripted store behind the purchase bridge, and taps on the pages' buttons.
#pragma once

#include "tests/meta_save/SaveFixture.h"

#include "engine/core/SpriteFrameCache.h"
#include "qzos/android/QZIAP.h"
#include "meta/ShopGold.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/ui/QZMenu.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace shoptest {

// Answers purchases as told; records what it was asked.
class ScriptedService : public QZIapStore {
public:
    enum class Outcome { Complete, CompleteTwice, Cancel, Fail, Later, UnknownId };
    Outcome outcome = Outcome::Complete;
    std::vector<std::string> purchases;
    std::string price = "FREE";

    void purchase(const std::string& id, QZIAPDelegate* d) override
    {
        purchases.push_back(id);
        switch (outcome) {
        case Outcome::Complete: d->iapOnPurchase(id); d->iapOnPurchaseOK(); break;
        case Outcome::CompleteTwice: d->iapOnPurchase(id); d->iapOnPurchaseOK(); d->iapOnPurchaseOK(); break;
        case Outcome::Cancel: d->iapOnPurchaseCancel(id); d->iapOnPurchaseFailed(); break;
        case Outcome::Fail: d->iapOnPurchaseFailed(); break;
        case Outcome::Later: break;
        case Outcome::UnknownId: d->iapOnPurchase("9999_09"); d->iapOnPurchaseOK(); break;
        }
    }
    void getInfo(const std::set<std::string>& ids, QZIAPDelegate* d) override
    {
        for (const std::string& id : ids) d->iapOnProductInfo(id, price);
        d->iapOnProductInfoOK();
    }
};

class PageFixture : public savetest::SaveFixture {
protected:
    void SetUp() override
    {
        setenv("TZ", "CST-8", 1);  // a fixed local time zone for the calendar dates
        tzset();
        SaveFixture::SetUp();
        eng::SpriteFrameCache::destroyInstance();
        qz_gateResetRecordsForTest();
        qz_gateInstallAtlasHook();
        qz_gateRecordResources();
        qz_setNewestSceneForMenu(nullptr);
        scene = QZScene::create();
        driver->runScene(scene);
        qz_osIapSetStore(&service);
        driver->step(10);  // past the press guard of anything before
    }
    void TearDown() override
    {
        qz_osIapSetStore(nullptr);
        scene = nullptr;
        qz_setNewestSceneForMenu(nullptr);
        SaveFixture::TearDown();
        unsetenv("TZ");
        tzset();
    }

    // Where a node stands on the screen.
    static eng::Vec2 onScreen(const eng::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    // A tap on the button, then frames enough for the press guard to let the next one through.
    void press(const QZMenu* button)
    {
        driver->tap(onScreen(button));
        driver->step(8);
    }
    // Seconds since 1970 of a local date and time (TZ above).
    static int64_t local(int year, int month, int day, int hour, int minute, int second)
    {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return int64_t(std::mktime(&t));
    }
    static bool onStage(const eng::Node* n)
    {
        for (const eng::Node* p = n; p; p = p->getParent())
            if (p == eng::Director::getInstance()->getRunningScene()) return true;
        return false;
    }

    ScriptedService service;
    QZScene* scene = nullptr;
};

} // namespace shoptest
