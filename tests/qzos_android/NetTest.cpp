// Framed network messages (round trip, every kind of damage), base64, URL encoding, the bit
// rotation and the request ids.
#include "qzos/android/QZNet.h"

#include "qzos/core/QZCompress.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// The mt19937 sequence is fixed by the C++ standard, so a seed gives the same bytes in each run
// and a failure can be repeated.
std::string bytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// These two take the base64 layer off and put it back, so that tests can read or change single
// bytes of the wire form.
std::string wireOf(const std::string& encoded) { return qz_netBase64Decode(encoded.data(), encoded.size()); }
std::string textOf(const std::string& wire) { return qz_netBase64Encode(wire.data(), wire.size()); }

TEST(NetFrame, RoundTripsAnyPayload)
{
    // Covers nothing at all, a zero byte, lengths around the fixed offset range, text that
    // compresses very well and random bytes that hardly compress.
    const std::vector<std::string> payloads = {
        "", "a", std::string(1, '\0'), "key=value\nhalt=no\n", std::string(8, '\xFF'), bytes(7, 1), bytes(37, 2),
        bytes(1000, 3), std::string(200000, 'z'), bytes(100000, 4),
    };
    for (const auto& p : payloads) {
        const std::string text = qz_netEncode(p.data(), p.size());
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(qz_netDecode(text), p) << "payload of " << p.size() << " bytes";
    }
    // A null pointer is accepted when the length is 0.
    EXPECT_EQ(qz_netDecode(qz_netEncode(nullptr, 0)), "");
}

TEST(NetFrame, TheBodyLayoutIsHiddenByTheHashAndTheTrailerCarriesIt)
{
    const std::string payload = "hello hello hello";
    const std::string wire = wireOf(qz_netEncode(payload.data(), payload.size()));
    const std::string compressed = qz_compress(payload.data(), payload.size());
    // The wire form is three header fields of ten characters each, the compressed payload and a
    // trailer of four bytes.
    ASSERT_EQ(wire.size(), 30 + compressed.size() + 4);
    // Undo the offset by hand from the trailer and read the three fields.
    uint32_t trailer = 0;
    // The trailer is stored lowest byte first, so reading starts at its last byte: 78 56 34 12
    // gives 0x12345678.
    for (int i = 3; i >= 0; --i) trailer = (trailer << 8) | static_cast<uint8_t>(wire[wire.size() - 4 + i]);
    // The length used is that of the whole wire message, trailer included. With any other length
    // the rotation could come out different.
    const uint32_t h = qz_netSwitchInt(trailer, wire.size(), false);
    std::string body = wire.substr(0, wire.size() - 4);
    const unsigned shifts[3] = {20, 12, 4};
    // The offset covers the 30 header bytes and the first 8 compressed ones. The three added bytes
    // repeat in turn: a hash of 0x12345678 gives 0x23, 0x45 and 0x67. Subtraction wraps within a
    // byte.
    for (size_t j = 0; j < 38 && j < body.size(); ++j)
        body[j] = static_cast<char>(static_cast<uint8_t>(body[j]) - static_cast<uint8_t>(h >> shifts[j % 3]));
    // The hash was taken before the offset was added, so it matches only once the offset is
    // undone.
    EXPECT_EQ(h, qz_netHashString(body.data(), body.size()));
    char want[64];
    // The first field is the CRC of everything after itself, from byte 10 on. The other two are
    // the payload's CRC and its length.
    std::snprintf(want, sizeof want, "0x%08X0x%08X0x%08X", qz_crc32(body.data() + 10, body.size() - 10),
                  qz_crc32(payload.data(), payload.size()), static_cast<unsigned>(payload.size()));
    EXPECT_EQ(body.substr(0, 30), want);
    EXPECT_EQ(body.substr(30), compressed);
    EXPECT_NE(wire.substr(0, 2), "0x");  // the header is not readable on the wire
}

TEST(NetFrame, DamagedFramesGiveTheirErrorText)
{
    const std::string payload = bytes(300, 9);
    const std::string text = qz_netEncode(payload.data(), payload.size());
    const std::string wire = wireOf(text);

    // Any changed byte of the compressed part (beyond the offset bytes too) breaks the body CRC.
    for (size_t at : {size_t(31), size_t(40), wire.size() / 2, wire.size() - 5}) {
        // Byte 31 lies within the offset range and byte 40 beyond it, and wire.size() - 5 is the
        // last one before the trailer. The trailer stays intact, so the header can still be read
        // and the body CRC is what fails.
        std::string bad = wire;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        EXPECT_EQ(qz_netDecode(textOf(bad)), qz_netDecodeError(5)) << "byte " << at;
    }
    // A changed trailer gives a wrong hash: the header no longer reads as hex digits (or fails CRC).
    {
        std::string bad = wire;
        bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 0x01);
        const std::string r = qz_netDecode(textOf(bad));
        // Which check fails first depends on the altered bytes, so only the common start of the
        // error texts is compared.
        EXPECT_EQ(r.substr(0, 2), "00");
        EXPECT_NE(r, payload);
    }
    // A character outside the alphabet empties the whole text.
    EXPECT_EQ(qz_netDecode(text.substr(0, 20) + "*" + text.substr(20)), QZ_NET_ERROR_INVALID);
    EXPECT_EQ(qz_netDecode(""), QZ_NET_ERROR_INVALID);
    EXPECT_EQ(qz_netDecode("AAAA"), QZ_NET_ERROR_INVALID);  // 3 bytes
    // Truncated: a short body, then a long one whose CRC no longer matches.
    EXPECT_EQ(qz_netDecode(textOf(wire.substr(0, 20))), qz_netDecodeError(1));
    // This cuts off the trailer and six compressed bytes, so the last four compressed bytes that
    // remain are read as the trailer.
    EXPECT_EQ(qz_netDecode(textOf(wire.substr(0, wire.size() - 10))).substr(0, 2), "00");
    // Whitespace inside and around the text is skipped, fill included.
    std::string spaced = "  " + text.substr(0, 10) + "\r\n" + text.substr(10) + "\n";
    EXPECT_EQ(qz_netDecode(spaced), payload);
}

// Builds a wire message from a hand-made body (header fields as given), the offset and trailer
// applied as the encoder does.
std::string frame(std::string body)
{
    // Must be computed before the loop below changes the body, since the decoder checks the
    // restored bytes.
    const uint32_t h = qz_netHashString(body.data(), body.size());
    const unsigned shifts[3] = {20, 12, 4};
    for (size_t j = 0; j < 38 && j < body.size(); ++j)
        body[j] = static_cast<char>(static_cast<uint8_t>(body[j]) + static_cast<uint8_t>(h >> shifts[j % 3]));
    // The 4 stands for the trailer, which is not yet appended. The decoder uses the full length.
    const uint32_t t = qz_netSwitchInt(h, body.size() + 4, true);
    for (int i = 0; i < 4; ++i) body += static_cast<char>(t >> (8 * i));
    return textOf(body);
}

// Has to be the last change to a body before frame(), because the CRC covers every byte from 10
// on. The field itself is replaced and does not count.
std::string withBodyCrc(std::string body)
{
    char f[11];
    std::snprintf(f, sizeof f, "0x%08X", qz_crc32(body.data() + 10, body.size() - 10));
    body.replace(0, 10, f);
    return body;
}

TEST(NetFrame, HeaderFieldsAreCheckedInOrder)
{
    const std::string payload = "abc";
    const std::string z = qz_compress(payload.data(), payload.size());
    char good[64];
    // The first field is only a placeholder, which withBodyCrc fills in.
    std::snprintf(good, sizeof good, "0x00000000" "0x%08X" "0x%08X", qz_crc32("abc", 3), 3u);
    const std::string ok = withBodyCrc(good + z);
    EXPECT_EQ(qz_netDecode(frame(ok)), "abc");
    // Lower-case hex digits are accepted; the "0x" is not examined.
    std::string lower = ok;
    // Positions 12 to 19 are the eight digits of the payload CRC, and position 10 is the "0" of
    // its prefix.
    for (size_t i = 12; i < 20; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
    lower[10] = 'Q';
    EXPECT_EQ(qz_netDecode(frame(withBodyCrc(lower))), "abc");

    struct Case { size_t at; char c; int error; };
    // One bad digit for each field: position 5 lies in the body CRC, 15 in the payload CRC, and 29
    // is the last digit of the length.
    for (Case k : {Case {5, 'g', 2}, Case {15, ' ', 3}, Case {29, 'x', 4}}) {
        std::string bad = ok;
        bad[k.at] = k.c;
        // withBodyCrc would overwrite a bad digit in the first field, so that case skips it. The
        // others need a fresh CRC to leave the bad digit as the only fault.
        EXPECT_EQ(qz_netDecode(frame(k.at < 10 ? bad : withBodyCrc(bad))), qz_netDecodeError(k.error)) << k.at;
    }
    // Declared length too long or too short: the inflated size differs.
    for (uint32_t declared : {2u, 4u, 0xFFFFFFFFu}) {
        std::string bad = ok;
        char f[11];
        std::snprintf(f, sizeof f, "0x%08X", declared);
        bad.replace(20, 10, f);
        // The payload has 3 bytes, so declaring 2 and 4 misses by one on either side.
        EXPECT_EQ(qz_netDecode(frame(withBodyCrc(bad))), qz_netDecodeError(7)) << declared;
    }
    // Payload CRC wrong.
    std::string badCrc = ok;
    // Length and body CRC are still right, so the data inflates and only the final comparison with
    // the payload's CRC fails.
    badCrc.replace(10, 10, "0x12345678");
    EXPECT_EQ(qz_netDecode(frame(withBodyCrc(badCrc))), qz_netDecodeError(8));
}

TEST(NetFrame, ACompressedPartOverTenMebibytesIsRefused)
{
    // The compressed part is 9 bytes over 10 MiB. The fields are proper hex and withBodyCrc
    // supplies a matching CRC, so the size is the first thing to be refused.
    std::string body = "0x00000000" "0x00000000" "0x00000000" + std::string(10u * 1024u * 1024u + 9, 'q');
    EXPECT_EQ(qz_netDecode(frame(withBodyCrc(body))), qz_netDecodeError(6));
}

TEST(NetBase64, MatchesTheStandardAndHandlesFillAndBadCharacters)
{
    struct Case { std::string plain, text; };
    // The last case starts with a zero byte and therefore gives its length. It also brings out "/"
    // and "+", the two signs outside letters and digits.
    for (const Case& c : {Case {"", ""}, Case {"f", "Zg=="}, Case {"fo", "Zm8="}, Case {"foo", "Zm9v"},
                          Case {"foob", "Zm9vYg=="}, Case {"fooba", "Zm9vYmE="}, Case {"foobar", "Zm9vYmFy"},
                          Case {std::string("\0\xFF\xFE", 3), "AP/+"}}) {
        EXPECT_EQ(qz_netBase64Encode(c.plain.data(), c.plain.size()), c.text);
        EXPECT_EQ(qz_netBase64Decode(c.text.data(), c.text.size()), c.plain) << c.text;
    }
    const std::string spaced = "Zm9v\r\nYmE=\n";
    EXPECT_EQ(qz_netBase64Decode(spaced.data(), spaced.size()), "fooba");
    // One bad character discards the whole result, including the good group before it. The short
    // last group below costs only itself.
    EXPECT_EQ(qz_netBase64Decode("Zm9v!mFy", 8), "");
    EXPECT_EQ(qz_netBase64Decode("Zm9vY", 5), "foo");  // a short last group gives nothing
}

TEST(NetUrl, EncodesFormsAndRefusesDamagedText)
{
    const std::string in = "a b+c/d.e-f_g~\xE6\xB8\xB8";
    const std::string enc = qz_netUrlEncode(in.data(), in.size());
    // A space becomes "+", while full stop, hyphen and underscore stay as they are. The tilde is
    // escaped, and so is each byte of the UTF-8 character.
    EXPECT_EQ(enc, "a+b%2Bc%2Fd.e-f_g%7E%E6%B8%B8");
    EXPECT_EQ(qz_netUrlDecode(enc.data(), enc.size()), in);
    struct Case { std::string text, want; };
    // An escape that is cut short or not hex replaces the whole result with "!error!". So does a
    // bare space or slash, which the encoder would have escaped.
    for (const Case& c : {Case {"a+b%41", "a bA"}, Case {"%4a%4A", "JJ"}, Case {"ab%4", "!error!"},
                          Case {"ab%", "!error!"}, Case {"%G1", "!error!"}, Case {"a b", "!error!"},
                          Case {"a/b", "!error!"}, Case {"", ""}}) {
        EXPECT_EQ(qz_netUrlDecode(c.text.data(), c.text.size()), c.want) << c.text;
    }
}

TEST(NetSwitchInt, BackwardUndoesForwardAndRotatesByTheLength)
{
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        const uint32_t x = rng();
        // The first hundred lengths are consecutive. The later ones go up to three times the
        // 32-bit range, which exercises the 64-bit parameter.
        const uint64_t n = i < 100 ? static_cast<uint64_t>(i) : rng() * 3ull;
        EXPECT_EQ(qz_netSwitchInt(qz_netSwitchInt(x, n, true), n, false), x);
        EXPECT_EQ(qz_netSwitchInt(qz_netSwitchInt(x, n, false), n, true), x);
    }
    // length 0: k = 4; length 20: k = 24; length 24: k = 4 again; 2^31 + 1 counts as 1 (k = 5).
    EXPECT_EQ(qz_netSwitchInt(0x12345678u, 0, true), ~0x23456781u);
    // Forward means rotating left by k and then inverting the bits: turned by 24, 0x12345678
    // becomes 0x78123456, and the result is 0x87EDCBA9.
    EXPECT_EQ(qz_netSwitchInt(0x12345678u, 20, true), ~0x78123456u);
    EXPECT_EQ(qz_netSwitchInt(0x12345678u, 24, true), qz_netSwitchInt(0x12345678u, 0, true));
    EXPECT_EQ(qz_netSwitchInt(1u, 0x80000001ull, true), ~32u);
    EXPECT_EQ(qz_netHashString("", 0), 0u);
    // The hash is the CRC-32 rotated left by one bit, with the top bit coming back in at the
    // bottom.
    EXPECT_EQ(qz_netHashString("abc", 3), (qz_crc32("abc", 3) << 1) | (qz_crc32("abc", 3) >> 31));
}

TEST(NetRequestId, CountsFromZeroAndWrapsAfterOneBillion)
{
    // Expects an untouched counter, so nothing else in this process may have asked for an id
    // before.
    EXPECT_EQ(qz_netGetNextRequestID(), "0");
    EXPECT_EQ(qz_netGetNextRequestID(), "1");
    EXPECT_EQ(qz_netGetNextRequestID(), "2");
    // The value set counts as the last id given out, so the next one is 42.
    qz_netSetNextRequestID(41);
    EXPECT_EQ(qz_netGetNextRequestID(), "42");
    qz_netSetNextRequestID(999999999);
    EXPECT_EQ(qz_netGetNextRequestID(), "1000000000");
    // One billion itself is still handed out. After it the count restarts at 1, and 0 does not
    // come back.
    EXPECT_EQ(qz_netGetNextRequestID(), "1");
    // The largest 32-bit value must restart at 1 as well, instead of overflowing when it is
    // counted up.
    qz_netSetNextRequestID(2147483647);
    EXPECT_EQ(qz_netGetNextRequestID(), "1");
}

} // namespace
