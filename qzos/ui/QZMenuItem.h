// QZMenuItem: the one item of a QZMenu. Sizes itself to the largest of its three looks, plays the
// press animation, and drops activations of buttons whose scene is no longer the newest one.
#pragma once

#include "qzos/ui/MenuItemSprite.h"

#include <functional>

class QZMenu;

class QZMenuItem : public MenuItemSprite {
public:
    using MenuCallback = std::function<void(QZMenu*)>;

    // Tag of the press and release animations on the looks.
    static constexpr int EFFECT_ACTION_TAG = int(0xC0C05002u);

    // Autoreleased; looks as for MenuItemSprite.
    static QZMenuItem* create(eng::Node* normal, eng::Node* selected, eng::Node* disabled);

    // Content size := the largest width and the largest height of the looks; every look gets anchor
    // (0.5, 0.5) and sits at the item's centre. Nothing without children.
    void updateContentSize();

    // Activation is dropped while another scene is the newest one (a scene change is under way);
    // with none set, this item's scene becomes the newest. Then the menu callback runs.
    void activate() override;
    // The engine's selection, the selected callback, then the press animation.
    void selected() override;
    // The engine's release, the unselected callback, then the release animation.
    void unselected() override;

    void setMenuCallback(MenuCallback callback) { m_menuCallback = std::move(callback); }
    void setSelectedCallback(MenuCallback callback) { m_selectedCallback = std::move(callback); }
    void setUnselectedCallback(MenuCallback callback) { m_unselectedCallback = std::move(callback); }

    // The QZMenu that holds this item, or null.
    QZMenu* getMenu() const;

protected:
    QZMenuItem() = default;
    ~QZMenuItem() override;

private:
    bool effectRuns() const;
    void playEffect(bool pressing);
    eng::Vec2 centre() const;

    MenuCallback m_menuCallback;
    MenuCallback m_selectedCallback;
    MenuCallback m_unselectedCallback;
};
