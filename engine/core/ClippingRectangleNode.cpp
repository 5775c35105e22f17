// ClippingRectangleNode: pushes its rectangle on the renderer's clip stack around its children.
#include "engine/core/ClippingRectangleNode.h"

#include "engine/core/Renderer.h"

namespace eng {

// Limits the drawing of a node's subtree to a rectangle given in the node's own space, by mapping
// it through the node's and parent's transforms and keeping it on the renderer's clip stack while
// the base visit runs.
ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect::zero()); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* n = new ClippingRectangleNode();
    n->init();
    n->m_region = clippingRegion;
    n->autorelease();
    return n;
}

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    if (!m_enabled) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    // Each push needs the pop below; the early returns above leave before it, so the stack stays
    // balanced.
    renderer.pushClipRect(world.applyToRect(m_region));
    Node::visit(renderer, parentTransform, parentFlags);
    renderer.popClipRect();
}

} // namespace eng
