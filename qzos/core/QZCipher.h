// The resource cipher: a container of the 4-byte tag "qzq!" followed by the payload, each payload byte
// i stored as the complement of (byte + key[i mod 8]) mod 256. No length, checksum or version; the
// transform is its own inverse. Encrypting never checks for an existing tag (twice gives two tags).
// The engine's data buffer and the byte vector are both std::vector<uint8_t>, so their forms share
// one overload here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t QZ_CIPHER_TAG_SIZE = 4;

// True when there are at least 4 bytes and they are the tag.
bool qz_cipherIsEncrypted(const void* bytes, size_t length);
bool qz_cipherIsEncrypted(const std::vector<uint8_t>& data);

// Transform the buffer in place (payload positions counted from its first byte); no tag is written
// or tested. Return `bytes`.
void* qz_cipherEncrypt(void* bytes, size_t length);
void* qz_cipherDecrypt(void* bytes, size_t length);

// Tag + transformed copy.
std::vector<uint8_t> qz_cipherEncryptD(const std::vector<uint8_t>& data);
std::vector<uint8_t> qz_cipherEncryptC(const void* bytes, size_t length);
std::vector<uint8_t> qz_cipherEncryptV(const std::vector<uint8_t>& data);
// The transformed payload after the tag, or an empty buffer when the input is not enciphered.
std::vector<uint8_t> qz_cipherDecryptD(const std::vector<uint8_t>& data);
std::vector<uint8_t> qz_cipherDecryptC(const void* bytes, size_t length);
std::vector<uint8_t> qz_cipherDecryptV(const std::vector<uint8_t>& data);
