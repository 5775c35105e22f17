// Framed network messages, base64 and URL encodings, the bit rotation and the request ids.
#include "qzos/android/QZNet.h"

#include "qzos/core/QZCompress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Packs a payload into text-safe messages and unpacks them, with the encodings and request ids
// that go with them. Encoding compresses the payload, puts three hex fields in front, raises the
// first bytes by parts of a hash of the body, appends that hash in rotated form and turns the
// result into base64. Decoding undoes these steps in reverse, so the constants, the field order
// and the length passed to qz_netSwitchInt must agree on both sides. The request counter is the
// only state kept between calls.
constexpr size_t kFieldSize = 10;                // "0x" + 8 hex digits
constexpr size_t kHeaderSize = 3 * kFieldSize;   // body CRC, payload CRC, payload length
constexpr size_t kOffsetBytes = 38;              // bytes of the body raised by the hash
constexpr size_t kTrailerSize = 4;
constexpr size_t kMaxCompressed = 10u * 1024u * 1024u;
// A declared payload length beyond this is refused before anything is allocated: the header is
// outside data, and a forged length of 4 GiB would otherwise be allocated and zeroed.
constexpr uint32_t kMaxPayload = 64u * 1024u * 1024u;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A rotation by 0 returns early because v >> 32 is undefined for a 32-bit value.
uint32_t rotl(uint32_t v, unsigned k) { k &= 31; return k ? (v << k) | (v >> (32 - k)) : v; }
uint32_t rotr(uint32_t v, unsigned k) { k &= 31; return k ? (v >> k) | (v << (32 - k)) : v; }

// The byte of h that raises body byte j: bits 20..27, 12..19, 4..11 in turn.
uint8_t hashByte(uint32_t h, size_t j)
{
    // The cast keeps the low 8 bits after the shift: for h = 0x12345678, bytes 0, 1 and 2 are
    // raised by 0x23, 0x45 and 0x67, then the cycle repeats.
    static constexpr unsigned kShift[3] = {20, 12, 4};
    return static_cast<uint8_t>(h >> kShift[j % 3]);
}

void writeField(std::string& body, size_t offset, uint32_t value)
{
    char field[kFieldSize + 1];
    // snprintf also writes a terminating zero, hence the extra byte in the buffer; only 10
    // characters are copied, so the next field is not overwritten. The value 255 becomes
    // "0x000000FF".
    std::snprintf(field, sizeof field, "0x%08X", value);
    std::memcpy(&body[offset], field, kFieldSize);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The 8 hex digits at `offset` (the "0x" before them is not examined); false when one is not hex.
bool readField(const std::string& body, size_t offset, uint32_t& value)
{
    value = 0;
    for (size_t i = 0; i < 8; ++i) {
        const int v = hexValue(body[offset + i]);
        if (v < 0)
            return false;
        // Each digit moves the earlier ones up by 4 bits, so the most significant digit comes
        // first, as writeField prints it.
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

int base64Value(unsigned char c)
{
    // strchr would also find the terminating zero of the alphabet and give 64 for a zero byte, so
    // that byte is turned away first.
    const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
    return p ? static_cast<int>(p - kAlphabet) : -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Request counter in its transformed form; the raw 0 stands for the id -1, so the first id is 0.
uint32_t s_requestCounter = 0;
constexpr uint64_t kCounterKey = 11;

} // namespace

std::string qz_netDecodeError(int n)
{
    return "00qz_netDecode ERROR=DECODE " + std::to_string(n);
}

uint32_t qz_netHashString(const void* data, size_t length)
{
    return rotl(qz_crc32(data, length), 1);
}

uint32_t qz_netSwitchInt(uint32_t value, uint64_t length, bool forward)
{
    // k lies between 4 and 27, so the value is always really rotated. A length of 34 gives 34 % 24
    // + 4 = 14.
    const unsigned k = static_cast<unsigned>((length % 0x80000000ull) % 24 + 4);
    return forward ? ~rotl(value, k) : ~rotr(value, k);
}

std::string qz_netEncode(const void* data, size_t length)
{
    static const char kEmpty = 0;
    const void* in = data ? data : &kEmpty;  // an empty payload is still a message
    const std::string compressed = qz_compress(in, data ? length : 0);
    std::string body(kHeaderSize, '\0');
    body += compressed;
    writeField(body, 2 * kFieldSize, static_cast<uint32_t>(data ? length : 0));
    writeField(body, kFieldSize, qz_crc32(in, data ? length : 0));
    // The body CRC covers everything after its own field, so the payload CRC and the length must
    // already be in place.
    writeField(body, 0, qz_crc32(body.data() + kFieldSize, body.size() - kFieldSize));

    // The hash is taken over the plain body, header included, before any byte is raised. The
    // decoder gets it from the trailer and does not compute it again.
    const uint32_t h = qz_netHashString(body.data(), body.size());
    std::string wire = body;
    // 38 bytes cover the 30-byte header and up to 8 bytes of compressed data. The sum wraps modulo
    // 256, which the subtraction in qz_netDecode undoes.
    for (size_t j = 0; j < wire.size() && j < kOffsetBytes; ++j)
        wire[j] = static_cast<char>(static_cast<uint8_t>(wire[j]) + hashByte(h, j));
    // The length used is that of the whole message with its trailer, because that is the size the
    // decoder knows before it has the hash.
    const uint32_t trailer = qz_netSwitchInt(h, body.size() + kTrailerSize, true);
    for (int i = 0; i < 4; ++i)
        wire += static_cast<char>(trailer >> (8 * i));
    return qz_netBase64Encode(wire.data(), wire.size());
}

std::string qz_netDecode(const char* text, size_t length)
{
    const std::string r = qz_netBase64Decode(text, length);
    if (r.size() <= 3)
        return QZ_NET_ERROR_INVALID;

    // 4 bytes and more: the trailer holds the hash (a 4-byte message has an empty body and fails below).
    uint32_t trailer = 0;
    // The trailer is stored low byte first, so it is read from its last byte down.
    for (int i = 3; i >= 0; --i)
        trailer = (trailer << 8) | static_cast<uint8_t>(r[r.size() - kTrailerSize + i]);
    const uint32_t h = qz_netSwitchInt(trailer, r.size(), false);
    std::string body = r.substr(0, r.size() - kTrailerSize);
    for (size_t j = 0; j < body.size() && j < kOffsetBytes; ++j)
        body[j] = static_cast<char>(static_cast<uint8_t>(body[j]) - hashByte(h, j));

    if (body.size() < kHeaderSize)
        return qz_netDecodeError(1);
    uint32_t bodyCrc = 0, dataCrc = 0, dataLength = 0;
    if (!readField(body, 2, bodyCrc))
        return qz_netDecodeError(2);
    if (!readField(body, kFieldSize + 2, dataCrc))
        return qz_netDecodeError(3);
    if (!readField(body, 2 * kFieldSize + 2, dataLength))
        return qz_netDecodeError(4);
    if (bodyCrc != qz_crc32(body.data() + kFieldSize, body.size() - kFieldSize))
        return qz_netDecodeError(5);
    // The first test keeps the unsigned subtraction from wrapping round to a huge number on short
    // messages.
    if (r.size() > kOffsetBytes + kTrailerSize && r.size() - (kOffsetBytes + kTrailerSize) > kMaxCompressed)
        return qz_netDecodeError(6);
    if (dataLength > kMaxPayload)
        return qz_netDecodeError(7);
    // The declared length is only a claim of the header; the size comparison after this call turns
    // a short or failed result into error 7.
    const std::string data = qz_uncompress(body.data() + kHeaderSize, body.size() - kHeaderSize, dataLength);
    if (data.size() != dataLength)
        return qz_netDecodeError(7);
    if (qz_crc32(data.data(), data.size()) != dataCrc)
        return qz_netDecodeError(8);
    return data;
}

std::string qz_netDecode(const std::string& text)
{
    return qz_netDecode(text.data(), text.size());
}

std::string qz_netBase64Encode(const void* data, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    if (!p)
        return out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left gives two characters and "==" ("M" becomes "TQ=="); two bytes left give three
    // characters and "=" ("Ma" becomes "TWE=").
    if (length - i == 1) {
        const uint32_t v = p[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        const uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string qz_netBase64Decode(const char* text, size_t length)
{
    std::string out;
    if (!text)
        return out;
    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (isSpace(c))
            continue;
        int v = c == '=' ? 0 : base64Value(static_cast<unsigned char>(c));
        if (v < 0)
            return std::string();
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>(group >> 16);
            out += static_cast<char>(group >> 8);
            out += static_cast<char>(group);
            group = 0;
            count = 0;
        }
    }
    // The fill is judged on the text without trailing whitespace: a server's answer usually ends
    // with a line break, and that must not turn two fill bytes into payload.
    size_t end = length;
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    if (end >= 3) {
        // Fill characters were decoded as zeros, so "TQ==" has produced 3 bytes and the last 2 are
        // dropped to leave "M". The limit to out.size() matters for text such as "A==", which has
        // no complete group and so no bytes to drop.
        const size_t drop = std::min<size_t>(text[end - 2] == '=' ? 2 : text[end - 1] == '=' ? 1 : 0, out.size());
        out.erase(out.size() - drop);
    }
    return out;
}

std::string qz_netUrlEncode(const void* data, size_t length)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    for (size_t i = 0; p && i < length; ++i) {
        const uint8_t c = p[i];
        if (c == ' ') {
            out += '+';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string qz_netUrlDecode(const char* text, size_t length)
{
    static const std::string kError = "!error!";
    std::string out;
    for (size_t i = 0; text && i < length; ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%41" has length 3 and passes with i = 0,
            // while "%4" has length 2 and is an error.
            if (i + 2 >= length)
                return kError;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return kError;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                   c == '-' || c == '_') {
            out += c;
        } else {
            return kError;
        }
    }
    return out;
}

std::string qz_netGetNextRequestID()
{
    // The counter is stored through the backward transform and read through the forward one, which
    // cancel for the same key. Any new access must keep that pairing.
    const auto current = static_cast<int32_t>(qz_netSwitchInt(s_requestCounter, kCounterKey, true));
    // The sum is made in 64 bits so that an id of INT32_MAX set from outside cannot overflow; it
    // goes back to 1 like any id past the limit.
    int64_t next = static_cast<int64_t>(current) + 1;
    if (next > 1000000000)
        next = 1;
    s_requestCounter = qz_netSwitchInt(static_cast<uint32_t>(static_cast<int32_t>(next)), kCounterKey, false);
    return std::to_string(next);
}

void qz_netSetNextRequestID(int32_t id)
{
    s_requestCounter = qz_netSwitchInt(static_cast<uint32_t>(id), kCounterKey, false);
}
