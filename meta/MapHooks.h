// MapHooks: the ways out of the level map and the title screen that other screens provide — the level
// start dialog, sharing the screen, the more-games page and the privacy-policy button. Their owners
// install them at start-up (the way LifeGold takes its page openers); until one is installed the
// map falls back to what the player would still expect (see each entry).
#pragma once

#include <functional>

namespace eng {
class Node;
}

class MapHooks {
public:
    // Opens the level start dialog for `level` (0-based) over `map`.
    using LevelOpener = std::function<void(eng::Node* map, int level)>;
    using Action = std::function<void()>;
    // Makes the privacy-policy button (autoreleased, placed by the caller), or null.
    using ButtonFactory = std::function<eng::Node*()>;

    static void setLevelStartOpener(LevelOpener f);
    static void setShareScreen(Action f);
    static void setShowMoreApps(Action f);
    static void setPrivacyButton(ButtonFactory f);

    // The installed opener (tests record the requests this way); otherwise the level start dialog
    // (PageReady::open).
    static void openLevelStart(eng::Node* map, int level);
    // Each does nothing but a log line ("MAP: ...") while not installed.
    static void shareScreen();
    static void showMoreApps();
    static eng::Node* createPrivacyButton();

    // Forgets every installed hook (tests).
    static void resetAll();
};
