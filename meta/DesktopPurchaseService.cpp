// DesktopPurchaseService: purchases completed at once in developer builds, refused in others.
#include "meta/DesktopPurchaseService.h"

#include "qzos/core/QZLog.h"

namespace {
// Supplies the purchase service in use and the desktop's own answers to shop requests. Those
// answers reach the delegate before the call returns, so a caller must be ready for them before it
// asks.
PurchaseService* s_installed = nullptr;
}

PurchaseService* PurchaseService::get()
{
    static DesktopPurchaseService desktop;
    // Passing null to set() brings the built-in desktop service back.
    return s_installed ? s_installed : &desktop;
}

void PurchaseService::set(PurchaseService* service) { s_installed = service; }

void DesktopPurchaseService::purchase(const std::string& productId, PurchaseDelegate* delegate)
{
    if (!delegate) return;
    if (m_developer) {
        delegate->iapOnPurchase(productId);
        delegate->iapOnPurchaseOK();
        return;
    }
    __QZLOG2("SHOP: purchase of %s refused: this build has no store", productId.c_str());
    // The product is named in the cancel call; the failure call then closes the request.
    delegate->iapOnPurchaseCancel(productId);
    delegate->iapOnPurchaseFailed();
}

void DesktopPurchaseService::requestInfo(const std::set<std::string>& productIds, PurchaseDelegate* delegate)
{
    if (!delegate) return;
    if (!m_developer) {
        delegate->iapcbProductInfoFailed();
        return;
    }
    // An empty set gives no product calls, just the final OK.
    for (const std::string& id : productIds) delegate->iapOnProductInfo(id, "FREE");
    delegate->iapOnProductInfoOK();
}
