// PageLife: the life refill page. All lives at once for 88 - 11 x lives masonry, with the countdown to
// the next life and the masonry at hand (its button opens the daily sign-in over the page). It closes
// by itself once lives are full, however they got there.
#pragma once

#include "engine/core/Layer.h"

#include <functional>

class MNLabel;
class QZLabel;
class QZMenu;

class PageLife : public eng::Layer {
public:
    static constexpr int panelZ = 9;
    static constexpr long updateTag = 0x5E1F;        // the per-frame function on the price label
    static constexpr int noMasonryTag = 0x5E20;       // the floating "No more masonry!" on the parent

    using CloseFunc = std::function<void(PageLife*)>;

    // Masonry for a full set of lives when `lives` are left: 88 - 11 x lives (never below 0).
    static int refillPrice(int lives);

    static PageLife* create();
    bool init() override;

    // Called when the page closes, by the close button or because lives are full.
    void setCloseFunc(CloseFunc f) { m_onClose = std::move(f); }

    // The page's check, every sixteenth timer frame (low four bits 5): price and its colour, the
    // countdown, the masonry, and the closing once lives are full.
    void upLife();

    // Parts, for tests.
    eng::Layer* panel = nullptr;
    QZMenu* heartMenu = nullptr;  // not pressable: the heart picture
    QZMenu* masonryMenu = nullptr;
    QZMenu* closeMenu = nullptr;
    QZMenu* refillMenu = nullptr;
    MNLabel* masonryLabel = nullptr;
    MNLabel* priceLabel = nullptr;
    QZLabel* timeLabel = nullptr;
    bool isClosing() const { return m_closing; }

protected:
    PageLife() = default;
    ~PageLife() override;

private:
    void beat(eng::Node* heart);
    void pressRefill();
    void pressClose();
    void pressMasonry();
    void close(float seconds);

    CloseFunc m_onClose;
    bool m_closing = false;
};
