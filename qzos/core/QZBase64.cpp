// Base64 and its two offset forms.
#include "qzos/core/QZBase64.h"

#include "qzos/core/QZBuildSettings.h"

#include <array>

namespace {

// Turns bytes into base64 text and back. The string and vector forms first raise each byte by an
// offset that grows with its position, then run the plain encoder; decoding takes the two steps in
// reverse. Both directions need the same fold and the same offset settings, or other bytes come
// out. The buffer functions write into the caller's memory, which is sized beforehand with the
// matching length function.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The digit values take 0 to 63, so the two marker classes start at 64.
constexpr uint8_t kSpace = 64; // whitespace: skipped
constexpr uint8_t kEnd = 65;   // any other byte: ends the input

const std::array<uint8_t, 256>& classTable()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t {};
        // Filled before the alphabet is entered, so '=' keeps kEnd and the fill stops a decode
        // like any foreign byte.
        t.fill(kEnd);
        for (uint8_t i = 0; i < 64; ++i)
            t[static_cast<uint8_t>(kAlphabet[i])] = i;
        t[' '] = t['\t'] = t['\r'] = t['\n'] = kSpace;
        return t;
    }();
    return table;
}

// Length of the leading run of alphabet and whitespace characters.
size_t leadingRun(const char* text)
{
    const auto& cls = classTable();
    size_t n = 0;
    // The unsigned cast keeps bytes above 127 from becoming negative indexes where char is signed.
    while (text[n] && cls[static_cast<uint8_t>(text[n])] != kEnd)
        ++n;
    return n;
}

uint64_t offsetAt(size_t i)
{
    return static_cast<uint64_t>(QZ_BASE64_OFFSET_STEP) * i + static_cast<uint64_t>(QZ_BASE64_OFFSET_BASE);
}

std::string encodePlain(const std::vector<uint8_t>& bytes)
{
    std::string out(qz_base64_encode_len(bytes.size()), '\0');
    size_t n = qz_base64_encode(out.data(), bytes.data(), bytes.size(), false);
    // n counts the NUL, which the string must not hold. One input byte reserves 12 characters,
    // writes 5 and leaves 4.
    out.resize(n - 1);
    return out;
}

std::vector<uint8_t> decodePlain(const std::string& text)
{
    std::vector<uint8_t> out(qz_base64_decode_len(text.c_str()));
    out.resize(qz_base64_decode(out.data(), text.c_str()));
    return out;
}

// Variant 1 folds by 255, variant 2 by 256.
std::vector<uint8_t> addOffset(const void* bytes, size_t length, unsigned fold)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    std::vector<uint8_t> out(p ? length : 0);
    for (size_t i = 0; i < out.size(); ++i) {
        uint64_t v = p[i] + offsetAt(i);
        // Smaller sums stay as they are. A sum of 256 becomes 1 with fold 255 and 0 with fold 256;
        // 510 becomes 255 and 254.
        if (v >= 256)
            v = fold == 255 ? (v - 1) % 255 + 1 : v % 256; // the result of subtracting `fold` while >= 256
        out[i] = static_cast<uint8_t>(v);
    }
    return out;
}

std::vector<uint8_t> removeOffset(std::vector<uint8_t> bytes, unsigned fold)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint64_t d = offsetAt(i) % fold; // raising by `fold` while negative is arithmetic modulo `fold`
        // Adding fold first keeps the unsigned difference from wrapping, since d is below fold.
        // With fold 255 and d = 6, the byte 250 was stored as 1, and (1 + 255 - 6) % 255 gives 250
        // again.
        bytes[i] = static_cast<uint8_t>((bytes[i] + fold - d) % fold);
    }
    return bytes;
}

} // namespace

size_t qz_base64_encode_len(size_t length)
{
    // 57 bytes make 19 groups, 76 characters, and so one line break of 2. The result for 57 is 86,
    // while 79 are written with the NUL.
    return (length + 2) / 3 * 4 + (length / 57) * 2 + 8;
}

size_t qz_base64_encode(char* out, const uint8_t* bytes, size_t length, bool lineBreaks)
{
    char* o = out;
    size_t groups = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        *o++ = kAlphabet[v >> 18 & 63];
        *o++ = kAlphabet[v >> 12 & 63];
        *o++ = kAlphabet[v >> 6 & 63];
        *o++ = kAlphabet[v & 63];
        // groups advances just when line breaks are wanted. A break also follows a 19th group that
        // ends the text.
        if (lineBreaks && ++groups % 19 == 0) {
            *o++ = '\r';
            *o++ = '\n';
        }
    }
    if (length - i == 1) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        *o++ = kAlphabet[v >> 18 & 63];
        *o++ = kAlphabet[v >> 12 & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (length - i == 2) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8;
        *o++ = kAlphabet[v >> 18 & 63];
        *o++ = kAlphabet[v >> 12 & 63];
        *o++ = kAlphabet[v >> 6 & 63];
        *o++ = '=';
    }
    *o++ = '\0';
    return static_cast<size_t>(o - out);
}

size_t qz_base64_decode_len(const char* text)
{
    const size_t r = leadingRun(text) + 1;
    // Whitespace counts in the run, so this can be well above the need: 4 characters give 8 for 3
    // decoded bytes.
    return (r + 2) / 4 * 3 + 5;
}

size_t qz_base64_decode(uint8_t* out, const char* text)
{
    const auto& cls = classTable();
    const size_t run = leadingRun(text);
    uint32_t acc = 0;
    size_t have = 0;
    uint8_t* o = out;
    for (size_t i = 0; i < run; ++i) {
        const uint8_t v = cls[static_cast<uint8_t>(text[i])];
        if (v == kSpace)
            continue;
        acc = acc << 6 | v;
        // Four 6-bit values fill 24 bits, which leave as three bytes, highest first.
        if (++have == 4) {
            *o++ = static_cast<uint8_t>(acc >> 16);
            *o++ = static_cast<uint8_t>(acc >> 8);
            *o++ = static_cast<uint8_t>(acc);
            acc = 0;
            have = 0;
        }
    }
    // A tail of 2 or 3 characters gives 1 or 2 bytes; a single one gives none.
    if (have == 2) {
        *o++ = static_cast<uint8_t>(acc >> 4);
    } else if (have == 3) {
        *o++ = static_cast<uint8_t>(acc >> 10);
        *o++ = static_cast<uint8_t>(acc >> 2);
    }
    return static_cast<size_t>(o - out);
}

std::string qz_base64Encode(const void* bytes, size_t length)
{
    return encodePlain(addOffset(bytes, length, 255));
}

std::string qz_base64EncodeString(const std::string& text)
{
    return qz_base64Encode(text.data(), text.size());
}

std::vector<uint8_t> qz_base64Decode(const std::string& text)
{
    // The offset depends on the byte's position in the decoded data, so it can be removed only
    // after decoding.
    return removeOffset(decodePlain(text), 255);
}

std::string qz_base64DecodeString(const std::string& text)
{
    std::vector<uint8_t> bytes = qz_base64Decode(text);
    return std::string(bytes.begin(), bytes.end());
}

std::string qz_base64EncodeV2(const void* bytes, size_t length)
{
    return encodePlain(addOffset(bytes, length, 256));
}

std::string qz_base64EncodeV2String(const std::string& text)
{
    return qz_base64EncodeV2(text.data(), text.size());
}

std::vector<uint8_t> qz_base64DecodeV2(const std::string& text)
{
    return removeOffset(decodePlain(text), 256);
}

std::string qz_base64DecodeV2String(const std::string& text)
{
    std::vector<uint8_t> bytes = qz_base64DecodeV2(text);
    return std::string(bytes.begin(), bytes.end());
}
