// QZLayer: the engine's layer with the framework's touch mix-in (the scroll view's container).
#pragma once

#include "engine/core/Layer.h"
#include "qzos/ui/QZTouchable.h"

#include <memory>

class QZRectHint;

class QZLayer : public eng::Layer, public QZTouchable<QZLayer> {
public:
    // Initialised and autoreleased.
    static QZLayer* create();

    // Plain: this platform draws no developer hints.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    QZLayer();

private:
    std::shared_ptr<QZRectHint> m_rectHint;  // developer outline (developer builds only)
};
