// CRC-32 and zlib compression of byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The CRC-32 of IEEE 802.3 (reflected, initial value all ones, final complement): zlib's crc32.
uint32_t qz_crc32(const void* bytes, size_t length);

// zlib compress at the default level; empty when `bytes` is null or zlib fails.
std::string qz_compress(const void* bytes, size_t length);
// zlib uncompress into at most `size` bytes (the caller knows the uncompressed size); empty on any
// failure, output longer than `size` included. A shorter output is returned as it is.
std::string qz_uncompress(const void* bytes, size_t length, size_t size);
