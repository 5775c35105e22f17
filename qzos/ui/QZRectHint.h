// QZRectHint: the developer's outline around a framework node, so that the layout of a screen can
// be seen at a glance and each outline traced to the code that made the node. Nodes get one only
// while the developer aids are on (never on the phone or in release builds), and it is drawn only
// while switched on (setGlobalEnabled; F3 in developer builds), in a colour per kind of node.
#pragma once

#include "engine/math/AffineTransform.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "qzos/core/QZDebug.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Node;
class Renderer;
}

class QZRectHint {
public:
    enum Kind { SPRITE, LAYER, MENU, LABEL, SCROLL_VIEW, ARMATURE, SKELETON };

    // None (null) unless the developer aids are on.
    static std::shared_ptr<QZRectHint> create(Kind kind, eng::Node* node, const std::string& file, int line);
    static std::shared_ptr<QZRectHint> create(Kind kind, eng::Node* node);

    static void setGlobalEnabled(bool flag);
    static bool isGlobalEnabled();

    // The class name a hint of the kind stands for: "QZSprite", "QZLayer", "QZMenu", "QZLabel",
    // "QZScrollView", "QZArmature", "QZSkeleton".
    static const char* nameOf(Kind kind);
    // The outline's colour (alpha not premultiplied).
    static eng::Color4B colourOf(Kind kind);

    Kind getKind() const { return m_kind; }
    const char* getName() const { return nameOf(m_kind); }
    // The creation site ("" and 0 when none was recorded).
    const std::string& getFile() const { return m_file; }
    int getLine() const { return m_line; }
    // "QZMenu meta/PageMap.cpp:120", or the bare name without a site.
    std::string describe() const;
    bool isShowing() const;
    // The outline of `rect` (in the node's space) of a node whose transform into the world is
    // `nodeToWorld`: four bands two units wide along its edges.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, const eng::Rect& rect) const;

    QZRectHint(Kind kind, std::string file, int line) : m_kind(kind), m_file(std::move(file)), m_line(line) {}

private:
    Kind m_kind;
    std::string m_file;
    int m_line;
};

// The node's visit tail: draws `hint` around `node` (its content rectangle, or `rect` when given)
// when one is showing.
void qz_rectHintDraw(const std::shared_ptr<QZRectHint>& hint, eng::Node* node, eng::Renderer& renderer,
                     const eng::AffineTransform& parentTransform);
void qz_rectHintDraw(const std::shared_ptr<QZRectHint>& hint, eng::Node* node, eng::Renderer& renderer,
                     const eng::AffineTransform& parentTransform, const eng::Rect& rect);

// The creation-site hooks every framework node shares (their assignFileLine / assignStackLevel):
// - assignFileLine: a hint of `kind` for that site replaces `hint`; nothing happens when the file is
//   empty or the line 0 (always so on the phone, where no site is recorded).
// - assignStackLevel: a negative level removes the hint; any other attaches one for `site`, the
//   place that called the node's create function (the only level this platform records), under
//   the same rule.
void qz_rectHintAssignFileLine(std::shared_ptr<QZRectHint>& hint, QZRectHint::Kind kind, eng::Node* node,
                               const std::string& file, int line);
void qz_rectHintAssignStackLevel(std::shared_ptr<QZRectHint>& hint, QZRectHint::Kind kind, eng::Node* node,
                                 const QZStackInfo& site, int level);

// What lies under a point of the screen, for the developer: the hints of the visible framework nodes
// of the running scene whose outline holds the world point `p`, the one drawn last (on top) first.
// Empty without the developer aids.
std::vector<const QZRectHint*> qz_rectHintsAt(const eng::Vec2& p);
