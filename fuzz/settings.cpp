// The stored settings file: a file that decodes must encode back to one that decodes to the same.
#include "engine/services/SettingsCodec.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values, back;
    uint64_t generation = 0, generation2 = 0;
    std::string error;
    if (!eng::SettingsCodec::decode(bytes, values, generation, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::string again = eng::SettingsCodec::encode(values, generation);
    FUZZ_CHECK(eng::SettingsCodec::decode(again, back, generation2, error));
    FUZZ_CHECK(back == values && generation2 == generation);
    return 0;
}
