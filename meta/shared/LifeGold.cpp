// LifeGold: life regeneration on the clock, and the lives-and-currency display of the level map.
#include "meta/shared/LifeGold.h"

#include "meta/shared/MNLabel.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZTime.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/AutoAction.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

LifeGold* s_instance = nullptr;
std::function<int64_t()> s_clock;
LifeGold::PageOpener s_openLifePage;
LifeGold::PageOpener s_openShop;
LifeGold::PageOpener s_openSignIn;

const char* const kFont = "fonts/e-32.fnt";
const char* const kHeartImage = "p22-01.png1";
const char* const kGoldImage = "p22-02.png1";
const char* const kMasonryImage = "p22-03.png1";
const char* const kLivesKey = "Map\xD0\xC4" "fnt";                  // Map心fnt
const char* const kGoldKey = "Map\xBD\xF0\xB1\xD2" "fnt";           // Map金币fnt
const char* const kMasonryKey = "Map\xD7\xEA\xCA\xAF" "fnt";        // Map钻石fnt
const char* const kTimeKey = "Map\xCA\xB1\xBC\xE4" "fnt";           // Map时间fnt
constexpr int kButtonZ = 10;
constexpr int kPageAbove = 10;  // pages open this far above the display's z order
constexpr int kHeartMinSeconds = 5;

int32_t toStored(int64_t t) { return PageDataBlob::timeToStored(t); }

// One step of a shown number towards its target: at least `minStep`, a fifth of the distance when
// that is more, never past the target.
int stepTowards(int shown, int target, int minStep)
{
    const int64_t diff = int64_t(target) - shown;
    if (diff == 0) return shown;
    const int64_t dist = std::llabs(diff);
    const int64_t step = std::min<int64_t>(dist, std::max<int64_t>(minStep, int64_t(0.2 * double(dist))));
    return int(shown + (diff > 0 ? step : -step));
}

} // namespace

int64_t LifeGold::now()
{
    if (s_clock) return s_clock();
    return int64_t(std::floor(qz_timeNowSec()));
}

void LifeGold::setClock(std::function<int64_t()> clock) { s_clock = std::move(clock); }

void LifeGold::setLifePageOpener(PageOpener f) { s_openLifePage = std::move(f); }
void LifeGold::setShopOpener(PageOpener f) { s_openShop = std::move(f); }
void LifeGold::setSignInOpener(PageOpener f) { s_openSignIn = std::move(f); }

int LifeGold::upLiveByTime()
{
    PageData* d = PageData::getInstance();
    const int64_t t = now();
    d->livesMax = PageDataBlob::maxLives;
    // The record's fields are open to every screen; a negative count would never climb back.
    d->lives = std::max(d->lives, 0);
    if (d->lives >= d->livesMax) {
        d->lives = d->livesMax;
        d->lifeTime = 0;
        d->save();
        return 0;
    }
    int64_t start = PageDataBlob::timeFromStored(d->lifeTime);
    if (start == 0) {
        d->lifeTime = toStored(t);
        d->save();
        return lifeSeconds;
    }
    // The clock reads before the interval's start (it was turned back): the start stays where it
    // is, so the time between them, already counted once, is not counted again when the clock
    // comes forward. The countdown waits at a full interval until the clock passes the start.
    if (t < start) {
        d->save();
        return lifeSeconds;
    }
    // At most six rounds: each adds a life and the seventh would pass the maximum.
    while (t > start + lifeSeconds) {
        d->lives += 1;
        if (d->lives >= d->livesMax) {
            d->lifeTime = 0;
            d->save();
            return 0;
        }
        start += lifeSeconds;
    }
    d->lifeTime = toStored(start);
    d->save();
    return int(start + lifeSeconds - t);
}

void LifeGold::subLife()
{
    upLiveByTime();
    PageData* d = PageData::getInstance();
    const int64_t t = now();
    if (d->lives > 0) {
        d->lives -= 1;
        if (d->lifeTime == 0) d->lifeTime = toStored(t);
    } else {
        // The interval restarts now, but never earlier than it began.
        d->lives = 0;
        d->lifeTime = toStored(std::max(t, PageDataBlob::timeFromStored(d->lifeTime)));
    }
}

std::string LifeGold::timeText(int seconds)
{
    seconds = std::max(seconds, 0);
    return qz_format("%02d:%02d", seconds / 60, seconds % 60);
}

std::string LifeGold::livesText(int shownLives, int maxLives)
{
    return shownLives < maxLives ? qz_format("%d", shownLives) : qz_format("Full(%d)", shownLives);
}

LifeGold* LifeGold::getInstance()
{
    if (!s_instance) {
        auto* layer = new LifeGold();
        if (!layer->initLifeGold()) {
            delete layer;
            return nullptr;
        }
        s_instance = layer;  // the creation reference is the instance's own
        __vesk__::hTimer::getInstance()->exitFuncs.push_back({layer, 0, [layer] {
            if (s_instance == layer) s_instance = nullptr;
            layer->release();
        }});
    }
    return s_instance;
}

LifeGold* LifeGold::peekInstance() { return s_instance; }

LifeGold::~LifeGold()
{
    if (s_instance == this) s_instance = nullptr;
}

bool LifeGold::initLifeGold()
{
    if (!init()) return false;
    // 1. The buttons, each with the idle wobble.
    heartMenu = QZMenu::createWithImage(kHeartImage, "", "");
    goldMenu = QZMenu::createWithImage(kGoldImage, "", "");
    masonryMenu = QZMenu::createWithImage(kMasonryImage, "", "");
    if (!heartMenu || !goldMenu || !masonryMenu) return false;
    for (QZMenu* m : {heartMenu, goldMenu, masonryMenu}) {
        __vesk__::menu_action(m, 6);
        addChild(m, kButtonZ);
    }
    // 2. Handlers.
    heartMenu->setMenuCallback([this](eng::Ref*) { pressHeart(); });
    goldMenu->setMenuCallback([this](eng::Ref*) { pressGold(); });
    masonryMenu->setMenuCallback([this](eng::Ref*) { pressMasonry(); });

    // 3. Lives up to date; the shown numbers start at the stored ones.
    const int s = upLiveByTime();
    PageData* d = PageData::getInstance();
    showLives = d->lives;
    showGold = d->gold;
    showMasonry = d->masonry;

    // 4. Labels on their buttons, laid out from "qzfont.ini".
    livesLabel = MNLabel::createWithBMFont(kFont, livesText(showLives, d->livesMax));
    goldLabel = MNLabel::createWithBMFont(kFont, showGold);
    masonryLabel = MNLabel::createWithBMFont(kFont, showMasonry);
    timeLabel = MNLabel::createWithBMFont(kFont, "");
    if (!livesLabel || !goldLabel || !masonryLabel || !timeLabel) return false;
    livesLabel->setMenu(heartMenu);
    const eng::Vec2 livesAt = livesLabel->getPosition();
    livesLabel->modifyByINI(kLivesKey);
    livesLabel->setAnchorPoint({0.3f, 0.5f});
    goldLabel->setMenu(goldMenu);
    goldLabel->modifyByINI(kGoldKey);
    masonryLabel->setMenu(masonryMenu);
    masonryLabel->modifyByINI(kMasonryKey);
    timeLabel->setMenu(heartMenu);
    timeLabel->setAnchorPoint({0.0f, 0.5f});
    timeLabel->setPosition(livesAt);
    timeLabel->modifyByINI(kTimeKey);
    showTime(s);

    // 5. The per-frame update.
    scheduleUpdate();
    return true;
}

void LifeGold::showTime(int seconds)
{
    if (seconds == 0) {
        timeLabel->setVisible(false);
        return;
    }
    timeLabel->setString(timeText(seconds));
    timeLabel->setVisible(true);
}

void LifeGold::update(float)
{
    const uint32_t frame = __vesk__::hTimer::getInstance()->frame;
    if ((frame & 3u) != 3u) return;
    if ((frame & 15u) == 3u) showTime(upLiveByTime());
    const PageData* d = PageData::getInstance();
    if (showLives != d->lives) {
        showLives += showLives < d->lives ? 1 : -1;
        livesLabel->setString(livesText(showLives, d->livesMax));
    }
    if (showGold != d->gold) {
        showGold = stepTowards(showGold, d->gold, 2);
        goldLabel->setString(qz_format("%d", showGold));
    }
    if (showMasonry != d->masonry) {
        showMasonry = stepTowards(showMasonry, d->masonry, 1);
        masonryLabel->setString(qz_format("%d", showMasonry));
    }
}

// Every handler needs the display on a screen to put its page on, and acts only on a press the guard
// accepts: an ignored refusal would let a double tap stack two pages.
void LifeGold::pressHeart()
{
    if (!__vesk__::hSNode::lock(true) || !getParent()) return;
    const PageData* d = PageData::getInstance();
    if (d->lives < d->livesMax && upLiveByTime() > kHeartMinSeconds && s_openLifePage)
        s_openLifePage(getParent(), getLocalZOrder() + kPageAbove);
}

void LifeGold::pressGold()
{
    if (!__vesk__::hSNode::lock(true) || !getParent()) return;
    if (s_openShop) s_openShop(getParent(), getLocalZOrder() + kPageAbove);
}

void LifeGold::pressMasonry()
{
    if (!__vesk__::hSNode::lock(true) || !getParent()) return;
    if (s_openSignIn) s_openSignIn(getParent(), getLocalZOrder() + kPageAbove);
}

void LifeGold::setNewPrent(eng::Node* parent, int z, int tag)
{
    retain();  // leaving the old parent must not be the last reference
    if (getParent()) removeFromParentAndCleanup(false);
    if (parent) parent->addChild(this, z, tag);
    release();
    scheduleUpdate();
    showTime(upLiveByTime());
    const std::pair<QZMenu*, const char*> buttons[] = {
        {heartMenu, kHeartImage}, {goldMenu, kGoldImage}, {masonryMenu, kMasonryImage}};
    for (const auto& [menu, image] : buttons)
        if (QZSprite* placed = QZSprite::create(image)) menu->setPosition(placed->getPosition());
}
