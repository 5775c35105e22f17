// Helpers of the render tests (see RenderTestSupport.h).
#include "RenderTestSupport.h"

#include "engine/backend/SdlImageIO.h"
#include "engine/core/BMFontConfiguration.h"
#include "engine/core/ParticleSystem.h"
#include "engine/services/FileUtils.h"

#include <fstream>
#include <unistd.h>

namespace rt {

// Support code for picture tests: it runs a headless app, reads its screen and checks the result
// against stored PNG files. SdlRuntime starts the app and hands out frames through screen().
// expectMatchesGolden then loads the stored picture with loadPng and has compareImages count the
// differing pixels, or rewrites the stored picture when the environment asks for it. On a mismatch
// it leaves two pictures in the working directory.
void TempDir::write(const std::string& name, const std::string& text) const {
    std::ofstream f(file(name), std::ios::binary);
    f << text;
}

ImageDiff compareImages(const eng::Image& a, const eng::Image& b, int tolerance) {
    ImageDiff d;
    d.pixels = size_t(a.getWidth()) * size_t(a.getHeight());
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) {
        // The larger area counts as differing, so pixelsOver can exceed pixels, which is the area
        // of `a` alone.
        d.pixelsOver = std::max(d.pixels, size_t(b.getWidth()) * size_t(b.getHeight()));
        d.maxChannel = 255;
        return d;
    }
    const uint8_t* p = a.getData();
    const uint8_t* q = b.getData();
    uint64_t sum = 0;
    for (size_t i = 0; i < d.pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            const int diff = std::abs(int(p[i * 4 + c]) - int(q[i * 4 + c]));
            worst = std::max(worst, diff);
            sum += uint64_t(diff);
        }
        d.maxChannel = std::max(d.maxChannel, worst);
        // A pixel counts once however many channels are off: differences of 3 and 5 at tolerance 4
        // add one here but 8 to the sum.
        if (worst > tolerance) ++d.pixelsOver;
    }
    d.meanAbs = d.pixels ? double(sum) / double(d.pixels * 4) : 0.0;
    return d;
}

bool loadPng(const std::string& path, eng::Image& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return eng::sdlDecodeImage(bytes.data(), bytes.size(), out);
}

void expectMatchesGolden(const eng::Image& actual, const std::string& name, int tolerance, size_t maxPixelsOver) {
    const std::string path = goldenDir() + name;
    const char* update = std::getenv("QZ_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(goldenDir());
        ASSERT_TRUE(eng::savePng(actual, path, false)) << path;
        std::printf("golden written: %s\n", path.c_str());
        return;
    }
    eng::Image golden;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(loadPng(path, golden)) << "no golden " << path << " (run with QZ_UPDATE_GOLDEN=1 to make it)";
    const ImageDiff d = compareImages(actual, golden, tolerance);
    EXPECT_LE(d.pixelsOver, maxPixelsOver) << name << ": " << d.pixelsOver << " of " << d.pixels
                                           << " pixels differ by more than " << tolerance << " (largest "
                                           << d.maxChannel << ", mean " << d.meanAbs << ")";
    // EXPECT_LE does not return, so a failed check still gets here to write the pictures.
    if (d.pixelsOver > maxPixelsOver) {
        const std::string base = std::filesystem::path(name).stem().string();
        eng::savePng(actual, base + ".actual.png", false);
        eng::Image diff;
        diff.initWithSize(actual.getWidth(), actual.getHeight());
        if (actual.getWidth() == golden.getWidth() && actual.getHeight() == golden.getHeight())
            for (int y = 0; y < actual.getHeight(); ++y)
                for (int x = 0; x < actual.getWidth(); ++x) {
                    auto a = actual.pixelAt(x, y), g = golden.pixelAt(x, y);
                    int m = std::max({std::abs(a.r - g.r), std::abs(a.g - g.g), std::abs(a.b - g.b), std::abs(a.a - g.a)});
                    // Differences are magnified eightfold and saturate from 32 up. At tolerance 4,
                    // a difference of 2 gives dark yellow (16, 16, 0) and one of 10 gives red (80,
                    // 0, 0).
                    uint8_t v = uint8_t(std::min(255, m * 8));
                    diff.setPixel(x, y, {v, uint8_t(m > tolerance ? 0 : v), 0, 255});
                }
        eng::savePng(diff, base + ".diff.png", false);
    }
}

SdlRuntime::SdlRuntime(const std::string& renderer, int width, int height) {
    eng::SdlAppOptions o;
    o.headless = true;
    o.renderDriver = renderer;
    o.width = width;
    o.height = height;
    // Equal to the output size, so one design unit covers one pixel.
    o.designSize = eng::Size(float(width), float(height));
    o.title = "render test";
    m_ok = m_app.init(o);
    eng::ParticleSystem::setDefaultRandomSeed(7);
}

SdlRuntime::~SdlRuntime() { m_app.shutdown(); }

// Returns false without touching `out` when there is no renderer.
bool SdlRuntime::screen(eng::Image& out) { return m_app.renderer() && m_app.renderer()->readScreenPixels(out); }

} // namespace rt
