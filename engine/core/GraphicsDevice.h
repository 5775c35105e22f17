// The drawing backend's services beside the Renderer: textures from pictures, picture decoding and
// encoding, and reading pixels back. The SDL backend installs its device at start-up; until then
// (and in headless runs) a device without pixels stands in: it knows picture sizes from file
// headers, so layouts and content sizes are the same as on screen, but nothing is drawn.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;

    // A texture holding a copy of the image's pixels; null when the device cannot make one.
    virtual RefPtr<Texture> createTexture(const Image& image) = 0;
    // Decodes an encoded picture into `out`. False on data the device cannot read.
    virtual bool decodeImage(const uint8_t* data, size_t size, Image& out) = 0;
    // Encodes to a file; `quality` (1..100) applies to JPEG. True when the whole file was written.
    virtual bool encodeImage(const Image& image, const std::string& path, Image::Format format, bool dropAlpha,
                             int quality) = 0;
    // The pixels of a texture (render targets at least), top row first as the texture holds them.
    virtual bool readTexturePixels(Texture* texture, Image& out) = 0;
    // The last finished frame as shown on screen (the design area), top row first.
    virtual bool readScreenPixels(Image& out) = 0;
    // A short name for logs and tests: "headless", "software", "opengl", "opengles2".
    virtual std::string name() const = 0;

    // Never null: the headless device unless a backend installed one. Not owned.
    static GraphicsDevice& current();
    static void setCurrent(GraphicsDevice* device);
    static bool isHeadless();
};

// Width and height from a PNG (IHDR) or JPEG (SOFn) header; false for anything else.
bool readImageSize(const uint8_t* data, size_t size, int& width, int& height);

} // namespace eng
