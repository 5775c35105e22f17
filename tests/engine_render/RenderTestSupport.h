// Helpers of the render tests: a renderer that records what nodes ask to draw, temporary folders,
// picture comparison with a tolerance, goldens, and a headless SDL runtime per test.
#pragma once

#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/core/Image.h"
#include "engine/core/Renderer.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rt {

inline std::string dataDir() { return std::string(QZ_SOURCE_DIR) + "/tests/engine_render/data/"; }
inline std::string goldenDir() { return std::string(QZ_SOURCE_DIR) + "/tests/engine_render/golden/"; }

// A fresh folder under the build tree, removed at the end.
class TempDir {
public:
    explicit TempDir(const std::string& name) {
        m_path = std::string(QZ_BINARY_DIR) + "/tests/engine_render/tmp-" + name + "-" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

// Every draw request, in order, with world-space vertices.
class RecordingRenderer : public eng::Renderer {
public:
    struct Draw {
        eng::Texture* texture;
        std::vector<eng::Vertex> vertices;  // expanded by the indices: three per triangle
        eng::BlendFunc blend;
    };
    std::vector<Draw> draws;
    std::vector<eng::Rect> clips;  // each push, as given
    int clipDepth = 0, maxClipDepth = 0;

    void drawTriangles(eng::Texture* texture, const eng::Vertex* v, size_t, const uint16_t* idx, size_t n,
                       eng::BlendFunc blend) override {
        Draw d{texture, {}, blend};
        for (size_t i = 0; i < n; ++i) d.vertices.push_back(v[idx[i]]);
        draws.push_back(std::move(d));
    }
    void pushClipRect(const eng::Rect& r) override {
        clips.push_back(r);
        maxClipDepth = std::max(maxClipDepth, ++clipDepth);
    }
    void popClipRect() override { --clipDepth; }
    eng::RefPtr<eng::Texture> createRenderTarget(int, int) override { return nullptr; }
    void beginRenderTarget(eng::Texture*, const eng::Rect&, bool, const eng::Color4F&) override {}
    void endRenderTarget() override {}
};

// Largest per-channel difference and the number of pixels that differ by more than `tolerance`
// in any channel. Sizes must match (else every pixel counts).
struct ImageDiff {
    int maxChannel = 0;
    size_t pixelsOver = 0;
    size_t pixels = 0;
    double meanAbs = 0;  // over all channels
};
ImageDiff compareImages(const eng::Image& a, const eng::Image& b, int tolerance);

// Compares `actual` with the golden `name` (PNG in the golden folder): at most `maxPixelsOver`
// pixels may differ by more than `tolerance` in a channel. With QZ_UPDATE_GOLDEN=1 the golden is
// written instead (and the check passes). A failing comparison leaves the picture and a diff
// next to the test's working directory for a look.
void expectMatchesGolden(const eng::Image& actual, const std::string& name, int tolerance, size_t maxPixelsOver);

bool loadPng(const std::string& path, eng::Image& out);

// A headless SDL runtime (software renderer unless told otherwise) for one test; tears the
// director and the caches down at the end.
class SdlRuntime {
public:
    // The design size is the picture's size.
    explicit SdlRuntime(const std::string& renderer = "software", int width = 720, int height = 1280);
    ~SdlRuntime();
    bool ok() const { return m_ok; }
    eng::SdlApp& app() { return m_app; }
    eng::SdlRenderer& renderer() { return *m_app.renderer(); }
    // The last finished frame.
    bool screen(eng::Image& out);

private:
    eng::SdlApp m_app;
    bool m_ok = false;
};

} // namespace rt
