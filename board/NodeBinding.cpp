// NodeBinding: the installed link from board data to the piece nodes.
#include "board/NodeBinding.h"

namespace {
NodeBinding g_binding;
}

void NodeBinding::install(const NodeBinding& binding) { g_binding = binding; }

const NodeBinding& NodeBinding::current() { return g_binding; }

nodetype NodeBinding::typeOf(const nodenode* node) {
    if (!node || !g_binding.liveType) return {};
    nodetype t = g_binding.liveType(node);
    t.node = nullptr;
    return t;
}
