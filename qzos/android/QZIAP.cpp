// The purchase bridge and its two platform stores.
#include "qzos/android/QZIAP.h"

#include "qzos/android/QZDesktopDialog.h"
#include "qzos/android/QZJni.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZLog.h"

// Routes purchase and price requests to one store and reports the outcome through the caller's
// delegate. The qz_iap* calls pass to their qz_osIap* counterparts, which drop requests without a
// delegate and ask qz_osIapGetStore() for the store: an installed one first, else the phone's or
// the desktop's. The stores share this mode and the helpers below, which fix the order of the
// delegate's calls. The mode is read when a purchase is requested, so a later change does not
// affect a dialog already open.
int QZ_IAP_PURCHASE_DEBUG = 0;

namespace {

QZIapStore* s_store = nullptr;

// Like the two helpers after it, this uses the delegate unchecked; the null tests in
// qz_osIapPurchase and qz_osIapGetInfo come first. Code that calls a store directly must pass a
// valid delegate.
void refuse(const std::string& productId, QZIAPDelegate* delegate)
{
    delegate->iapOnPurchaseCancel(productId);
    delegate->iapOnPurchaseFailed();
}

void complete(const std::string& productId, QZIAPDelegate* delegate)
{
    delegate->iapOnPurchase(productId);
    delegate->iapOnPurchaseOK();
}

void freeForAll(const std::set<std::string>& productIds, QZIAPDelegate* delegate)
{
    // The set is sorted, so ids are reported in that order. An empty set reports no product but
    // still gets the closing OK, so the caller is not left waiting.
    for (const std::string& id : productIds) delegate->iapOnProductInfo(id, "FREE");
    delegate->iapOnProductInfoOK();
}

} // namespace

void qz_iapPurchase(const std::string& productId, QZIAPDelegate* delegate) { qz_osIapPurchase(productId, delegate); }

void qz_iapGetInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate)
{
    qz_osIapGetInfo(productIds, delegate);
}

void qz_iapPurchaseDebug(int mode)
{
    // Only this entry checks the conditions; qz_osIapPurchaseDebug sets the mode whatever the
    // state.
    if (qz_dbgIsDebuggerPresent() && !qz_dbgIsBootupWithCtrl()) qz_osIapPurchaseDebug(mode);
}

void qz_osIapPurchase(const std::string& productId, QZIAPDelegate* delegate)
{
    if (!delegate) {
        __QZLOG2("IAP: purchase of %s without a delegate ignored\n", productId.c_str());
        return;
    }
    qz_osIapGetStore().purchase(productId, delegate);
}

void qz_osIapGetInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate)
{
    if (!delegate) return;
    qz_osIapGetStore().getInfo(productIds, delegate);
}

void qz_osIapPurchaseDebug(int mode) { QZ_IAP_PURCHASE_DEBUG = mode; }

void QZIapPhoneStore::purchase(const std::string& productId, QZIAPDelegate* delegate)
{
    if (qz_dbgIsBootupWithCtrl()) qz_msgBox("IAP", "%s", productId.c_str());
    // Only mode 2 refuses; any other value completes the purchase.
    if (QZ_IAP_PURCHASE_DEBUG == 2) refuse(productId, delegate);
    else complete(productId, delegate);
}

void QZIapPhoneStore::getInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate)
{
    freeForAll(productIds, delegate);
}

QZIapDesktopStore::QZIapDesktopStore(bool developerBuild) : m_developer(developerBuild) {}

void QZIapDesktopStore::purchase(const std::string& productId, QZIAPDelegate* delegate)
{
    if (!m_developer) {
        __QZLOG2("IAP: purchase of %s refused: this desktop build has no store\n", productId.c_str());
        QZDesktopDialog::show(REFUSAL_TITLE, REFUSAL_TEXT, {{"OK", nullptr}});
        // The notice says why; a failure's "try later" on top of it would be a second dialog
        // with advice that cannot help here.
        delegate->iapOnPurchaseCancel(productId);
        return;
    }
    if (QZ_IAP_PURCHASE_DEBUG == 2) {
        __QZLOG2("IAP: purchase of %s cancelled by the developer purchase mode 2\n", productId.c_str());
        refuse(productId, delegate);
        return;
    }
    // The buttons act after this function has returned, so the id is copied into each one. The
    // delegate is held as a bare pointer and must still exist when the player chooses.
    QZDesktopDialog* dialog = QZDesktopDialog::show(
        "Purchase", "Developer build: buy \"" + productId + "\"? No money is taken.",
        {{BUY, [productId, delegate] { complete(productId, delegate); }},
         {CANCEL, [productId, delegate] { refuse(productId, delegate); }}});
    // Without a dialog no button can ever answer, so the request is refused here and the delegate
    // still hears an end.
    if (!dialog) refuse(productId, delegate);
}

void QZIapDesktopStore::getInfo(const std::set<std::string>& productIds, QZIAPDelegate* delegate)
{
    if (m_developer) freeForAll(productIds, delegate);
    else delegate->iapcbProductInfoFailed();
}

QZIapStore* qz_osIapSetStore(QZIapStore* store)
{
    QZIapStore* before = s_store;
    s_store = store;
    // May be null, and passing that null back returns the choice to the platform, so a caller can
    // restore what it found.
    return before;
}

QZIapStore& qz_osIapGetStore()
{
    static QZIapPhoneStore phone;
#ifdef NDEBUG
    static QZIapDesktopStore desktop(false);
#else
    static QZIapDesktopStore desktop(true);
#endif
    if (s_store) return *s_store;
    // Decided on each call, so the store follows the presence of the Java host even if that is set
    // up after an earlier request. The cast gives both branches the common base type that the
    // conditional needs.
    return qz_jniHasHost() ? static_cast<QZIapStore&>(phone) : desktop;
}
