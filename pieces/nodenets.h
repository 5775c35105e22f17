// nodenets: the net over a caught piece, with its idle sway, its appear and its release animation.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

class nodenets : public eng::Node {
public:
    static nodenets* create();
    bool init() override;

    // Appear: the net grows from nothing after 0.31 s, overshoots to 1.2 and settles.
    void call_action();
    // Release: the net doubles in size while it fades out, 0.5 s.
    void free_action();
    // Stops the idle sway and any animation; the net rests at scale 1 (goal icons).
    void stopAnimation();

    eng::Node* inner() const { return m_inner; }
    eng::Sprite* net() const { return m_net; }

protected:
    nodenets() = default;

private:
    eng::Node* m_inner = nullptr; // rotated -45 degrees; sways
    eng::Sprite* m_net = nullptr; // "p9-05.png", rotated back by +45 degrees
};
