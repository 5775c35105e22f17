// PageReady: the level start dialog over the map — the level number and the stars already earned,
// up to three pre-level boosters with their stock (sold for gold, introduced the first time each is
// offered) and the play button. With no life left the life refill page opens instead.
#pragma once

#include "engine/core/Layer.h"

#include <array>

class EmptyMenu;
class MNLabel;
class QZMenu;

class PageReady : public eng::Layer {
public:
    static constexpr int dialogZ = 63;
    static constexpr int pageZ = 64;           // the life refill page and the shop
    static constexpr int buyLayerTag = 19470080;
    static constexpr int goldPrice = 188;      // three units of a pre-level booster

    // What PageMap::callPlay does: lives 0 opens the life refill page on `map` (z 64) and leaves the
    // chosen level alone; otherwise the dialog for `level` (clamped to 0..134) joins `map` at z 63.
    // Returns the dialog, or null when the refill page opened instead.
    static PageReady* open(eng::Node* map, int level);
    static PageReady* create(int level);
    bool init() override;

    // The level index on which booster k (0..2) is first offered: k 1 from 7, k 2 from 18, k 0 from 27.
    static int firstOffered(int k);

    // One booster's slot on the dialog.
    struct Slot {
        int k = -1;                  // pre-level booster index; -1: not offered
        QZMenu* slot = nullptr;      // unselected, with the count label
        QZMenu* selected = nullptr;  // selected
        QZMenu* buy = nullptr;       // shown instead of the slot while the stock is 0
        MNLabel* count = nullptr;
    };

    void pressPlay();
    void pressClose();
    void toggle(int k, bool select);
    void openBuy(int k);
    void buy(int k);

    // Parts, for tests.
    int level = 0;
    EmptyMenu* dimmer = nullptr;
    eng::Node* layer = nullptr;        // slides in from above
    QZMenu* playButton = nullptr;
    QZMenu* closeButton = nullptr;
    eng::Node* goalPlate = nullptr;     // the goals' plate above the booster slots
    std::array<Slot, 3> slots{};       // by booster index k
    eng::Node* introLayer = nullptr;
    QZMenu* introCopy = nullptr;
    eng::Node* buyLayer = nullptr;
    QZMenu* buyButton = nullptr;
    QZMenu* buyGoldButton = nullptr;
    bool starting = false;             // the play button was pressed

protected:
    explicit PageReady(int lv) : level(lv) {}
    ~PageReady() override;

private:
    void buildBoosters(eng::Node* panel);
    void introduce(int k, float delay);
    int m_introduced = -1;  // the booster introduced on this opening
};
