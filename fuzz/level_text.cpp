// The level text format: a source that parses must write back as text that parses again to the
// same record.
#include "board/nodefile.h"
#include "tools/levelc/LevelText.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    static nodegame rec, back;
    std::vector<levelc::LevelError> errors;
    if (!levelc::parseLevel(source, "fuzz.txt", 0, rec, errors)) {
        FUZZ_CHECK(!errors.empty());
        return 0;
    }
    std::string text, error;
    FUZZ_CHECK(levelc::formatLevel(rec, text, error));
    errors.clear();
    FUZZ_CHECK(levelc::parseLevel(text, "again.txt", 0, back, errors));
    std::string text2;
    FUZZ_CHECK(levelc::formatLevel(back, text2, error) && text2 == text);
    return 0;
}
