// noderail: the rails on the edges of one cell, one picture per edge, each shown when its bit is set.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <cstdint>

class noderail : public eng::Node {
public:
    // bits: railBits (0x10 bottom, 0x20 left, 0x40 right, 0x80 top), any combination.
    static noderail* create(uint32_t bits);
    bool init() override;

    // Switches the four pictures in place.
    void setBits(uint32_t bits);
    uint32_t getBits() const { return m_bits; }
    // 0 bottom, 1 left, 2 right, 3 top.
    eng::Sprite* rail(int edge) const { return m_rails[edge]; }

protected:
    explicit noderail(uint32_t bits) : m_bits(bits) {}

private:
    uint32_t m_bits;
    eng::Sprite* m_rails[4] = {};
};
