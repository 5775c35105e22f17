// DesktopPurchaseService: the purchase service of the desktop program, which has no store. A developer
// build completes every purchase at once, inside the call, and prices every product "FREE", so the
// shop can be played through; any other build refuses purchases and has no prices.
#pragma once

#include "meta/PurchaseService.h"

class DesktopPurchaseService : public PurchaseService {
public:
    // Developer builds are the ones without NDEBUG (the debug preset).
    static constexpr bool developerBuildDefault =
#ifdef NDEBUG
        false;
#else
        true;
#endif

    explicit DesktopPurchaseService(bool developerBuild = developerBuildDefault) : m_developer(developerBuild) {}

    // Developer build: iapOnPurchase(productId), then iapOnPurchaseOK(). Otherwise iapOnPurchaseCancel,
    // then iapOnPurchaseFailed, and the log line "SHOP: ...".
    void purchase(const std::string& productId, PurchaseDelegate* delegate) override;
    // Developer build: iapOnProductInfo(id, "FREE") for each id in sorted order, then
    // iapOnProductInfoOK(). Otherwise iapcbProductInfoFailed().
    void requestInfo(const std::set<std::string>& productIds, PurchaseDelegate* delegate) override;

    bool isDeveloperBuild() const { return m_developer; }

private:
    bool m_developer;
};
