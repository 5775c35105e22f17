// nodetype: setters, node synchronisation and the piece colour table.
#include "board/nodetype.h"

#include "board/NodeBinding.h"
#include "board/h_rand.h"

namespace {

// Changes the kind and bits of a cell layer and keeps its on-screen node in step. The rs functions
// store the values and then pass them to the attached node through a NodeBinding hook; the set
// functions change the stored values only. A hook that is not set is skipped, so layers also work
// without nodes.
void syncNode(const nodetype& t) {
    const NodeBinding& b = NodeBinding::current();
    if (t.node && b.setLiveType) b.setLiveType(t.node, t.kind, t.bits);
}

bool setBit(nodetype& t, uint32_t bit, bool on) {
    if (!isPieceKind(t.kind)) return false;
    t.bits = on ? (t.bits | bit) : (t.bits & ~bit);
    return true;
}

} // namespace

bool nodetype::setNets(bool on) {
    // Keys (4) and locks (5) live in the low bits, so both are refused, for removing a net as well
    // as for adding one.
    if (!isColourKind(kind) || low() != 0) return false;
    bits = on ? ((bits & ~pieceBits::rope) | pieceBits::nets) : (bits & ~pieceBits::nets);
    return true;
}

bool nodetype::setIces(int n) {
    if (n == 0) {
        kind = kinds::none;
        bits = 0;
        return false;
    }
    kind = kinds::ice;
    bits = static_cast<uint32_t>(n);
    return n == 1;
}

bool nodetype::setPropWide(bool on) { return setBit(*this, pieceBits::wide, on); }
bool nodetype::setPropHide(bool on) { return setBit(*this, pieceBits::hide, on); }
bool nodetype::setPropBomb(bool on) { return setBit(*this, pieceBits::bomb, on); }

void nodetype::rsZero() {
    kind = kinds::none;
    bits = 0;
    syncNode(*this);
}

void nodetype::rsType(const nodetype& other) { rsType(other.kind, other.bits); }

void nodetype::rsType(int32_t k, uint32_t b) {
    kind = k;
    bits = b;
    syncNode(*this);
}

void nodetype::rsType(nodenode* from) {
    nodetype t = NodeBinding::typeOf(from);
    rsType(t.kind, t.bits);
}

void nodetype::dofree_node() {
    if (!node) return;
    // The local copy is needed because the field is cleared before the hook receives the node.
    nodenode* n = node;
    node = nullptr; // the node's holder clean-up may write this slot again; it must end null
    const NodeBinding& b = NodeBinding::current();
    if (b.detach) b.detach(n);
    node = nullptr;
}

eng::Color3B nodetype::elem_color(int32_t kind) {
    // Built once: entries 0 and 6 white, 1..5 the five piece colours.
    static const eng::Color3B table[7] = {
        {255, 255, 255}, {255, 255, 0}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255},
    };
    // The remainder 0..4 plus 1 selects entries 1..5, so white is not drawn.
    if (kind == kinds::colourFree) return table[__vesk__::h_rand() % 5 + 1];
    if (kind >= 1 && kind <= 5) return table[kind];
    // Kind 256 ends here too: it has no tint until its colour is drawn.
    return table[0];
}
