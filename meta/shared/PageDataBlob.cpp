// PageDataBlob: defaults, the little-endian byte form and the range checks of the save record.
#include "meta/shared/PageDataBlob.h"

#include "qzos/core/QZString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Bytes 0..263 are single bytes and texts; from 264 on every field is a 4-byte integer or float.
constexpr int kWordsBegin = 264;
static_assert(offsetof(PageDataBlob, props) == kWordsBegin);
static_assert((PageDataBlob::size - kWordsBegin) % 4 == 0);

// The byte fields before the words, each kept or dropped whole by fromBytes.
struct ByteField {
    int offset;
    int size;
};
constexpr ByteField kByteFields[] = {
    {0, 1}, {1, 1}, {2, 64}, {66, 64}, {130, 64}, {194, 64}, {258, 6},
};

uint32_t readLe32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Clamps one integer field into [lo, hi] and notes the change.
void clampField(std::vector<std::string>& notes, const std::string& name, int32_t& v, int32_t lo, int32_t hi)
{
    const int32_t was = v;
    v = std::clamp(v, lo, hi);
    if (v != was) notes.push_back(qz_format("%s: %d -> %d", name.c_str(), was, v));
}

template <size_t N>
void clampArray(std::vector<std::string>& notes, const char* name, int32_t (&a)[N], int32_t lo, int32_t hi)
{
    for (size_t i = 0; i < N; ++i) clampField(notes, qz_format("%s[%d]", name, int(i)), a[i], lo, hi);
}

} // namespace

void PageDataBlob::reset()
{
    static_assert(std::is_standard_layout_v<PageDataBlob> && std::is_trivially_copyable_v<PageDataBlob>);
    std::memset(static_cast<void*>(this), 0, sizeof(PageDataBlob));
    musicOn = 1;
    soundOn = 1;
    lives = maxLives;
    livesMax = maxLives;
    gold = 100;
    masonry = 36;
    std::fill(std::begin(props), std::end(props), 3);
    std::fill(std::begin(preProps), std::end(preProps), 3);
    std::fill(std::begin(rewards), std::end(rewards), 3);
}

std::vector<uint8_t> PageDataBlob::toBytes() const
{
    std::vector<uint8_t> out(size);
    const auto* self = reinterpret_cast<const uint8_t*>(this);
    std::memcpy(out.data(), self, kWordsBegin);
    for (int off = kWordsBegin; off < size; off += 4) {
        uint32_t v;
        std::memcpy(&v, self + off, 4);
        writeLe32(out.data() + off, v);
    }
    return out;
}

int PageDataBlob::fromBytes(const uint8_t* bytes, int length)
{
    length = std::clamp(length, 0, int(size));
    auto* self = reinterpret_cast<uint8_t*>(this);
    int read = 0;
    for (const ByteField& f : kByteFields) {
        if (f.offset + f.size > length) break;
        std::memcpy(self + f.offset, bytes + f.offset, size_t(f.size));
        read = f.offset + f.size;
    }
    for (int off = kWordsBegin; off + 4 <= length; off += 4) {
        const uint32_t v = readLe32(bytes + off);
        std::memcpy(self + off, &v, 4);
        read = off + 4;
    }
    return read;
}

std::vector<std::string> PageDataBlob::sanitize()
{
    std::vector<std::string> notes;
    for (int i = 0; i < priceSlots; ++i) {
        char* slot = priceText[i];
        if (std::memchr(slot, 0, priceSlotSize)) continue;
        slot[priceSlotSize - 1] = 0;
        notes.push_back(qz_format("priceText[%d]: not terminated, cut to 63 bytes", i));
    }
    constexpr int32_t kMax = INT32_MAX;
    clampArray(notes, "props", props, 0, kMax);
    clampArray(notes, "preProps", preProps, 0, kMax);
    clampField(notes, "unlockedLevel", unlockedLevel, 0, levelCount - 1);
    clampField(notes, "focusLevel", focusLevel, 0, levelCount - 1);
    for (int i = 0; i < 2; ++i)
        if (!std::isfinite(mapOffset[i]) || std::fabs(mapOffset[i]) > 1.0e7f) {
            notes.push_back(qz_format("mapOffset[%d]: %g -> 0", i, double(mapOffset[i])));
            mapOffset[i] = 0.0f;
        }
    clampField(notes, "lives", lives, 0, maxLives);
    clampField(notes, "livesMax", livesMax, maxLives, maxLives);
    // lifeTime and signTime are unsigned times: every bit pattern is one.
    clampField(notes, "gold", gold, 0, kMax);
    clampField(notes, "masonry", masonry, 0, kMax);
    // The counters only ever count down from 3; a larger one is damage and would pay out at will.
    clampArray(notes, "rewards", rewards, 0, 3);
    clampArray(notes, "bestScore", bestScore, 0, kMax);
    clampArray(notes, "bestStars", bestStars, 0, 3);
    clampField(notes, "signCount", signCount, 0, kMax);
    return notes;
}
