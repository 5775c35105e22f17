// EmptyMenu: swallowing and the tap rule.
#include "meta/shared/EmptyMenu.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"

// Follows touches from press to release and decides whether they were a tap. The first finger down
// sets the start point and the tap flag; a second finger, a long move or a cancel clears the flag.
// It is set again only when a touch begins with no other counted, so a drag that returns to its
// start is still no tap.
EmptyMenu::~EmptyMenu() = default;

EmptyMenu* EmptyMenu::create() { return create({0, 0, 0, 128}); }

EmptyMenu* EmptyMenu::create(const eng::Color4B& colour)
{
    auto* layer = new EmptyMenu();
    if (layer->initWithColor(colour)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool EmptyMenu::initWithColor(const eng::Color4B& colour)
{
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (!eng::LayerColor::initWithColor(colour, win.width, win.height)) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool EmptyMenu::onTouchBegan(eng::Touch* touch, eng::Event*)
{
    bool shown = isVisible();
    // isVisible tells only a node's own flag, so the ancestors are checked too; otherwise a dimmer
    // in a hidden dialog would still claim touches.
    for (const eng::Node* p = getParent(); shown && p; p = p->getParent()) shown = p->isVisible();
    if (!shown) {
        touchCount = 0;
        return false;
    }
    if (touchCount == 0) {
        startPoint = touch->getLocation();
        distance = 0;
        isTap = true;
    } else {
        isTap = false;
    }
    ++touchCount;
    return true;
}

void EmptyMenu::onTouchMoved(eng::Touch* touch, eng::Event*)
{
    distance = touch->getLocation().distance(startPoint);
    if (distance > TAP_DISTANCE) isTap = false;
}

void EmptyMenu::onTouchEnded(eng::Touch*, eng::Event*)
{
    // The count may have been reset while a finger was still down, so it must not drop below zero
    // here.
    if (touchCount > 0) --touchCount;
    if (isTap && tapFunc) {
        std::function<void()> f = tapFunc;  // the function may remove the dimmer
        f();
    }
}

void EmptyMenu::onTouchCancelled(eng::Touch*, eng::Event*)
{
    if (touchCount > 0) --touchCount;
    isTap = false;
}
