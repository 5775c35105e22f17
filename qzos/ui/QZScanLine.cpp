// The measuring grid's layer, its lines and the touch log.
#include "qzos/ui/QZScanLine.h"

#include "engine/core/Director.h"
#include "engine/core/DrawNode.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "qzos/core/QZDebug.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZLog.h"
#include "qzos/ui/QZRectHint.h"

#include <climits>

namespace {

// Lays a measuring grid over the running scene and switches it, and the node outlines, from the
// keyboard. The grid is built at the first show and found again by its tag, so no pointer to it is
// kept; hiding only makes it invisible, and another scene starts without one. Its touch listener
// is tied to the grid layer, while the key and outline listeners are registered with a fixed
// priority. Both touch listeners only log and never claim the touch.
eng::Node* gridLayer()
{
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag(QZ_SCAN_LINE_TAG) : nullptr;
}

eng::Node* makeGrid()
{
    eng::Layer* layer = eng::Layer::create();
    eng::DrawNode* lines = eng::DrawNode::create();
    layer->addChild(lines);
    const eng::Vec2 o = qz_vsOrigin();
    const float w = qz_vsWidth(), h = qz_vsHeight();
    const eng::Color4F black {0, 0, 0, 1}, red {1, 0, 0, 1}, blue {0, 0, 1, 1};
    for (int i = 0; i <= 10; ++i) {
        const eng::Color4F& c = i == 5 ? red : blue;
        // With an origin of 0 and a width of 960 the lines stand at -1 for i = 0, 478 for i = 5
        // and 957 for i = 10.
        const float x = o.x - 1 + (w - 2) * float(i) / 10;
        const float y = o.y - 1 + (h - 2) * float(i) / 10;
        // Each black bar is drawn first and wider than the coloured one over it, which leaves a
        // dark rim that keeps the line readable on any background.
        lines->drawSolidRect({x - 3, o.y}, {x + 3, o.y + h}, black);
        lines->drawSolidRect({x - 1, o.y}, {x + 1, o.y + h}, c);
        lines->drawSolidRect({o.x, y - 2}, {o.x + w, y + 2}, black);
        lines->drawSolidRect({o.x, y - 1}, {o.x + w, y + 1}, c);
    }
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [layer](eng::Touch* touch, eng::Event*) {
        // A hidden grid stays in the scene with its listener, so visibility is checked here.
        if (!layer->isVisible()) return false;
        // Taken relative to the visible origin and divided by the visible size: 240 units into a
        // width of 960 logs as 0.250.
        const eng::Vec2 p = touch->getLocation() - qz_vsOrigin();
        __QZUTF8LOG2("●●扫描线点击位置的定位信息：qz_vsAt(%.03ff, %.03ff)\n", p.x / qz_vsWidth(), p.y / qz_vsHeight());
        return false;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return layer;
}

} // namespace

void qz_scanLineShow()
{
    if (eng::Node* grid = gridLayer()) {
        grid->setVisible(true);
        return;
    }
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The tag is what gridLayer() searches for; without it every show would add another grid.
    scene->addChild(makeGrid(), INT_MAX, QZ_SCAN_LINE_TAG);
}

void qz_scanLineHide()
{
    if (eng::Node* grid = gridLayer()) grid->setVisible(false);
}

bool qz_scanLineIsShowing()
{
    eng::Node* grid = gridLayer();
    return grid && grid->isVisible();
}

void qz_scanLineSwitch()
{
    if (qz_scanLineIsShowing()) qz_scanLineHide();
    else qz_scanLineShow();
}

// Call it once: a second set of listeners would toggle the grid twice for each key press, leaving
// it as it was.
void qz_scanLineInstallKey()
{
    if (!qz_dbgIsDebuggerPresent()) return;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::F2) qz_scanLineSwitch();
        if (key == eng::KeyCode::F3) QZRectHint::setGlobalEnabled(!QZRectHint::isGlobalEnabled());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, -1);
    // With the outlines on, a touch tells which framework nodes lie under it and where the code
    // that made each one is; the touch goes on to the game as usual.
    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [](eng::Touch* touch, eng::Event*) {
        if (!QZRectHint::isGlobalEnabled()) return false;
        for (const QZRectHint* hint : qz_rectHintsAt(touch->getLocation()))
            __QZUTF8LOG2("HINT: %s\n", hint->describe().c_str());
        return false;
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touches, -1);
}
