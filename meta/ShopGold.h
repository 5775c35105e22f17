// ShopGold: the shop's purchase delegate and the table of the four gold packs. It credits the gold of
// a completed purchase into the save data and keeps the packs' localized price texts there for the
// shop to show. One static instance serves every shop page and outlives them, since the outcome of
// a purchase may arrive after its page is gone.
#pragma once

#include "qzos/android/QZIAP.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

class ShopGold : public QZIAPDelegate {
public:
    static constexpr int packCount = 4;
    // The app's product number in the store's configuration; product ids are "%04d_%02d" of it and
    // the pack number 1..4.
    static constexpr int productNumber = 1;
    // Gold credited by packs 1..4.
    static constexpr std::array<int16_t, packCount> packGold{100, 320, 1000, 2400};

    static ShopGold* getInstance();

    // "%04d_%02d" of (productNumber, pack) for pack 1..4.
    static std::string productId(int pack);
    static std::set<std::string> productIds();
    // Pack 1..4 of a product id, 0 for any other text.
    static int packOf(const std::string& productId);
    // "x100", "x320", "x1000", "x2400".
    static std::string amountText(int pack);

    // The purchase in progress ("" when none).
    const std::string& pending() const { return m_productId; }

    void iapOnPurchase(const std::string& productId) override;
    // "Thank you.", then the pending pack's gold: gold := min(gold + amount, 888888) and a save. The
    // pending purchase is then forgotten, so a repeated report of the same completion credits nothing.
    void iapOnPurchaseOK() override;
    // "Purchase failed, Please try later."; the pending purchase is forgotten.
    void iapOnPurchaseFailed() override;
    void iapOnPurchaseCancel(const std::string& productId) override;
    // Copies the price text into the pack's slot of the save data, cut to 63 bytes on a character
    // boundary. No save is requested; the next one stores it.
    void iapOnProductInfo(const std::string& productId, const std::string& price) override;

private:
    ShopGold() = default;
    std::string m_productId;
};
