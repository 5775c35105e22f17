// A layer of pressable items: it claims a touch that lands on an enabled, visible item, keeps the
// item under the finger pressed while the finger moves, and activates it when the finger lifts on it.
#pragma once

#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "qzos/ui/MenuItemSprite.h"

#include <vector>

class MenuLayer : public eng::Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    // Autoreleased; window-sized, centred on the window, touches on (swallowing).
    static MenuLayer* create();
    static MenuLayer* createWithItems(const std::vector<MenuItemSprite*>& items);
    bool init() override;
    bool initWithItems(const std::vector<MenuItemSprite*>& items);

    // A disabled menu takes no touches; its items keep their own flags.
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    State getState() const { return m_state; }
    // The item being pressed, or null.
    MenuItemSprite* getSelectedItem() const { return m_selectedItem.get(); }

    // Claims the touch when the menu and all its ancestors are visible, no other touch is tracked
    // and an item lies under it.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    // Releases the item and activates it.
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

protected:
    MenuLayer() = default;
    ~MenuLayer() override;
    // The front-most enabled, visible item whose content rectangle holds the touch, or null.
    MenuItemSprite* getItemForTouch(eng::Touch* touch);

private:
    eng::RefPtr<MenuItemSprite> m_selectedItem;
    State m_state = State::WAITING;
    bool m_enabled = true;
};
