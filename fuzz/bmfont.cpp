// Bitmap font descriptions (the text form of .fnt files).
#include "engine/core/BMFontConfiguration.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::BMFontConfiguration font;
    std::string error;
    font.parse(text, "", &error);
    return 0;
}
