// SdlRenderer: batching into SDL_RenderGeometry, blend modes, clipping, targets, textures, read-back.
#include "engine/backend/SdlRenderer.h"

#include "engine/backend/SdlImageIO.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <ctime>

namespace eng {

// A texture made by an SdlRenderer. The renderer destroys the SDL texture when it goes first.
class SdlTexture : public Texture {
public:
    SdlTexture(SdlRenderer* owner, SDL_Texture* tex, int w, int h, bool target)
        : m_owner(owner), m_tex(tex), m_w(w), m_h(h), m_target(target) {}
    ~SdlTexture() override {
        if (m_owner) m_owner->forgetTexture(this);
        if (m_tex) SDL_DestroyTexture(m_tex);
    }
    int getPixelsWide() const override { return m_w; }
    int getPixelsHigh() const override { return m_h; }
    SDL_Texture* sdl() const { return m_tex; }
    bool isTarget() const { return m_target; }
    // Every texel has alpha 255: drawn untranslucent, blending changes nothing.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    SdlRenderer* owner() const { return m_owner; }

    // What has been drawn into a render target since it was last cleared to transparent, by
    // square cells of kCoverageCell pixels: a cell never drawn into is transparent. Unknown
    // (everything counts as drawn) until such a clear.
    static constexpr int kCoverageCell = 16;
    void clearCoverage(bool transparent) {
        m_coverageKnown = transparent;
        m_cellsW = (m_w + kCoverageCell - 1) / kCoverageCell;
        m_cellsH = (m_h + kCoverageCell - 1) / kCoverageCell;
        m_coverage.assign(transparent ? size_t(m_cellsW) * size_t(m_cellsH) : 0, 0);
    }
    // Marks the cells under a rectangle of target pixels.
    void cover(float x0, float y0, float x1, float y1) {
        if (!m_coverageKnown) return;
        const int cx0 = std::clamp(int(std::floor(x0)) / kCoverageCell, 0, m_cellsW - 1);
        const int cy0 = std::clamp(int(std::floor(y0)) / kCoverageCell, 0, m_cellsH - 1);
        const int cx1 = std::clamp(int(std::ceil(x1)) / kCoverageCell, 0, m_cellsW - 1);
        const int cy1 = std::clamp(int(std::ceil(y1)) / kCoverageCell, 0, m_cellsH - 1);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) m_coverage[size_t(y) * size_t(m_cellsW) + size_t(x)] = 1;
    }
    bool coverageKnown() const { return m_coverageKnown; }
    int cellsWide() const { return m_cellsW; }
    int cellsHigh() const { return m_cellsH; }
    bool covered(int cx, int cy) const { return m_coverage[size_t(cy) * size_t(m_cellsW) + size_t(cx)] != 0; }

    // Where the picture has visible texels (alpha above zero), by square blocks of kVisibleBlock
    // texels: per block the number of visible blocks above and to the left of it, inclusive (a
    // summed-area table), so that asking about a rectangle costs four look-ups.
    static constexpr int kVisibleBlock = 4;
    void mapVisibility(const Image& image) {
        const int w = image.getWidth(), h = image.getHeight(), B = kVisibleBlock;
        m_blocksW = (w + B - 1) / B;
        m_blocksH = (h + B - 1) / B;
        m_visible.assign(size_t(m_blocksW + 1) * size_t(m_blocksH + 1), 0);
        const uint8_t* px = image.getData();
        std::vector<uint8_t> row(static_cast<size_t>(m_blocksW));
        for (int by = 0; by < m_blocksH; ++by) {
            std::fill(row.begin(), row.end(), uint8_t(0));
            for (int y = by * B; y < std::min(h, (by + 1) * B); ++y) {
                const uint8_t* line = px + size_t(y) * size_t(w) * 4;
                for (int x = 0; x < w; ++x)
                    if (line[size_t(x) * 4 + 3]) row[size_t(x / B)] = 1;
            }
            uint32_t run = 0;
            for (int bx = 0; bx < m_blocksW; ++bx) {
                run += row[size_t(bx)];
                m_visible[visibleAt(bx + 1, by + 1)] = m_visible[visibleAt(bx + 1, by)] + run;
            }
        }
    }
    bool visibilityKnown() const { return !m_visible.empty(); }
    // Narrows the texel rectangle [x0, x1) × [y0, y1) to the blocks in it that hold visible texels
    // (clamped to the rectangle); false when none does.
    bool narrowToVisible(int& x0, int& y0, int& x1, int& y1) const {
        const int B = kVisibleBlock;
        int bx0 = std::clamp(x0 / B, 0, m_blocksW), by0 = std::clamp(y0 / B, 0, m_blocksH);
        int bx1 = std::clamp((x1 + B - 1) / B, 0, m_blocksW), by1 = std::clamp((y1 + B - 1) / B, 0, m_blocksH);
        if (!anyVisible(bx0, by0, bx1, by1)) return false;
        // The first and last rows of blocks with anything visible, then the columns between.
        auto firstTrue = [](int lo, int hi, auto pred) {  // pred false … true over [lo, hi], pred(hi)
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (pred(mid)) hi = mid;
                else lo = mid + 1;
            }
            return lo;
        };
        auto lastTrue = [](int lo, int hi, auto pred) {  // pred true … false over [lo, hi], pred(lo)
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (pred(mid)) lo = mid;
                else hi = mid - 1;
            }
            return lo;
        };
        by0 = firstTrue(by0, by1 - 1, [&](int r) { return anyVisible(bx0, by0, bx1, r + 1); });
        by1 = 1 + lastTrue(by0, by1 - 1, [&](int r) { return anyVisible(bx0, r, bx1, by1); });
        bx0 = firstTrue(bx0, bx1 - 1, [&](int c) { return anyVisible(bx0, by0, c + 1, by1); });
        bx1 = 1 + lastTrue(bx0, bx1 - 1, [&](int c) { return anyVisible(c, by0, bx1, by1); });
        x0 = std::max(x0, bx0 * B), x1 = std::min(x1, bx1 * B);
        y0 = std::max(y0, by0 * B), y1 = std::min(y1, by1 * B);
        return x0 < x1 && y0 < y1;
    }

    // The renderer is going away: it destroys the SDL texture itself.
    void detach() {
        m_owner = nullptr;
        m_tex = nullptr;
    }

private:
    SdlRenderer* m_owner;
    SDL_Texture* m_tex;
    int m_w, m_h;
    bool m_target;
    bool m_opaque = false;
    bool m_coverageKnown = false;
    int m_cellsW = 0, m_cellsH = 0;
    std::vector<uint8_t> m_coverage;
    int m_blocksW = 0, m_blocksH = 0;
    std::vector<uint32_t> m_visible;

    size_t visibleAt(int bx, int by) const { return size_t(by) * size_t(m_blocksW + 1) + size_t(bx); }
    // Blocks [bx0, bx1) × [by0, by1) hold a visible texel.
    bool anyVisible(int bx0, int by0, int bx1, int by1) const {
        if (bx0 >= bx1 || by0 >= by1) return false;
        return m_visible[visibleAt(bx1, by1)] + m_visible[visibleAt(bx0, by0)] !=
               m_visible[visibleAt(bx0, by1)] + m_visible[visibleAt(bx1, by0)];
    }
};

namespace {

SDL_BlendFactor sdlFactor(BlendFunc::Factor f) {
    switch (f) {
    case BlendFunc::ZERO: return SDL_BLENDFACTOR_ZERO;
    case BlendFunc::ONE: return SDL_BLENDFACTOR_ONE;
    case BlendFunc::SRC_COLOR: return SDL_BLENDFACTOR_SRC_COLOR;
    case BlendFunc::ONE_MINUS_SRC_COLOR: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFunc::SRC_ALPHA: return SDL_BLENDFACTOR_SRC_ALPHA;
    case BlendFunc::ONE_MINUS_SRC_ALPHA: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFunc::DST_COLOR: return SDL_BLENDFACTOR_DST_COLOR;
    case BlendFunc::ONE_MINUS_DST_COLOR: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    case BlendFunc::DST_ALPHA: return SDL_BLENDFACTOR_DST_ALPHA;
    case BlendFunc::ONE_MINUS_DST_ALPHA: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    return SDL_BLENDFACTOR_ONE;
}

SDL_BlendMode composed(const BlendFunc& b) {
    return SDL_ComposeCustomBlendMode(sdlFactor(b.src), sdlFactor(b.dst), SDL_BLENDOPERATION_ADD, sdlFactor(b.src),
                                      sdlFactor(b.dst), SDL_BLENDOPERATION_ADD);
}

SDL_Color sdlColor(const Color4B& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

bool allOpaque(const Image& image) {
    const uint8_t* p = image.getData();
    const size_t n = image.getDataLen();
    for (size_t i = 3; i < n; i += 4)
        if (p[i] != 255) return false;
    return true;
}

// Alpha blending of an opaque texture under vertices of full alpha is a plain copy: drawn so, the
// renderer skips reading and mixing the destination (the cheapest fill on every renderer).
bool blendsLikeCopy(const BlendFunc& b) {
    return b == BlendFunc::alphaNonPremultiplied() || b == BlendFunc::alphaPremultiplied();
}

// Blends under which a texel of (0, 0, 0, 0) leaves the destination unchanged.
bool blendSkipsTransparent(const BlendFunc& b) { return blendsLikeCopy(b) || b == BlendFunc::additive(); }

} // namespace

bool isTurnedQuad(const Vertex* q) {
    // Corners bottom-left, bottom-right, top-left, top-right; axis-aligned on screen with the
    // texture's u running along the quad's vertical edges.
    const bool aligned = q[0].position.y == q[1].position.y && q[2].position.y == q[3].position.y &&
                         q[0].position.x == q[2].position.x && q[1].position.x == q[3].position.x;
    return aligned && q[0].uv.x == q[1].uv.x && q[0].uv.y != q[1].uv.y;
}

bool isPixelExactQuad(const SDL_Vertex* q, int texW, int texH) {
    // Corners bottom-left, bottom-right, top-left, top-right in target pixels.
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    const SDL_FPoint &p0 = q[0].position, &p1 = q[1].position, &p2 = q[2].position, &p3 = q[3].position;
    const SDL_FPoint &t0 = q[0].tex_coord, &t1 = q[1].tex_coord, &t2 = q[2].tex_coord, &t3 = q[3].tex_coord;
    if (p0.y != p1.y || p2.y != p3.y || p0.x != p2.x || p1.x != p3.x) return false;
    if (t0.y != t1.y || t2.y != t3.y || t0.x != t2.x || t1.x != t3.x) return false;
    if (!whole(p0.x) || !whole(p0.y) || !whole(p3.x) || !whole(p3.y)) return false;
    const float u0 = t0.x * float(texW), u1 = t3.x * float(texW), v0 = t0.y * float(texH), v1 = t3.y * float(texH);
    if (!whole(u0) || !whole(u1) || !whole(v0) || !whole(v1)) return false;
    return std::fabs(std::fabs(p3.x - p0.x) - std::fabs(u1 - u0)) < 1e-3f &&
           std::fabs(std::fabs(p3.y - p0.y) - std::fabs(v1 - v0)) < 1e-3f;
}

SdlBlend sdlBlendFor(const BlendFunc& b, bool customModes) {
    using F = BlendFunc;
    SdlBlend out;
    if (b == F::alphaNonPremultiplied()) {
        out.mode = SDL_BLENDMODE_BLEND;
    } else if (b == F::disable()) {
        out.mode = SDL_BLENDMODE_NONE;
    } else if (b == F::additive()) {
        // SDL's ADD is exactly (source alpha, one) for colour with the destination alpha kept.
        out.mode = SDL_BLENDMODE_ADD;
    } else if (b.src == F::ZERO && b.dst == F::ZERO) {
        // Erase: colour and alpha become zero wherever the triangles cover.
        if (customModes) out.mode = composed(b);
        else {
            out.mode = SDL_BLENDMODE_NONE;
            out.eraseByReplace = true;
        }
    } else if ((b.src == F::DST_COLOR && b.dst == F::ZERO) || (b.src == F::ZERO && b.dst == F::SRC_COLOR)) {
        out.mode = SDL_BLENDMODE_MOD;
    } else if (customModes) {
        out.mode = composed(b);
    } else if (b.src == F::ONE && b.dst == F::ONE) {
        out.mode = SDL_BLENDMODE_ADD;
        out.approximate = true;
    } else {
        out.mode = SDL_BLENDMODE_BLEND;
        out.approximate = true;
    }
    return out;
}

// ---- construction ----------------------------------------------------------------------------------

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool owns, const Size& designSize, int pixelsWide, int pixelsHigh)
    : m_sdl(renderer), m_owns(owns) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m_sdl, &info) == 0 && info.name) m_name = info.name;
    // Custom blend modes: the software renderer refuses them (and keeps its old mode), so ask.
    const SDL_BlendMode erase = composed({BlendFunc::ZERO, BlendFunc::ZERO});
    m_customBlend = SDL_SetRenderDrawBlendMode(m_sdl, erase) == 0;
    m_softwareQuadQuirk = m_name == "software";
    m_exactSampling = m_name != "software";
    SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    m_vertices.resize(4096);
    m_indices.resize(6144);
    m_vertexRoom = m_vertices.size();
    m_indexRoom = m_indices.size();
    setScreenSize(designSize, pixelsWide, pixelsHigh);
}

std::unique_ptr<SdlRenderer> SdlRenderer::createSoftware(const Size& designSize, int pixelsWide, int pixelsHigh) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, pixelsWide), std::max(1, pixelsHigh), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    auto out = std::make_unique<SdlRenderer>(r, true, designSize, pixelsWide, pixelsHigh);
    out->m_surface = surface;
    return out;
}

SdlRenderer::~SdlRenderer() {
    if (&GraphicsDevice::current() == this) GraphicsDevice::setCurrent(nullptr);
    for (SdlTexture* t : m_textures) {
        if (t->sdl()) SDL_DestroyTexture(t->sdl());
        t->detach();
    }
    m_textures.clear();
    if (m_screen) SDL_DestroyTexture(m_screen);
    if (m_owns && m_sdl) SDL_DestroyRenderer(m_sdl);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void SdlRenderer::forgetTexture(SdlTexture* texture) {
    if (m_batchOpen && m_batchTexture == texture->sdl()) flush();
    if (m_lastTexture == texture) m_lastTexture = nullptr;
    if (m_continue.texture == texture) m_continue.texture = nullptr;
    m_textures.erase(texture);
}

void SdlRenderer::setScreenSize(const Size& designSize, int pixelsWide, int pixelsHigh) {
    pixelsWide = std::max(1, pixelsWide);
    pixelsHigh = std::max(1, pixelsHigh);
    const bool same = pixelsWide == m_screenW && pixelsHigh == m_screenH;
    m_designSize = designSize;
    m_screenW = pixelsWide;
    m_screenH = pixelsHigh;
    if (same) return;
    // Made again at its next use, at the new size.
    flush();
    if (m_screen) SDL_DestroyTexture(m_screen);
    m_screen = nullptr;
}

bool SdlRenderer::screenTexture() {
    if (!m_screen) makeScreenTexture();
    return m_screen != nullptr;
}

void SdlRenderer::makeScreenTexture() {
    flush();
    if (m_screen) SDL_DestroyTexture(m_screen);
    m_screen = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, m_screenW, m_screenH);
    if (!m_screen) {
        serviceLog("RENDER: cannot make the %d x %d screen texture: %s; drawing to the window\n", m_screenW, m_screenH,
                   SDL_GetError());
        m_direct = true;
        return;
    }
    SDL_SetTextureBlendMode(m_screen, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(m_sdl, m_screen);
    SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
    SDL_RenderClear(m_sdl);
    SDL_SetRenderTarget(m_sdl, nullptr);
}

void SdlRenderer::setDirectToWindow(bool direct, const SDL_Rect& dest) {
    flush();
    m_direct = direct || !screenTexture();
    m_directDest = dest;
}

SdlRenderer::Mapping SdlRenderer::screenMapping() const {
    // Design units, y up, onto the screen's pixels, row 0 at the top.
    Mapping m;
    const float dw = m_designSize.width > 0 ? m_designSize.width : 1, dh = m_designSize.height > 0 ? m_designSize.height : 1;
    float w = float(m_screenW), h = float(m_screenH), x0 = 0, y0 = 0;
    if (m_direct && !m_surface) {
        w = float(m_directDest.w);
        h = float(m_directDest.h);
        x0 = float(m_directDest.x);
        y0 = float(m_directDest.y);
    }
    m.sx = w / dw;
    m.sy = -h / dh;
    m.ox = x0;
    m.oy = y0 + h;
    return m;
}

// ---- frames ----------------------------------------------------------------------------------------

bool SdlRenderer::coversOutput(const SDL_Rect& r) const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_sdl, &w, &h) != 0) return false;
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h;
}

void SdlRenderer::beginFrame(const Color4F& clearColor) {
    flush();
    // Without it the frame goes to the window (or the software renderer's own surface).
    if (!m_direct) screenTexture();
    m_lastStats = m_stats;
    m_stats = {};
    m_levels.clear();
    m_levels.push_back(TargetLevel{nullptr, screenMapping(), {}});
    const uint64_t t0 = sdlClock();
    applyTarget();
    applyClip();
    const Color4B c = clearColor.toColor4B();
    SDL_SetRenderDrawColor(m_sdl, c.r, c.g, c.b, c.a);
    if (m_direct && !m_surface && !coversOutput(m_directDest)) {
        // Black bars, the clear colour inside.
        SDL_RenderSetClipRect(m_sdl, nullptr);
        SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
        SDL_RenderClear(m_sdl);
        SDL_SetRenderDrawColor(m_sdl, c.r, c.g, c.b, c.a);
        SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(m_sdl, &m_directDest);
        SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
        applyClip();
    } else {
        SDL_RenderClear(m_sdl);
    }
    if (m_timesSdl) m_stats.sdlNanoseconds += sdlClock() - t0;
}

uint64_t SdlRenderer::sdlClock() const {
    if (!m_timesSdl) return 0;
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

void SdlRenderer::endFrame() {
    flush();
    if (m_levels.size() > 1) {
        serviceLog("RENDER: %zu render target(s) still open at the end of the frame; closed\n", m_levels.size() - 1);
        m_levels.resize(1);
        applyTarget();
    }
    if (m_levels.size() == 1 && !m_levels[0].clips.empty()) {
        serviceLog("RENDER: %zu clip rectangle(s) still pushed at the end of the frame; popped\n", m_levels[0].clips.size());
        m_levels[0].clips.clear();
        applyClip();
    }
    m_levels.clear();
    SDL_RenderSetClipRect(m_sdl, nullptr);
    SDL_SetRenderTarget(m_sdl, nullptr);
    m_frameInBackBuffer = m_direct;
}

void SdlRenderer::redrawFrame() {
    if (!m_redraw || !m_levels.empty()) return;
    beginFrame(Color4F(0, 0, 0, 1));
    m_redraw(*this);
    endFrame();
}

void SdlRenderer::present(const SDL_Rect& dest) {
    flush();
    if (m_surface) return;
    // The window's buffers do not keep what was shown: presenting again draws the frame again.
    if (m_direct && !m_frameInBackBuffer) redrawFrame();
    if (!m_direct && m_screen) {
        SDL_SetRenderTarget(m_sdl, nullptr);
        SDL_RenderSetClipRect(m_sdl, nullptr);
        if (!coversOutput(dest)) {
            SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
            SDL_RenderClear(m_sdl);
        }
        // Geometry on the software renderer leaves colour/alpha mods behind: set them for the copy.
        SDL_SetTextureColorMod(m_screen, 255, 255, 255);
        SDL_SetTextureAlphaMod(m_screen, 255);
        SDL_SetTextureBlendMode(m_screen, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m_sdl, m_screen, nullptr, &dest);
    }
    SDL_RenderPresent(m_sdl);
    m_frameInBackBuffer = false;
}

// ---- targets and clipping ----------------------------------------------------------------------------

SDL_Texture* SdlRenderer::currentSdlTarget() const {
    if (m_levels.empty()) return nullptr;
    const TargetLevel& l = m_levels.back();
    if (l.target) return l.target->sdl();
    return m_direct ? nullptr : m_screen;
}

void SdlRenderer::applyTarget() {
    if (SDL_GetRenderTarget(m_sdl) != currentSdlTarget()) SDL_SetRenderTarget(m_sdl, currentSdlTarget());
}

void SdlRenderer::applyClip() {
    m_clipEmpty = false;
    m_continue.texture = nullptr;
    if (m_levels.empty() || m_levels.back().clips.empty()) {
        if (m_direct && !m_surface && m_levels.size() == 1) SDL_RenderSetClipRect(m_sdl, &m_directDest);
        else SDL_RenderSetClipRect(m_sdl, nullptr);
        return;
    }
    const TargetLevel& l = m_levels.back();
    const Rect& r = l.clips.back();
    const Vec2 a = l.map.apply(r.origin), b = l.map.apply({r.maxX(), r.maxY()});
    const int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x)));
    const int y0 = int(std::lround(std::min(a.y, b.y))), y1 = int(std::lround(std::max(a.y, b.y)));
    SDL_Rect c{x0, y0, x1 - x0, y1 - y0};
    if (c.w <= 0 || c.h <= 0) {
        m_clipEmpty = true;
        return;
    }
    SDL_RenderSetClipRect(m_sdl, &c);
}

void SdlRenderer::pushClipRect(const Rect& worldRect) {
    flush();
    if (m_levels.empty()) m_levels.push_back(TargetLevel{nullptr, screenMapping(), {}});
    TargetLevel& l = level();
    Rect r = worldRect;
    if (r.size.width < 0) r.size.width = 0;
    if (r.size.height < 0) r.size.height = 0;
    if (!l.clips.empty()) {
        const Rect& t = l.clips.back();
        const float x0 = std::max(r.minX(), t.minX()), y0 = std::max(r.minY(), t.minY());
        const float x1 = std::min(r.maxX(), t.maxX()), y1 = std::min(r.maxY(), t.maxY());
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    l.clips.push_back(r);
    applyClip();
}

void SdlRenderer::popClipRect() {
    flush();
    if (m_levels.empty() || level().clips.empty()) {
        serviceLog("RENDER: popClipRect without a matching push\n");
        return;
    }
    level().clips.pop_back();
    applyClip();
}

RefPtr<Texture> SdlRenderer::createRenderTarget(int pixelsWide, int pixelsHigh) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, pixelsWide, pixelsHigh);
    if (!t) {
        serviceLog("RENDER: cannot make a %d x %d render target: %s\n", pixelsWide, pixelsHigh, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto* tex = new SdlTexture(this, t, pixelsWide, pixelsHigh, true);
    m_textures.insert(tex);
    return RefPtr<Texture>(tex, false);
}

void SdlRenderer::beginRenderTarget(Texture* target, const Rect& viewport, bool clear, const Color4F& clearColor) {
    auto* t = dynamic_cast<SdlTexture*>(target);
    flush();
    TargetLevel l;
    if (t && t->owner() == this && t->isTarget()) {
        l.target = t;
        // World viewport onto the whole target, bottom row first (row 0 = the viewport's bottom).
        const float vw = viewport.size.width > 0 ? viewport.size.width : 1;
        const float vh = viewport.size.height > 0 ? viewport.size.height : 1;
        l.map.sx = float(t->getPixelsWide()) / vw;
        l.map.sy = float(t->getPixelsHigh()) / vh;
        l.map.ox = -viewport.origin.x * l.map.sx;
        l.map.oy = -viewport.origin.y * l.map.sy;
    } else {
        if (m_warned.insert("target").second)
            serviceLog("RENDER: beginRenderTarget with a texture that is no render target of this renderer; drawing "
                       "goes nowhere\n");
        l.target = nullptr;
        l.map.sx = l.map.sy = 0;  // collapse everything: nothing visible is drawn
        l.clips.push_back(Rect::zero());
    }
    if (m_levels.empty()) m_levels.push_back(TargetLevel{nullptr, screenMapping(), {}});
    m_levels.push_back(l);
    applyTarget();
    applyClip();
    if (clear && l.target) {
        const Color4B c = clearColor.toColor4B();
        SDL_SetRenderDrawColor(m_sdl, c.r, c.g, c.b, c.a);
        SDL_RenderClear(m_sdl);
        l.target->clearCoverage(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    }
}

void SdlRenderer::endRenderTarget() {
    flush();
    if (m_levels.size() <= 1) {
        serviceLog("RENDER: endRenderTarget without a matching begin\n");
        return;
    }
    m_levels.pop_back();
    // Outside a frame the bottom level is only a placeholder for the screen.
    if (m_levels.size() == 1 && m_levels[0].clips.empty() && !m_levels[0].target) {
        applyTarget();
        applyClip();
        return;
    }
    applyTarget();
    applyClip();
}

// ---- drawing ---------------------------------------------------------------------------------------

bool SdlRenderer::prepareDraw(Texture* texture, BlendFunc blend, const Vertex* vertices, size_t vertexCount, SdlBlend& out) {
    if (m_levels.empty()) m_levels.push_back(TargetLevel{nullptr, screenMapping(), {}});
    if (m_clipEmpty) return false;
    SDL_Texture* tex = nullptr;
    bool opaque = false;
    if (texture) {
        // Consecutive draws mostly share a texture: look it up once.
        if (texture == m_lastTexture) {
            tex = m_lastSdlTexture;
            opaque = m_lastOpaque;
        } else {
            auto* st = dynamic_cast<SdlTexture*>(texture);
            if (!st || st->owner() != this || !st->sdl()) {
                if (m_warned.insert("foreign").second)
                    serviceLog("RENDER: a texture made by another device was drawn; it is skipped (install the SDL "
                               "device before loading pictures)\n");
                return false;
            }
            tex = st->sdl();
            opaque = st->isOpaque();
            m_lastTexture = texture;
            m_lastSdlTexture = tex;
            m_lastOpaque = opaque;
        }
        if (level().target && tex == level().target->sdl()) {
            if (m_warned.insert("self").second) serviceLog("RENDER: a render target was drawn into itself; skipped\n");
            return false;
        }
    }
    if (opaque && blendsLikeCopy(blend)) {
        bool full = true;
        for (size_t i = 0; i < vertexCount && full; ++i) full = vertices[i].color.a == 255;
        if (full) blend = BlendFunc::disable();
    }
    if (!(blend == m_lastBlend) || !m_lastBlendValid) {
        m_lastBlend = blend;
        m_lastBlendValid = true;
        m_lastSdlBlend = sdlBlendFor(blend, m_customBlend);
        if (m_lastSdlBlend.approximate &&
            m_warned.insert("blend" + std::to_string(blend.src) + "," + std::to_string(blend.dst)).second)
            serviceLog("RENDER: blend function (%d, %d) is drawn approximately on the %s renderer\n", int(blend.src),
                       int(blend.dst), m_name.c_str());
    }
    out = m_lastSdlBlend;
    if (out.eraseByReplace) tex = nullptr;
    if (!m_batchOpen || tex != m_batchTexture || out.mode != m_batchBlend.mode || out.eraseByReplace != m_batchBlend.eraseByReplace) {
        flush();
        m_batchOpen = true;
        m_batchExact = true;
        m_batchNearest = false;
        m_batchTexture = tex;
        m_batchBlend = out;
    }
    refreshContinuation();
    return true;
}

void SdlRenderer::refreshContinuation() {
    const bool continues = m_batchOpen && m_lastTexture && !m_lastOpaque && m_lastBlendValid &&
                           m_batchTexture == m_lastSdlTexture && m_lastSdlBlend.mode == m_batchBlend.mode &&
                           !m_lastSdlBlend.eraseByReplace && !m_batchBlend.eraseByReplace && !m_clipEmpty &&
                           !m_batchNearest && !m_levels.empty();
    m_continue.texture = continues ? m_lastTexture : nullptr;
    if (!continues) return;
    m_continue.blend = m_lastBlend;
    m_continue.sdlBlend = m_lastSdlBlend;
    m_continue.map = level().map;
    m_continue.straight = !m_exactSampling && !level().target;
}

void SdlRenderer::drawQuad(Texture* texture, const Vertex* q, BlendFunc blend) {
    ++m_stats.drawRequests;
    SdlBlend b;
    // Most quads continue the open batch: no look-up of texture or blend.
    if (continuesBatch(texture, blend)) b = m_continue.sdlBlend;
    else if (!prepareDraw(texture, blend, q, 4, b)) return;
    sampleNearest(false);
    // Turned quads take the general path (see drawTriangles).
    if (m_softwareQuadQuirk && isTurnedQuad(q)) {
        --m_stats.drawRequests;
        drawTriangles(texture, q, 4, kQuadIndices, 6, blend);
        return;
    }
    SDL_Vertex corners[4];
    mapVertices(level().map, q, 4, corners, b.eraseByReplace);
    finishQuad(texture, corners, blend, b.eraseByReplace);
}

namespace {

// Four floats side by side (GCC's and Clang's vector extensions: SSE registers on x86).
typedef float Float4 __attribute__((vector_size(16)));

Float4 load4(const void* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

void SdlRenderer::placeNodeQuad(const Mapping& map, const AffineTransform& w, const Vertex* q, SDL_Vertex* out) {
    static_assert(sizeof(Vertex) == sizeof(SDL_Vertex) && offsetof(Vertex, color) == offsetof(SDL_Vertex, color) &&
                      offsetof(Vertex, uv) == offsetof(SDL_Vertex, tex_coord) && sizeof(Color4B) == sizeof(SDL_Color) &&
                      offsetof(Vertex, position) == 0,
                  "vertex layouts differ");
    // The corners' x and y side by side (each vertex starts with its position; the last load
    // ends inside the fourth vertex).
    const Float4 v0 = load4(&q[0]), v1 = load4(&q[1]), v2 = load4(&q[2]), v3 = load4(&q[3]);
    const Float4 lo = __builtin_shufflevector(v0, v1, 0, 4, 1, 5);  // x0 x1 y0 y1
    const Float4 hi = __builtin_shufflevector(v2, v3, 0, 4, 1, 5);  // x2 x3 y2 y3
    const Float4 x = __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
    const Float4 y = __builtin_shufflevector(lo, hi, 2, 3, 6, 7);
    // Node space to world as the general path transforms each corner (the same operations in
    // the same order), then to target pixels.
    const Float4 px = (w.a * x + w.c * y + w.tx) * map.sx + map.ox;
    const Float4 py = (w.b * x + w.d * y + w.ty) * map.sy + map.oy;
    // Colours and texture coordinates in one piece (the layouts are the same), then the places.
    std::memcpy(static_cast<void*>(out), q, 4 * sizeof(SDL_Vertex));
    const Float4 p01 = __builtin_shufflevector(px, py, 0, 4, 1, 5);  // x0 y0 x1 y1
    const Float4 p23 = __builtin_shufflevector(px, py, 2, 6, 3, 7);
    const char* a = reinterpret_cast<const char*>(&p01);
    const char* b = reinterpret_cast<const char*>(&p23);
    std::memcpy(&out[0].position, a, sizeof(SDL_FPoint));
    std::memcpy(&out[1].position, a + sizeof(SDL_FPoint), sizeof(SDL_FPoint));
    std::memcpy(&out[2].position, b, sizeof(SDL_FPoint));
    std::memcpy(&out[3].position, b + sizeof(SDL_FPoint), sizeof(SDL_FPoint));
}

void SdlRenderer::drawNodeQuad(Texture* texture, const Vertex* q, const AffineTransform& t, BlendFunc blend) {
    // A picture stored turned (texture u along the quad's vertical edges) may become a turned
    // quad on screen, which the software renderer draws apart; a quad that starts a batch needs
    // the look-ups. Both take the general path.
    const bool turnedPicture = q[0].uv.x == q[1].uv.x && q[0].uv.y != q[1].uv.y;
    if (!continuesBatch(texture, blend) || (m_softwareQuadQuirk && turnedPicture)) {
        drawNodeQuadChecked(texture, q, t, blend);
        return;
    }
    ++m_stats.drawRequests;
    if (!m_continue.straight) {
        finishNodeQuad(texture, q, t, blend);
        return;
    }
    const size_t base = m_vertexCount, ibase = m_indexCount;
    growBatch(4, 6);
    placeNodeQuad(m_continue.map, t, q, m_vertices.data() + base);
    int* idx = m_indices.data() + ibase;
    const int k = int(base);
    idx[0] = k, idx[1] = k + 1, idx[2] = k + 2, idx[3] = k + 3, idx[4] = k + 2, idx[5] = k + 1;
}

void SdlRenderer::drawNodeQuadChecked(Texture* texture, const Vertex* q, const AffineTransform& t, BlendFunc blend) {
    Renderer::drawNodeQuad(texture, q, t, blend);
}

void SdlRenderer::finishNodeQuad(Texture* texture, const Vertex* q, const AffineTransform& t, BlendFunc blend) {
    SDL_Vertex corners[4];
    placeNodeQuad(m_continue.map, t, q, corners);
    finishQuad(texture, corners, blend, false);
}

void SdlRenderer::finishQuad(Texture* texture, SDL_Vertex* corners, const BlendFunc& blend, bool erase) {
    if (m_exactSampling && m_narrowsToVisible && texture && !erase && blendSkipsTransparent(blend) &&
        !(blend == BlendFunc::alphaPremultiplied())) {
        // What lies over transparent texels changes nothing: fill only the part that shows.
        const auto* st = static_cast<const SdlTexture*>(texture);
        if (st->visibilityKnown() && !trimToVisible(*st, corners)) return;
    }
    if (level().target) markDrawn(corners, 4);
    // A render target drawn at its own size with a blend that leaves the screen as it is under
    // transparent texels: only the parts drawn into since its clear are filled.
    if (m_exactSampling && m_batchTexture && texture && blendSkipsTransparent(blend)) {
        auto* st = static_cast<SdlTexture*>(texture);
        if (st->isTarget() && st->coverageKnown() && isPixelExactQuad(corners, st->getPixelsWide(), st->getPixelsHigh()) &&
            drawCoveredParts(*st, corners))
            return;
    }
    appendQuad(corners, texture);
}

bool SdlRenderer::trimToVisible(const SdlTexture& texture, SDL_Vertex* c) {
    // Corners bottom-left, bottom-right, top-left, top-right, each side on one texture coordinate.
    const SDL_FPoint &p0 = c[0].position, &p3 = c[3].position;
    const SDL_FPoint &t0 = c[0].tex_coord, &t3 = c[3].tex_coord;
    if (c[0].position.y != c[1].position.y || c[2].position.y != c[3].position.y ||
        c[0].position.x != c[2].position.x || c[1].position.x != c[3].position.x)
        return true;
    if (c[0].tex_coord.y != c[1].tex_coord.y || c[2].tex_coord.y != c[3].tex_coord.y ||
        c[0].tex_coord.x != c[2].tex_coord.x || c[1].tex_coord.x != c[3].tex_coord.x)
        return true;
    if (p0.x == p3.x || p0.y == p3.y || t0.x == t3.x || t0.y == t3.y) return true;
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&c[i].color, &c[0].color, sizeof(SDL_Color)) != 0) return true;
    const float W = float(texture.getPixelsWide()), H = float(texture.getPixelsHigh());
    const float uLo = std::min(t0.x, t3.x), uHi = std::max(t0.x, t3.x);
    const float vLo = std::min(t0.y, t3.y), vHi = std::max(t0.y, t3.y);
    const int tx0 = std::max(0, int(std::floor(uLo * W))), tx1 = std::min(int(W), int(std::ceil(uHi * W)));
    const int ty0 = std::max(0, int(std::floor(vLo * H))), ty1 = std::min(int(H), int(std::ceil(vHi * H)));
    if (tx0 >= tx1 || ty0 >= ty1) return true;
    int x0 = tx0, y0 = ty0, x1 = tx1, y1 = ty1;
    if (!texture.narrowToVisible(x0, y0, x1, y1)) return false;
    const bool exact = isPixelExactQuad(c, texture.getPixelsWide(), texture.getPixelsHigh());
    if (!exact) {
        // Filtering reads the texels next to a sample: keep one more round the visible ones.
        x0 = std::max(tx0, x0 - 1), y0 = std::max(ty0, y0 - 1);
        x1 = std::min(tx1, x1 + 1), y1 = std::min(ty1, y1 + 1);
    }
    if (x0 == tx0 && y0 == ty0 && x1 == tx1 && y1 == ty1) return true;
    // The narrowed texture coordinates, keeping the quad's own where a side stays.
    const float nuLo = x0 == tx0 ? uLo : float(x0) / W, nuHi = x1 == tx1 ? uHi : float(x1) / W;
    const float nvLo = y0 == ty0 ? vLo : float(y0) / H, nvHi = y1 == ty1 ? vHi : float(y1) / H;
    // Screen positions along the quad's edges for those coordinates.
    const float xA = p0.x, xB = c[1].position.x, uA = t0.x, uB = c[1].tex_coord.x;
    const float yA = p0.y, yB = c[2].position.y, vA = t0.y, vB = c[2].tex_coord.y;
    auto at = [exact](float from, float to, float a, float b, float t) {
        if (t == a) return from;
        if (t == b) return to;
        const float p = from + (t - a) / (b - a) * (to - from);
        return exact ? std::round(p) : p;
    };
    const float nuA = uA < uB ? nuLo : nuHi, nuB = uA < uB ? nuHi : nuLo;
    const float nvA = vA < vB ? nvLo : nvHi, nvB = vA < vB ? nvHi : nvLo;
    const float nxA = at(xA, xB, uA, uB, nuA), nxB = at(xA, xB, uA, uB, nuB);
    const float nyA = at(yA, yB, vA, vB, nvA), nyB = at(yA, yB, vA, vB, nvB);
    c[0].position = {nxA, nyA}, c[0].tex_coord = {nuA, nvA};
    c[1].position = {nxB, nyA}, c[1].tex_coord = {nuB, nvA};
    c[2].position = {nxA, nyB}, c[2].tex_coord = {nuA, nvB};
    c[3].position = {nxB, nyB}, c[3].tex_coord = {nuB, nvB};
    ++m_stats.trimmedQuads;
    return true;
}

bool SdlRenderer::drawCoveredParts(const SdlTexture& target, const SDL_Vertex* c) {
    for (int i = 1; i < 4; ++i)
        if (std::memcmp(&c[i].color, &c[0].color, sizeof(SDL_Color)) != 0) return false;
    const float W = float(target.getPixelsWide()), H = float(target.getPixelsHigh());
    const float u0 = c[0].tex_coord.x, u1 = c[1].tex_coord.x, v0 = c[0].tex_coord.y, v1 = c[2].tex_coord.y;
    if (u0 == u1 || v0 == v1) return false;
    // Positions along the quad's edges for texture coordinates (whole texels here).
    auto xAt = [&](float u) { return u == u1 ? c[1].position.x : c[0].position.x + (u - u0) / (u1 - u0) * (c[1].position.x - c[0].position.x); };
    auto yAt = [&](float v) { return v == v1 ? c[2].position.y : c[0].position.y + (v - v0) / (v1 - v0) * (c[2].position.y - c[0].position.y); };
    const int tu0 = int(std::lround(std::min(u0, u1) * W)), tu1 = int(std::lround(std::max(u0, u1) * W));
    const int tv0 = int(std::lround(std::min(v0, v1) * H)), tv1 = int(std::lround(std::max(v0, v1) * H));
    const int G = SdlTexture::kCoverageCell;
    for (int cy = std::max(0, tv0 / G); cy < target.cellsHigh() && cy * G < tv1; ++cy) {
        const int ra = std::max(cy * G, tv0), rb = std::min((cy + 1) * G, tv1);
        for (int cx = std::max(0, tu0 / G); cx < target.cellsWide() && cx * G < tu1;) {
            if (!target.covered(cx, cy)) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end + 1 < target.cellsWide() && (end + 1) * G < tu1 && target.covered(end + 1, cy)) ++end;
            const int ca = std::max(cx * G, tu0), cb = std::min((end + 1) * G, tu1);
            // The part's texture coordinates, on the sides of the quad's own corners.
            float ua = float(ca) / W, ub = float(cb) / W, va = float(ra) / H, vb = float(rb) / H;
            if (ca == tu0) ua = std::min(u0, u1);
            if (cb == tu1) ub = std::max(u0, u1);
            if (ra == tv0) va = std::min(v0, v1);
            if (rb == tv1) vb = std::max(v0, v1);
            if (u0 > u1) std::swap(ua, ub);
            if (v0 > v1) std::swap(va, vb);
            SDL_Vertex part[4];
            const float us[4] = {ua, ub, ua, ub}, vs[4] = {va, va, vb, vb};
            for (int i = 0; i < 4; ++i) {
                part[i].color = c[0].color;
                part[i].tex_coord = {us[i], vs[i]};
                part[i].position = {xAt(us[i]), yAt(vs[i])};
            }
            appendQuad(part, nullptr);
            cx = end + 1;
        }
    }
    return true;
}

void SdlRenderer::appendQuad(const SDL_Vertex* corners, Texture* texture) {
    if (m_exactSampling && m_batchTexture) {
        // A run of pixel-exact quads is drawn apart from the filtered ones around it, in order.
        // Parts of a target (no texture given) are pixel-exact by construction.
        const bool exact = !texture || isPixelExactQuad(corners, texture->getPixelsWide(), texture->getPixelsHigh());
        if (m_indexCount != 0 && exact != m_batchExact) {
            SDL_Texture* tex = m_batchTexture;
            const SdlBlend batchBlend = m_batchBlend;
            flush();
            m_batchOpen = true;
            m_batchTexture = tex;
            m_batchBlend = batchBlend;
            refreshContinuation();
        }
        m_batchExact = exact;
    }
    const size_t base = m_vertexCount, ibase = m_indexCount;
    growBatch(4, 6);
    std::copy(corners, corners + 4, m_vertices.data() + base);
    int* idx = m_indices.data() + ibase;
    const int k = int(base);
    idx[0] = k, idx[1] = k + 1, idx[2] = k + 2, idx[3] = k + 3, idx[4] = k + 2, idx[5] = k + 1;
}

void SdlRenderer::markDrawn(const SDL_Vertex* v, size_t n) {
    if (!n) return;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    level().target->cover(x0, y0, x1, y1);
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                                size_t indexCount, BlendFunc blend) {
    ++m_stats.drawRequests;
    if (!vertices || !indices || indexCount < 3) return;
    SdlBlend b;
    if (!prepareDraw(texture, blend, vertices, vertexCount, b)) return;
    sampleNearest(false);
    // SDL's software renderer turns two triangles that form an axis-aligned, evenly coloured
    // rectangle into a scaled copy, taking the source rectangle from two corners only: a picture
    // stored turned (rotated atlas frames) comes out squeezed. Such quads go as four triangles
    // round their centre, which it draws as triangles.
    Vertex split[5];
    static constexpr uint16_t kFan[12] = {4, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0};
    if (m_softwareQuadQuirk && vertexCount == 4 && indexCount == 6 && isTurnedQuad(vertices)) {
        for (int i = 0; i < 4; ++i) split[i] = vertices[i];
        split[4] = vertices[0];
        split[4].position = (vertices[0].position + vertices[3].position) * 0.5f;
        split[4].uv = (vertices[0].uv + vertices[3].uv) * 0.5f;
        vertices = split;
        vertexCount = 5;
        indices = kFan;
        indexCount = 12;
    }
    m_batchExact = false;
    appendTriangles(vertices, vertexCount, indices, indexCount, b.eraseByReplace);
}

void SdlRenderer::mapVertices(const Mapping& m, const Vertex* in, size_t count, SDL_Vertex* out, bool erase) {
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = in[i];
        out[i].position.x = v.position.x * m.sx + m.ox;
        out[i].position.y = v.position.y * m.sy + m.oy;
        out[i].color = erase ? SDL_Color{0, 0, 0, 0} : sdlColor(v.color);
        out[i].tex_coord.x = v.uv.x;
        out[i].tex_coord.y = v.uv.y;
    }
}

void SdlRenderer::appendTriangles(const Vertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount,
                                  bool erase) {
    const size_t base = m_vertexCount, ibase = m_indexCount;
    growBatch(vertexCount, indexCount);
    SDL_Vertex* out = m_vertices.data() + base;
    mapVertices(level().map, vertices, vertexCount, out, erase);
    if (level().target) markDrawn(out, vertexCount);
    int* idx = m_indices.data() + ibase;
    for (size_t i = 0; i < indexCount; ++i) {
        const uint16_t k = indices[i];
        idx[i] = int(base) + (k < vertexCount ? k : 0);
    }
}

void SdlRenderer::sampleNearest(bool nearest) {
    if (nearest == m_batchNearest) return;
    if (m_indexCount != 0) {
        SDL_Texture* tex = m_batchTexture;
        const SdlBlend batchBlend = m_batchBlend;
        flush();
        m_batchOpen = true;
        m_batchExact = true;
        m_batchTexture = tex;
        m_batchBlend = batchBlend;
    }
    m_batchNearest = nearest;
    refreshContinuation();
}

void SdlRenderer::drawParticleQuads(Texture* texture, const Vertex* vertices, size_t quadCount, const uint16_t* indices,
                                    BlendFunc blend) {
    if (!m_softwareQuadQuirk || !texture || !m_particlesNearest) {
        drawTriangles(texture, vertices, quadCount * 4, indices, quadCount * 6, blend);
        return;
    }
    ++m_stats.drawRequests;
    if (!vertices || !indices || quadCount == 0) return;
    SdlBlend b;
    const size_t vertexCount = quadCount * 4, indexCount = quadCount * 6;
    if (!prepareDraw(texture, blend, vertices, vertexCount, b)) return;
    if (b.eraseByReplace) {
        // Erasing draws no picture: nothing to sample.
        drawTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
        return;
    }
    sampleNearest(true);
    appendTriangles(vertices, vertexCount, indices, indexCount, false);
}

void SdlRenderer::makeRoom() {
    if (m_vertexCount > m_vertices.size()) m_vertices.resize(std::max(m_vertexCount, m_vertices.size() * 2));
    if (m_indexCount > m_indices.size()) m_indices.resize(std::max(m_indexCount, m_indices.size() * 2));
    m_vertexRoom = m_vertices.size();
    m_indexRoom = m_indices.size();
}

void SdlRenderer::flush() {
    if (!m_batchOpen) return;
    m_batchOpen = false;
    m_continue.texture = nullptr;
    if (m_indexCount == 0) {
        m_vertexCount = 0;
        return;
    }
    const uint64_t t0 = sdlClock();
    if (m_batchTexture && (m_exactSampling || m_softwareQuadQuirk)) {
        // Pictures drawn at their own size on whole pixels sample texel centres, where filtering
        // gives each texel as it is: nearest sampling draws them the same, at a fraction of the
        // cost of filtered fill on a CPU rasteriser. On the software renderer only particles are
        // sampled nearest (it copies pictures at their own size exactly either way).
        const bool nearest = m_exactSampling ? m_batchExact : m_batchNearest;
        const SDL_ScaleMode want = nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
        SDL_ScaleMode now = SDL_ScaleModeLinear;
        if (SDL_GetTextureScaleMode(m_batchTexture, &now) == 0 && now != want) {
            SDL_RenderFlush(m_sdl);  // draws already queued keep the mode they were given
            SDL_SetTextureScaleMode(m_batchTexture, want);
        }
    }
    if (m_batchTexture) {
        if (SDL_SetTextureBlendMode(m_batchTexture, m_batchBlend.mode) != 0)
            SDL_SetTextureBlendMode(m_batchTexture, SDL_BLENDMODE_BLEND);
    } else if (SDL_SetRenderDrawBlendMode(m_sdl, m_batchBlend.mode) != 0) {
        SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_BLEND);
    }
    if (SDL_RenderGeometry(m_sdl, m_batchTexture, m_vertices.data(), int(m_vertexCount), m_indices.data(),
                           int(m_indexCount)) != 0 &&
        m_warned.insert("geometry").second)
        serviceLog("RENDER: SDL_RenderGeometry failed: %s\n", SDL_GetError());
    if (m_timesSdl) m_stats.sdlNanoseconds += sdlClock() - t0;
    ++m_stats.geometryCalls;
    m_stats.triangles += m_indexCount / 3;
    m_vertexCount = m_indexCount = 0;
}

// ---- device services ----------------------------------------------------------------------------------

RefPtr<Texture> SdlRenderer::createTexture(const Image& image) {
    if (image.isEmpty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(m_sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.getWidth(),
                                       image.getHeight());
    if (!t) {
        serviceLog("RENDER: cannot make a %d x %d texture: %s\n", image.getWidth(), image.getHeight(), SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, image.getData(), image.getWidth() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto* tex = new SdlTexture(this, t, image.getWidth(), image.getHeight(), false);
    tex->setOpaque(allOpaque(image));
    if (m_exactSampling && !tex->isOpaque()) tex->mapVisibility(image);
    m_textures.insert(tex);
    return RefPtr<Texture>(tex, false);
}

bool SdlRenderer::decodeImage(const uint8_t* data, size_t size, Image& out) { return sdlDecodeImage(data, size, out); }

bool SdlRenderer::encodeImage(const Image& image, const std::string& path, Image::Format format, bool dropAlpha,
                              int quality) {
    if (format == Image::Format::JPG) return saveJpeg(image, path, quality);
    if (format == Image::Format::PNG) return savePng(image, path, dropAlpha);
    return false;
}

bool SdlRenderer::readTexturePixels(Texture* texture, Image& out) {
    auto* st = dynamic_cast<SdlTexture*>(texture);
    if (!st || st->owner() != this || !st->isTarget() || !st->sdl()) return false;
    flush();
    return readTextureRect(st->sdl(), nullptr, out, st->getPixelsWide(), st->getPixelsHigh());
}

bool SdlRenderer::readScreenPixels(Image& out) {
    flush();
    if (m_direct && !m_surface && (!m_frameInBackBuffer || m_readRedrawn) && m_redraw && m_levels.empty() &&
        screenTexture()) {
        // The window's buffer no longer holds the frame (it was presented), or reads are to show
        // the screen texture's picture: draw the scene again, unchanged, into the screen texture
        // and read that.
        const bool inBackBuffer = m_frameInBackBuffer;
        m_direct = false;
        beginFrame(Color4F(0, 0, 0, 1));
        m_redraw(*this);
        endFrame();
        m_direct = true;
        m_frameInBackBuffer = inBackBuffer;
        const bool ok = readTextureRect(m_screen, nullptr, out, m_screenW, m_screenH);
        applyTarget();
        return ok;
    }
    if (!m_direct && m_screen) return readTextureRect(m_screen, nullptr, out, m_screenW, m_screenH);
    SDL_Rect r = m_surface ? SDL_Rect{0, 0, m_screenW, m_screenH} : m_directDest;
    if (!readTextureRect(nullptr, &r, out, r.w, r.h)) return false;
    // The window's buffer may have no alpha: what is on screen is opaque.
    uint8_t* p = out.getData();
    for (size_t i = 3; i < out.getDataLen(); i += 4) p[i] = 255;
    return true;
}

bool SdlRenderer::readTextureRect(SDL_Texture* target, const SDL_Rect* rect, Image& out, int w, int h) {
    SDL_Texture* previous = SDL_GetRenderTarget(m_sdl);
    SDL_Rect clip;
    SDL_RenderGetClipRect(m_sdl, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(m_sdl);
    SDL_SetRenderTarget(m_sdl, target);
    int rc = -1;
    if (out.initWithSize(w, h)) rc = SDL_RenderReadPixels(m_sdl, rect, SDL_PIXELFORMAT_RGBA32, out.getData(), w * 4);
    SDL_SetRenderTarget(m_sdl, previous);
    SDL_RenderSetClipRect(m_sdl, clipped ? &clip : nullptr);
    return rc == 0;
}

} // namespace eng
