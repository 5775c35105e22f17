// The loading bar's pictures: a dark rounded trough with a light rim, and a rounded green fill with
// a highlight band, both with soft anti-aliased edges.
#include "qzos/ui/QZLoadingBarImages.h"

#include "engine/core/Image.h"
#include "engine/core/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
    float r, g, b;
};

// Coverage of pixel (x, y) by a rounded rectangle inset by `inset` pixels with corner radius
// `radius`: 1 inside, 0 outside, a one-pixel ramp on the edge.
float roundedCoverage(int x, int y, float inset, float radius)
{
    const float w = float(QZ_LOADING_BAR_WIDTH), h = float(QZ_LOADING_BAR_HEIGHT);
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    const float left = inset + radius, right = w - inset - radius;
    const float top = inset + radius, bottom = h - inset - radius;
    const float dx = std::max({left - px, 0.0f, px - right});
    const float dy = std::max({top - py, 0.0f, py - bottom});
    const float distance = std::sqrt(dx * dx + dy * dy) - radius;
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

uint8_t byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

eng::Texture* makeTexture(const char* key, bool fill)
{
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    if (eng::Texture* t = cache->getTextureForKey(key)) return t;
    eng::RefPtr<eng::Image> image(new eng::Image(), false);
    image->initWithSize(QZ_LOADING_BAR_WIDTH, QZ_LOADING_BAR_HEIGHT);
    for (int y = 0; y < QZ_LOADING_BAR_HEIGHT; ++y) {
        // 0 at the top row, 1 at the bottom one.
        const float v = float(y) / float(QZ_LOADING_BAR_HEIGHT - 1);
        for (int x = 0; x < QZ_LOADING_BAR_WIDTH; ++x) {
            Rgb c{};
            float alpha = 0;
            if (fill) {
                // Green with a lighter band across the upper third.
                const float shine = std::max(0.0f, 1.0f - std::fabs(v - 0.3f) / 0.25f);
                c = {0.25f + 0.45f * shine, 0.72f + 0.25f * shine, 0.22f + 0.45f * shine};
                alpha = roundedCoverage(x, y, 2.0f, 5.0f);
            } else {
                // A light rim around a dark trough, darker towards the top (a recess).
                const float outer = roundedCoverage(x, y, 0.0f, 7.0f);
                const float inner = roundedCoverage(x, y, 1.5f, 5.5f);
                const Rgb rim{0.85f, 0.82f, 0.74f};
                const Rgb trough{0.10f + 0.08f * v, 0.09f + 0.07f * v, 0.12f + 0.08f * v};
                c = {rim.r + (trough.r - rim.r) * inner, rim.g + (trough.g - rim.g) * inner,
                     rim.b + (trough.b - rim.b) * inner};
                alpha = outer * (0.75f + 0.2f * inner);
            }
            image->setPixel(x, y, {byte(c.r), byte(c.g), byte(c.b), byte(alpha)});
        }
    }
    return cache->addImage(image.get(), key);
}

} // namespace

eng::Texture* qz_loadingBarBackTexture() { return makeTexture("__qz_loading_bar_back", false); }

eng::Texture* qz_loadingBarFillTexture() { return makeTexture("__qz_loading_bar_fill", true); }
