// Base64 with the standard alphabet and "=" fill, and its two offset forms that keep configuration
// strings out of plain sight: before encoding, byte i is raised by d(i) = step * i + base (build
// settings QZ_BASE64_OFFSET_STEP / _BASE); variant 1 folds sums of 256 or more by subtracting 255
// (so the byte 255 comes back as 0), variant 2 works modulo 256 (every byte comes back).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Output buffer size to reserve for `length` input bytes (line breaks and the NUL included).
size_t qz_base64_encode_len(size_t length);
// Writes the text and a terminating NUL into `out`; returns the characters written, NUL included.
// With `lineBreaks`, "\r\n" follows every 19th full group (76 characters).
size_t qz_base64_encode(char* out, const uint8_t* bytes, size_t length, bool lineBreaks);
// Output buffer size to reserve for decoding the NUL-terminated `text` (an upper bound).
size_t qz_base64_decode_len(const char* text);
// Decodes `text` up to its first byte that is neither alphabet nor whitespace (the "=" fill included);
// whitespace is skipped. Returns the number of bytes written to `out`.
size_t qz_base64_decode(uint8_t* out, const char* text);

// Variant 1 offset, then base64 without line breaks / base64 decode, then variant 1 undone.
std::string qz_base64Encode(const void* bytes, size_t length);
std::string qz_base64EncodeString(const std::string& text);
std::vector<uint8_t> qz_base64Decode(const std::string& text);
std::string qz_base64DecodeString(const std::string& text);

// The same with variant 2.
std::string qz_base64EncodeV2(const void* bytes, size_t length);
std::string qz_base64EncodeV2String(const std::string& text);
std::vector<uint8_t> qz_base64DecodeV2(const std::string& text);
std::string qz_base64DecodeV2String(const std::string& text);
