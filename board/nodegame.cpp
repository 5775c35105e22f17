// nodegame: the bulk operations on a record and its little-endian file form.
#include "board/nodegame.h"

#include <cstring>
#include <initializer_list>

namespace {

// Converts a level record to and from its little-endian file bytes and resets whole boards.
// toBytes and fromBytes walk the same fixed offsets, so a layout change in one must be mirrored in
// the other. Numbers are split and joined by shifts, which makes the bytes independent of the
// machine's own byte order. Node pointers stay out of the file: they are written as zeros and come
// back null. The three rs functions share one cell walk and also rewrite each cell's position.
void putU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t getU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// File offsets inside one record and one cell.
constexpr std::size_t cellBytes = 80;
// Nine rows of 560 bytes end at 5040, where the tag numbers start; 32 numbers of 4 bytes reach
// 5168, 32 flag bytes reach 5200, and the index ends at 5204.
constexpr std::size_t rowBytes = 7 * cellBytes;
constexpr std::size_t tagNumAt = 5040;
constexpr std::size_t tagOpenAt = 5168;
constexpr std::size_t leveIdAt = 5200;
constexpr std::size_t reservedAt = 5204;

void putLayer(uint8_t* p, const nodetype& t) {
    putU32(p, static_cast<uint32_t>(t.kind));
    putU32(p + 4, t.bits);
    std::memset(p + 8, 0, 8); // node word and the reserved word: run-time only
}

void getLayer(const uint8_t* p, nodetype& t) {
    t.kind = static_cast<int32_t>(getU32(p));
    t.bits = getU32(p + 4);
    t.node = nullptr;
}

template <class F>
void eachCell(nodegame& g, F f) {
    for (int y = 0; y < nodegame::rows; ++y)
        for (int x = 0; x < nodegame::columns; ++x) f(g.board[y][x], __vesk__::hPos(x, y));
}

} // namespace

void nodegame::rsData() {
    eachCell(*this, [](nodedata& c, __vesk__::hPos p) {
        c.pos = p;
        // The pointers are forgotten without a detach, because after a record copy they still
        // refer to nodes attached to the source.
        c.back.node = c.ices.node = c.saga.node = c.rail.node = nullptr;
    });
}

void nodegame::rsUion() {
    eachCell(*this, [](nodedata& c, __vesk__::hPos p) {
        c.pos = p;
        // Writes the fields directly instead of calling rsZero(), so attached nodes are not told
        // that their layer is now empty.
        for (nodetype* t : {&c.back, &c.ices, &c.saga, &c.rail}) {
            t->kind = 0;
            t->bits = 0;
        }
    });
}

void nodegame::rsFree() {
    eachCell(*this, [](nodedata& c, __vesk__::hPos p) {
        c.pos = p;
        for (nodetype* t : {&c.back, &c.ices, &c.saga, &c.rail}) t->dofree_node();
    });
}

void nodegame::toBytes(uint8_t* out) const {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const nodedata& c = board[y][x];
            // Cell x = 2, y = 1 starts at 560 + 160 = 720, which puts its saga layer at 752.
            uint8_t* p = out + y * rowBytes + x * cellBytes;
            putLayer(p, c.back);
            putLayer(p + 16, c.ices);
            putLayer(p + 32, c.saga);
            putLayer(p + 48, c.rail);
            putU32(p + 64, static_cast<uint32_t>(c.pos.x));
            putU32(p + 68, static_cast<uint32_t>(c.pos.y));
            putU32(p + 72, c.reserved[0]);
            putU32(p + 76, c.reserved[1]);
        }
    }
    for (int t = 0; t < tags::slots; ++t) putU32(out + tagNumAt + 4 * t, static_cast<uint32_t>(tagNum[t]));
    // Single bytes have no byte order, so the flags can be copied whole.
    std::memcpy(out + tagOpenAt, tagOpen, sizeof tagOpen);
    putU32(out + leveIdAt, static_cast<uint32_t>(leveId));
    std::memcpy(out + reservedAt, reserved, sizeof reserved);
}

// Overwrites node pointers without detaching anything; a record that still has attached nodes
// needs rsFree() first.
void nodegame::fromBytes(const uint8_t* in) {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            nodedata& c = board[y][x];
            const uint8_t* p = in + y * rowBytes + x * cellBytes;
            getLayer(p, c.back);
            getLayer(p + 16, c.ices);
            getLayer(p + 32, c.saga);
            getLayer(p + 48, c.rail);
            c.pos = __vesk__::hPos(x, y); // the stored position does not matter
            c.reserved[0] = getU32(p + 72);
            c.reserved[1] = getU32(p + 76);
        }
    }
    for (int t = 0; t < tags::slots; ++t) tagNum[t] = static_cast<int32_t>(getU32(in + tagNumAt + 4 * t));
    std::memcpy(tagOpen, in + tagOpenAt, sizeof tagOpen);
    leveId = static_cast<int32_t>(getU32(in + leveIdAt));
    std::memcpy(reserved, in + reservedAt, sizeof reserved);
}
