// The byte tools: resource cipher, base64 and its offset forms, CRC-32, compression and the blur,
// cross-checked against zlib, coreutils base64 and literal re-statements of the transforms.
#include "TestSupport.h"

#include "qzos/core/QZBase64.h"
#include "qzos/core/QZBlur.h"
#include "qzos/core/QZBuildSettings.h"
#include "qzos/core/QZCipher.h"
#include "qzos/core/QZCompress.h"
#include "qzos/core/QZRand.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <random>

namespace {

std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    // A fixed seed makes mt19937 give the same bytes on every run, so a failing size or index can
    // be reproduced. The cast keeps the low 8 bits of each 32-bit draw.
    std::mt19937 gen(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen());
    return out;
}

std::vector<uint8_t> bytesOf(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::string encodePlain(const std::vector<uint8_t>& in, bool lineBreaks)
{
    std::vector<char> out(qz_base64_encode_len(in.size()));
    // The returned count includes the closing zero, so the text is n - 1 characters long. For
    // empty input n is 1 and the result is an empty string.
    size_t n = qz_base64_encode(out.data(), in.data(), in.size(), lineBreaks);
    EXPECT_LE(n, out.size());
    EXPECT_EQ(out[n - 1], '\0');
    return std::string(out.data(), n - 1);
}

std::vector<uint8_t> decodePlain(const std::string& text)
{
    // The length function gives a reserve, not the exact size. The buffer is cut to the count the
    // decoder returns before it is compared with anything.
    std::vector<uint8_t> out(qz_base64_decode_len(text.c_str()));
    size_t n = qz_base64_decode(out.data(), text.c_str());
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

} // namespace

TEST(Cipher, RecognisesTheContainerTagOnly)
{
    // The tag must be complete, in this exact case and at offset 0: three characters are too few,
    // and "xqzq!" fails because the tag starts one byte late. A bare tag already counts as
    // encrypted.
    struct Case {
        std::string bytes;
        bool encrypted;
    } cases[] = {
        {"", false}, {"q", false}, {"qzq", false}, {"qzq!", true}, {"qzq!payload", true},
        {"QZQ!x", false}, {"qzq?x", false}, {"xqzq!", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qz_cipherIsEncrypted(c.bytes.data(), c.bytes.size()), c.encrypted) << c.bytes;
        EXPECT_EQ(qz_cipherIsEncrypted(bytesOf(c.bytes)), c.encrypted) << c.bytes;
    }
    // A null pointer has to be refused even though the length of 8 would be enough for the tag.
    EXPECT_FALSE(qz_cipherIsEncrypted(nullptr, 8));
}

TEST(Cipher, PayloadByteIsComplementOfSumWithKey)
{
    const uint8_t key[8] = {QZ_CIPHER_KEY_BYTES};
    const std::vector<uint8_t> plain = randomBytes(1000, 1);
    const std::vector<uint8_t> packed = qz_cipherEncryptV(plain);
    ASSERT_EQ(packed.size(), plain.size() + 4);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "qzq!");
    // The key index counts from the first payload byte, not from the tag, so packed[4] uses key[0]
    // and packed[12] uses key[0] again. The sum wraps before the complement: a sum of 260 becomes
    // 4 and is stored as 251.
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_EQ(packed[4 + i], 255 - (plain[i] + key[i % 8]) % 256) << "byte " << i;
}

// The key is filled in at run time: the library holds neither the key nor the tag as one run.
TEST(Cipher, TheLibraryHoldsNoReadableKeyOrTag)
{
    // The key as the cipher uses it, found without writing it down here: 0 enciphers to ~key.
    std::vector<uint8_t> zeros(8, 0);
    qz_cipherEncrypt(zeros.data(), zeros.size());
    std::string key;
    // The complement of a promoted uint8_t is a negative int; the mask keeps only its low 8 bits
    // before they become a character.
    for (uint8_t b : zeros)
        key += static_cast<char>(~b & 0xFF);
    std::string tag = "qzq";
    tag += '!';
    std::ifstream in(QZ_CORE_LIBRARY, std::ios::binary);
    ASSERT_TRUE(in) << QZ_CORE_LIBRARY;
    std::stringstream all;
    all << in.rdbuf();
    const std::string library = all.str();
    // Both searches below expect no match, which an empty or cut-off read would also give. The
    // size check keeps the test from passing on nothing.
    ASSERT_GT(library.size(), 1000u);
    EXPECT_EQ(library.find(key), std::string::npos) << "the key stands in the library as one run";
    EXPECT_EQ(library.find(tag + key.substr(0, 4)), std::string::npos);
}

TEST(Cipher, EveryFormRoundTrips)
{
    // The sizes 7, 8 and 9 lie around the 8-byte key length, where the key index starts over. Size
    // 0 leaves a container that is only the tag.
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 4096u}) {
        const std::vector<uint8_t> plain = randomBytes(n, static_cast<unsigned>(n));
        const std::vector<uint8_t> viaD = qz_cipherEncryptD(plain);
        const std::vector<uint8_t> viaC = qz_cipherEncryptC(plain.data(), plain.size());
        EXPECT_EQ(viaD, viaC);
        EXPECT_EQ(viaD, qz_cipherEncryptV(plain));
        EXPECT_TRUE(qz_cipherIsEncrypted(viaD));
        EXPECT_EQ(qz_cipherDecryptD(viaD), plain);
        EXPECT_EQ(qz_cipherDecryptC(viaD.data(), viaD.size()), plain);
        EXPECT_EQ(qz_cipherDecryptV(viaD), plain);

        // In place: the same loop both ways, no tag written or tested.
        std::vector<uint8_t> buffer = plain;
        // One loop serves both directions because the transform undoes itself: 255 - ((255 - (p +
        // k)) + k) is p modulo 256. With p = 10 and k = 3 the stored byte is 242, and 255 - 245
        // gives 10 again. The call also returns the pointer it was given.
        EXPECT_EQ(qz_cipherEncrypt(buffer.data(), buffer.size()), buffer.data());
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), viaD.begin() + 4));
        qz_cipherDecrypt(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, plain);
    }
}

TEST(Cipher, EdgeCasesOfTheContainer)
{
    const std::vector<uint8_t> tagOnly = bytesOf("qzq!");
    EXPECT_TRUE(qz_cipherIsEncrypted(tagOnly));
    // An empty payload and a buffer without a tag both decrypt to an empty vector. A caller that
    // must tell them apart has to ask qz_cipherIsEncrypted first.
    EXPECT_TRUE(qz_cipherDecryptV(tagOnly).empty());

    // A plain buffer does not decrypt to itself.
    EXPECT_TRUE(qz_cipherDecryptD(bytesOf("a=1\n")).empty());

    // Encrypting twice gives two tags; decrypting once gives the inner container back.
    const std::vector<uint8_t> plain = bytesOf("key=value");
    // Encryption does not look for an existing tag, so each pass adds 4 bytes: 9 bytes of text
    // grow to 13 and then to 17.
    const std::vector<uint8_t> twice = qz_cipherEncryptV(qz_cipherEncryptV(plain));
    EXPECT_EQ(twice.size(), plain.size() + 8);
    EXPECT_EQ(qz_cipherDecryptV(qz_cipherDecryptV(twice)), plain);
}

TEST(Base64, EncodingMatchesCoreutils)
{
    qztest::TempDir dir;
    // A line of 76 characters holds 57 input bytes. The sizes around 57 and 114 therefore test
    // output just short of, exactly at and just past one and two full lines, while 0 to 5 cover
    // the different fill lengths.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 56u, 57u, 58u, 113u, 114u, 115u, 1000u, 3001u}) {
        const std::vector<uint8_t> in = randomBytes(n, static_cast<unsigned>(n) + 7);
        dir.write("in.bin", std::string(in.begin(), in.end()));
        std::string wanted, wrapped;
        ASSERT_EQ(qztest::run("base64 -w 0 " + qztest::shellQuote(dir.file("in.bin")), &wanted), 0);
        ASSERT_EQ(qztest::run("base64 -w 76 " + qztest::shellQuote(dir.file("in.bin")), &wrapped), 0);
        EXPECT_EQ(encodePlain(in, false), wanted) << n << " bytes";

        // With line breaks: "\r\n" after every 76 characters; coreutils ends every line with "\n".
        std::string ours = encodePlain(in, true);
        std::string normalised;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (ours[i] == '\r') {
                ASSERT_EQ(ours[i + 1], '\n');
                continue;
            }
            normalised += ours[i];
        }
        // When the last line is not full our output has no closing break, but the coreutils text
        // does, so one is added before comparing.
        if (normalised.empty() || normalised.back() != '\n')
            normalised += '\n';
        // For empty input coreutils prints nothing at all, not even a newline, so the one just
        // added is removed again.
        if (n == 0)
            normalised.clear();
        EXPECT_EQ(normalised, wrapped) << n << " bytes";

        // And coreutils' wrapped output decodes back.
        EXPECT_EQ(decodePlain(wrapped), in) << n << " bytes";
    }
}

TEST(Base64, EncodeLengthCoversEveryOutput)
{
    // Sizes up to 399 reach 532 characters, which is seven full lines, so the reserve is also
    // tested with several line breaks in it.
    for (size_t n = 0; n < 400; ++n) {
        const std::vector<uint8_t> in(n, 0xAB);
        for (bool breaks : {false, true}) {
            // The 64 extra bytes hold 0x7F, which is neither a base64 character, a line break nor
            // the closing zero. The byte at index written therefore shows whether the encoder went
            // further than it reported.
            std::vector<char> out(qz_base64_encode_len(n) + 64, '\x7F');
            size_t written = qz_base64_encode(out.data(), in.data(), n, breaks);
            EXPECT_LE(written, qz_base64_encode_len(n)) << n;
            EXPECT_EQ(out[written], '\x7F') << "wrote past the count for " << n;
        }
    }
    char out[8];
    // A null source is accepted when the length is 0; only the closing zero is written and
    // counted.
    EXPECT_EQ(qz_base64_encode(out, nullptr, 0, false), 1u);
    EXPECT_EQ(out[0], '\0');
}

TEST(Base64, DecodingStopsAtTheFirstForeignByte)
{
    // A leftover group of two characters carries 12 bits and yields one byte, the last 4 bits
    // being dropped. That is why "QU*JD" gives just "A", and why "QUJDRA" decodes without its fill
    // characters.
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"QQ==", "A"},
        {"QUI=", "AB"},
        {"QUJD", "ABC"},
        {"Q", ""},            // a single leftover character gives nothing
        {"QUJDR", "ABC"},
        {"QUJDRA", "ABCD"},
        {" QU\tJD\r\nRA==", "ABCD"}, // whitespace is skipped
        {"QU*JD", "A"},       // "*" ends the input
        {"QUJD=QUJD", "ABC"}, // so does the fill character
        {"////", "\xFF\xFF\xFF"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> got = decodePlain(c.text);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes) << '"' << c.text << '"';
        // The reserve: (run + 1 + 2) / 4 * 3 + 5.
        size_t run = std::strspn(c.text, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/ \t\r\n");
        EXPECT_EQ(qz_base64_decode_len(c.text), (run + 3) / 4 * 3 + 5) << c.text;
    }
}

TEST(OffsetBase64, MatchesTheLiteralFoldingRule)
{
    // Re-stated as written: add d(i) = step * i + base; variant 1 subtracts 255 while >= 256,
    // variant 2 subtracts 256.
    const std::vector<uint8_t> in = randomBytes(700, 3);
    for (int fold : {255, 256}) {
        std::vector<uint8_t> shifted;
        for (size_t i = 0; i < in.size(); ++i) {
            long v = in[i] + static_cast<long>(QZ_BASE64_OFFSET_STEP) * static_cast<long>(i) + QZ_BASE64_OFFSET_BASE;
            // The two variants part as soon as a sum reaches 256: 300 becomes 45 in variant 1 and
            // 44 in variant 2. The loop repeats because the offset grows with the index and can
            // exceed one fold.
            while (v >= 256)
                v -= fold;
            shifted.push_back(static_cast<uint8_t>(v));
        }
        const std::string text = fold == 255 ? qz_base64Encode(in.data(), in.size()) : qz_base64EncodeV2(in.data(), in.size());
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        // The plain decoder takes off only the base64 layer, so the shifted bytes can be compared
        // before any offset is removed.
        EXPECT_EQ(decodePlain(text), shifted) << "variant " << (fold == 255 ? 1 : 2);
    }
}

TEST(OffsetBase64, RoundTrips)
{
    // Every byte value at many positions.
    std::vector<uint8_t> all;
    // Since 7 is odd, b * 7 runs through all 256 values once in each pass. Adding r moves every
    // value to another position in the next pass, where it meets a different offset.
    for (int r = 0; r < 5; ++r)
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<uint8_t>((b * 7 + r) & 0xFF));
    EXPECT_EQ(qz_base64DecodeV2(qz_base64EncodeV2(all.data(), all.size())), all);

    // Variant 1 gives back everything but 255, which returns as 0.
    std::vector<uint8_t> expected = all;
    // 0 and 255 lie exactly one fold of 255 apart, so they can end up as the same shifted byte.
    // With an offset of 40, 0 gives 40 and 255 gives 295 - 255 = 40, and decoding has to settle on
    // one of them.
    for (auto& b : expected)
        if (b == 255)
            b = 0;
    EXPECT_EQ(qz_base64Decode(qz_base64Encode(all.data(), all.size())), expected);

    // The bytes after the blank lie above 0x7F, so the string forms must treat characters as
    // unsigned. None of them is 255, which lets variant 1 return the text exactly.
    const std::string text = "ca-app-pub-0000000000000000/0000000000 \xD3\xCE\xCF\xB7";
    EXPECT_EQ(qz_base64DecodeString(qz_base64EncodeString(text)), text);
    EXPECT_EQ(qz_base64DecodeV2String(qz_base64EncodeV2String(text)), text);
    EXPECT_EQ(qz_base64EncodeString(""), "");
    EXPECT_EQ(qz_base64DecodeString(""), "");
}

TEST(Crc32, MatchesZlib)
{
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(qz_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(qz_crc32("", 0), 0u);
    for (size_t n : {1u, 3u, 255u, 256u, 4097u}) {
        const std::vector<uint8_t> in = randomBytes(n, static_cast<unsigned>(n) * 11);
        EXPECT_EQ(qz_crc32(in.data(), in.size()), static_cast<uint32_t>(crc32(0, in.data(), static_cast<uInt>(in.size()))))
            << n << " bytes";
    }
}

TEST(Compress, RoundTripAndSizeRules)
{
    const std::string text(5000, 'x');
    const std::string packed = qz_compress(text.data(), text.size());
    ASSERT_FALSE(packed.empty());
    EXPECT_LT(packed.size(), text.size());
    EXPECT_EQ(qz_uncompress(packed.data(), packed.size(), text.size()), text);
    // A larger reserve gives the real length; a smaller one gives nothing.
    EXPECT_EQ(qz_uncompress(packed.data(), packed.size(), text.size() + 100), text);
    // One byte too few is a failure and not a shortened result, so a caller never mistakes part of
    // the data for the whole.
    EXPECT_EQ(qz_uncompress(packed.data(), packed.size(), text.size() - 1), "");
    EXPECT_EQ(qz_uncompress(packed.data(), packed.size(), 0), "");

    const std::string empty = qz_compress("", 0);
    // Even empty input produces a zlib stream with header and checksum. An empty string from
    // qz_compress therefore means failure, while an empty string from qz_uncompress may also be a
    // valid result.
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(qz_uncompress(empty.data(), empty.size(), 0), "");

    EXPECT_EQ(qz_compress(nullptr, 10), "");
    EXPECT_EQ(qz_uncompress(nullptr, 10, 10), "");
    EXPECT_EQ(qz_uncompress("not zlib", 8, 100), "");
    EXPECT_EQ(qz_uncompress(packed.data(), packed.size() / 2, text.size()), "");
}

TEST(Blur, InitialSettingsReturnTheArgument)
{
    for (float x : {0.0f, -0.0f, 1.0f, -3.75f, 0.0004f, 123456.789f, 1e30f, -1e30f}) {
        float got = qz_blurFloat(x);
        // The bits are compared because == treats 0.0 and -0.0 as equal and would miss a lost
        // sign.
        EXPECT_EQ(std::memcmp(&got, &x, sizeof x), 0) << x;
    }
    // 2147483647 has no exact float form and would round to 2147483648, so returning it unchanged
    // rules out a detour through float. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    for (int i : {0, 1, -1, 2147483647, -2147483647 - 1})
        EXPECT_EQ(qz_blurInt(i), i);
}

TEST(Blur, JittersDeterministicallyInsideTheScaledRange)
{
    qz_blurSetParams(2.0f, 0.25f);
    const std::vector<uint8_t> sharedBefore = qz_randGetStatus();
    for (float x : {1.0f, 10.0f, 99.5f, -40.0f, 0.001f}) {
        // For a negative argument the two products swap order: -40 gives -60 and -100, so the
        // lower end must be picked with min. For 10 the range is 15 to 25.
        const float lo = std::min(x * 2.0f * 0.75f, x * 2.0f * 1.25f);
        const float hi = std::max(x * 2.0f * 0.75f, x * 2.0f * 1.25f);
        const float first = qz_blurFloat(x);
        qz_blurFloat(x + 1.0f); // other calls in between do not change the answer
        EXPECT_EQ(qz_blurFloat(x), first) << x;
        EXPECT_GE(first, lo) << x;
        EXPECT_LE(first, hi) << x;
        // Thousandths, or an end of the range where the draw was clamped.
        const bool onGrid = std::fabs(first * 1000.0f - std::round(first * 1000.0f)) < 0.01f * std::max(1.0f, std::fabs(first));
        EXPECT_TRUE(onGrid || first == lo || first == hi) << x << " -> " << first;
    }
    // The seed is the integer part of max * 123456; the draw is the blur generator's randFloat.
    QZRand reference;
    // For 10 the maximum is 25, so the seed is 25 * 123456 = 3086400. Seeding from the argument
    // alone is what makes the answer independent of earlier calls.
    reference.seed(static_cast<uint32_t>(static_cast<int64_t>(2.0f * 10.0f * 1.25f * 123456.0f)));
    EXPECT_EQ(qz_blurFloat(10.0f), reference.randFloat(15.0f, 25.0f));
    // qz_blurInt truncates toward zero.
    EXPECT_EQ(qz_blurInt(10), static_cast<int>(qz_blurFloat(10.0f)));
    EXPECT_EQ(qz_blurInt(-7), static_cast<int>(std::trunc(qz_blurFloat(-7.0f))));
    EXPECT_EQ(qz_randGetStatus(), sharedBefore) << "the blur must not draw from the shared generator";
    // The settings outlive this test, so scale 1 and jitter 0 are put back for whatever runs next
    // in the same process.
    qz_blurSetParams(1.0f, 0.0f);
}
