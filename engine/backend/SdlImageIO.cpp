// SdlImageIO: decoding with SDL2_image, PNG with IMG_SavePNG, JPEG with libjpeg.
#include "engine/backend/SdlImageIO.h"

#include "engine/services/ServiceLog.h"

#include <SDL.h>
#include <SDL_image.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace eng {

// Turns encoded picture bytes into an RGBA Image and writes Images out as PNG or JPEG files.
// Decoding and PNG output go through short-lived SDL surfaces, while JPEG output feeds libjpeg one
// line at a time. A libjpeg error returns to saveJpeg through onJpegError and the jump buffer in
// JpegError. The functions keep no state between calls and report failure by returning false.
bool sdlDecodeImage(const uint8_t* data, size_t size, Image& out) {
    if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    // The 1 makes IMG_Load_RW close rw, on failure too, so no path here closes it.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return false;
    // Most pictures come out of the decoder as RGBA already: their rows are copied as they are,
    // straight into the picture (no converted copy, no copy in between).
    SDL_Surface* rgba = s->format->format == SDL_PIXELFORMAT_RGBA32 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    // A failed conversion gives null, which also differs from s, so s is freed before the return
    // below.
    if (rgba != s) SDL_FreeSurface(s);
    if (!rgba) return false;
    bool ok = false;
    if (rgba->w > 0 && rgba->h > 0 && !SDL_LockSurface(rgba)) {
        if (out.initWithSize(rgba->w, rgba->h)) {
            const size_t row = size_t(rgba->w) * 4;
            // Rows are copied singly because pitch may exceed the pixel bytes: at width 5 each
            // copy is 20 bytes, and row 2 lands at byte 40.
            for (int y = 0; y < rgba->h; ++y)
                std::memcpy(out.getData() + size_t(y) * row,
                            static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), row);
            ok = true;
        }
        SDL_UnlockSurface(rgba);
    }
    SDL_FreeSurface(rgba);
    return ok;
}

bool savePng(const Image& image, const std::string& path, bool dropAlpha) {
    if (image.isEmpty()) return false;
    // The surface borrows the image's pixels: freeing it leaves them alone, and they are only read
    // despite the const_cast.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.getData()), image.getWidth(),
                                                        image.getHeight(), 32, image.getWidth() * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_Surface* toSave = s;
    if (dropAlpha) {
        toSave = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        if (!toSave) {
            SDL_FreeSurface(s);
            return false;
        }
    }
    const int rc = IMG_SavePNG(toSave, path.c_str());
    if (toSave != s) SDL_FreeSurface(toSave);
    SDL_FreeSurface(s);
    if (rc != 0) serviceLog("IMAGE: %s: PNG not written: %s\n", path.c_str(), IMG_GetError());
    return rc == 0;
}

namespace {
// mgr must stay the first member: onJpegError gets only a pointer to it and casts that to the
// whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit never returns, and its default ends the process; this one keeps
// the message and jumps back into saveJpeg.
void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}
} // namespace

bool saveJpeg(const Image& image, const std::string& path, int quality) {
    if (image.isEmpty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        serviceLog("IMAGE: %s: JPEG not written: cannot open the file\n", path.c_str());
        return false;
    }
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    err.message[0] = '\0';
    std::vector<uint8_t> row(size_t(image.getWidth()) * 3);
    // Returns 0 when first called and 1 after a jump from onJpegError. It stands before
    // jpeg_create_compress, since a jump needs a filled buffer.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        serviceLog("IMAGE: %s: JPEG not written: %s\n", path.c_str(), err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(image.getWidth());
    cinfo.image_height = JDIMENSION(image.getHeight());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space and include a quality, so this call sits between the
    // two.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const uint8_t* px = image.getData();
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = px + size_t(cinfo.next_scanline) * image.getWidth() * 4;
        for (int x = 0; x < image.getWidth(); ++x) {
            row[size_t(x) * 3 + 0] = src[x * 4 + 0];
            row[size_t(x) * 3 + 1] = src[x * 4 + 1];
            row[size_t(x) * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The error flag must be read before fclose ends the stream; fclose can still fail while
    // writing the last buffered bytes, so both results count.
    const bool written = !std::ferror(f);
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) serviceLog("IMAGE: %s: JPEG not written completely\n", path.c_str());
    return written && closed;
}

} // namespace eng
