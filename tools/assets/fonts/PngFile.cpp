// libpng writer and reader for RGBA images.
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace fontgen {

namespace {

// Saves and loads RGBA images through libpng. Writing goes row by row through the classic
// interface, whose errors jump back into writePng, while reading uses the simplified png_image
// calls, which return a status. Both report failure as false with a message that starts with the
// path.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

bool writePng(const std::string& path, const Image& img, std::string& error) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = path + ": cannot create";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers a failure of either allocation; the destroy call accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = path + ": out of memory";
        return false;
    }
    // libpng errors return here by longjmp, so this has to precede the first call that writes. The
    // file was opened earlier and is closed on this path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": write failed";
        return false;
    }
    png_init_io(png, f.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) png_write_row(png, img.at(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool readPng(const std::string& path, Image& img, std::string& error) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        error = path + ": " + pi.message;
        return false;
    }
    // Setting the format between the two read calls makes libpng convert whatever the file holds
    // to 8-bit RGBA, matching the buffer allocated next.
    pi.format = PNG_FORMAT_RGBA;
    img = Image(int(pi.width), int(pi.height));
    if (!png_image_finish_read(&pi, nullptr, img.rgba.data(), 0, nullptr)) {
        error = path + ": " + pi.message;
        png_image_free(&pi);
        return false;
    }
    return true;
}

} // namespace fontgen
