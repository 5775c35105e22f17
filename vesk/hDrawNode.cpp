// hDrawNode: shapes made anew by the draw hook at each draw.
#include "vesk/hDrawNode.h"

namespace __vesk__ {

bool hDrawNode::init() { return true; }

void hDrawNode::draw(eng::Renderer& renderer, const eng::AffineTransform& transform, uint32_t flags) {
    clear();
    virDraw();
    eng::DrawNode::draw(renderer, transform, flags);
}

} // namespace __vesk__
