// The on-disk form of the stored user settings: a small text file, one escaped key=value per line,
// with a generation number and a CRC-32 over everything before the last line, so that a torn or
// damaged file is recognised instead of being read as settings.
//
//   LINKGAME-SETTINGS 1
//   generation 17
//   entries 2
//   data=AAEC...
//   name=caf%C3%A9
//   crc32 9a0c41f2
//
// Keys and values may hold any bytes: every byte outside 0x20..0x7E, and "%" and "=", is written
// as "%" and two upper-case hex digits.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace eng {

class SettingsCodec {
public:
    static std::string encode(const std::map<std::string, std::string>& values, uint64_t generation);

    // Strict: any deviation (header, counts, escapes, duplicate keys, checksum, trailing bytes)
    // fails with a reason naming the line. `values` and `generation` are set only on success.
    static bool decode(const std::string& bytes, std::map<std::string, std::string>& values,
                       uint64_t& generation, std::string& error);

    static std::string escape(const std::string& raw);
    // False when `text` holds a malformed escape or a byte that escape() never writes.
    static bool unescape(const std::string& text, std::string& raw);
};

} // namespace eng
