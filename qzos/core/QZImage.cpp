// Resampling, cutting and JPEG writing.
#include "qzos/core/QZImage.h"

#include "qzos/core/QZLog.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// A non-positive size skips initWithSize(), so the image comes back empty. The functions below use
// blank(0, 0) as their answer to unusable input, which means a caller gets an empty image to test
// and not a null pointer.
eng::Image* blank(int w, int h)
{
    eng::Image* out = eng::Image::create();
    if (w > 0 && h > 0) out->initWithSize(w, h);
    return out;
}

// Source index and weight of the next one, for target position c of n over a source of m.
void sample(int c, int n, int m, int& index, float& fraction)
{
    // Lines up pixel centres, not corners, so the result does not shift. Halving 4 pixels to 2
    // gives position 0.5 for target 0 and 2.5 for target 1, an even blend of pixels 0 and 1, then
    // of 2 and 3.
    const float pos = (float(c) + 0.5f) * float(m) / float(n) - 0.5f;
    if (pos < 0) {
        index = 0;
        fraction = 0;
        return;
    }
    index = int(pos);
    fraction = pos - float(index);
    // Past the centre of the last pixel there is no next one, so the pair moves back by one with
    // full weight on its second pixel. Growing 2 pixels to 4, target 3 lands at 1.25 and becomes
    // index 0 with fraction 1, which is pixel 1.
    if (index >= m - 1) {
        index = m - 2;
        fraction = 1;
    }
    if (index < 0) {  // a source one pixel wide
        index = 0;
        fraction = 0;
    }
}

// One step of at most a factor of 1.7, up or down, that lands exactly on the target once it would
// reach or pass it. From 100 towards 300 the values are 170, 289, 300; from 100 towards 40 they
// are 58, 40.
int stepTowards(int from, int to)
{
    if (from == to) return to;
    if (from > to) {
        const int next = int(float(from) / 1.7f);
        return next <= to ? to : next;
    }
    const int next = int(float(from) * 1.7f);
    return next >= to ? to : next;
}

} // namespace

eng::Image* qz_imageScale_linear(eng::Image* image, const eng::Size& size)
{
    // Fractions of a pixel are cut off, so a width of 0.9 counts as 0 and gives the empty image.
    const int W = int(size.width), H = int(size.height);
    if (!image || image->isEmpty() || W <= 0 || H <= 0) return blank(0, 0);
    const int w = image->getWidth(), h = image->getHeight();
    eng::Image* out = blank(W, H);
    const uint8_t* src = image->getData();
    uint8_t* dst = out->getData();
    const int w1 = w > 1 ? 1 : 0, h1 = h > 1 ? 1 : 0;  // the neighbour's offset (none in a 1-pixel source)
    for (int r = 0; r < H; ++r) {
        int y;
        float fy;
        sample(r, H, h, y, fy);
        for (int c = 0; c < W; ++c) {
            int x;
            float fx;
            sample(c, W, w, x, fx);
            // For a source wider and higher than one pixel, sample() returns at most w − 2 and h −
            // 2, so the neighbours to the right and below lie inside the data.
            const uint8_t* p00 = src + (size_t(y) * size_t(w) + size_t(x)) * 4;
            const uint8_t* p10 = p00 + 4 * w1;
            const uint8_t* p01 = p00 + size_t(w) * 4 * size_t(h1);
            const uint8_t* p11 = p01 + 4 * w1;
            uint8_t* q = dst + (size_t(r) * size_t(W) + size_t(c)) * 4;
            for (int k = 0; k < 3; ++k) {
                const float top = float(p00[k]) * (1 - fx) + float(p10[k]) * fx;
                const float bottom = float(p01[k]) * (1 - fx) + float(p11[k]) * fx;
                // Adding 0.5 before the cast rounds to the nearest value. The weights add up to 1,
                // so a full 255 becomes 255.5 and is cut back to 255 without wrapping.
                q[k] = uint8_t(top * (1 - fy) + bottom * fy + 0.5f);
            }
            q[3] = 255;
        }
    }
    return out;
}

std::vector<std::pair<int, int>> qz_imageScaleSteps(int width, int height, int targetWidth, int targetHeight)
{
    std::vector<std::pair<int, int>> steps;
    int w = width, h = height;
    // Width and height move independently; one that has arrived stays put while the other goes on.
    // From 100 × 100 to 50 × 20 the steps are 58 × 58, 50 × 34 and 50 × 20.
    while (w != targetWidth || h != targetHeight) {
        w = stepTowards(w, targetWidth);
        h = stepTowards(h, targetHeight);
        steps.emplace_back(w, h);
    }
    return steps;
}

eng::Image* qz_imageScale(eng::Image* image, const eng::Size& size)
{
    const int W = int(size.width), H = int(size.height);
    if (!image || image->isEmpty() || W <= 0 || H <= 0) return blank(0, 0);
    eng::Image* current = image;
    for (const auto& [w, h] : qz_imageScaleSteps(image->getWidth(), image->getHeight(), W, H))
        current = qz_imageScale_linear(current, eng::Size(float(w), float(h)));
    if (current == image) {  // already that size: a copy, as every other answer is a new image
        eng::Image* copy = blank(image->getWidth(), image->getHeight());
        // Copying the pixels keeps the source's alpha, whereas any resampling pass sets it to 255.
        copy->pixels() = image->pixels();
        return copy;
    }
    return current;
}

eng::Image* qz_imageCut(eng::Image* image, const eng::Rect& rect)
{
    if (!image || image->isEmpty()) return blank(0, 0);
    // The edges are clipped, not the size, so a part outside the image is lost and not moved
    // inwards: x −10 with width 30 gives columns 0 to 19.
    const int x0 = std::max(0, int(rect.origin.x)), y0 = std::max(0, int(rect.origin.y));
    const int x1 = std::min(image->getWidth(), int(rect.origin.x + rect.size.width));
    const int y1 = std::min(image->getHeight(), int(rect.origin.y + rect.size.height));
    if (x1 <= x0 || y1 <= y0) return blank(0, 0);
    eng::Image* out = blank(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        std::memcpy(out->getData() + size_t(y - y0) * size_t(x1 - x0) * 4,
                    image->getData() + (size_t(y) * size_t(image->getWidth()) + size_t(x0)) * 4, size_t(x1 - x0) * 4);
    return out;
}

eng::Image* qz_imageCutAndScale(eng::Image* image, const eng::Rect& rect, const eng::Size& size)
{
    return qz_imageScale(qz_imageCut(image, rect), size);
}

bool qz_imageSaveToFile(eng::Image* image, const std::string& path)
{
    if (!image || image->isEmpty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        __QZLOG2("IMAGE: %s: cannot be opened for writing (%s); skipped\n", path.c_str(), std::strerror(errno));
        return false;
    }
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    // The error handler has to be in place before jpeg_create_compress(), which may already report
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(image->getWidth());
    cinfo.image_height = JDIMENSION(image->getHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality comes afterwards
    // because the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(image->getWidth()) * 3);
    const uint8_t* src = image->getData();
    // jpeg_write_scanlines() advances next_scanline itself, so the loop has no counter of its own.
    // Each pass packs one RGBA row into three bytes per pixel.
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* p = src + size_t(cinfo.next_scanline) * size_t(image->getWidth()) * 4;
        for (int x = 0; x < image->getWidth(); ++x) {
            row[size_t(x) * 3] = p[x * 4];
            row[size_t(x) * 3 + 1] = p[x * 4 + 1];
            row[size_t(x) * 3 + 2] = p[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The stream's error state must be read before fclose() ends the stream. In the test below
    // fclose() comes first, so the file is closed even after an earlier error, and a failure of
    // the final flush counts too.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        __QZLOG2("IMAGE: %s: writing failed (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

std::vector<uint8_t> qz_imageToJpg(eng::Image*) { return {}; }
