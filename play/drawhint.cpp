// drawhint: the lesson overlay's picture.
#include "play/drawhint.h"

#include "board/ptp.h"
#include "engine/core/Director.h"
#include "engine/core/RenderTexture.h"
#include "vesk/hNodeHelpers.h"

#include <cmath>

drawhint* drawhint::create() {
    auto* d = new drawhint();
    d->autorelease();
    d->init();
    return d;
}

bool drawhint::init() {
    if (!hDrawNode::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0.0f, 0.0f});
    setPosition(0.0f, 0.0f);
    setVisible(false);
    m_holes = eng::DrawNode::create();
    m_holes->setBlendFunc({eng::BlendFunc::ZERO, eng::BlendFunc::ZERO});
    addChild(m_holes);
    return true;
}

void drawhint::setShowPoss(const std::vector<hPos>& cells) {
    m_show = cells;
    upShow();
}

void drawhint::drawtwo(const eng::Vec2& a, const eng::Vec2& b) {
    m_rectOrigin = {std::min(a.x, b.x), std::min(a.y, b.y)};
    m_rectSize = {std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void drawhint::virDraw() {
    const eng::Size& size = getContentSize();
    drawSolidRect({0.0f, 0.0f}, {size.width, size.height}, {0.0f, 0.0f, 0.0f, darkness});
    m_holes->clear();
    const eng::Color4F cut{0.0f, 0.0f, 0.0f, 0.0f};
    // Cell centres are in the board layer's space; the overlay may sit elsewhere.
    eng::Node* parent = getParent();
    for (const hPos& p : m_show) {
        eng::Vec2 c = __vesk__::ptp(p);
        if (parent) c = convertToNodeSpace(parent->convertToWorldSpace(c));
        const float h = holeSize / 2.0f;
        m_holes->drawSolidRect({c.x - h, c.y - h}, {c.x + h, c.y + h}, cut);
    }
    if (m_rectSize.x > 10.0f && m_rectSize.y > 10.0f) {
        const eng::Vec2 centre = m_rectOrigin + m_rectSize * 0.5f;
        const float radius = std::sqrt(m_rectSize.x * m_rectSize.x + m_rectSize.y * m_rectSize.y) / 2.0f;
        m_holes->drawSolidCircle(centre, radius, 0.0f, discSegments, cut);
    }
}

void drawhint::upShow() {
    eng::Node* parent = getParent();
    // The old picture goes at once, so two never darken the screen together.
    if (m_picture) {
        m_picture->removeFromParent();
        m_picture = nullptr;
    }
    if (!parent) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::RenderTexture* rt = eng::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (!rt) return;
    rt->beginWithClear(0, 0, 0, 0);
    setVisible(true);
    rt->visitNode(this);
    setVisible(false);
    rt->end();
    eng::Sprite* s = __vesk__::copy_sprite(rt->getSprite(), 0);
    if (!s) return;
    // The target holds its rows bottom-up: the copy shows it flipped (by its texture coordinates,
    // which every renderer draws alike; a negative scale trips the software renderer), covering
    // the window exactly. Its colours are multiplied by alpha already.
    s->ignoreAnchorPointForPosition(false);
    s->setAnchorPoint({0.0f, 0.0f});
    s->setPosition(0.0f, 0.0f);
    s->setFlippedY(true);
    s->setBlendFunc(eng::BlendFunc::alphaPremultiplied());
    parent->addChild(s, getLocalZOrder() + pictureAbove);
    m_picture = s;
    m_target = rt;
}

eng::Image* drawhint::newImage() const { return m_picture && m_target ? m_target->newImage() : nullptr; }

void drawhint::clearShow() {
    m_show.clear();
    m_rectSize = {0.0f, 0.0f};
    if (m_picture) {
        m_picture->removeFromParent();
        m_picture = nullptr;
    }
    m_target = nullptr;
}
