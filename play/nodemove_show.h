// Small helpers the play scene's files share: a self-removing particle effect, a node redrawn as a
// type the rules worked out, a colour as the particles take it.
#pragma once

#include "board/nodetype.h"
#include "engine/math/Color.h"
#include "pieces/nodenode.h"
#include "qzos/ui/QZParticle.h"

namespace nodemove_show {

// A particle effect that removes itself when done; null when its file is missing.
inline QZParticle* effect(const char* file) {
    QZParticle* p = QZParticle::create(file);
    if (p) p->setAutoRemoveOnFinish(true);
    return p;
}

// Gives a node the type the rules worked out and redraws it.
inline void showType(nodenode* n, const nodetype& t) {
    n->type.kind = t.kind;
    n->type.bits = t.bits;
    n->upNode(false);
}

// An 8-bit colour as the particles' float colour, opaque.
inline eng::Color4F colour4(const eng::Color3B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}; }

} // namespace nodemove_show
