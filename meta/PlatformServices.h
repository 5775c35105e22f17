// installPlatformServices: the game's settings for the framework (its name and store address) and
// the platform's services behind the screens' buttons: sharing and the more-games page on the map
// and the title screen. (The desktop program installs the browser for confirmed links itself.)
#pragma once

// The game's display name and its store page (a "details?id=" address of our own placeholder domain).
inline constexpr const char* GAME_NAME = "Link Buddies";
inline constexpr const char* GAME_STORE_URL = "https://example.org/store/details?id=org.linkgame";

// Once at start (registerMetaPages calls it); later calls change nothing.
void installPlatformServices();
