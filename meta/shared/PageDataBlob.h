// PageDataBlob: the player's whole progress as the 1464-byte save record "data", field by field, with
// its little-endian byte form and the checks that make a stored record safe to play with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Plain fields in stored order; the in-memory layout equals the stored one (checked below), the byte
// order is made explicit by toBytes/fromBytes so the record reads the same on any machine.
struct PageDataBlob {
    static constexpr int size = 1464;
    static constexpr int levelCount = 135;
    static constexpr int priceSlots = 4;
    static constexpr int priceSlotSize = 64;  // zero-terminated, at most 63 bytes of text
    static constexpr int propCount = 5;       // in-play boosters
    static constexpr int preCount = 3;        // pre-level boosters: 0 hide-or-wide, 1 "+5" moves, 2 bomb
    static constexpr int rewardCount = 8;
    static constexpr int maxLives = 6;

    // The record's times (lifeTime, signTime) are 32-bit seconds since 1970 read as unsigned: the
    // same bytes as a signed field for every time before 2038, and good until 2106. Rules compare
    // them in 64 bits; a time outside that range is stored as its nearest end.
    static int64_t timeFromStored(int32_t field) { return int64_t(uint32_t(field)); }
    static int32_t timeToStored(int64_t t)
    {
        return int32_t(uint32_t(t < 0 ? 0 : t > int64_t(UINT32_MAX) ? int64_t(UINT32_MAX) : t));
    }

    // Bits of a pre-level booster introduction word (bits 0..7 count the introductions).
    static constexpr int32_t introCountMask = 0xFF;
    static constexpr int32_t introTakenBit = 0x100;  // the booster was taken into a level
    static constexpr int32_t introHintBit = 0x200;   // a level was started from the booster's hint

    // Reward counters: masonry paid by the next press of a share or more-games button.
    enum Reward : int {
        rewardMapShare = 0,
        rewardMapMore = 1,
        rewardPauseShare = 2,
        rewardPauseMore = 3,
        rewardWinShare = 4,
        rewardWinMore = 5,
        rewardTitleShare = 6,
        rewardTitleMore = 7,
    };

    uint8_t musicOn;                              // 0: answers the audio player's music switch
    uint8_t soundOn;                              // 1: the sound switch of the pause menu
    char priceText[priceSlots][priceSlotSize];    // 2: localized prices of the shop's packs 1..4
    uint8_t reserved[6];                          // 258: never read or written
    int32_t props[propCount];                     // 264: stock of the in-play boosters
    int32_t preProps[preCount];                   // 284: stock of the pre-level boosters
    int32_t preIntro[preCount];                   // 296: introduction words of the pre-level boosters
    int32_t unlockedLevel;                        // 308: 0-based furthest level that may be played
    int32_t focusLevel;                           // 312: level the map marker stands on
    float mapOffset[2];                           // 316: content offset of the map's scroll view (x, y)
    int32_t lives;                                // 324
    int32_t livesMax;                             // 328: always 6
    int32_t lifeTime;                             // 332: seconds since 1970 (unsigned) when the current life interval began; 0 while full
    int32_t gold;                                 // 336
    int32_t masonry;                              // 340: the premium currency
    int32_t rewards[rewardCount];                 // 344: see Reward
    int32_t bestScore[levelCount];                // 376
    int32_t bestStars[levelCount];                // 916: 0..3
    int32_t signTime;                             // 1456: seconds since 1970 (unsigned) of the last daily sign-in
    int32_t signCount;                            // 1460: days signed in so far

    // Zeroes every byte and writes the values of a fresh player.
    void reset();

    // The stored form: 1464 bytes, integers and floats little-endian.
    std::vector<uint8_t> toBytes() const;
    // Reads the fields that lie wholly inside the first `length` bytes (at most 1464) and leaves the
    // others as they are; returns the number of bytes that were read that way.
    int fromBytes(const uint8_t* bytes, int length);

    // Brings every field into the range the game works with (lives 0..6, currencies and stocks not
    // negative, stars 0..3, level indices 0..134, a finite map offset, terminated price texts, zero
    // reserved bytes). Returns one line per field it had to change: "<field>: <was> -> <now>".
    std::vector<std::string> sanitize();
};

static_assert(sizeof(PageDataBlob) == PageDataBlob::size, "the save record is 1464 bytes");
static_assert(offsetof(PageDataBlob, soundOn) == 1);
static_assert(offsetof(PageDataBlob, priceText) == 2);
static_assert(offsetof(PageDataBlob, reserved) == 258);
static_assert(offsetof(PageDataBlob, props) == 264);
static_assert(offsetof(PageDataBlob, preProps) == 284);
static_assert(offsetof(PageDataBlob, preIntro) == 296);
static_assert(offsetof(PageDataBlob, unlockedLevel) == 308);
static_assert(offsetof(PageDataBlob, focusLevel) == 312);
static_assert(offsetof(PageDataBlob, mapOffset) == 316);
static_assert(offsetof(PageDataBlob, lives) == 324);
static_assert(offsetof(PageDataBlob, livesMax) == 328);
static_assert(offsetof(PageDataBlob, lifeTime) == 332);
static_assert(offsetof(PageDataBlob, gold) == 336);
static_assert(offsetof(PageDataBlob, masonry) == 340);
static_assert(offsetof(PageDataBlob, rewards) == 344);
static_assert(offsetof(PageDataBlob, bestScore) == 376);
static_assert(offsetof(PageDataBlob, bestStars) == 916);
static_assert(offsetof(PageDataBlob, signTime) == 1456);
static_assert(offsetof(PageDataBlob, signCount) == 1460);
static_assert(sizeof(float) == 4);
