// A picture in memory: 8-bit RGBA, top row first, colour not multiplied by alpha. Decoding and
// encoding go through the current graphics device (the backend does them: SDL2_image, libjpeg).
#pragma once

#include "engine/core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG };

    Image() = default;
    // Autoreleased empty image.
    static Image* create();

    // Decodes PNG or JPEG data (or whatever the device can read). False on bad data.
    bool initWithImageData(const uint8_t* data, size_t size);
    // Reads a file through FileUtils and decodes it; false when missing or undecodable.
    bool initWithImageFile(const std::string& path);
    // Copies raw pixels: 8 bits per component, 4 components per pixel, rows top first.
    // `premultiplied` tells whether colour is already multiplied by alpha (it is then divided back).
    bool initWithRawData(const uint8_t* data, size_t size, int width, int height, int bitsPerComponent = 8,
                         bool premultiplied = false);
    // A blank (transparent) image of the given size.
    bool initWithSize(int width, int height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    const uint8_t* getData() const { return m_pixels.data(); }
    uint8_t* getData() { return m_pixels.data(); }
    size_t getDataLen() const { return m_pixels.size(); }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& pixels() { return m_pixels; }
    bool hasAlpha() const { return true; }
    bool isPremultipliedAlpha() const { return false; }
    int getBitPerPixel() const { return 32; }
    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

    // Pixel access (x right, y down from the top row); out-of-range reads give (0, 0, 0, 0).
    struct RGBA {
        uint8_t r, g, b, a;
    };
    RGBA pixelAt(int x, int y) const;
    void setPixel(int x, int y, RGBA c);
    void flipVertically();

    // Writes PNG (or JPEG when the name ends in .jpg/.jpeg, quality 90, alpha dropped).
    // `isToRGB` drops alpha from a PNG too. True when the whole file was written.
    bool saveToFile(const std::string& path, bool isToRGB = false) const;
    bool saveToFile(const std::string& path, Format format, bool isToRGB) const;

    static Format formatForPath(const std::string& path);

private:
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace eng
