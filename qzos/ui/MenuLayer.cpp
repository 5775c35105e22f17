// MenuLayer: touch tracking over its items.
#include "qzos/ui/MenuLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"

// Follows one touch at a time over the item children. A touch that begins on an item takes the
// state from WAITING to TRACKING_TOUCH, moves hand the pressed look from item to item, and the end
// or a cancellation goes back to WAITING. Only the end activates an item. Between these calls
// m_selectedItem holds the pressed item, which getItemForTouch picks by hit test.
MenuLayer::~MenuLayer() = default;

MenuLayer* MenuLayer::create() { return createWithItems({}); }

MenuLayer* MenuLayer::createWithItems(const std::vector<MenuItemSprite*>& items)
{
    auto* menu = new MenuLayer();
    if (menu->initWithItems(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool MenuLayer::init() { return initWithItems({}); }

bool MenuLayer::initWithItems(const std::vector<MenuItemSprite*>& items)
{
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    for (MenuItemSprite* item : items)
        if (item) addChild(item);
    m_state = State::WAITING;
    return true;
}

MenuItemSprite* MenuLayer::getItemForTouch(eng::Touch* touch)
{
    const eng::Vec2 location = touch->getLocation();
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemSprite*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // In the item's own space its content rectangle starts at (0, 0), whatever the item's
        // position or anchor point.
        const eng::Vec2 local = item->convertToNodeSpace(location);
        const eng::Size size = item->getContentSize();
        if (eng::Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool MenuLayer::onTouchBegan(eng::Touch* touch, eng::Event*)
{
    // A second finger is refused while the first is tracked.
    if (m_state != State::WAITING || !isVisible() || !m_enabled) return false;
    for (eng::Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    MenuItemSprite* item = getItemForTouch(touch);
    if (!item) return false;
    m_selectedItem = item;
    m_state = State::TRACKING_TOUCH;
    item->selected();
    return true;
}

void MenuLayer::onTouchMoved(eng::Touch* touch, eng::Event*)
{
    if (m_state != State::TRACKING_TOUCH) return;
    MenuItemSprite* item = getItemForTouch(touch);
    if (item == m_selectedItem.get()) return;
    eng::RefPtr<eng::Ref> hold(this);
    if (m_selectedItem) m_selectedItem->unselected();
    // Null when the finger has left the items; tracking goes on, so sliding back onto an item
    // presses it again.
    m_selectedItem = item;
    if (item) item->selected();
}

void MenuLayer::onTouchEnded(eng::Touch*, eng::Event*)
{
    if (m_state != State::TRACKING_TOUCH) return;
    eng::RefPtr<eng::Ref> hold(this);  // activation may remove the menu
    eng::RefPtr<MenuItemSprite> item = std::move(m_selectedItem);
    // The state is reset before the callback runs, so a callback that asks the menu already finds
    // it WAITING.
    m_state = State::WAITING;
    if (item) {
        // The pressed look is dropped first, because activation may remove the item.
        item->unselected();
        item->activate();
    }
}

void MenuLayer::onTouchCancelled(eng::Touch*, eng::Event*)
{
    if (m_state != State::TRACKING_TOUCH) return;
    eng::RefPtr<eng::Ref> hold(this);
    eng::RefPtr<MenuItemSprite> item = std::move(m_selectedItem);
    m_state = State::WAITING;
    if (item) item->unselected();
}
