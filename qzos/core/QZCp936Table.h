// The code page 936 tables behind the GBK conversions (generated data in QZCp936Table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qzcp936 {

// Two-byte codes: lead 0x81..0xFE times trail 0x40..0xFE without 0x7F.
constexpr size_t kTrailCount = 190;
constexpr size_t kDoubleByteCount = 126 * kTrailCount;

// Code point of each two-byte code at index (lead - 0x81) * 190 + (trail - 0x40) - (trail >= 0x80);
// 0 where the code page defines no character.
extern const uint16_t kDoubleByte[kDoubleByteCount];

// Corrections to the reverse table that the inverse of kDoubleByte (plus ASCII, 0x80 for U+20AC and
// 0xFF for U+F8F5, first code winning) would give: code point and its code (0 for none).
struct ReverseFix {
    uint16_t codePoint;
    uint16_t code;
};
extern const ReverseFix kReverseFixes[];
extern const size_t kReverseFixCount;

// Code of a code point in the basic plane: 1..0xFF for one byte, lead * 256 + trail for two, 0 for none.
uint16_t reverseLookup(uint32_t codePoint);

} // namespace qzcp936
