// NodeBinding: how the board layer reaches the piece nodes without depending on the scene graph.
#pragma once

#include "board/nodetype.h"

// The pieces library installs these once at start-up; until then every call is a no-op and a
// node reads as kind 0. Board code only ever sees `nodenode*` as an opaque handle.
struct NodeBinding {
    // The node's live kind and bits (its node pointer is left null).
    nodetype (*liveType)(const nodenode* node) = nullptr;
    // Give the node a new live kind and bits and redraw it without animation.
    void (*setLiveType)(nodenode* node, int32_t kind, uint32_t bits) = nullptr;
    // Remove the node from its parent, stopping its actions.
    void (*detach)(nodenode* node) = nullptr;
    // Show the points a removed item earned, as a fading label at the node.
    void (*showPoints)(nodenode* node, int points) = nullptr;

    static void install(const NodeBinding& binding);
    static const NodeBinding& current();

    static nodetype typeOf(const nodenode* node);
};
