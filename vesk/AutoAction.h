// The idle wobble of buttons, badges and panels: every few seconds a node given menu_action(node, 6)
// dips one axis of its scale, then the other, twice, and rests again. Driven by the timer's frame time.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/math/Vec2.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace __vesk__ {

// One animated node. Times are the timer's `time` in seconds; `phase` runs from 0 to 2 per wobble.
struct AutoActionData {
    eng::RefPtr<eng::Node> node;  // retained while the entry lives
    uint32_t kind = 0;            // the game uses 6 only
    float scaleX0 = 1.0f;
    float scaleY0 = 1.0f;
    eng::Vec2 position0;          // not used by kind 6
    float rotation0 = 0.0f;       // not used by kind 6
    float speed = 1.0f;           // phase units per second
    float direction = 0.0f;       // > 0: the horizontal scale leads the wobble, else the vertical one
    float start = 0.0f;           // the next wobble counts from here
    float phase = 0.0f;

    // One frame of dt seconds; returns whether the entry stays (false once its node is off stage).
    // Kinds other than 6 have no animation and are dropped.
    bool call_func(float dt);
};

// The singleton of all entries, at most one per node, ordered by the node's address. It lives until
// the timer runs its exit list.
class AutoAction : public eng::Ref {
public:
    std::map<const eng::Node*, AutoActionData> datas;
    size_t count = 0;

    // Created on first use: its per-frame function goes to the timer (target the singleton, tag -1)
    // and its release to the timer's exit list.
    static AutoAction* getInstance();
    static AutoAction* peekInstance();

    // Adds an entry for n of this kind, read from n now, with the first wobble 0.5 s to 5.5 s away
    // (one h_rand_0_1 draw). A node that already has an entry keeps it unchanged, and nothing is drawn.
    // Returns whether an entry was added.
    bool add(eng::Node* n, uint32_t kind);
    // The entry of n, or null.
    AutoActionData* find(const eng::Node* n);

    // The per-frame function: call_func on every entry in order, dropping those that answer false.
    void call_funcs(float dt);

private:
    AutoAction() = default;
    ~AutoAction() override;
};

// Gives n the idle animation of this kind two frames from now (hSNode::auto_once) and returns n.
eng::Node* menu_action_node(eng::Node* n, int kind);
template <class N>
N* menu_action(N* n, int kind) {
    menu_action_node(n, kind);
    return n;
}

} // namespace __vesk__
