// LifeGold: the rules of life regeneration (one life per 1200 s up to six, also while the app is
// closed) and the level map's heads-up display of lives, gold and masonry, whose numbers count
// towards the stored values and which counts down to the next life. The save record (PageData) is
// the single source of truth; the display only follows it.
#pragma once

#include "engine/core/Layer.h"

#include <cstdint>
#include <functional>

class MNLabel;
class QZMenu;

class LifeGold : public eng::Layer {
public:
    static constexpr int lifeSeconds = 1200;  // one life per 20 minutes

    // The display, created and built on first use. The timer's exit list releases it at the end.
    static LifeGold* getInstance();
    static LifeGold* peekInstance();

    // Brings lives up to date with the clock and always requests a save. Returns the seconds until
    // the next life, 0 when lives are full. A clock turned back before the interval's start restarts
    // the interval at now; lives never leave 0..6 whatever the record held.
    static int upLiveByTime();
    // Takes one life (none below 0); a full set starts its interval now. Requests no save itself.
    static void subLife();

    // Seconds since 1970 as the rules see them: the wall clock (qz_timeNowSec) unless a test set
    // another source. An empty function restores the wall clock.
    static int64_t now();
    static void setClock(std::function<int64_t()> clock);

    // The pages the three buttons open live in screens built later; their owners install them here.
    // Each gets the parent to add its page to and the z order for it.
    using PageOpener = std::function<void(eng::Node* parent, int z)>;
    static void setLifePageOpener(PageOpener f);   // heart: the life refill page
    static void setShopOpener(PageOpener f);       // gold: the shop
    static void setSignInOpener(PageOpener f);     // masonry: the daily sign-in (z unused)

    // Detaches from the current parent (actions keep running), joins `parent` at z with tag, starts
    // the per-frame update again, updates lives and puts the buttons where the layout places them.
    void setNewPrent(eng::Node* parent, int z, int tag);

    // Every fourth frame of the timer moves the shown numbers one step; every sixteenth also
    // refreshes lives and the countdown.
    void update(float dt) override;

    // The countdown text of s seconds: "%02d:%02d" of minutes and seconds.
    static std::string timeText(int seconds);
    // The lives text: "%d" below six, "Full(%d)" at six.
    static std::string livesText(int shownLives, int maxLives);

    // Parts of the display, for the screens that place things beside it and for tests.
    QZMenu* heartMenu = nullptr;
    QZMenu* goldMenu = nullptr;
    QZMenu* masonryMenu = nullptr;
    int showGold = 0;
    int showLives = 0;
    int showMasonry = 0;
    MNLabel* masonryLabel = nullptr;
    MNLabel* goldLabel = nullptr;
    MNLabel* livesLabel = nullptr;
    MNLabel* timeLabel = nullptr;

protected:
    LifeGold() = default;
    ~LifeGold() override;
    bool initLifeGold();

private:
    void pressHeart();
    void pressGold();
    void pressMasonry();
    void showTime(int seconds);
};
