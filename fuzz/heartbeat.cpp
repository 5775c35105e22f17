// Heartbeat answers: lines of key=value from the server.
#include "qzos/android/QZHttpClientImpl.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    (void)QZHttpClientImpl::parseAnswer(body);
    return 0;
}
