// nodeline: the connection line through the chained cells and its pooled segments.
#include "play/nodeline.h"

#include "board/ptp.h"
#include "engine/core/Sprite.h"
#include "vesk/hTimer.h"

#include <cmath>

namespace {

nodeline* s_line = nullptr;

// Degrees per radian, as the line has always turned its segments.
constexpr double degreesPerRadian = 57.29577951308232;

// A picture by name; a name missing from the resources still gives an (empty) sprite, so the line
// works the same with or without pictures (headless tools run without them).
eng::Sprite* pictureOrEmpty(const std::string& name) {
    eng::Sprite* s = eng::Sprite::create(name);
    return s ? s : eng::Sprite::create();
}

} // namespace

linenodepart* linenodepart::create() {
    auto* p = new linenodepart();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool linenodepart::init() {
    setContentSize({__vesk__::cellSize, __vesk__::cellSize});
    setAnchorPoint({0.5f, 0.5f});
    eng::Sprite* s = pictureOrEmpty("p9-01-03.png");
    s->setPosition(__vesk__::cellSize / 2, __vesk__::cellSize / 2);
    addChild(s, 1);
    return true;
}

nodeline* nodeline::getInstance() {
    if (!s_line) {
        s_line = new nodeline();
        __vesk__::hTimer::getInstance()->exitFuncs.push_back({s_line, 0, [] { nodeline::release(); }});
    }
    return s_line;
}

nodeline* nodeline::peekInstance() { return s_line; }

void nodeline::release() {
    delete s_line;
    s_line = nullptr;
}

nodeline::~nodeline() {
    for (auto& seg : m_segments)
        if (seg->getParent()) seg->removeFromParentAndCleanup(true);
}

void nodeline::setParent(eng::Node* parent, int z) {
    if (m_parent.get() != parent) clearPart();
    m_parent = parent;
    m_zOrder = z;
}

void nodeline::addEpos(const __vesk__::hPos& cell) { addEpos(__vesk__::ptp(cell)); }

void nodeline::addEpos(const eng::Vec2& q) {
    if (!m_points.empty() && m_parent) {
        const eng::Vec2 pv = m_points.back();
        eng::RefPtr<linenodepart> seg;
        if (!m_pool.empty()) {
            seg = m_pool.back();
            m_pool.pop_back();
        } else {
            seg = linenodepart::create();
        }
        m_parent->addChild(seg.get(), m_zOrder);
        seg->setPosition((pv + q) * 0.5f);
        const double a = std::atan2(static_cast<double>(pv.y - q.y), static_cast<double>(q.x - pv.x));
        seg->setRotation(static_cast<float>(a * degreesPerRadian));
        const bool diagonal = pv.x != q.x && pv.y != q.y;
        seg->setScale(diagonal ? 1.2f : 1.0f);
        m_segments.push_back(seg);
    }
    m_points.push_back(q);
}

void nodeline::subEpos() {
    if (!m_segments.empty()) {
        eng::RefPtr<linenodepart> seg = m_segments.back();
        m_segments.pop_back();
        // Detached without clean-up: the segment keeps its picture and is ready for the next step.
        if (seg->getParent()) seg->removeFromParentAndCleanup(false);
        m_pool.push_back(seg);
    }
    if (!m_points.empty()) m_points.pop_back();
}

void nodeline::clearPart() {
    while (!m_points.empty() || !m_segments.empty()) subEpos();
}
