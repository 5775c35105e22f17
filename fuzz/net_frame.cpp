// Framed network messages and their text encodings: decoding any text never fails badly, and any
// bytes framed and unframed come back as they were.
#include "qzos/android/QZNet.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)qz_netDecode(text);
    (void)qz_netUrlDecode(text.data(), text.size());
    (void)qz_netBase64Decode(text.data(), text.size());
    const std::string framed = qz_netEncode(data, size);
    FUZZ_CHECK(qz_netDecode(framed) == text);
    return 0;
}
