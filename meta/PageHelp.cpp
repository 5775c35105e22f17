// PageHelp: the stacked pictures and the way back.
#include "meta/PageHelp.h"

#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZString.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"

#include <vector>

using __vesk__::hSNode;

// Builds a help screen as one scrolling column. createScene wraps the layer made by create in a
// scene, and init measures the elements, stacks them from the bottom up and sizes the scroll area
// to fit. The back button pops the scene.
QZScene* PageHelp::createScene()
{
    QZScene* scene = qz_sceneCreateForScreen("PageHelp", &PageHelp::createScene);
    if (!scene) return nullptr;
    if (PageHelp* help = PageHelp::create()) scene->addChild(help);
    return scene;
}

PageHelp* PageHelp::create()
{
    auto* p = new PageHelp();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

PageHelp::~PageHelp() = default;

bool PageHelp::init()
{
    if (!eng::Layer::init()) return false;
    addChild(QZSprite::create("p5-01.png"), -1);

    m_scroll = QZScrollView::create(qz_vsSize());
    m_scroll->ignoreAnchorPointForPosition(false);
    m_scroll->setAnchorPoint({0.5f, 0.0f});
    m_scroll->setPosition(qz_vsAt(0.5f, 0.0f));
    m_scroll->direction = QZScrollView::VERTICAL;
    addChild(m_scroll, 11);

    // Bottom first: the back button, then pictures 6 up to 1.
    m_back = QZMenu::createWithImage("p21-07.png1");
    m_back->setMenuCallback([](QZMenu*) {
        if (!hSNode::lock(true)) return;
        qz_scenePop();
    });
    // The order matters: the loop below places from the bottom, so the button comes first and
    // picture 1, pushed last, ends on top.
    std::vector<eng::Node*> stack{m_back};
    for (int i = 6; i >= 1; --i) stack.push_back(QZSprite::create(qz_format("p21-%02d.png1", i)));

    const float width = m_scroll->getContentSize().width;
    float height = gap;
    // Seven elements give their heights plus 8 gaps, 160 in all. Placing starts 10 above the
    // bottom, which leaves 30 free over picture 1. Both loops must use the same scaled height, or
    // the column will not match the scroll area.
    for (eng::Node* n : stack) height += n->getContentSize().height * n->getScaleY() + gap;
    float bottom = gap / 2;  // the button's centre is half its height + 10 above the bottom
    for (eng::Node* n : stack) {
        const float h = n->getContentSize().height * n->getScaleY();
        n->setPosition(width / 2, bottom + h / 2);
        m_scroll->addChild(n, 3, -1);
        bottom += h + gap;
    }
    m_scroll->setInnerContentSize({width, height});
    return true;
}
