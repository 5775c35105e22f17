// PageGold: building the shop page, buying a pack and closing.
#include "meta/PageGold.h"

#include "meta/MetaPages.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/shared/PageFx.h"
#include "meta/ShopGold.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"

#include <cstring>

namespace {

const char* const kPanelImage = "p19-01.png1";
const char* const kPlateImage = "p19-02.png1";
const char* const kCloseImage = "p2-01.png1";
const char* const kForceGoldKey = "\xBD\xF8\xC8\xEB\xC9\xCC\xB5\xEA\xC7\xBF\xD6\xC6\xBD\xF0\xB1\xD2";  // 进入商店强制金币
const char* const kAmountKey = "Shop\xB0\xDA\xCC\xAF" "fnt";  // Shop摆摊fnt
const char* const kPriceKey = "Shop\xBC\xDB\xB8\xF1" "fnt";   // Shop价格fnt
constexpr float kRemoveAfter = 0.5f;

// What a pack's button says while the store has told no price (none reached this device yet, or
// a store that sells nothing): a blank button would not say it buys anything.
const char* const kNoPriceText = "BUY";

// The price slot as text for a label: at most 63 bytes, UTF-8 from the store, GBK for the label.
std::string priceLabelText(int pack)
{
    const char* slot = PageData::getInstance()->priceText[pack];
    const size_t n = strnlen(slot, PageDataBlob::priceSlotSize - 1);
    if (n == 0) return kNoPriceText;
    return qz_utf8ToGbk(std::string(slot, n));
}

} // namespace

PageGold* PageGold::create()
{
    auto* page = new PageGold();
    if (!page->init()) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

PageGold::~PageGold() = default;

bool PageGold::init()
{
    if (!eng::Layer::init()) return false;
    PageData* d = PageData::getInstance();

    // 1. Developer setting of qz.ini: the gold to enter the shop with (absent or 0: none).
    if (const int forced = qz_iniInt(kForceGoldKey); forced > 0) d->gold = forced;

    // 2. The dimmer.
    addChild(EmptyMenu::create(), -1);

    // 3. Prices; a store that answers inside the call already fills the slots read below.
    qz_iapGetInfo(ShopGold::productIds(), ShopGold::getInstance());

    // 4. Panel and gold plate.
    panel = eng::Layer::create();
    addChild(panel, panelZ);
    QZSprite* back = QZSprite::create(kPanelImage);
    panel->addChild(back, 1);
    QZSprite* plate = QZSprite::create(kPlateImage);
    qz_gatePositionRelateTo(kPanelImage, back, kPlateImage, plate);
    panel->addChild(plate, 1);
    PageFx::entry(plate, PageFx::fromLeft, 0.5f);

    // 5. The packs.
    for (int i = 0; i < ShopGold::packCount; ++i) {
        const std::string image = qz_format("p19-%02d.png1", i + 3);
        QZMenu* button = QZMenu::createWithImage(image, "", "");
        qz_gatePositionRelateTo(kPanelImage, back, image, button);
        panel->addChild(button, 10, packTagBase + i);
        button->setMenuCallback([this, i](eng::Ref*) { pressPack(i); });
        packs[size_t(i)] = button;

        NumLabel* amount = NumLabel::createWithBMFont("fonts/e-32.fnt", ShopGold::amountText(i + 1));
        const float x = (plate->getBoundingBox().maxX() + button->getBoundingBox().minX()) * 0.5f;
        amount->setPosition(x, button->getPosition().y);
        amount->modifyByINI(kAmountKey);
        panel->addChild(amount, 11);
        amounts[size_t(i)] = amount;

        MNLabel* price = MNLabel::createWithBMFont("fonts/e-64.fnt", priceLabelText(i));
        price->setMenu(button);
        price->modifyByINI(kPriceKey);
        prices[size_t(i)] = price;

        PageFx::entry(amount, PageFx::popIn, 0.45f + 0.05f * float(i));
        PageFx::entry(price, PageFx::fadeIn, 0.45f + 0.05f * float(i));
        PageFx::entry(button, PageFx::idleAfter | PageFx::fromRight, 0.35f + 0.05f * float(i));
    }
    refreshAmounts();
    // A purchase the player confirms later (the desktop's dialog) credits after pressPack returned.
    schedule([this](float) {
        if (PageData::getInstance()->gold != m_shownGold) refreshAmounts();
    }, "gold");

    // 6. Close.
    closeMenu = QZMenu::createWithImage(kCloseImage, "", "");
    qz_gatePositionRelateTo(kPanelImage, back, kCloseImage, closeMenu);
    panel->addChild(closeMenu, 11);
    closeMenu->setMenuCallback([this](eng::Ref*) { pressClose(); });
    closeOnBack(this, [this] { pressClose(); });
    PageFx::entry(closeMenu, PageFx::idleAfter | PageFx::fadeIn | PageFx::shrinkIn, 0.5f);

    // 7. In from above.
    PageFx::slideIn(panel);
    return true;
}

void PageGold::refreshAmounts()
{
    const int gold = PageData::getInstance()->gold;
    m_shownGold = gold;
    const bool full = gold >= PageData::goldCap;
    const int room = full ? 0 : PageData::goldCap - gold;
    for (int i = 0; i < ShopGold::packCount; ++i) {
        NumLabel* amount = amounts[size_t(i)];
        if (room < ShopGold::packGold[size_t(i)]) amount->setString(qz_format("x%d", room));
        else amount->setString(ShopGold::amountText(i + 1));
        // At the cap a purchase would add nothing: the packs cannot be bought.
        packs[size_t(i)]->setEnabled(!full);
    }
}

void PageGold::pressPack(int index)
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    retain();  // a store answering inside the call may run code that closes the page
    qz_iapPurchase(ShopGold::productId(index + 1), ShopGold::getInstance());
    refreshAmounts();
    release();
}

void PageGold::pressClose()
{
    if (m_closing || !__vesk__::hSNode::lock(true)) return;
    m_closing = true;
    runAction(eng::Sequence::create(eng::DelayTime::create(kRemoveAfter), __vesk__::hSNode::remover_func(this)));
    PageFx::slideOut(panel);
    if (m_onClose) m_onClose(this);
}
