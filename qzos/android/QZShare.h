// Rating prompt, sharing a screenshot with a line of text, the more-apps page of the maker's store
// account and its privacy page. Which account the running app belongs to is found by a fragment of
// the account in the app's package identifier.
#pragma once

#include <string>
#include <vector>

// One store account of the maker: a package-name fragment (a lower-case word between full stops)
// and its two pages.
struct QZStoreAccount {
    const char* fragment;
    const char* developerPage;
    const char* privacyPage;
};
// The maker's accounts, in lookup order.
const std::vector<QZStoreAccount>& qz_storeAccounts();
// The first account whose fragment occurs in the lower-cased app id (UTF-8), or null.
const QZStoreAccount* qz_findStoreAccount(const std::string& appIdUtf8);

// True while the player has not declined the rating prompt for this app version: the stored
// setting "<version name>NeverRate" is not set.
bool qz_isNeedRate();
// Sets that setting for this version and flushes the stored settings (the host's doNeverRateGL).
void qz_setNeverRate();
// The rating prompt of the host with the app's name and store address.
void qz_osShowRate();

// Rebuilds the more-apps address from the account of this app; none found: the message box
// "error" / "invalid app id, can't get moreapps url".
void qz_osCreateMoreAppsURL();
const std::string& qz_osGetMoreAppsURL();
// The host's more-apps page with the address as built by the settings callback's first run (empty
// when none was found).
void qz_osShowMoreApps();
void qz_adShowMoreApps();
// The host opens the privacy page of this app's account; none: "Invalid App ID" and nothing else.
void qz_show_privacypolicy();

// "Check out <name> on Google Play! <url>" (GBK).
std::string qz_shareGetText();
void qz_shareScreen();
void qz_shareScreenText(const std::string& textGbk);
// Shares a half-size screenshot with the text: no storage -> "Need SDCard"; else the picture is
// written to "<storage>/_screen_.jpg" and handed to the host with the text.
void qz_osShareScreen(const std::string& textGbk);
// No effect on this platform.
void qz_shareSetAppStore(const std::string& name, const std::string& url);
void qz_shareSetGooglePlay(const std::string& name, const std::string& url);
