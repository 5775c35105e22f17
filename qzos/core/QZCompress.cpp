// CRC-32 and zlib compression of byte strings.
#include "qzos/core/QZCompress.h"

#include <array>
#include <new>
#include <zlib.h>

// Computes checksums and packs or unpacks byte strings through zlib. The packed string carries no
// extra size field, so the caller keeps the original size and passes it to qz_uncompress. A null
// pointer gives the CRC 0, the same as empty input.
uint32_t qz_crc32(const void* bytes, size_t length)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n) {
            // Each entry is the effect of shifting one byte value out through eight steps, which
            // lets the loop below take a whole byte at a time.
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; p && i < length; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string qz_compress(const void* bytes, size_t length)
{
    if (!bytes)
        return std::string();
    uLongf outLength = compressBound(static_cast<uLong>(length));
    std::string out;
    try {
        out.resize(outLength);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    if (compress(reinterpret_cast<Bytef*>(out.data()), &outLength, static_cast<const Bytef*>(bytes),
                 static_cast<uLong>(length)) != Z_OK)
        return std::string();
    // compressBound gave the worst case; compress has since set outLength to the bytes written.
    out.resize(outLength);
    return out;
}

std::string qz_uncompress(const void* bytes, size_t length, size_t size)
{
    if (!bytes)
        return std::string();
    std::string out;
    try {
        // One spare byte so that zlib reports an output of exactly `size` as complete and a longer
        // one as too long, even for size 0.
        out.resize(size + 1);
    } catch (const std::bad_alloc&) {
        return std::string();
    }
    uLongf outLength = static_cast<uLongf>(size + 1);
    int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength, static_cast<const Bytef*>(bytes),
                        static_cast<uLong>(length));
    // With size 5 the buffer holds 6: an output of 6 bytes passes zlib but is refused here, and a
    // longer one already fails in zlib.
    if (rc != Z_OK || outLength > size)
        return std::string();
    out.resize(outLength);
    return out;
}
