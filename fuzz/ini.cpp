// INI text after deciphering: the parser and the network form's decoding of values.
#include "qzos/core/QZIni.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    QZIniFile ini = qz_iniParse(text, "fuzz.ini");
    (void)ini;
    (void)qz_netIniDecode(text);
    (void)qz_netIniNeedEncode(text, true);
    return 0;
}
