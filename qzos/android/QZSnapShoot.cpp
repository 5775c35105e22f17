// Reading the frame back, halving it, and the screenshot files.
#include "qzos/android/QZSnapShoot.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Scene.h"
#include "engine/core/TextureCache.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZImage.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZTime.h"
#include "qzos/ui/QZSprite.h"

#include <cstring>
#include <vector>

// Turns the current frame into an upright image and hands it on as a texture, a sprite or a saved
// file. qz_snapShootImage gets the pixels from the device or by drawing the scene, brings them to
// the frame's size and puts them in bottom-up order; this function then flips them and halves them
// if asked. The other entry points build on that image and check it for being empty, which is how
// a missing view or an unusable size reaches them.
eng::Image* qz_snapShootFromFrame(const uint8_t* bottomUpRgba, int w, int h, bool half)
{
    eng::Image* out = eng::Image::create();
    if (!bottomUpRgba || w <= 0 || h <= 0) return out;
    // Widened to size_t before multiplying, so that the products for large frames are not computed
    // in int.
    const size_t rowBytes = size_t(w) * 4;
    std::vector<uint8_t> buf(rowBytes * size_t(h + 1));  // the extra row is scratch
    std::memcpy(buf.data(), bottomUpRgba, rowBytes * size_t(h));
    uint8_t* scratch = buf.data() + rowBytes * size_t(h);
    // Swapping stops at the middle: with h = 5, rows 0 and 4 and rows 1 and 3 change places, and
    // row 2 stays.
    for (int i = 0; i < h / 2; ++i) {
        uint8_t* a = buf.data() + rowBytes * size_t(i);
        uint8_t* b = buf.data() + rowBytes * size_t(h - 1 - i);
        std::memcpy(scratch, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch, rowBytes);
    }
    if (!half) {
        out->initWithRawData(buf.data(), rowBytes * size_t(h), w, h, 8, false);
        return out;
    }
    const int hw = w / 2, hh = h / 2;
    // A frame one pixel wide or high halves to 0, so the image is returned empty.
    if (hw == 0 || hh == 0) return out;
    out->initWithSize(hw, hh);
    uint8_t* dst = out->getData();
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < hw; ++x) {
            const uint8_t* p = buf.data() + rowBytes * size_t(2 * y) + size_t(2 * x) * 4;
            const uint8_t* q = p + rowBytes;
            // Row 2y + 1 and column 2x + 1 stay inside the frame because hw and hh were rounded
            // down. Values 1, 2, 2 and 2 give (7 + 2) >> 2 = 2, where plain integer division would
            // give 1.
            for (int k = 0; k < 4; ++k)
                dst[(size_t(y) * size_t(hw) + size_t(x)) * 4 + size_t(k)] =
                    uint8_t((unsigned(p[k]) + p[4 + k] + q[k] + q[4 + k] + 2) >> 2);
        }
    return out;
}

eng::Image* qz_snapShootImage(bool half, bool)
{
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    const int w = view ? int(view->getFrameSize().width) : 0;
    const int h = view ? int(view->getFrameSize().height) : 0;
    // A missing view has left w and h at 0, so this return also protects the use of view further
    // down.
    if (w <= 0 || h <= 0) {
        __QZLOG2("SNAPSHOT: no view to read; empty picture\n");
        return eng::Image::create();
    }
    // What the screen shows: the device's last finished frame where it keeps one. A press on a
    // share button arrives between frames, and drawing the scene into a target there has crashed
    // the software renderer inside SDL; the frame read back is the same picture.
    eng::Image* frame = nullptr;
    if (auto* shown = eng::Image::create(); eng::GraphicsDevice::current().readScreenPixels(*shown) && !shown->isEmpty())
        frame = shown;
    // Otherwise draw the running scene into a target the size of the visible area. Either is then
    // brought to the frame's pixel size.
    eng::Scene* scene = director->getRunningScene();
    const eng::Rect visible = view->getVisibleRect();
    // The size is cut to whole numbers for the target, so anything below 1 would ask for a target
    // of size 0.
    if (!frame && scene && visible.size.width >= 1 && visible.size.height >= 1) {
        if (eng::RenderTexture* rt = eng::RenderTexture::create(int(visible.size.width), int(visible.size.height))) {
            rt->setViewportOrigin(visible.origin);
            rt->beginWithClear(0, 0, 0, 1);
            rt->visitNode(scene);
            rt->end();
            frame = rt->newImage(true);
        }
    }
    // Zero-filled, so if no frame was obtained the result is fully transparent but still has the
    // frame's size.
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4, 0);
    if (!frame || frame->isEmpty()) {
        __QZLOG2("SNAPSHOT: this renderer keeps no pixels to read; transparent picture of %dx%d\n", w, h);
    } else {
        // The visible area may differ in size from the frame, and the row copy below relies on
        // exactly w by h pixels.
        if (frame->getWidth() != w || frame->getHeight() != h)
            frame = qz_imageScale_linear(frame, eng::Size(float(w), float(h)));
        // Back to the frame buffer's order (rows bottom up), as the device hands it over.
        for (int y = 0; y < h; ++y)
            std::memcpy(bottomUp.data() + size_t(h - 1 - y) * size_t(w) * 4, frame->getData() + size_t(y) * size_t(w) * 4,
                        size_t(w) * 4);
    }
    return qz_snapShootFromFrame(bottomUp.data(), w, h, half);
}

eng::Texture* qz_snapShootTexture(bool half, bool option)
{
    // Counts up over the life of the process, so each snapshot enters the texture cache under a
    // name of its own, beginning with "__qz_snapshot_1".
    static int s_serial = 0;
    eng::Image* image = qz_snapShootImage(half, option);
    if (image->isEmpty()) return nullptr;
    return eng::TextureCache::getInstance()->addImage(image, qz_format("__qz_snapshot_%d", ++s_serial));
}

QZSprite* qz_snapShootSprite(bool half)
{
    eng::Texture* texture = qz_snapShootTexture(half, false);
    if (!texture) return nullptr;
    QZSprite* sprite = QZSprite::createWithTexture(texture);
    // The width test avoids a division by zero. The scale makes up for halving: a texture 540 wide
    // in a visible width of 720 gets 720 / 540, about 1.33.
    if (sprite && sprite->getContentSize().width > 0) sprite->setScale(qz_vsWidth() / sprite->getContentSize().width);
    return sprite;
}

std::string qz_snapShootFileName(int width, int height, const char* extension)
{
    const QZDateTime t = qz_timeGetLocal(false);
    // The fixed-width fields, largest unit first, make names sort by local time; millisecond 7 is
    // written as 007.
    return qz_format("%04d-%02d-%02d_%02d-%02d-%02d_%03d_%dx%d.%s", t.year, t.month, t.day, t.hour, t.minute, t.second,
                     t.millisecond, width, height, extension);
}

namespace {

std::string saveShot(bool half, bool option, bool jpg)
{
    eng::Image* image = qz_snapShootImage(half, option);
    if (image->isEmpty()) return "";
    // The size in the name is that of the finished image, so a 1080x1920 frame saved at half size
    // ends in "_540x960".
    const std::string path =
        qz_fileGetSaveDir() + qz_snapShootFileName(image->getWidth(), image->getHeight(), jpg ? "jpg" : "png");
    const bool ok = jpg ? qz_imageSaveToFile(image, path) : image->saveToFile(path);
    if (!ok) {
        __QZLOG2("SNAPSHOT: %s could not be written\n", path.c_str());
        return "";
    }
    return path;
}

} // namespace

std::string qz_snapShootAndSaveJpg(bool half, bool option) { return saveShot(half, option, true); }
std::string qz_snapShootAndSavePng(bool half, bool option) { return saveShot(half, option, false); }
