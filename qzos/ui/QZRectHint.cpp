// QZRectHint: who gets one, when it shows, and the four bands of the outline.
#include "qzos/ui/QZRectHint.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scene.h"
#include "qzos/ui/QZArmature.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZLayer.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSkeleton.h"
#include "qzos/ui/QZSprite.h"

#include <algorithm>

namespace {
// Makes the outlines of framework nodes, draws them and finds those under a point. A hint is made
// only while the debugger aids are present; drawing also needs this switch, which isShowing()
// reads at every draw, so flipping it acts at once on nodes already built. A node keeps its hint
// in a shared pointer, which the assign functions replace or reset, and hands it to
// qz_rectHintDraw(). The search under a point walks the running scene and does not consult the
// switch.
bool s_enabled = false;

// The hint of a framework node and the rectangle its outline goes around (node space).
const QZRectHint* hintOf(const eng::Node* node, eng::Rect& rect)
{
    // Set before the casts so that every kind starts from the content rectangle; only the skeleton
    // overwrites it. The first cast that matches decides, even when the hint it returns is null.
    rect = eng::Rect({0, 0}, node->getContentSize());
    if (auto* n = dynamic_cast<const QZSprite*>(node)) return n->getRectHint();
    if (auto* n = dynamic_cast<const QZLayer*>(node)) return n->getRectHint();
    if (auto* n = dynamic_cast<const QZMenu*>(node)) return n->getRectHint();
    if (auto* n = dynamic_cast<const QZLabel*>(node)) return n->getRectHint();
    if (auto* n = dynamic_cast<const QZScrollView*>(node)) return n->getRectHint();
    if (auto* n = dynamic_cast<const QZArmature*>(node)) return n->getRectHint();
    if (auto* n = dynamic_cast<const QZSkeleton*>(node)) {
        rect = n->getPoseBounds();
        return n->getRectHint();
    }
    return nullptr;
}

// In drawing order: those with negative z first, then the node, then the rest.
void collectAt(eng::Node* node, const eng::Vec2& p, std::vector<const QZRectHint*>& out)
{
    // An invisible node takes its whole subtree out of the search.
    if (!node->isVisible()) return;
    // The split below relies on children sorted by z: it stops at the first one that is not
    // negative.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    // The index carries over to the second loop: with z orders -1, 0 and 5, the first child is
    // collected before the node and the other two after it.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectAt(children[i], p, out);
    eng::Rect rect;
    if (const QZRectHint* hint = hintOf(node, rect))
        if (rect.size.width > 0 && rect.size.height > 0 &&
            node->getNodeToWorldTransform().applyToRect(rect).containsPoint(p))
            out.push_back(hint);
    for (; i < children.size(); ++i) collectAt(children[i], p, out);
}
}

const char* QZRectHint::nameOf(Kind kind)
{
    switch (kind) {
    case SPRITE: return "QZSprite";
    case LAYER: return "QZLayer";
    case MENU: return "QZMenu";
    case LABEL: return "QZLabel";
    case SCROLL_VIEW: return "QZScrollView";
    case ARMATURE: return "QZArmature";
    case SKELETON: return "QZSkeleton";
    }
    // Reached only by a value outside the enum. A new kind needs a case here and in colourOf().
    return "QZRectHint";
}

eng::Color4B QZRectHint::colourOf(Kind kind)
{
    switch (kind) {
    case SPRITE: return {255, 0, 255, 200};
    case LAYER: return {0, 200, 255, 200};
    case MENU: return {255, 200, 0, 220};
    case LABEL: return {0, 255, 0, 200};
    case SCROLL_VIEW: return {255, 64, 0, 220};
    case ARMATURE: return {160, 96, 255, 220};
    case SKELETON: return {255, 255, 255, 220};
    }
    return {255, 255, 255, 200};
}

// The node is only checked for null and not kept: a hint holds its kind, file and line, so it
// cannot dangle.
std::shared_ptr<QZRectHint> QZRectHint::create(Kind kind, eng::Node* node, const std::string& file, int line)
{
    if (!node || !qz_dbgIsDebuggerPresent()) return nullptr;
    return std::make_shared<QZRectHint>(kind, file, line);
}

std::shared_ptr<QZRectHint> QZRectHint::create(Kind kind, eng::Node* node) { return create(kind, node, "", 0); }

void QZRectHint::setGlobalEnabled(bool flag) { s_enabled = flag; }
bool QZRectHint::isGlobalEnabled() { return s_enabled; }

std::string QZRectHint::describe() const
{
    std::string s = getName();
    if (!m_file.empty() && m_line != 0) s += " " + m_file + ":" + std::to_string(m_line);
    return s;
}

bool QZRectHint::isShowing() const { return s_enabled && qz_dbgIsDebuggerPresent(); }

void QZRectHint::draw(eng::Renderer& renderer, const eng::AffineTransform& m, const eng::Rect& rect) const
{
    // The thickness is in the node's own units, before the transform: at a scale of 0.5 the bands
    // come out one unit wide.
    const float x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height, t = 2;
    if (w <= 0 || h <= 0) return;
    const eng::Color4B c = colourOf(m_kind);
    // For a 100 x 50 rectangle at (0, 0) these are (0, 0, 100, 2), (0, 48, 100, 2), (0, 0, 2, 50)
    // and (98, 0, 2, 50), all inside the rectangle.
    const eng::Rect bands[4] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
    for (const eng::Rect& r : bands) {
        const eng::Vertex quad[4] = {
            {m.apply(r.origin), c, {}},
            {m.apply({r.origin.x + r.size.width, r.origin.y}), c, {}},
            {m.apply({r.origin.x, r.origin.y + r.size.height}), c, {}},
            {m.apply({r.origin.x + r.size.width, r.origin.y + r.size.height}), c, {}},
        };
        // The blend function has to match colourOf(), whose colours are not multiplied by their
        // alpha.
        renderer.drawQuad(nullptr, quad, eng::BlendFunc::alphaNonPremultiplied());
    }
}

void qz_rectHintDraw(const std::shared_ptr<QZRectHint>& hint, eng::Node* node, eng::Renderer& renderer,
                     const eng::AffineTransform& parentTransform)
{
    if (!hint) return;
    qz_rectHintDraw(hint, node, renderer, parentTransform, eng::Rect({0, 0}, node->getContentSize()));
}

void qz_rectHintDraw(const std::shared_ptr<QZRectHint>& hint, eng::Node* node, eng::Renderer& renderer,
                     const eng::AffineTransform& parentTransform, const eng::Rect& rect)
{
    if (!hint || !node->isVisible() || !hint->isShowing()) return;
    // The node's own transform applies first and the parent's second; swapping them would misplace
    // the outline under a scaled or rotated parent.
    hint->draw(renderer, node->getNodeToParentTransform().concat(parentTransform), rect);
}

void qz_rectHintAssignFileLine(std::shared_ptr<QZRectHint>& hint, QZRectHint::Kind kind, eng::Node* node,
                               const std::string& file, int line)
{
    if (file.empty() || line == 0) return;
    // Without the debugger aids create() gives null, so a valid site then clears the earlier hint.
    hint = QZRectHint::create(kind, node, file, line);
}

void qz_rectHintAssignStackLevel(std::shared_ptr<QZRectHint>& hint, QZRectHint::Kind kind, eng::Node* node,
                                 const QZStackInfo& site, int level)
{
    if (level < 0) {
        hint.reset();
        return;
    }
    qz_rectHintAssignFileLine(hint, kind, node, site.file, site.line);
}

std::vector<const QZRectHint*> qz_rectHintsAt(const eng::Vec2& p)
{
    // The pointers are borrowed from the nodes: use them before a node is destroyed or given
    // another hint.
    std::vector<const QZRectHint*> hints;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || !qz_dbgIsDebuggerPresent()) return hints;
    collectAt(scene, p, hints);
    // Collected in drawing order, so the reversal puts the topmost node first.
    std::reverse(hints.begin(), hints.end());
    return hints;
}
