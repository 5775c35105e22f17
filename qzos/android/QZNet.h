// Text-safe encodings for data exchanged with the maker's servers: the framed message (compressed
// payload, CRC-32 checks, a header hidden under a content-derived byte offset, carried as base64
// text), base64 and form URL encodings, a bit-rotation helper and the request id counter.
//
// Decoding never throws: a damaged message gives one of the fixed error texts below, all beginning
// with "00" (the first byte of a real payload may be anything, so callers compare with these texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr const char* QZ_NET_ERROR_INVALID = "00qz_netDecode ERROR=RESPONSE INVALID";
// "00qz_netDecode ERROR=DECODE n", n = 1..8: see qz_netDecode.
std::string qz_netDecodeError(int n);

// The framed message of `length` bytes as base64 text.
std::string qz_netEncode(const void* data, size_t length);
// The payload of a framed message, or an error text: RESPONSE INVALID (3 bytes or fewer after
// base64), DECODE 1 (body under 30 bytes), 2..4 (a header field is not 8 hex digits), 5 (header CRC
// differs), 6 (compressed part over 10 MiB), 7 (the payload does not inflate to its declared length,
// or that length is over 64 MiB), 8 (payload CRC differs).
std::string qz_netDecode(const char* text, size_t length);
std::string qz_netDecode(const std::string& text);

// qz_crc32 rotated left by 1 bit.
uint32_t qz_netHashString(const void* data, size_t length);
// k = (length mod 2^31) mod 24 + 4; forward: ~rotl(value, k); backward: ~rotr(value, k). Backward
// undoes forward (and forward backward) for the same length.
uint32_t qz_netSwitchInt(uint32_t value, uint64_t length, bool forward);

// Standard base64 with "=" fill, no line breaks; empty input gives empty text.
std::string qz_netBase64Encode(const void* data, size_t length);
// Spaces, tabs, "\r" and "\n" are skipped, "=" counts as 0, any other character outside the alphabet
// makes the result empty; each group of 4 values gives 3 bytes (a shorter last group gives none).
// Fill: the last 2 bytes go when the second-to-last character is "=", else the last byte when the
// last one is (trailing whitespace not counted).
std::string qz_netBase64Decode(const char* text, size_t length);

// Form encoding: " " -> "+", letters, digits and . - _ stay, every other byte -> "%XX" (upper case).
std::string qz_netUrlEncode(const void* data, size_t length);
// The reverse; any other character, or a "%" without two hex digits after it, gives "!error!".
std::string qz_netUrlDecode(const char* text, size_t length);

// Decimal text of the next request id: 0, 1, 2, ... from the start of the process; after
// 1000000000 the ids start again at 1.
std::string qz_netGetNextRequestID();
// The next id handed out becomes id + 1.
void qz_netSetNextRequestID(int32_t id);
