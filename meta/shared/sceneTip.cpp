// sceneTip: the tip picture and the timed steps towards the next scene.
#include "meta/shared/sceneTip.h"

#include "board/nodefile.h"
#include "pieces/nodestar.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZString.h"
#include "qzos/ui/QZMenu.h"
#include "vesk/hTimer.h"

namespace {
// Shows a random picture while one action sequence on the layer builds the next scene, makes star
// nodes, touches the level singleton and finally swaps scenes. The built scene waits in a member
// between the first step and the last, and a flag shared by all tips lets the star work run once.
bool s_starsPrepared = false;
} // namespace

sceneTip::~sceneTip() = default;

bool sceneTip::starsPrepared() { return s_starsPrepared; }

QZScene* sceneTip::createScene(const QZScene::CloneCallback& factory, float d)
{
    QZScene* scene = qz_sceneCreateForScreen("sceneTip", [factory, d] { return sceneTip::createScene(factory, d); });
    if (!scene) return nullptr;
    auto* layer = new sceneTip();
    layer->autorelease();
    if (!layer->eng::Layer::init()) return scene;
    layer->setContentSize(eng::Director::getInstance()->getWinSize());
    scene->addChild(layer);
    layer->initTip(factory, d);
    return scene;
}

bool sceneTip::initTip(const QZScene::CloneCallback& factory, float d)
{
    m_factory = factory;
    m_duration = d;
    m_tipNumber = qz_randInt(1, 5);
    m_picture = QZMenu::createWithImage(qz_format("p20-%02d.png", m_tipNumber), "", "");
    if (m_picture) {
        m_picture->setEffectEnable(false);
        m_picture->setAnchorPoint({0, 0});
        m_picture->setPosition(0, 0);
        addChild(m_picture);
    }
    // With d = 1.5 the steps fall at 0.1, 0.6, 1.1 and 1.6 seconds, so the work is spread over the
    // wait and the build comes first.
    const float third = d / 3;
    runAction(eng::Sequence::create(std::vector<eng::FiniteTimeAction*>{
        eng::DelayTime::create(BUILD_DELAY), eng::CallFunc::create([this] { buildNext(); }),
        eng::DelayTime::create(third), eng::CallFunc::create([this] { prepareStars(); }),
        eng::DelayTime::create(third), eng::CallFunc::create([this] { prepareLevels(); }),
        eng::DelayTime::create(third), eng::CallFunc::create([this] { showNext(); })}));
    return true;
}

void sceneTip::buildNext()
{
    // With an empty factory m_next stays null, and showNext then leaves the tip on screen.
    if (m_factory) m_next = m_factory();
}

void sceneTip::prepareStars()
{
    if (s_starsPrepared) return;
    s_starsPrepared = true;
    // Made while the tip shows, so that the first play does not pay for them; the timer keeps them
    // to the end of the run.
    __vesk__::hTimer* timer = __vesk__::hTimer::getInstance();
    for (int i = 0; i < STARS_AHEAD; ++i)
        if (nodestar* star = nodestar::create()) timer->_onexit_release(star);
}

void sceneTip::resetStarsForTest() { s_starsPrepared = false; }

// The call is made for its effect on first use; the returned instance is not needed here.
void sceneTip::prepareLevels() { nodefile::getInstance(); }

void sceneTip::showNext()
{
    if (!m_next) return;
    // Taken out of the member first: the replacement may destroy this layer, and the local
    // reference keeps the next scene alive through the call.
    eng::RefPtr<QZScene> next = std::move(m_next);
    qz_sceneReplace(next.get(), true);
}
