// ShopGold: crediting completed purchases and keeping the packs' price texts.
#include "meta/ShopGold.h"

#include "meta/shared/PageData.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"

#include <cstring>

// Credits gold in two steps: iapOnPurchase only remembers the product id, and iapOnPurchaseOK,
// which has to come after it, finds the pack with packOf and adds the gold. Success, failure and
// cancelling all clear the remembered id. Price texts take a separate path into the save data and
// leave that id alone.
ShopGold* ShopGold::getInstance()
{
    static ShopGold instance;
    return &instance;
}

std::string ShopGold::productId(int pack) { return qz_format("%04d_%02d", productNumber, pack); }

std::set<std::string> ShopGold::productIds()
{
    std::set<std::string> ids;
    for (int pack = 1; pack <= packCount; ++pack) ids.insert(productId(pack));
    return ids;
}

int ShopGold::packOf(const std::string& id)
{
    // Compares whole generated ids, so "0001_03" gives 3 while "1_3" gives 0.
    for (int pack = 1; pack <= packCount; ++pack)
        if (id == productId(pack)) return pack;
    return 0;
}

// Packs count from 1 and the table from 0, so pack 3 reads entry 2; a pack outside 1..4 must not
// be passed.
std::string ShopGold::amountText(int pack) { return qz_format("x%d", int(packGold[size_t(pack - 1)])); }

void ShopGold::iapOnPurchase(const std::string& id) { m_productId = id; }

void ShopGold::iapOnPurchaseOK()
{
    qz_msgBoxUTF8("", "Thank you.");
    const int pack = packOf(m_productId);
    if (pack == 0) {
        __QZLOG2("SHOP: completed purchase \"%s\" is no pack of this app; nothing credited", m_productId.c_str());
    } else {
        PageData* d = PageData::getInstance();
        d->addGoldCapped(packGold[size_t(pack - 1)]);
        d->save();
    }
    m_productId.clear();
}

void ShopGold::iapOnPurchaseFailed()
{
    qz_msgBoxUTF8("", "Purchase failed, Please try later.");
    m_productId.clear();
}

void ShopGold::iapOnPurchaseCancel(const std::string&) { m_productId.clear(); }

void ShopGold::iapOnProductInfo(const std::string& id, const std::string& price)
{
    const int pack = packOf(id);
    if (pack == 0) return;
    // Keeps one byte of the slot free for the terminating zero.
    size_t n = std::min(price.size(), size_t(PageDataBlob::priceSlotSize - 1));
    // Never end inside a UTF-8 sequence: step back over continuation bytes.
    if (n < price.size())
        while (n > 0 && (static_cast<unsigned char>(price[n]) & 0xC0) == 0x80) --n;
    char* slot = PageData::getInstance()->priceText[pack - 1];
    // Clearing the whole slot ends the new text and removes the tail of a longer earlier price.
    std::memset(slot, 0, PageDataBlob::priceSlotSize);
    std::memcpy(slot, price.data(), n);
}
