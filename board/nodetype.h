// nodetype: one layer of one board cell (tile, ice, piece or blocker, rails): kind, bits, node.
#pragma once

#include "engine/math/Color.h"

#include <cstdint>

class nodenode; // the on-screen node of a cell layer (pieces library)

// Kind numbers of the four layers.
namespace kinds {
inline constexpr int32_t none = 0;
inline constexpr int32_t colourFirst = 1; // colour pieces 1..5
inline constexpr int32_t colourLast = 5;
inline constexpr int32_t colourFree = 6; // with bit 0x80
inline constexpr int32_t solid = 7;      // bits = strength 1..5
inline constexpr int32_t ice = 8;        // bits = thickness 1..2 (ice layer)
inline constexpr int32_t back = 9;       // playable tile (tile layer)
inline constexpr int32_t spider = 10;    // bits = counter 1..9
inline constexpr int32_t bridge = 11;    // tile layer: not playable, pieces fall through
inline constexpr int32_t monster = 12;
inline constexpr int32_t rail = 13;      // rail layer, bits = edges
inline constexpr int32_t randomColour = 256; // colour drawn when the board is built
} // namespace kinds

// Bits of a colour piece (kinds 1..5 and 256; the prop bits also on kind 6).
namespace pieceBits {
inline constexpr uint32_t lowMask = 0x0F;
inline constexpr uint32_t key = 0x04; // low four bits
inline constexpr uint32_t lock = 0x05;
inline constexpr uint32_t wide = 0x10; // row-clearing prop
inline constexpr uint32_t hide = 0x20; // column-clearing prop
inline constexpr uint32_t bomb = 0x40;
inline constexpr uint32_t props = 0x70;
inline constexpr uint32_t glow = 0x80; // glow piece; on kind 6 the colour-free mark
inline constexpr uint32_t nets = 0x100;
inline constexpr uint32_t rope = 0x200;
} // namespace pieceBits

// Rail bits (kind 13), any combination.
namespace railBits {
inline constexpr uint32_t bottom = 0x10;
inline constexpr uint32_t left = 0x20;
inline constexpr uint32_t right = 0x40;
inline constexpr uint32_t top = 0x80;
inline constexpr uint32_t all = 0xF0;
} // namespace railBits

// Colour kinds: 1..5 and 256. Piece kinds: the colour kinds plus the colour-free kind 6.
constexpr bool isColourKind(int32_t kind) { return (kind >= 1 && kind <= 5) || kind == kinds::randomColour; }
constexpr bool isPieceKind(int32_t kind) { return isColourKind(kind) || kind == kinds::colourFree; }

// 16 bytes in memory as in the level file: kind at 0, bits at 4, then the node pointer. The
// file's bytes 8..15 are run-time only; on 64-bit the pointer fills them, on 32-bit the pointer
// takes 8..11 and a reserved word 12..15. The record code never copies raw bytes into `node`.
struct nodetype {
    int32_t kind = 0;
    uint32_t bits = 0;
    nodenode* node = nullptr; // not owned: the piece node that shows this layer, null when none
#if UINTPTR_MAX == 0xFFFFFFFFu
    uint32_t reserved = 0;
#endif

    constexpr nodetype() = default;
    constexpr nodetype(int32_t k, uint32_t b) : kind(k), bits(b) {}

    constexpr uint32_t low() const { return bits & pieceBits::lowMask; }

    constexpr bool isProp() const { return isPieceKind(kind) && (bits & pieceBits::props); }
    constexpr bool isPropWide() const { return isPieceKind(kind) && (bits & pieceBits::wide); }
    constexpr bool isPropHide() const { return isPieceKind(kind) && (bits & pieceBits::hide); }
    constexpr bool isPropBomb() const { return isPieceKind(kind) && (bits & pieceBits::bomb); }
    constexpr bool isKeys() const { return isColourKind(kind) && low() == pieceBits::key; }
    constexpr bool isLock() const { return isColourKind(kind) && low() == pieceBits::lock; }
    constexpr bool isKeysOrLock() const { return isColourKind(kind) && (low() == pieceBits::key || low() == pieceBits::lock); }
    constexpr bool isTFul() const { return isColourKind(kind) && (bits & pieceBits::glow); }
    constexpr bool isNets() const { return isColourKind(kind) && (bits & pieceBits::nets); }
    constexpr bool isRope() const { return isColourKind(kind) && (bits & pieceBits::rope); }
    constexpr bool isCFul() const { return kind == kinds::colourFree && (bits & pieceBits::glow); }
    constexpr bool isSold() const { return kind == kinds::solid && bits >= 1 && bits <= 5; }
    constexpr bool isIces() const { return kind == kinds::ice && (bits == 1 || bits == 2); }
    constexpr bool isBack() const { return kind == kinds::back && bits == 0; }
    constexpr bool isBackBrid() const { return isBack() || (kind == kinds::bridge && bits == 0); }
    constexpr bool isSpid() const { return kind == kinds::spider && bits >= 1 && bits <= 9; }
    constexpr bool isMons() const { return kind == kinds::monster && bits == 0; }
    constexpr bool isRailB() const { return kind == kinds::rail && (bits & railBits::bottom); }
    constexpr bool isRailL() const { return kind == kinds::rail && (bits & railBits::left); }
    constexpr bool isRailR() const { return kind == kinds::rail && (bits & railBits::right); }
    constexpr bool isRailT() const { return kind == kinds::rail && (bits & railBits::top); }
    // Keys and locks never join a chain.
    constexpr bool canChain() const { return isPieceKind(kind) && low() != pieceBits::key && low() != pieceBits::lock; }

    // Nets and rope exclude each other; only a colour piece with low bits 0 takes a net.
    bool setNets(bool on);
    // n != 0 makes this ice of thickness n (true exactly for n == 1); 0 clears the layer.
    bool setIces(int n);
    // Set or clear one prop bit on a piece kind; false (and no change) for any other kind.
    bool setPropWide(bool on);
    bool setPropHide(bool on);
    bool setPropBomb(bool on);

    // The changes below also reach the attached node's live copy, which then redraws itself.
    void rsZero();
    void rsType(const nodetype& other);
    void rsType(int32_t kind, uint32_t bits);
    void rsType(nodenode* from); // copies the live kind and bits of a node
    // Detach the attached node from its parent (its actions stop) and forget it.
    void dofree_node();

    // Tint of a colour kind; kind 6 answers a random one of the five colours on each call;
    // every other kind is white.
    static eng::Color3B elem_color(int32_t kind);
};

static_assert(sizeof(nodetype) == 16, "nodetype must stay 16 bytes: it is the level file's layer record");
