// QZRectHint: who gets one, when it shows, and the four bands of the outline.
#include "qzos/ui/QZRectHint.h"

#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "qzos/core/QZDebug.h"

namespace {
bool s_enabled = false;

eng::Color4B colourOf(QZRectHint::Kind kind)
{
    switch (kind) {
    case QZRectHint::SPRITE: return {255, 0, 255, 200};
    case QZRectHint::LAYER: return {0, 200, 255, 200};
    case QZRectHint::MENU: return {255, 200, 0, 220};
    case QZRectHint::LABEL: return {0, 255, 0, 200};
    default: return {255, 255, 255, 200};
    }
}
}

std::shared_ptr<QZRectHint> QZRectHint::create(Kind kind, eng::Node* node, const std::string& file, int line)
{
    if (!node || !qz_dbgIsDebuggerPresent()) return nullptr;
    return std::make_shared<QZRectHint>(kind, file, line);
}

std::shared_ptr<QZRectHint> QZRectHint::create(Kind kind, eng::Node* node) { return create(kind, node, "", 0); }

void QZRectHint::setGlobalEnabled(bool flag) { s_enabled = flag; }
bool QZRectHint::isGlobalEnabled() { return s_enabled; }

bool QZRectHint::isShowing() const { return s_enabled && qz_dbgIsDebuggerPresent(); }

void QZRectHint::draw(eng::Renderer& renderer, const eng::AffineTransform& m, const eng::Size& size) const
{
    const float w = size.width, h = size.height, t = 2;
    if (w <= 0 || h <= 0) return;
    const eng::Color4B c = colourOf(m_kind);
    const eng::Rect bands[4] = {{0, 0, w, t}, {0, h - t, w, t}, {0, 0, t, h}, {w - t, 0, t, h}};
    for (const eng::Rect& r : bands) {
        const eng::Vertex quad[4] = {
            {m.apply(r.origin), c, {}},
            {m.apply({r.origin.x + r.size.width, r.origin.y}), c, {}},
            {m.apply({r.origin.x, r.origin.y + r.size.height}), c, {}},
            {m.apply({r.origin.x + r.size.width, r.origin.y + r.size.height}), c, {}},
        };
        renderer.drawQuad(nullptr, quad, eng::BlendFunc::alphaNonPremultiplied());
    }
}

void qz_rectHintDraw(const std::shared_ptr<QZRectHint>& hint, eng::Node* node, eng::Renderer& renderer,
                     const eng::AffineTransform& parentTransform)
{
    if (!hint || !node->isVisible() || !hint->isShowing()) return;
    hint->draw(renderer, node->getNodeToParentTransform().concat(parentTransform), node->getContentSize());
}
