// Root of a screen: a node the size of the window that the director runs.
#pragma once

#include "engine/core/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    // Content size = the director's window (design) size, anchor at the centre, positioned by
    // its lower-left corner.
    bool init() override;

protected:
    Scene();
};

} // namespace eng
