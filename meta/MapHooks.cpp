// MapHooks: the installed openers and the fallbacks used while a screen is not installed.
#include "meta/MapHooks.h"

#include "meta/PageReady.h"

#include "qzos/core/QZLog.h"

#include <algorithm>

namespace {

// Keeps four replaceable callbacks in one shared store: the setters fill it, and each way out
// calls its callback if there is one, or else opens PageReady, logs a line or returns null.
struct Hooks {
    MapHooks::LevelOpener levelStart;
    MapHooks::Action share;
    MapHooks::Action moreApps;
    MapHooks::ButtonFactory privacy;
};

Hooks& hooks()
{
    // Built on the first call, so a setter may run during static initialization of another source
    // file without finding the store unconstructed.
    static Hooks h;
    return h;
}

} // namespace

void MapHooks::setLevelStartOpener(LevelOpener f) { hooks().levelStart = std::move(f); }
void MapHooks::setShareScreen(Action f) { hooks().share = std::move(f); }
void MapHooks::setShowMoreApps(Action f) { hooks().moreApps = std::move(f); }
void MapHooks::setPrivacyButton(ButtonFactory f) { hooks().privacy = std::move(f); }

void MapHooks::openLevelStart(eng::Node* map, int level)
{
    if (hooks().levelStart) {
        hooks().levelStart(map, level);
        return;
    }
    PageReady::open(map, level);
}

void MapHooks::shareScreen()
{
    if (hooks().share)
        hooks().share();
    else
        __QZLOG2("MAP: no share function installed");
}

void MapHooks::showMoreApps()
{
    if (hooks().moreApps)
        hooks().moreApps();
    else
        __QZLOG2("MAP: no more-games page installed");
}

eng::Node* MapHooks::createPrivacyButton() { return hooks().privacy ? hooks().privacy() : nullptr; }

// Assigning a fresh Hooks empties all four functions at once, which brings the fallbacks back.
void MapHooks::resetAll() { hooks() = Hooks{}; }
