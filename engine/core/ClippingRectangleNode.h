// A node that clips its children to a rectangle of its own space. Nested clipping nodes clip to
// the intersection of their rectangles (the renderer's clip stack).
#pragma once

#include "engine/core/Node.h"

namespace eng {

class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    // Node space; the renderer clips to the axis-aligned hull of its world-space corners.
    void setClippingRegion(const Rect& region) { m_region = region; }
    const Rect& getClippingRegion() const { return m_region; }
    void setClippingEnabled(bool enabled) { m_enabled = enabled; }
    bool isClippingEnabled() const { return m_enabled; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingRectangleNode() = default;

private:
    Rect m_region;
    bool m_enabled = true;
};

} // namespace eng
