// registerMetaPages: the display's gold, heart and masonry buttons open the shop, the life refill page
// and the daily sign-in.
#include "meta/MetaPages.h"

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

#include "flow/LevelFlow.h"
#include "meta/Manasy.h"
#include "meta/MapHooks.h"
#include "meta/PageMap.h"
#include "meta/PageGold.h"
#include "meta/PageLife.h"
#include "meta/PlatformServices.h"
#include "meta/shared/LifeGold.h"

void registerMetaPages()
{
    LifeGold::setShopOpener([](eng::Node* parent, int z) {
        if (PageGold* page = PageGold::create()) parent->addChild(page, z);
    });
    LifeGold::setLifePageOpener([](eng::Node* parent, int z) {
        if (PageLife* page = PageLife::create()) parent->addChild(page, z);
    });
    LifeGold::setSignInOpener([](eng::Node* parent, int) { Manasy::showthis(parent); });
    installPlatformServices();

    // The level flow: play scenes end in the win and fail screens, which lead back to the map.
    LevelFlow::setMapFactory(&PageMap::createScene);
    LevelFlow::setSignInOpener([](eng::Node* parent) { Manasy::showthis(parent); });
    LevelFlow::setShareScreen([] { MapHooks::shareScreen(); });
    LevelFlow::setShowMoreApps([] { MapHooks::showMoreApps(); });
    LevelFlow::install();
}

void closeOnBack(eng::Node* page, std::function<void()> close)
{
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [close](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::BACK) return;
        event->stopPropagation();
        close();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, page);
}
