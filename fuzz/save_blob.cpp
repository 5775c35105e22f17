// The save record: any bytes, of any length, loaded field by field and brought into range; the
// result must need no further change and survive its own bytes.
#include "meta/shared/PageDataBlob.h"

#include "FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PageDataBlob blob;
    blob.reset();
    blob.fromBytes(data, int(size > 1 << 20 ? 1 << 20 : size));
    blob.sanitize();
    FUZZ_CHECK(blob.sanitize().empty());
    const std::vector<uint8_t> bytes = blob.toBytes();
    FUZZ_CHECK(int(bytes.size()) == PageDataBlob::size);
    PageDataBlob again;
    again.reset();
    again.fromBytes(bytes.data(), int(bytes.size()));
    FUZZ_CHECK(again.sanitize().empty());
    FUZZ_CHECK(again.toBytes() == bytes);
    return 0;
}
