// PageLife: building the life refill page, its countdown check, the refill and the closing.
#include "meta/PageLife.h"

#include "meta/MetaPages.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/Manasy.h"
#include "meta/shared/PageFx.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>

namespace {

// Sells a full refill of lives for masonry while showing the countdown to the next life. init
// builds the panel and starts a periodic call of upLife, which brings the lives up to date,
// rewrites price, masonry and time, and closes the page once lives are full. pressRefill only
// changes the saved data; the next upLife sees the full lives and does the closing. Both ways of
// closing meet in close, which sets m_closing so that later presses and checks do nothing.
const char* const kPanelImage = "p18-01.png1";
const char* const kHeartImage = "p18-02.png1";
const char* const kFont = "fonts/e-32.fnt";
// Split before "fnt" so that the f is not read as another digit of the hex escape.
const char* const kMasonryKey = "Life\xD7\xEA\xCA\xAF" "fnt";  // Life钻石fnt
const char* const kPriceKey = "Life\xCA\xFD\xC1\xBF" "fnt";    // Life数量fnt
const char* const kTimeKey = "Life\xCA\xB1\xBC\xE4" "fnt";     // Life时间fnt
const eng::Color3B kShort(255, 64, 64);
const eng::Color3B kEnough(0, 255, 0);
constexpr float kFullCloseSeconds = 0.5f;

} // namespace

// Each life still held takes 11 off the full price of 88: 0 lives cost 88, 3 lives cost 55. The
// outer max keeps the price from going below zero.
int PageLife::refillPrice(int lives) { return std::max(0, 88 - 11 * std::clamp(lives, 0, PageDataBlob::maxLives)); }

PageLife* PageLife::create()
{
    auto* page = new PageLife();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

PageLife::~PageLife() = default;

bool PageLife::init()
{
    if (!eng::Layer::init()) return false;
    // 1. Dimmer and panel layer.
    addChild(EmptyMenu::create(), -1);
    panel = eng::Layer::create();
    addChild(panel, panelZ);

    // 2. Panel and the beating heart (a picture, shown through a button without press effect).
    QZSprite* back = QZSprite::create(kPanelImage);
    panel->addChild(back, 1);
    QZSprite* heart = QZSprite::create(kHeartImage);
    qz_gatePositionRelateTo(kPanelImage, back, kHeartImage, heart);
    panel->addChild(heart, 9);
    PageFx::entry(heart, PageFx::fadeIn | PageFx::shrinkIn, 0.3f);
    // The first beat waits until 0.7 s, later than the 0.3 s delay of the entry effect, as both
    // change the heart's scale.
    heart->runAction(eng::Sequence::create(eng::DelayTime::create(0.7f),
                                           eng::CallFuncN::create([this](eng::Node* n) { beat(n); })));

    const PageData* d = PageData::getInstance();
    // 3. Masonry at hand; it opens the daily sign-in over this page.
    masonryMenu = QZMenu::createWithImage("p17-02.png1", "", "");
    panel->addChild(masonryMenu, 10);
    masonryMenu->setMenuCallback([this](eng::Ref*) { pressMasonry(); });
    masonryLabel = MNLabel::createWithBMFont(kFont, d->masonry);
    masonryLabel->setMenu(masonryMenu);
    masonryLabel->modifyByINI(kMasonryKey);
    PageFx::entry(masonryMenu, PageFx::idleAfter | PageFx::fromAbove, 0.5f);

    // 4. Close.
    closeMenu = QZMenu::createWithImage("p17-01.png1", "", "");
    panel->addChild(closeMenu, 12);
    closeMenu->setMenuCallback([this](eng::Ref*) { pressClose(); });
    closeOnBack(this, [this] { pressClose(); });
    PageFx::entry(closeMenu, PageFx::idleAfter | PageFx::fadeIn | PageFx::shrinkIn, 0.5f);

    // 5. Refill, with its price.
    refillMenu = QZMenu::createWithImage("p18-03.png1", "", "");
    panel->addChild(refillMenu, 12);
    refillMenu->setMenuCallback([this](eng::Ref*) { pressRefill(); });
    priceLabel = MNLabel::createWithBMFont(kFont, "88");
    priceLabel->setMenu(refillMenu);
    priceLabel->modifyByINI(kPriceKey);
    PageFx::entry(refillMenu, PageFx::idleAfter | PageFx::fromLeft, 0.5f);

    // 6. Countdown plate and its time.
    QZSprite* plate = QZSprite::create("p18-04.png1");
    panel->addChild(plate, 11);
    PageFx::entry(plate, PageFx::fromRight, 0.3f);
    timeLabel = QZLabel::createWithBMFont(kFont, "88:88");
    timeLabel->setPosition(plate->getPosition());
    timeLabel->modifyByINI(kTimeKey);
    panel->addChild(timeLabel, 12);
    PageFx::entry(timeLabel, PageFx::popIn, 0.6f);

    // 7. The check, bound to the price label.
    __vesk__::hSNode::auto_func(priceLabel, [this] {
        // True for one frame value in sixteen (5, 21, 37 and so on), so the lives and labels are
        // not worked out again on every frame.
        if ((__vesk__::hTimer::getInstance()->frame & 15u) == 5u) upLife();
    }, updateTag);
    // Runs once right away, so the placeholder price of 88 gives way to the real one without
    // waiting for the first matching frame.
    upLife();

    // 8. In from above.
    PageFx::slideIn(panel);
    return true;
}

// Scale 1.1, 1, 1.2, 1 (0.5 s each), a rest of 3 to 5 s, again.
void PageLife::beat(eng::Node* heart)
{
    // The random part spreads the rest between 3 and 5 s, so the beat does not fall into a fixed
    // rhythm.
    const float rest = 3.0f + 2.0f * qz_randFloat(0.0f, 1.0f);
    // The last step calls beat again, so each round draws a new rest; a repeated action would keep
    // the first one.
    heart->runAction(eng::Sequence::create(
        eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f), eng::ScaleTo::create(0.5f, 1.2f),
        eng::ScaleTo::create(0.5f, 1.0f), eng::DelayTime::create(rest),
        eng::CallFuncN::create([this](eng::Node* n) { beat(n); })));
}

void PageLife::upLife()
{
    if (m_closing) return;
    // Lives first: the price of a life that came back since the last check is the lower one.
    const int s = LifeGold::upLiveByTime();
    const PageData* d = PageData::getInstance();
    const int price = refillPrice(d->lives);
    priceLabel->setNumber(price);
    priceLabel->setColor(d->masonry < price ? kShort : kEnough);
    masonryLabel->setNumber(d->masonry);
    // Zero seconds means there is no countdown to show, and the plate goes back to its
    // placeholder.
    timeLabel->setString(s == 0 ? "88:88" : LifeGold::timeText(s));
    // Reached both after a paid refill and when the last missing life comes back by time.
    if (d->lives >= d->livesMax) {
        refillMenu->setEnabled(false);
        close(kFullCloseSeconds);
    }
}

void PageLife::pressRefill()
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    PageData* d = PageData::getInstance();
    LifeGold::upLiveByTime();  // the price of the lives as they are now
    // The update above may have filled the last life; leaving here keeps the player from paying
    // for nothing, and the next upLife closes the page.
    if (d->lives >= d->livesMax) return;
    const int price = refillPrice(d->lives);
    // On failure the page stays open and only a floating text tells the player why.
    if (!d->spendMasonry(price)) {
        eng::Node* parent = getParent();
        if (!parent) return;
        // The text is added to the page's parent, so the button's position goes from its own
        // parent's space to world space and from there into that of the page's parent.
        const eng::Vec2 button = parent->convertToNodeSpace(
            refillMenu->getParent()->convertToWorldSpace(refillMenu->getPosition()));
        const float width = parent->getContentSize().width;
        // A parent without a width has no middle of its own, so the window's centre is converted
        // instead.
        const float x = width > 0 ? width * 0.5f : parent->convertToNodeSpace(qz_vsAt(0.5f, 0.5f)).x;
        PageFx::floatText(parent, noMasonryTag, "No more masonry!", x,
                          button.y - refillMenu->getContentSize().height);
        return;
    }
    d->lives = d->livesMax;
    // Full lives leave nothing to wait for, so the time is cleared together with the refill,
    // before the save writes both.
    d->lifeTime = 0;
    d->save();
    refillMenu->setEnabled(false);
}

void PageLife::pressClose()
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    close(PageFx::slideSeconds);
}

void PageLife::pressMasonry()
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    // Opened as a child of this page, which goes on checking below it; masonry earned there shows
    // up at the next upLife.
    Manasy::showthis(this);
}

void PageLife::close(float seconds)
{
    // Set first, so that neither a press nor a check can start a second closing while the panel
    // slides.
    m_closing = true;
    // Must use the same node and tag that init registered the check with.
    __vesk__::hSNode::free_func(priceLabel, int(updateTag));
    panel->stopAllActions();
    panel->runAction(eng::Sequence::create(eng::MoveTo::create(seconds, eng::Vec2(0.0f, PageFx::slideDistance)),
                                           __vesk__::hSNode::remover_func(this)));
    if (m_onClose) {
        CloseFunc f = m_onClose;  // the callback may set another
        // Runs the copy, because assigning to m_onClose during the call would destroy the function
        // being executed. The page is still there at this point; its removal waits for the end of
        // the slide.
        f(this);
    }
}
