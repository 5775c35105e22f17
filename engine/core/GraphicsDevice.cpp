// GraphicsDevice: the current device and the headless stand-in that knows sizes, not pixels.
#include "engine/core/GraphicsDevice.h"

#include "engine/services/ServiceLog.h"

#include <algorithm>

namespace eng {

namespace {

// A texture of the headless device: a size and nothing else.
class SizeOnlyTexture : public Texture {
public:
    // Keeps only the two numbers, so a layout that asks for the texture's size gets the picture's
    // real one.
    SizeOnlyTexture(int w, int h) : m_w(w), m_h(h) {}
    int getPixelsWide() const override { return m_w; }
    int getPixelsHigh() const override { return m_h; }

private:
    int m_w, m_h;
};

// Textures and decoded pictures get real sizes here, while encoding and both pixel reads return
// false, so callers take their failure path.
class HeadlessDevice : public GraphicsDevice {
public:
    RefPtr<Texture> createTexture(const Image& image) override {
        if (image.isEmpty()) return nullptr;
        return RefPtr<Texture>(new SizeOnlyTexture(image.getWidth(), image.getHeight()), false);
    }
    // Reads the size from the header and gives a transparent picture of that size.
    bool decodeImage(const uint8_t* data, size_t size, Image& out) override {
        int w = 0, h = 0;
        if (!readImageSize(data, size, w, h)) return false;
        return out.initWithSize(w, h);
    }
    bool encodeImage(const Image&, const std::string& path, Image::Format, bool, int) override {
        serviceLog("IMAGE: %s: not written (no picture encoder in a headless run)\n", path.c_str());
        return false;
    }
    bool readTexturePixels(Texture*, Image&) override { return false; }
    bool readScreenPixels(Image&) override { return false; }
    std::string name() const override { return "headless"; }
};

// Serves as the fallback whenever g_current is null, which is also the test isHeadless() makes.
HeadlessDevice g_headless;
GraphicsDevice* g_current = nullptr;

// Each shifted byte is widened to 32 bits first, since a plain int could overflow at a shift of
// 24. Bytes 00 00 02 D0 give 720.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

} // namespace

GraphicsDevice& GraphicsDevice::current() { return g_current ? *g_current : g_headless; }

// Stores the bare pointer, so the device must stay alive while it is current; null goes back to
// the headless one.
void GraphicsDevice::setCurrent(GraphicsDevice* device) { g_current = device; }

bool GraphicsDevice::isHeadless() { return g_current == nullptr; }

bool readImageSize(const uint8_t* data, size_t size, int& width, int& height) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data) return false;
    // The 24 bytes cover the signature, the chunk length, the chunk type at 12, the width at 16
    // and the height at 20.
    if (size >= 24 && std::equal(kPng, kPng + 8, data) && std::equal(data + 12, data + 16, "IHDR")) {
        uint32_t w = be32(data + 16), h = be32(data + 20);
        // Sides of 1 to 32768 pass, so the casts to int below lose nothing.
        if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return false;
        width = int(w);
        height = int(h);
        return true;
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        size_t i = 2;
        // The bound covers the furthest byte read below, i + 8.
        while (i + 9 < size) {
            if (data[i] != 0xFF) return false;
            const uint8_t marker = data[i + 1];
            // Extra 0xFF bytes may pad the space before a marker, so move on by one and look
            // again.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            const size_t len = size_t(data[i + 2]) << 8 | data[i + 3];
            // Start-of-frame markers C0..CF, except C4 (tables), C8 (reserved), CC (arithmetic).
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // The size follows the marker, the length and one precision byte, height first: 05
                // 00 reads as 1280.
                height = int(data[i + 5]) << 8 | data[i + 6];
                width = int(data[i + 7]) << 8 | data[i + 8];
                return width > 0 && height > 0;
            }
            // The length counts its own two bytes but not the marker, so a length of 16 moves i on
            // by 18.
            if (len < 2) return false;
            i += 2 + len;
        }
    }
    return false;
}

} // namespace eng
