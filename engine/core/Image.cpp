// Image: RGBA pixels in memory; decoding and encoding through the graphics device.
#include "engine/core/Image.h"

#include "engine/core/GraphicsDevice.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace eng {

// Holds a picture as one flat byte array, four bytes per pixel and row after row. Encoded data
// goes to the current graphics device for decoding and is taken over only when that succeeds,
// while raw and blank pictures are filled in directly. Pixel access and flipping work in place on
// offsets derived from the width. Saving settles the format first, then hands the whole picture to
// the device; an empty one is refused.
Image* Image::create() {
    auto* img = new Image();
    img->autorelease();
    return img;
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    if (!data || size == 0) return false;
    // Decoding goes into a local image, so a failure leaves this one's earlier size and pixels as
    // they were.
    Image decoded;
    if (!GraphicsDevice::current().decodeImage(data, size, decoded) || decoded.isEmpty()) return false;
    m_width = decoded.m_width;
    m_height = decoded.m_height;
    m_pixels = std::move(decoded.m_pixels);
    return true;
}

bool Image::initWithImageFile(const std::string& path) {
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) {
        serviceLog("IMAGE: %s: missing or empty\n", path.c_str());
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        serviceLog("IMAGE: %s: cannot decode\n", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithRawData(const uint8_t* data, size_t size, int width, int height, int bitsPerComponent,
                            bool premultiplied) {
    if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8) return false;
    // Widened before multiplying so that the product is not formed in int. Bytes beyond this count
    // are ignored.
    const size_t need = size_t(width) * size_t(height) * 4;
    if (size < need) return false;
    m_width = width;
    m_height = height;
    m_pixels.assign(data, data + need);
    if (premultiplied) {
        for (size_t i = 0; i < need; i += 4) {
            const unsigned a = m_pixels[i + 3];
            // Alpha 0 would divide by zero and has no colour to recover; at 255 the division
            // changes nothing.
            if (a == 0 || a == 255) continue;
            // Adding a / 2 rounds to the nearest value: colour 64 at alpha 128 gives (16320 + 64)
            // / 128 = 128. The cap handles colour above its alpha, such as 200 at 100, which gives
            // 510.
            for (int c = 0; c < 3; ++c) m_pixels[i + c] = uint8_t(std::min(255u, (m_pixels[i + c] * 255u + a / 2) / a));
        }
    }
    return true;
}

bool Image::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    m_width = width;
    m_height = height;
    m_pixels.assign(size_t(width) * size_t(height) * 4, 0);
    return true;
}

Image::RGBA Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    // In a picture 10 wide, x 3 and y 2 start at byte (20 + 3) * 4 = 92.
    const uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, RGBA c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &m_pixels[(size_t(y) * m_width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::flipVertically() {
    const size_t row = size_t(m_width) * 4;
    std::vector<uint8_t> tmp(row);
    // Stops at half the height, or the rows would be swapped back. With 5 rows, 0 and 1 trade with
    // 4 and 3, and row 2 stays.
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* a = &m_pixels[size_t(y) * row];
        uint8_t* b = &m_pixels[size_t(m_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

Image::Format Image::formatForPath(const std::string& path) {
    std::string lower;
    // The cast matters because tolower() is undefined for negative char values.
    for (char c : path) lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&](const char* s) {
        size_t n = std::strlen(s);
        // The length test comes first, since the subtraction would wrap around on a shorter path.
        return lower.size() >= n && lower.compare(lower.size() - n, n, s) == 0;
    };
    if (ends(".png")) return Format::PNG;
    if (ends(".jpg") || ends(".jpeg")) return Format::JPG;
    return Format::UNKNOWN;
}

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    Format f = formatForPath(path);
    if (f == Format::UNKNOWN) {
        serviceLog("IMAGE: %s: unknown picture format (want .png, .jpg or .jpeg)\n", path.c_str());
        return false;
    }
    return saveToFile(path, f, isToRGB);
}

bool Image::saveToFile(const std::string& path, Format format, bool isToRGB) const {
    if (isEmpty()) return false;
    // JPEG has no alpha channel, so it is dropped whatever the caller asked for.
    const bool dropAlpha = isToRGB || format == Format::JPG;
    return GraphicsDevice::current().encodeImage(*this, path, format, dropAlpha, 90);
}

} // namespace eng
