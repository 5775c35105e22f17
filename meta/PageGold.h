// PageGold: the shop page. Four gold packs bought with real money through the purchase bridge; the
// packs show how much gold they would still add under the cap and their localized prices. The page
// is a layer over whatever screen opened it, on its own dimmer; the credit itself comes through
// ShopGold and may arrive after the page is gone.
#pragma once

#include "engine/core/Layer.h"

#include <array>
#include <functional>

class MNLabel;
class NumLabel;
class QZMenu;

class PageGold : public eng::Layer {
public:
    static constexpr int packTagBase = 1103;  // pack i (0..3) is tag 1103 + i
    static constexpr int panelZ = 8;

    using CloseFunc = std::function<void(PageGold*)>;

    // Autoreleased; the opener adds it (the map's display at its z + 10, the level start dialog at 64).
    static PageGold* create();
    bool init() override;

    // Called at once when the close button is pressed (with the page, which then slides away).
    void setCloseFunc(CloseFunc f) { m_onClose = std::move(f); }

    // The "x%d" texts of the amounts for the gold as it stands: a pack that would pass the cap shows
    // the gold that still fits, "x0" at the cap.
    void refreshAmounts();

    // Parts, for tests and the screens that open it.
    eng::Layer* panel = nullptr;
    std::array<QZMenu*, 4> packs{};
    std::array<NumLabel*, 4> amounts{};
    std::array<MNLabel*, 4> prices{};
    QZMenu* closeMenu = nullptr;

protected:
    PageGold() = default;
    ~PageGold() override;

private:
    void pressPack(int index);
    void pressClose();

    CloseFunc m_onClose;
    bool m_closing = false;
    int m_shownGold = -1;  // the gold the amounts were last made for
};
