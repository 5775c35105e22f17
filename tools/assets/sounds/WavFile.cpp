// 16-bit PCM WAV writer and reader (RIFF, one "fmt " and one "data" chunk on writing).
#include "WavFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace soundgen {

namespace {

// Turns float audio into WAV bytes and back through little-endian helpers, so the result does not
// depend on the host's byte order. Writing builds the whole file image in memory before putting it
// out. Reading loads the whole file, then walks its chunks up to the sample data, which must come
// after the format chunk.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

uint32_t get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t* p) { return get16(p) | get16(p + 2) << 16; }

} // namespace

bool writeWav(const std::string& path, const Audio& a) {
    const uint32_t dataBytes = uint32_t(a.samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own tag and length, 8 of the 44 header bytes: 88200 data bytes
    // give 88236.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, uint32_t(a.channels));
    put32(b, uint32_t(a.rate));
    put32(b, uint32_t(a.rate * a.channels * 2));
    put16(b, uint32_t(a.channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float s : a.samples) {
        long v = std::lround(double(s) * 32767.0);
        // Clamped before narrowing, or a sample beyond full scale would wrap to the other sign:
        // 1.5 gives 49151 and is held at 32767.
        v = v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
        put16(b, uint32_t(uint16_t(int16_t(v))));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

bool readWav(const std::string& path, Audio& a, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        error = path + ": not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint32_t size = get32(b.data() + pos + 4);
        const uint8_t* body = b.data() + pos + 8;
        // The size comes from the file, so the reads of the body below rely on this check.
        if (pos + 8 + size > b.size()) {
            error = path + ": chunk runs past the end of the file";
            return false;
        }
        // A shorter format chunk is passed over like an unknown one, as the fields read here reach
        // byte 15.
        if (!std::memcmp(b.data() + pos, "fmt ", 4) && size >= 16) {
            if (get16(body) != 1 || get16(body + 14) != 16) {
                error = path + ": not 16-bit PCM";
                return false;
            }
            a.channels = int(get16(body + 2));
            a.rate = int(get32(body + 4));
            haveFormat = a.channels > 0;
        } else if (!std::memcmp(b.data() + pos, "data", 4)) {
            if (!haveFormat) {
                error = path + ": data before format";
                return false;
            }
            a.samples.resize(size / 2);
            // The divisor keeps values within [-1, 1): a written 1.0 comes back as 32767/32768.
            for (size_t i = 0; i < a.samples.size(); ++i)
                a.samples[i] = float(int16_t(get16(body + 2 * i)) / 32768.0);
            return true;
        }
        // An odd-sized chunk is followed by a pad byte: size 5 moves on by 14.
        pos += 8 + size + (size & 1);
    }
    error = path + ": no data chunk";
    return false;
}

} // namespace soundgen
