// The resource cipher container and the compressed resource list: any bytes deciphered and
// inflated; any bytes enciphered come back as they were.
#include "engine/services/FileUtils.h"
#include "qzos/core/QZCipher.h"
#include "qzos/core/QZCompress.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    (void)qz_cipherIsEncrypted(bytes);
    (void)qz_cipherDecryptV(bytes);
    (void)eng::FileUtils::inflateMemory(data, size, 1u << 20);
    const std::vector<uint8_t> sealed = qz_cipherEncryptV(bytes);
    FUZZ_CHECK(qz_cipherIsEncrypted(sealed));
    FUZZ_CHECK(qz_cipherDecryptV(sealed) == bytes);
    return 0;
}
