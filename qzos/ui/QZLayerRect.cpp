// QZLayerRect: clipping to a rectangle through the shared scissor stack.
#include "qzos/ui/QZLayerRect.h"

#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZScissorBox.h"

#include <algorithm>

// Limits drawing of a layer and its children to a rectangle that moves and scales with the layer.
// Each visit converts the rectangle to world space, pushes it, draws and pops it again.
QZLayerRect* QZLayerRect::create()
{
    const eng::Vec2 at = qz_vsAt(0.3f, 0.3f);
    return create(at.x, at.y, qz_vsWidth(0.4f), qz_vsHeight(0.4f));
}

QZLayerRect* QZLayerRect::create(float x, float y, float w, float h)
{
    auto* layer = new QZLayerRect();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->setVisibleRect(x, y, w, h);
    layer->autorelease();
    return layer;
}

void QZLayerRect::setVisibleRect(float x, float y, float w, float h) { m_rect = {x, y, w, h}; }

void QZLayerRect::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    // Leaving before the push keeps pushes and pops paired.
    if (!isVisible())
        return;
    const eng::AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    const eng::Vec2 a = world.apply({m_rect.minX(), m_rect.minY()});
    const eng::Vec2 b = world.apply({m_rect.maxX(), m_rect.maxY()});
    // A negative scale swaps the corners, so they are sorted first: x values of -10 and -110 give
    // a box starting at -110 with width 100.
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    QZScissorBox* box = QZScissorBox::getInstance();
    box->pushBox(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
    eng::Layer::visit(renderer, parentTransform, parentFlags);
    box->popBox();
}
