// PurchaseService: how the shop asks for in-app purchases and product prices, and PurchaseDelegate,
// the receiver of their outcome. The callbacks carry the names and the order of the framework's
// purchase bridge, so the bridge can stand behind this interface unchanged once it is there; until
// then the desktop service (DesktopPurchaseService) answers.
#pragma once

#include <set>
#include <string>

// Receives the outcome of requests. Every callback may arrive inside the request call itself or
// later; the delegate must outlive its requests (the shop's one is static).
class PurchaseDelegate {
public:
    virtual ~PurchaseDelegate() = default;
    // A purchase of productId went through; iapOnPurchaseOK follows.
    virtual void iapOnPurchase(const std::string& productId) {}
    // A purchase of productId was cancelled; iapOnPurchaseFailed follows.
    virtual void iapOnPurchaseCancel(const std::string& productId) {}
    // The purchase request ended with a purchase.
    virtual void iapOnPurchaseOK() {}
    // The purchase request ended without one.
    virtual void iapOnPurchaseFailed() {}
    // Once per product of an information request: its localized price text (UTF-8, as the store has it).
    virtual void iapOnProductInfo(const std::string& productId, const std::string& price) {}
    // The information request ended (after its last iapOnProductInfo).
    virtual void iapOnProductInfoOK() {}
    // The information request failed.
    virtual void iapcbProductInfoFailed() {}
};

class PurchaseService {
public:
    virtual ~PurchaseService() = default;
    virtual void purchase(const std::string& productId, PurchaseDelegate* delegate) = 0;
    virtual void requestInfo(const std::set<std::string>& productIds, PurchaseDelegate* delegate) = 0;

    // The service the shop uses: the one installed, else the desktop service of this build.
    static PurchaseService* get();
    // Installs a service (not owned; null returns to the desktop service). For the platform layer
    // and for tests.
    static void set(PurchaseService* service);
};
