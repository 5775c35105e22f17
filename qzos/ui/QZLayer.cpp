// QZLayer: a layer with the touch mix-in.
#include "qzos/ui/QZLayer.h"

#include "qzos/ui/QZRectHint.h"

// Extends the engine's layer with touch handling and an outline that shows where it was created.
// The constructor already makes the hint; create() then stores the site before assigning the stack
// level, because the assignment reads it. Each visit handles the layer first and the hint after
// it.
QZLayer::QZLayer() : QZTouchable<QZLayer>(this), m_rectHint(QZRectHint::create(QZRectHint::LAYER, this)) {}

QZLayer* QZLayer::create(const QZSourceSite& site)
{
    auto* layer = new QZLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->m_site = qz_dbgStackInfo(site);
    layer->assignStackLevel(0);
    layer->autorelease();
    return layer;
}

void QZLayer::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    eng::Layer::visit(renderer, parentTransform, parentFlags);
    qz_rectHintDraw(m_rectHint, this, renderer, parentTransform);
}

void QZLayer::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::LAYER, this, m_site, level);
}

void QZLayer::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::LAYER, this, file, line);
}
