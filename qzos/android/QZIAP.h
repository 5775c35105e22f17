// The framework's purchase bridge: the shop asks for a product by its id, or for the price texts of
// a set of products, and hears the outcome through its delegate.
//
// Order of the delegate's calls, on every platform:
//   purchase completed:  iapOnPurchase(id), then iapOnPurchaseOK()
//   purchase refused:    iapOnPurchaseCancel(id), then iapOnPurchaseFailed()
//   information:         iapOnProductInfo(id, price) per id in sorted order, then iapOnProductInfoOK()
//                        (or iapcbProductInfoFailed() alone)
// The phone completes every request inside the call. The desktop asks the player in a dialog of the
// game first (developer builds), so its answer comes later, from the frame loop; release builds of
// the desktop have no store and refuse inside the call with a notice. Nothing is ever reported as
// bought that did not complete.
#pragma once

#include <set>
#include <string>

class QZIAPDelegate {
public:
    virtual ~QZIAPDelegate() = default;
    virtual void iapOnPurchase(const std::string& productId) {}
    virtual void iapOnPurchaseCancel(const std::string& productId) {}
    virtual void iapOnPurchaseOK() {}
    virtual void iapOnPurchaseFailed() {}
    // price: UTF-8, as the store has it.
    virtual void iapOnProductInfo(const std::string& productId, const std::string& price) {}
    virtual void iapOnProductInfoOK() {}
    virtual void iapcbProductInfoFailed() {}
};

// The developer purchase mode: 2 makes purchases end as cancelled; 0 and 1 let them succeed.
extern int QZ_IAP_PURCHASE_DEBUG;

// The delegate is not owned and must outlive its final callback.
void qz_iapPurchase(const std::string& productId, QZIAPDelegate* delegate);
void qz_iapGetInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate);
// Sets the mode only while the developer aids are on and the program was not started with Ctrl
// held; on the phone the mode therefore stays 0.
void qz_iapPurchaseDebug(int mode);

void qz_osIapPurchase(const std::string& productId, QZIAPDelegate* delegate);
void qz_osIapGetInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate);
void qz_osIapPurchaseDebug(int mode);

// The store behind qz_osIap*: the phone's local completion, the desktop's dialog, or a test's.
class QZIapStore {
public:
    virtual ~QZIapStore() = default;
    virtual void purchase(const std::string& productId, QZIAPDelegate* delegate) = 0;
    virtual void getInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate) = 0;
};

// The phone's store: completes at once, "FREE" for every product, mode 2 cancels.
class QZIapPhoneStore : public QZIapStore {
public:
    void purchase(const std::string& productId, QZIAPDelegate* delegate) override;
    void getInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate) override;
};

// The desktop's store. Developer builds: a dialog "Buy" / "Cancel" (mode 2 cancels without asking),
// prices "FREE". Release builds: a notice that this program sells nothing, then the refusal; no
// prices (iapcbProductInfoFailed).
class QZIapDesktopStore : public QZIapStore {
public:
    explicit QZIapDesktopStore(bool developerBuild);
    void purchase(const std::string& productId, QZIAPDelegate* delegate) override;
    void getInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate) override;
    bool isDeveloperBuild() const { return m_developer; }

    static constexpr const char* BUY = "Buy";
    static constexpr const char* CANCEL = "Cancel";
    // The notice of release builds.
    static constexpr const char* REFUSAL_TITLE = "No store";
    static constexpr const char* REFUSAL_TEXT = "This desktop version sells nothing: no purchase was made.";

private:
    bool m_developer;
};

// Installs a store (not owned; null: the platform's own again, which is the phone's store while the
// phone's host is in use and the desktop's otherwise). Returns the one installed before (or null).
QZIapStore* qz_osIapSetStore(QZIapStore* store);
QZIapStore& qz_osIapGetStore();
