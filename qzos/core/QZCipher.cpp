// The resource cipher.
#include "qzos/core/QZCipher.h"

#include "qzos/core/QZBuildSettings.h"

#include <cstring>

namespace {

// Filled on the first use of the cipher, byte by byte from constants of the code, so that neither the
// key nor the tag sits in the binary as a readable run. The stores are volatile: the compiler may not
// merge them into one wide constant (which would be the run again).
uint8_t s_key[8];
uint8_t s_tag[QZ_CIPHER_TAG_SIZE];
bool s_ready = false;

void ensureTables()
{
    if (s_ready)
        return;
    volatile uint8_t* key = s_key;
    key[0] = QZ_CIPHER_KEY_BYTE_0;
    key[1] = QZ_CIPHER_KEY_BYTE_1;
    key[2] = QZ_CIPHER_KEY_BYTE_2;
    key[3] = QZ_CIPHER_KEY_BYTE_3;
    key[4] = QZ_CIPHER_KEY_BYTE_4;
    key[5] = QZ_CIPHER_KEY_BYTE_5;
    key[6] = QZ_CIPHER_KEY_BYTE_6;
    key[7] = QZ_CIPHER_KEY_BYTE_7;
    volatile uint8_t* tag = s_tag;
    tag[0] = 'q';
    tag[1] = 'z';
    tag[2] = 'q';
    tag[3] = '!';
    s_ready = true;
}

void transform(uint8_t* p, size_t length)
{
    ensureTables();
    for (size_t i = 0; i < length; ++i)
        p[i] = static_cast<uint8_t>(~(p[i] + s_key[i & 7]));
}

} // namespace

bool qz_cipherIsEncrypted(const void* bytes, size_t length)
{
    ensureTables();
    return bytes && length >= QZ_CIPHER_TAG_SIZE && std::memcmp(bytes, s_tag, QZ_CIPHER_TAG_SIZE) == 0;
}

bool qz_cipherIsEncrypted(const std::vector<uint8_t>& data)
{
    return qz_cipherIsEncrypted(data.data(), data.size());
}

void* qz_cipherEncrypt(void* bytes, size_t length)
{
    if (bytes)
        transform(static_cast<uint8_t*>(bytes), length);
    return bytes;
}

void* qz_cipherDecrypt(void* bytes, size_t length)
{
    return qz_cipherEncrypt(bytes, length);
}

std::vector<uint8_t> qz_cipherEncryptC(const void* bytes, size_t length)
{
    ensureTables();
    const size_t payload = bytes ? length : 0;
    // Sized once and filled in place (growing it by insert made the optimiser warn about bounds).
    std::vector<uint8_t> out(QZ_CIPHER_TAG_SIZE + payload);
    std::memcpy(out.data(), s_tag, QZ_CIPHER_TAG_SIZE);
    if (payload) {
        std::memcpy(out.data() + QZ_CIPHER_TAG_SIZE, bytes, payload);
        transform(out.data() + QZ_CIPHER_TAG_SIZE, payload);
    }
    return out;
}

std::vector<uint8_t> qz_cipherEncryptD(const std::vector<uint8_t>& data)
{
    return qz_cipherEncryptC(data.data(), data.size());
}

std::vector<uint8_t> qz_cipherEncryptV(const std::vector<uint8_t>& data)
{
    return qz_cipherEncryptC(data.data(), data.size());
}

std::vector<uint8_t> qz_cipherDecryptC(const void* bytes, size_t length)
{
    if (!qz_cipherIsEncrypted(bytes, length))
        return {};
    const uint8_t* p = static_cast<const uint8_t*>(bytes) + QZ_CIPHER_TAG_SIZE;
    std::vector<uint8_t> out(p, p + (length - QZ_CIPHER_TAG_SIZE));
    transform(out.data(), out.size());
    return out;
}

std::vector<uint8_t> qz_cipherDecryptD(const std::vector<uint8_t>& data)
{
    return qz_cipherDecryptC(data.data(), data.size());
}

std::vector<uint8_t> qz_cipherDecryptV(const std::vector<uint8_t>& data)
{
    return qz_cipherDecryptC(data.data(), data.size());
}
