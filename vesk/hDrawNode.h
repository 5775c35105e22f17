// hDrawNode: the game library's drawing node. A subclass draws its shapes in virDraw, which runs
// each time the node is drawn; the shapes of one draw are kept until the next one.
#pragma once

#include "engine/core/DrawNode.h"

namespace __vesk__ {

class hDrawNode : public eng::DrawNode {
public:
    // Set-up of a new node; subclasses call it first.
    virtual bool init();
    // The draw hook: called with the shapes cleared, before they are drawn.
    virtual void virDraw() {}

    void draw(eng::Renderer& renderer, const eng::AffineTransform& transform, uint32_t flags) override;

protected:
    hDrawNode() = default;
};

} // namespace __vesk__
