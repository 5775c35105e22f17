// PageReady: building the level start dialog, the booster slots, their introduction, the buy
// dialog for gold, and the way into play.
#include "meta/PageReady.h"

#include "board/nodefile.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/LayerColor.h"
#include "flow/LevelFlow.h"
#include "meta/PageGold.h"
#include "meta/PageLife.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/NumLabel.h"
#include "meta/shared/PageData.h"
#include "meta/shared/PageFx.h"
#include "meta/shared/sceneTip.h"
#include "play/nodemove.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/AutoAction.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <cstdio>
#include <string>

using __vesk__::hSNode;

namespace {

// Opens the level start dialog, or the life page when no lives are left, and gathers the player's
// choices before the play scene replaces the map. init resets next_leve and next_prop, the booster
// slots and the purchase then fill next_prop, and pressPlay saves PageData and changes the scene.
// Nearly everything visible hangs on one sliding node, while stock and introduction progress are
// changed directly in PageData. Once starting is set, by play or by close, the callbacks of the
// dialog do nothing more.
constexpr const char* kPanel = "p2-02.png1";
constexpr const char* kFont32 = "fonts/e-32.fnt";
// The literals are split before "fnt" because a hex escape takes in every hex digit that follows
// it, and f is one; joined together, the last byte would come out wrong.
const char* const kLevelKey = "Ready\xB5\xC8\xBC\xB6" "fnt";                    // Ready等级fnt
const char* const kCountKey = "Ready\xB5\xC0\xBE\xDF\xCA\xFD\xC1\xBF" "fnt";     // Ready道具数量fnt
const char* const kGoldKey = "Ready\xB5\xC0\xBE\xDF\xBD\xF0\xB1\xD2" "fnt";      // Ready道具金币fnt
const char* const kBuyKey = "Ready\xB5\xC0\xBE\xDF\xB9\xBA\xC2\xF2" "fnt";       // Ready道具购买fnt

// The pattern must hold exactly one integer conversion. Names longer than 47 characters would be
// cut off; "p3-%02d-02.png1" with 3 gives "p3-03-02.png1".
std::string nameOf(const char* pattern, int n) {
    char s[48];
    std::snprintf(s, sizeof s, pattern, n);
    return s;
}

} // namespace

// The numbers are 0-based, so booster 1 first appears on the level shown as 8. An unknown k gets a
// value above any level and is therefore never offered.
int PageReady::firstOffered(int k) {
    static const int first[3] = {27, 7, 18};
    return (k >= 0 && k < 3) ? first[k] : 1 << 30;
}

// Null does not only mean failure: with no lives left the life page is put on the map and null is
// returned. Lives are only checked here, not taken.
PageReady* PageReady::open(eng::Node* map, int lv) {
    lv = std::clamp(lv, 0, nodefile::levelCount - 1);
    if (PageData::getInstance()->lives <= 0) {
        if (PageLife* page = PageLife::create()) map->addChild(page, pageZ);
        return nullptr;
    }
    PageReady* d = create(lv);
    if (d) map->addChild(d, dialogZ);
    return d;
}

// The level is clamped here again for callers that do not come through open, because init uses it
// as an index into the stars and the level records without a check.
PageReady* PageReady::create(int lv) {
    auto* d = new PageReady(std::clamp(lv, 0, nodefile::levelCount - 1));
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

PageReady::~PageReady() = default;

bool PageReady::init() {
    if (!eng::Layer::init()) return false;
    // Choices made in an earlier dialog must not carry over, so the boosters are cleared before
    // any slot can set them.
    next_leve = level;
    std::fill(std::begin(next_prop), std::end(next_prop), uint8_t{0});

    dimmer = EmptyMenu::create({0, 0, 0, 196});
    dimmer->setAnchorPoint({0.0f, 0.0f});
    // The dimmer is a child of the dialog and not of the sliding node, so the darkening stays in
    // place while the rest moves in or out.
    addChild(dimmer, -1);
    layer = eng::Node::create();
    layer->setContentSize(getContentSize());
    addChild(layer, 0);

    QZSprite* panel = QZSprite::create(kPanel);
    layer->addChild(panel, -10);
    closeButton = QZMenu::createWithImage("p2-01.png1");
    qz_gatePositionRelateTo(kPanel, panel, "p2-01.png1", closeButton);
    closeButton->setMenuCallback([this](eng::Ref*) { pressClose(); });
    layer->addChild(closeButton, 2);
    PageFx::entry(closeButton, 0xC20, 0.5f);

    QZLabel* number = QZLabel::createWithBMFont("fonts/e-64.fnt", std::to_string(level + 1));
    // Anchored at its left edge, the number grows to the right and starts at the same place
    // whether it has one digit or three.
    number->setAnchorPoint({0.0f, 0.5f});
    number->setPosition(__vesk__::ccp_by_ccs(panel, 0.5f, 0.9f));
    number->modifyByINI(kLevelKey);
    panel->addChild(number, 1);

    QZSprite* bar = QZSprite::create("p2-03.png1");
    qz_gatePositionRelateTo(kPanel, panel, "p2-03.png1", bar);
    layer->addChild(bar, 5);
    // Earned stars use pictures p2-04 to p2-06, each placed against the bar: two stars add p2-04
    // and p2-05 at depths 6 and 7. The clamp keeps a bad record from naming other pictures.
    const int stars = std::clamp(PageData::getInstance()->bestStars[level], 0, 3);
    for (int i = 1; i <= stars; ++i) {
        const std::string name = nameOf("p2-%02d.png1", i + 3);
        QZSprite* star = QZSprite::create(name);
        qz_gatePositionRelateTo("p2-03.png1", bar, name, star);
        layer->addChild(star, 5 + i);
    }

    const nodegame& rec = nodefile::getInstance()[level];
    // Records with an id up to 6 get a simpler plate and no boosters. goalPlate is set only in the
    // other branch, the same one after which buildBoosters runs.
    if (rec.leveId <= 6) {
        QZSprite* plate = QZSprite::create("p2-08.png1");
        qz_gatePositionRelateTo(kPanel, panel, "p2-08.png1", plate);
        layer->addChild(plate, 5);
        PageFx::entry(plate, 0x10, 0.5f);
        playButton = QZMenu::createWithImage("p2-07.png1");
        qz_gatePositionRelateTo(kPanel, panel, "p2-07.png1", playButton);
    } else {
        // One plate is shown even when a level has several goals: the key wins over the ice, and
        // the general plate is used when neither is set.
        const char* plateName = rec.tagOpen[tags::key] ? "p2-12.png1" : rec.tagOpen[tags::ice] ? "p2-11.png1" : "p2-10.png1";
        QZSprite* plate = QZSprite::create(plateName);
        qz_gatePositionRelateTo(kPanel, panel, plateName, plate);
        layer->addChild(plate, 5);
        PageFx::entry(plate, 0x10, 0.5f);
        goalPlate = plate;
        playButton = QZMenu::createWithImage("p2-09.png1");
        // This button has a picture of its own but takes the place recorded for p2-07, so play
        // stands at the same spot on both kinds of level.
        qz_gatePositionRelateTo(kPanel, panel, "p2-07.png1", playButton);
        __vesk__::menu_action(playButton, 6);
    }
    playButton->setMenuCallback([this](eng::Ref*) { pressPlay(); });
    layer->addChild(playButton, 6);
    PageFx::entry(playButton, 0x801, 0.5f);
    if (rec.leveId > 6) buildBoosters(panel);

    // The slide moves the node with everything on it, so it comes after all the parts have been
    // added and measured.
    PageFx::slideIn(layer);
    // Every element home; the idle wobbles begin half a second later at the earliest.
    LevelFlow::reportSettled(layer, 1.2f, "dialog");
    return true;
}

// Each booster is three buttons stacked on one spot, of which one shows at a time: buy when the
// stock is empty, otherwise the slot, or its selected look after a press. The play button and the
// goals' plate must exist already, since the height is taken from them.
void PageReady::buildBoosters(eng::Node* panel) {
    PageData* d = PageData::getInstance();
    // Halfway between the play button and the goals' plate (the stars' bar above the plate is no
    // measure: slots placed by it covered the plate's lower edge).
    const float slotY = [&] {
        const eng::Rect play = playButton->getBoundingBox();
        const float top = play.origin.y + play.size.height;
        const float bottom = goalPlate ? goalPlate->getBoundingBox().origin.y : top + 160.0f;
        // With the button's top at 400 and the plate's lower edge at 560, the slots stand at 480.
        // Without a plate the assumed gap of 160 puts them 80 above the button.
        return (top + bottom) / 2;
    }();
    int order = 0;
    // This is the order in which the boosters become available (levels 7, 18 and 27), not the
    // order of their numbers. It also decides which one is introduced first.
    for (int k : {1, 2, 0}) {
        if (level < firstOffered(k)) continue;
        Slot& s = slots[size_t(k)];
        s.k = k;
        const std::string slotName = nameOf("p3-%02d-02.png1", k + 2);
        s.slot = QZMenu::createWithImage(slotName);
        // Only the height is set; x stays as the picture was created. The selected and buy buttons
        // copy this position, so it has to be final before they are made.
        s.slot->setPositionY(slotY);
        s.slot->setEffectEnable(false);
        layer->addChild(s.slot, 17);
        s.selected = QZMenu::createWithImage(nameOf("p3-%02d-03.png1", k + 2));
        s.selected->setPosition(s.slot->getPosition());
        s.selected->setVisible(false);
        if (eng::Node* look = s.selected->getNormalNode()) {
            QZSprite* pic = QZSprite::create(nameOf("p3-%02d-04.png1", k + 2));
            pic->setPosition(__vesk__::ccp_by_ccs(look, 0.5f));
            look->addChild(pic, 1);
        }
        layer->addChild(s.selected, 19);
        bool gift = false;
        // A zero word marks a booster not met before: it is given a stock of 3 and the word
        // becomes 1, so the gift comes once. While the count is 1 to 3, an empty stock is topped
        // up to 1, so that the introduction has something to select. Both must happen before the
        // label and the empty test read the stock.
        if (d->preIntro[k] == 0) {
            d->preIntro[k] = 1;
            d->preProps[k] = 3;
            gift = true;
        } else if ((d->preIntro[k] & PageDataBlob::introCountMask) >= 1 && (d->preIntro[k] & PageDataBlob::introCountMask) <= 3) {
            d->preProps[k] = std::max(d->preProps[k], 1);
        }
        s.count = MNLabel::createWithBMFont(kFont32, d->preProps[k]);
        s.count->setMenu(s.slot);
        s.count->modifyByINI(kCountKey);
        s.buy = QZMenu::createWithImage(nameOf("p3-%02d-01.png1", k + 2));
        s.buy->setPosition(s.slot->getPosition());
        s.buy->setMenuCallback([this, k](eng::Ref*) {
            if (!starting && hSNode::lock(true)) openBuy(k);
        });
        layer->addChild(s.buy, 16);
        const bool empty = d->preProps[k] < 1;
        s.buy->setVisible(empty);
        s.slot->setVisible(!empty);
        s.slot->setMenuCallback([this, k](eng::Ref*) {
            if (!starting && hSNode::lock(false)) toggle(k, true);
        });
        s.selected->setMenuCallback([this, k](eng::Ref*) {
            if (!starting && hSNode::lock(false)) toggle(k, false);
        });
        const unsigned flags[3] = {2, 0x10, 4};
        // Indexed by order, which counts only the slots really built, so the first slot shown gets
        // the first entrance whichever booster it is.
        const float delays[3] = {0.45f, 0.35f, 0.45f};
        if (gift) {
            QZSprite* badge = QZSprite::create("p4-03-01.png1");
            layer->addChild(badge, 19);
            PageFx::entry(badge, 0x10, 0.35f);
            // The badge stays for 1.7 s and drops away in 0.3 s. Those 2 s match both the lock
            // time below and the delay of the introduction that follows a gift.
            badge->runAction(eng::Sequence::create(eng::DelayTime::create(1.7f), eng::MoveBy::create(0.3f, {0.0f, -720.0f}),
                                                   eng::RemoveSelf::create()));
            PageFx::entry(empty ? s.buy : s.slot, 0x420, 0.75f);
            hSNode::raiseLockTime(2.0f);
        } else {
            PageFx::entry(empty ? s.buy : s.slot, flags[order], delays[order]);
        }
        hSNode::raiseLockTime(0.5f);
        const int word = d->preIntro[k] & PageDataBlob::introCountMask;
        // At most one booster is introduced per dialog, because m_introduced keeps its value after
        // the introduction closes. Each press on the introduced copy raises the count, so after
        // three such presses the word is 4 and the booster is no longer introduced.
        if (m_introduced < 0 && word >= 1 && word <= 3 && !empty) introduce(k, gift ? 2.0f : 0.5f);
        ++order;
    }
    (void)panel;
}

// The slot is not lifted out of the dialog; a copy with the same picture and count is laid at the
// same place above a dark layer. Its depth of 26 puts it over the slots and the buy dialog.
void PageReady::introduce(int k, float delay) {
    m_introduced = k;
    Slot& s = slots[size_t(k)];
    auto* dark = eng::LayerColor::create({0, 0, 0, 128});
    EmptyMenu* swallow = EmptyMenu::create({0, 0, 0, 0});
    dark->addChild(swallow, -1);
    introLayer = dark;
    // The layer is built at once but stays hidden for the delay, so it does not cover the gift
    // badge or the slots while they move in.
    introLayer->setVisible(false);
    layer->addChild(introLayer, 26);
    introLayer->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create()));
    introCopy = QZMenu::createWithImage(nameOf("p3-%02d-02.png1", k + 2));
    introCopy->setPosition(s.slot->getPosition());
    MNLabel* count = MNLabel::createWithBMFont(kFont32, PageData::getInstance()->preProps[k]);
    count->setMenu(introCopy);
    count->modifyByINI(kCountKey);
    introCopy->setMenuCallback([this, k](eng::Ref*) {
        if (starting || !hSNode::lock(false)) return;
        // The copy acts on the real slot, so the selection is already in place when the dark layer
        // goes.
        toggle(k, true);
        PageData::getInstance()->preIntro[k] += 1;
        introLayer->removeFromParentAndCleanup(true);
        introLayer = nullptr;
        introCopy = nullptr;
    });
    introLayer->addChild(introCopy, 1);
    QZSprite* hand = QZSprite::create("hint.png");
    hand->setScale(0.4f);
    hand->setAnchorPoint({0.3f, 0.7f});
    hand->setPosition(s.slot->getPosition());
    hand->setVisible(false);
    introLayer->addChild(hand, 2);
    hand->runAction(eng::Sequence::create(
        eng::DelayTime::create(delay + 0.3f), eng::Show::create(),
        eng::RepeatForever::create(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.5f), eng::ScaleTo::create(0.5f, 0.4f)))));
    const std::string bannerName = nameOf("p4-%02d-01.png1", k + 4);
    QZSprite* banner = QZSprite::create(bannerName);
    // The target is read before the banner is moved off the top of the screen. It lies a fifth of
    // the banner's height above the picture's own place, 60 units for a height of 300.
    const eng::Vec2 home = banner->getPosition() + eng::Vec2{0.0f, 0.2f * banner->getContentSize().height};
    banner->setPosition(qz_vsAt(0.5f, 1.2f));
    banner->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(0.3f, home)));
    introLayer->addChild(banner, 16);
}

// Selecting only swaps the two looks and notes 1 or 0 in next_prop; the stock is not reduced here.
// A slot whose k is still negative was not offered on this level and is left alone.
void PageReady::toggle(int k, bool select) {
    Slot& s = slots[size_t(k)];
    if (s.k < 0) return;
    hSNode::playMenuEffect();
    s.slot->setVisible(!select);
    s.selected->setVisible(select);
    next_prop[k] = select ? 1 : 0;
}

// An existing buy layer is emptied and filled again instead of being added twice. The panel is
// placed against the buy button of the chosen booster, so that slot must have been built.
void PageReady::openBuy(int k) {
    Slot& s = slots[size_t(k)];
    dimmer->setVisible(true);
    const bool reuse = buyLayer != nullptr;
    if (!buyLayer) {
        buyLayer = eng::Node::create();
        layer->addChild(buyLayer, 22, buyLayerTag);
    }
    buyLayer->removeAllChildren();
    buyLayer->setVisible(true);
    const std::string panelName = nameOf("p4-%02d.png1", k + 4);
    QZSprite* panel = QZSprite::create(panelName);
    qz_gatePositionRelateTo(nameOf("p3-%02d-01.png1", k + 2), s.buy, panelName, panel);
    buyLayer->addChild(panel, -10);
    buyLayer->addChild(EmptyMenu::create({0, 0, 0, 0}), -11);
    QZMenu* closeB = QZMenu::createWithImage("p4-01.png1");
    qz_gatePositionRelateTo(panelName, panel, "p4-01.png1", closeB);
    closeB->setMenuCallback([this](eng::Ref*) {
        if (starting || !hSNode::lock(true)) return;
        buyLayer->removeFromParentAndCleanup(true);
        buyLayer = nullptr;
        buyButton = buyGoldButton = nullptr;
    });
    buyLayer->addChild(closeB, 10);
    // The shop goes on the dialog's parent, at the same depth as the life page, and the buy dialog
    // hides meanwhile. When the shop closes it is shown again, but only if the layer still exists.
    auto openShop = [this] {
        buyLayer->setVisible(false);
        if (PageGold* shop = PageGold::create()) {
            shop->setCloseFunc([this](PageGold*) {
                if (buyLayer) buyLayer->setVisible(true);
            });
            if (getParent()) getParent()->addChild(shop, pageZ);
        }
    };
    buyGoldButton = QZMenu::createWithImage("p4-02.png1");
    qz_gatePositionRelateTo(panelName, panel, "p4-02.png1", buyGoldButton);
    NumLabel* gold = NumLabel::createWithBMFont(kFont32, PageData::getInstance()->gold);
    gold->setPosition(__vesk__::ccp_by_ccs(buyGoldButton, 0.5f));
    gold->modifyByINI(kGoldKey);
    buyGoldButton->addChild(gold, 1);
    // The label reads the gold again every half second, so gold bought in the shop appears without
    // the shop having to know about this label.
    gold->schedule([gold](float) { gold->setNumber(PageData::getInstance()->gold); }, 0.5f, "gold");
    buyGoldButton->setMenuCallback([this, openShop](eng::Ref*) {
        if (!starting && hSNode::lock(true)) openShop();
    });
    buyLayer->addChild(buyGoldButton, 10);
    buyButton = QZMenu::createWithImage("p4-03.png1");
    qz_gatePositionRelateTo(panelName, panel, "p4-03.png1", buyButton);
    QZLabel* price = QZLabel::createWithBMFont(kFont32, std::to_string(goldPrice));
    price->setPosition(__vesk__::ccp_by_ccs(buyButton, 0.5f));
    price->modifyByINI(kBuyKey);
    buyButton->addChild(price, 1);
    buyButton->setMenuCallback([this, k, openShop](eng::Ref*) {
        if (starting || !hSNode::lock(true)) return;
        // Having exactly the price is enough. With less, the press leads to the shop and nothing
        // is bought.
        if (PageData::getInstance()->gold < goldPrice) {
            openShop();
            return;
        }
        buy(k);
    });
    buyLayer->addChild(buyButton, 10);
    // A refilled layer is already on the screen, so its buttons start their motion directly; a new
    // one brings them in one after the other.
    if (reuse) {
        for (QZMenu* b : {buyGoldButton, buyButton, closeB}) __vesk__::menu_action(b, 6);
    } else {
        PageFx::entry(buyGoldButton, 0x808, 0.4f);
        PageFx::entry(buyButton, 0x802, 0.45f);
        PageFx::entry(closeB, 0x820, 0.5f);
    }
}

void PageReady::buy(int k) {
    PageData* d = PageData::getInstance();
    // The payment comes first: if it is refused, stock, selection and dialog all stay as they
    // were.
    if (!d->spendGold(goldPrice)) return;
    // The three pieces are added to what is there, unlike the first gift, which sets the stock to
    // 3.
    d->preProps[k] += 3;
    Slot& s = slots[size_t(k)];
    if (buyLayer) buyLayer->removeFromParentAndCleanup(true);
    buyLayer = nullptr;
    buyButton = buyGoldButton = nullptr;
    s.count->setNumber(d->preProps[k]);
    s.buy->setVisible(false);
    s.slot->setVisible(false);
    s.selected->setVisible(true);
    // A bought booster is selected straight away, so the slot goes from buy to selected without a
    // further press. The save comes last and so covers both the gold spent and the new stock.
    next_prop[k] = 1;
    d->save();
}

void PageReady::pressPlay() {
    if (starting || !hSNode::lock(true)) return;
    starting = true;
    // The bit is set only if the introduced booster is still selected when play is pressed. The OR
    // leaves the introduction count in the low bits as it is.
    if (m_introduced >= 0 && next_prop[m_introduced]) PageData::getInstance()->preIntro[m_introduced] |= PageDataBlob::introHintBit;
    // This save also stores the gifts and introduction counts that were changed while the dialog
    // was built and used.
    PageData::getInstance()->save();
    nodemove::prefetchPictures();  // decoded while the tip shows
    qz_sceneReplace(sceneTip::createScene(&nodemove::createScene, 1.5f), true);
}

void PageReady::pressClose() {
    if (starting || !hSNode::lock(true)) return;
    hSNode::raiseLockTime(0.5f);
    starting = true;  // nothing else on the dialog acts any more
    // A slide still running on the node would pull against the one that follows, so it is stopped
    // first.
    layer->stopAllActions();
    // The whole dialog is removed only after the 0.3 s slide, and the lock time of 0.5 s reaches
    // past that moment.
    layer->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, {0.0f, PageFx::slideDistance}),
                                           hSNode::remover_func(this)));
}
