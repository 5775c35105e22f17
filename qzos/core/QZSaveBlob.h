// Save blobs: small byte arrays kept as plain base64 text (no line breaks) under a key of the engine's
// stored user settings. No header, version or checksum: the caller knows the size it expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Stores the base64 of `length` bytes under `key` (the empty string when length <= 0) and writes the
// settings to disk at once, so a saved state survives the process being killed.
void qz_dataSave(const std::string& key, const void* bytes, int length);

// Loads the bytes stored under `key` into `buffer` of `capacity` bytes and returns their number.
// Nothing stored: buffer[0] = 0, returns 0. More bytes than `capacity`: returns 0, buffer untouched.
// Otherwise the bytes are copied and, when fewer than `capacity`, followed by one 0 byte.
int qz_dataLoad(const std::string& key, void* buffer, int capacity);
