// QZRectHint: the developer's outline around a framework node, so that the layout of a screen can
// be seen at a glance. Nodes get one only while the developer aids are on (never on the phone or in
// release builds), and it is drawn only while switched on (setGlobalEnabled; F3 in developer
// builds), in a colour per kind of node.
#pragma once

#include "engine/math/AffineTransform.h"
#include "engine/math/Vec2.h"

#include <memory>
#include <string>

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

    Kind getKind() const { return m_kind; }
    const std::string& getFile() const { return m_file; }
    int getLine() const { return m_line; }
    bool isShowing() const;
    // The outline of a node of `size` whose transform into the world is `nodeToWorld`: four bands
    // two units wide along its edges.
    void draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, const eng::Size& size) const;

    QZRectHint(Kind kind, std::string file, int line) : m_kind(kind), m_file(std::move(file)), m_line(line) {}

private:
    Kind m_kind;
    std::string m_file;
    int m_line;
};

// The node's visit tail: draws `hint` around `node` when one is showing.
void qz_rectHintDraw(const std::shared_ptr<QZRectHint>& hint, eng::Node* node, eng::Renderer& renderer,
                     const eng::AffineTransform& parentTransform);
