// BottomMenu: the map's four buttons and where they lead.
#include "meta/BottomMenu.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/MapHooks.h"
#include "meta/PageHelp.h"
#include "meta/PageMain.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZString.h"
#include "qzos/ui/QZMenu.h"
#include "vesk/AutoAction.h"
#include "vesk/hSNode.h"

using __vesk__::hSNode;

// Creates the map's bar of four buttons and carries out their presses. init() makes the buttons in
// the order of their tags, and each handler passes its tag to press(), which first takes the
// shared press guard and then acts. The two buttons that change the screen wait 0.3 s in an action
// on this layer, with the lock raised for that time; the other two act at once.
BottomMenu* BottomMenu::create()
{
    auto* m = new BottomMenu();
    if (!m->init()) {
        delete m;
        return nullptr;
    }
    m->autorelease();
    return m;
}

BottomMenu::~BottomMenu() = default;

bool BottomMenu::init()
{
    if (!eng::Layer::init()) return false;
    for (int tag = 0; tag < 4; ++tag) {
        // Tags 0 to 3 map to the pictures "p22-04.png1" to "p22-07.png1", so the order of the
        // Button values and of the pictures must agree.
        QZMenu* b = QZMenu::createWithImage(qz_format("p22-%02d.png1", tag + 4));
        b->setMenuCallback([this, tag](QZMenu*) { press(tag); });
        addChild(b, buttonZ, tag);
        __vesk__::menu_action(b, 6);
        // The array only gives quick access by tag; the buttons are held as children of this
        // layer.
        m_buttons[size_t(tag)] = b;
    }
    return true;
}

void BottomMenu::press(int tag)
{
    if (!hSNode::lock(true)) return;
    switch (tag) {
    case home:
        // The change comes 0.3 s later: no other press may start one meanwhile.
        hSNode::raiseLockTime(0.3f);
        runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                        eng::CallFunc::create([] { qz_sceneReplace(PageMain::createScene()); })));
        break;
    case share:
        // The save is written only when a reward was really paid. Sharing goes ahead either way.
        if (PageData::getInstance()->payReward(PageData::rewardMapShare) > 0) PageData::getInstance()->save();
        MapHooks::shareScreen();
        break;
    case moreGames:
        if (PageData::getInstance()->payReward(PageData::rewardMapMore) > 0) PageData::getInstance()->save();
        MapHooks::showMoreApps();
        break;
    case help:
        hSNode::raiseLockTime(0.3f);
        // The same delay as for home, but help is pushed, so the map stays on the stack beneath
        // it.
        runAction(eng::Sequence::create(eng::DelayTime::create(0.3f),
                                        eng::CallFunc::create([] { qz_scenePush(PageHelp::createScene()); })));
        break;
    default: break;
    }
}
