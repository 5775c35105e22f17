// QZLayerRect: a layer that shows its children only inside a rectangle of its own node space.
#pragma once

#include "engine/core/Layer.h"

class QZLayerRect : public eng::Layer {
public:
    // Clips to the rectangle at visible point (0.3, 0.3) that is 0.4 × the visible width by 0.4 × the
    // visible height. Autoreleased.
    static QZLayerRect* create();
    static QZLayerRect* create(float x, float y, float w, float h);

    void setVisibleRect(float x, float y, float w, float h);
    // x, y, width, height in node space.
    eng::Rect getVisibleRect() const { return m_rect; }

    // Pushes the rectangle (its corners in world space) onto QZScissorBox around the children.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    QZLayerRect() = default;

private:
    eng::Rect m_rect;
};
