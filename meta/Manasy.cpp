// Manasy: the sign-in rules on the save data, and the page of seven day tiles.
#include "meta/Manasy.h"

#include "meta/MetaPages.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/shared/PageFx.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/AutoAction.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace {

// Pays a daily masonry reward and shows the seven-day ladder as tiles. The static rules work on
// PageData alone: signIn asks canSign, takes the amount from rewardFor, then writes time, count
// and masonry and saves. init reads that state once and lets addDay build the tiles; only a tile
// whose sign-in is due becomes a button, and its press runs through pressSign back into signIn.
// pressSign and pressClose both stop at m_closing, which pressClose sets before the panel moves
// off.
const char* const kPanelImage = "p28-02.png1";
const char* const kCloseImage = "p28-01.png1";
const char* const kCheckImage = "p28-11.png1";
const char* const kRepeatImage = "p28-10.png1";
const char* const kForceMasonryKey = "\xBD\xF8\xC8\xEB\xC7\xA9\xB5\xBD\xC7\xBF\xD6\xC6\xD7\xEA\xCA\xAF";  // 进入签到强制钻石
// The literal is split before "fnt" because a hex escape takes in every hex digit that follows, so
// an f directly behind the last byte would become part of the escape.
const char* const kRewardKey = "Map\xC7\xA9\xB5\xBD" "fnt";  // Map签到fnt
const eng::Color3B kGrey(127, 127, 127);


// A tile's check mark at its designed place inside the tile.
void addCheck(eng::Node* tile)
{
    if (tile) tile->addChild(QZSprite::create(kCheckImage), 1);
}

} // namespace

// ---- rules --------------------------------------------------------------------------------------------

bool Manasy::sameLocalDate(int64_t a, int64_t b)
{
    const std::time_t ta = std::time_t(a), tb = std::time_t(b);
    std::tm la{}, lb{};
    // localtime_r fills the two separate structs; plain localtime may return the same static
    // buffer for both calls, which would make the dates always compare equal. A failed conversion
    // counts as different dates.
    if (!localtime_r(&ta, &la) || !localtime_r(&tb, &lb)) return false;
    return la.tm_year == lb.tm_year && la.tm_yday == lb.tm_yday;
}

bool Manasy::canSign(int64_t now)
{
    PageData* d = PageData::getInstance();
    if (d->signTime == 0) return true;
    const int64_t last = PageDataBlob::timeFromStored(d->signTime);
    // A clock turned back: the stored time stays, so a date already paid is never paid again and the
    // ladder keeps its count; the next sign-in waits for a date after the last one.
    if (now < last) return false;
    return !sameLocalDate(last, now);
}

// The clamp keeps the index inside the ladder: count 0 pays 5, count 6 pays 100, and count 7 or
// more is held at index 6 and pays 100 again.
int Manasy::rewardFor(int count) { return rewards[size_t(std::clamp(count, 0, dayCount - 1))]; }

int Manasy::signIn(int64_t now)
{
    if (!canSign(now)) return 0;
    PageData* d = PageData::getInstance();
    // Read before signCount goes up, because the ladder is indexed by the days already signed:
    // with 2 signed, this pays rewards[2], which is 20.
    const int paid = rewardFor(d->signCount);
    d->signTime = PageDataBlob::timeToStored(now);
    // Stops at the top of the range, since signed overflow is undefined; at that count rewardFor
    // still gives the last reward.
    if (d->signCount < INT32_MAX) d->signCount += 1;
    d->_addexgold(paid);
    d->save();
    return paid;
}

// ---- page ---------------------------------------------------------------------------------------------

Manasy* Manasy::showthis(eng::Node* parent)
{
    if (!parent) return nullptr;
    Manasy* page = create();
    if (page) parent->addChild(page, pageZ);
    return page;
}

Manasy* Manasy::create()
{
    auto* page = new Manasy();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

Manasy::~Manasy() = default;

bool Manasy::init()
{
    if (!eng::Layer::init()) return false;
    // 1. Window-sized, on its dimmer.
    setContentSize(qz_vsSize());
    addChild(EmptyMenu::create(), -1);

    // 2. Developer setting of qz.ini: the masonry to enter the page with (absent or 0: none).
    PageData* d = PageData::getInstance();
    if (const int forced = qz_iniInt(kForceMasonryKey); forced > 0) d->masonry = forced;

    // 3. Today's state.
    const bool allowed = canSign(LifeGold::now());
    // allowed and count are taken once, so all seven tiles are built from the same state.
    const int count = d->signCount;

    // 4. Panel and close.
    panel = eng::Layer::create();
    addChild(panel, 1);
    QZSprite* back = QZSprite::create(kPanelImage);
    // addDay finds the panel picture again by this tag, to place the tiles relative to it.
    back->setTag(0);
    panel->addChild(back, 1);
    closeMenu = QZMenu::createWithImage(kCloseImage, "", "");
    qz_gatePositionRelateTo(kPanelImage, back, kCloseImage, closeMenu);
    __vesk__::menu_action(closeMenu, 6);
    panel->addChild(closeMenu, 2);
    closeMenu->setMenuCallback([this](eng::Ref*) { pressClose(); });
    closeOnBack(this, [this] { pressClose(); });

    // 5. The days.
    for (int j = 0; j < dayCount; ++j) addDay(j, count, allowed);

    // 6. The invitation under the panel.
    QZLabel* text = QZLabel::createWithBMFont("fonts/e-64.fnt", "Play the game to get the masonry!");
    text->setAnchorPoint({0.5f, 1.0f});
    const eng::Rect box = back->getBoundingBox();
    // With the anchor at the label's top edge, 0.55 of the height below the centre leaves a gap of
    // 5% of the panel: at a height of 400 the text starts 20 below the bottom edge.
    text->setPosition(box.midX(), box.midY() - 0.55f * box.size.height);
    const float width = text->getContentSize().width;
    // Only shrinks, to leave 10 units free on each side: in a window 640 wide, a text of 700 gets
    // 620 / 700, about 0.89. The width test avoids a division by zero.
    if (width > 0) text->setScale(std::min(1.0f, (qz_vsWidth() - 20.0f) / width));
    panel->addChild(text, 100);
    text->runAction(PageFx::shuffledTint(0.6f, true));

    PageFx::slideIn(panel);
    return true;
}

void Manasy::addDay(int j, int count, bool allowed)
{
    const bool repeated = j == dayCount - 1 && count >= dayCount;
    const bool signedDay = !repeated && j < count;
    const bool today = !repeated && j == count;
    // Picture numbers start at 3, so tile 0 uses p28-03 and tile 6 uses p28-09; the "-01" variant
    // is for days not yet open.
    const std::string image = repeated ? std::string(kRepeatImage)
                                       : qz_format(signedDay || (today && allowed) ? "p28-%02d.png1" : "p28-%02d-01.png1", j + 3);
    const bool button = (repeated || today) && allowed;
    const bool known = repeated || signedDay || button;  // the reward is shown, not "??"
    const int reward = repeated ? rewards[dayCount - 1] : rewards[size_t(j)];
    // Tiles enter one after another, from 0.3 s for tile 0 to 1.5 s for tile 6; the repeated tile
    // keeps that last slot.
    const float delay = repeated ? 1.5f : 0.3f + 0.2f * float(j);

    eng::Node* back = panel->getChildByTag(0);
    eng::Node* tile = nullptr;
    if (button) {
        QZMenu* menu = QZMenu::createWithImage(image, "", "");
        qz_gatePositionRelateTo(kPanelImage, back, image, menu);
        MNLabel* label = MNLabel::createWithBMFont("fonts/e-32.fnt", reward);
        label->setMenu(menu);
        label->modifyByINI(kRewardKey);
        menu->setMenuCallback([this, menu](eng::Ref*) { pressSign(menu); });
        todayMenu = menu;
        todayIndex = j;
        tile = menu;
    } else {
        QZSprite* sprite = QZSprite::create(image);
        qz_gatePositionRelateTo(kPanelImage, back, image, sprite);
        NumLabel* label = known ? NumLabel::createWithBMFont("fonts/e-32.fnt", reward)
                                : NumLabel::createWithBMFont("fonts/e-32.fnt", "??");
        const eng::Size size = sprite->getContentSize();
        label->setPosition(size.width * 0.5f, size.height * 0.5f);
        label->modifyByINI(kRewardKey);
        if (!known) label->setColor(kGrey);
        sprite->addChild(label, 1);
        if (known) addCheck(sprite);
        tile = sprite;
    }
    panel->addChild(tile, 2, dayTagBase + j);
    PageFx::entry(tile, PageFx::fadeIn | PageFx::shrinkIn, delay);
}

void Manasy::pressSign(QZMenu* button)
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    // The rules decide at the press: another page may have signed since this one was built.
    const int paid = signIn(LifeGold::now());
    // Disabled even when nothing was paid: the day is then already signed elsewhere, and this
    // button has nothing left to give.
    button->setEnabled(false);
    if (paid == 0) return;
    // The mark goes on the node for the disabled state, which the button has just entered;
    // addCheck ignores a null node.
    addCheck(button->getDisabledNode());
    if (QZParticle* burst = QZParticle::create("parts/signgets.plist")) {
        burst->setAutoRemoveOnFinish(true);
        // The burst becomes a sibling of the button on the panel, so the button's position can be
        // used without conversion.
        burst->setPosition(button->getPosition());
        panel->addChild(burst, button->getLocalZOrder() + 1);
    }
}

void Manasy::pressClose()
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    m_closing = true;
    // Ends any movement still running on the panel, which would otherwise compete with the MoveTo
    // below.
    panel->stopAllActions();
    panel->runAction(eng::Sequence::create(eng::MoveTo::create(PageFx::slideSeconds, eng::Vec2(0.0f, PageFx::slideDistance)),
                                           __vesk__::hSNode::remover_func(this)));
}
