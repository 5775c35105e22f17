// A picture for judging the particle path by eye: the frame just drawn, twice side by side.
#pragma once

#include "engine/backend/SdlImageIO.h"
#include "engine/backend/SdlRenderer.h"

#include <cstdio>
#include <string>

namespace benchpics {

// Redraws the last frame with particles filtered as every other picture (left) and as the game
// draws them, sampled nearest on the software renderer (right), and writes both to `path`.
inline void saveParticlesSideBySide(eng::SdlRenderer* r, const std::string& path) {
    eng::Image now, filtered;
    r->readScreenPixels(now);
    r->setParticlesSampledNearest(false);
    r->redrawFrame();
    r->readScreenPixels(filtered);
    r->setParticlesSampledNearest(true);
    r->redrawFrame();
    const int w = now.getWidth(), h = now.getHeight(), gap = 8;
    eng::Image out;
    if (!out.initWithSize(2 * w + gap, h) || filtered.getWidth() != w || filtered.getHeight() != h) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2 * w + gap; ++x)
            out.setPixel(x, y, x < w ? filtered.pixelAt(x, y) : x >= w + gap ? now.pixelAt(x - w - gap, y)
                                                                             : eng::Image::RGBA{255, 255, 255, 255});
    if (!eng::savePng(out, path, false)) std::fprintf(stderr, "BENCH: cannot write %s\n", path.c_str());
}

} // namespace benchpics
