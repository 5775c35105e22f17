// Save blobs in the engine's stored user settings.
#include "qzos/core/QZSaveBlob.h"

#include "qzos/core/QZBase64.h"
#include "engine/services/UserDefault.h"

#include <cstring>
#include <vector>

// Keeps byte blobs as base64 text in the engine's user settings. Saving encodes and flushes at
// once; loading decodes into a scratch vector first, so the caller's buffer is written after the
// size is known to fit.
void qz_dataSave(const std::string& key, const void* bytes, int length)
{
    std::string text;
    if (length > 0 && bytes) {
        std::vector<char> out(qz_base64_encode_len(static_cast<size_t>(length)));
        size_t n = qz_base64_encode(out.data(), static_cast<const uint8_t*>(bytes), static_cast<size_t>(length), false);
        // The last of the n characters counted by the encoder is left out of the stored text.
        text.assign(out.data(), n - 1);
    }
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setStringForKey(key, text);
    settings->flush();
}

int qz_dataLoad(const std::string& key, void* buffer, int capacity)
{
    const std::string text = eng::UserDefault::getInstance()->getStringForKey(key, "");
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (text.empty()) {
        if (out && capacity > 0)
            out[0] = 0;
        return 0;
    }
    std::vector<uint8_t> decoded(qz_base64_decode_len(text.c_str()));
    const size_t n = qz_base64_decode(decoded.data(), text.c_str());
    // A blob of exactly `capacity` bytes still fits, but gets no 0 byte after it. A null buffer
    // returns 0, just as an empty key does.
    if (!out || capacity < 0 || n > static_cast<size_t>(capacity))
        return 0;
    std::memcpy(out, decoded.data(), n);
    if (n < static_cast<size_t>(capacity))
        out[n] = 0;
    return static_cast<int>(n);
}
