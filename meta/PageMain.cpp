// PageMain: the title screen's pictures, animations and buttons.
#include "meta/PageMain.h"

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/MapHooks.h"
#include "meta/PlatformServices.h"
#include "qzos/android/QZMenuAndroidPrivacyPolicy.h"
#include "meta/PageMap.h"
#include "meta/shared/PageData.h"
#include "meta/shared/sceneTip.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"

using __vesk__::hSNode;

namespace {

// The buttons' heartbeat: up to 1.15 in 0.1 s (with `flatten` only across, 0.85 high), then an
// elastic settle back to 1 in 0.7 s under an ease-in of rate 1.6.
void pulse(eng::Node* n, bool flatten)
{
    eng::ActionInterval* up = flatten ? eng::ScaleTo::create(0.1f, 1.15f, 0.85f) : eng::ScaleTo::create(0.1f, 1.15f);
    eng::ActionInterval* back = eng::EaseIn::create(eng::EaseElasticOut::create(eng::ScaleTo::create(0.7f, 1.0f)), 1.6f);
    n->runAction(eng::RepeatForever::create(eng::Sequence::create(up, back)));
}

// Anchor to the middle of the bottom edge, picture left where it was.
void anchorMiddleBottom(eng::Node* n)
{
    const eng::Vec2 a = n->getAnchorPoint();
    const eng::Size s = n->getContentSize();
    n->setAnchorPoint({0.5f, 0.0f});
    n->setPosition(n->getPosition() + eng::Vec2((0.5f - a.x) * s.width, -a.y * s.height));
}

} // namespace

QZScene* PageMain::createScene()
{
    QZScene* scene = qz_sceneCreateForScreen("PageMain", &PageMain::createScene);
    if (!scene) return nullptr;
    if (PageMain* title = PageMain::create()) scene->addChild(title);
    return scene;
}

std::vector<std::string> PageMain::pictureFiles()
{
    return {qz_gateGetFileForPng1("p1-01.png"), qz_gateGetFileForPng1("p1-03.png")};
}

PageMain* PageMain::create()
{
    auto* p = new PageMain();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

PageMain::~PageMain() = default;

bool PageMain::init()
{
    if (!eng::Layer::init()) return false;
    addChild(QZSprite::create("p1-01.png"), -10);
    buildLogo();

    m_play = QZMenu::createWithImage("p1-03.png1");
    m_play->setMenuCallback([this](QZMenu*) { pressPlay(); });
    addChild(m_play, 12);
    pulse(m_play, false);

    m_share = QZMenu::createWithImage("p1-04.png1");
    anchorMiddleBottom(m_share);
    m_share->setMenuCallback([](QZMenu*) {
        if (!hSNode::lock(true)) return;
        if (PageData::getInstance()->payReward(PageData::rewardTitleShare) > 0) PageData::getInstance()->save();
        MapHooks::shareScreen();
    });
    addChild(m_share, 11);
    pulse(m_share, true);

    m_more = QZMenu::createWithImage("p1-05.png1");
    anchorMiddleBottom(m_more);
    m_more->setMenuCallback([](QZMenu*) {
        if (!hSNode::lock(true)) return;
        if (PageData::getInstance()->payReward(PageData::rewardTitleMore) > 0) PageData::getInstance()->save();
        MapHooks::showMoreApps();
    });
    addChild(m_more, 11);
    pulse(m_more, true);

    installPlatformServices();  // the share and more-games buttons below need them
    QZMenuAndroidPrivacyPolicy::Create(this, 0.5f, 0.018f);
    hSNode::PlayBack("music/bg.mp3");
    return true;
}

void PageMain::buildLogo()
{
    QZSprite* logo = QZSprite::create("p1-02.png1");
    m_logo = logo;
    const eng::Vec2 place = logo->getPosition();
    logo->setPosition(place + eng::Vec2(0, 300));
    addChild(logo, 20);
    // Drop in with an overshoot, settle elastically, then breathe for ever.
    logo->runAction(eng::Sequence::create(
        eng::EaseBackOut::create(eng::MoveTo::create(0.5f, place)),
        eng::EaseIn::create(eng::EaseElasticOut::create(eng::ScaleTo::create(0.8f, 1.0f)), 1.6f),
        eng::CallFunc::create([logo] {
            logo->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::ScaleBy::create(1.5f, 1.1f), eng::ScaleBy::create(1.5f, 1.0f / 1.1f))));
        })));
    // Meanwhile a swing: a quarter swing to one side, then the full swing back and forth.
    logo->runAction(eng::Sequence::create(eng::RotateBy::create(0.25f, 2.5f), eng::CallFunc::create([logo] {
        logo->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::RotateBy::create(0.5f, -5.0f), eng::RotateBy::create(0.5f, 5.0f))));
    })));
    // After a second, a burst of sparkles over the logo.
    logo->runAction(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this, place] {
        if (QZParticle* p = QZParticle::create("parts/g_start.plist")) {
            p->setPosition(place);
            p->setAutoRemoveOnFinish(true);
            addChild(p, 21);
        }
    })));
}

void PageMain::pressPlay()
{
    if (!hSNode::lock(true)) return;
    m_play->setEnabled(false);
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([] {
        qz_sceneReplace(sceneTip::createScene(&PageMap::createScene, 0.5f), true);
    })));
}
