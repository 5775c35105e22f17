// The engine's renderer on SDL_Renderer (opengl / opengles2 on Mesa, or the software renderer):
// triangle batches merged per texture and blend mode into SDL_RenderGeometry, a clip stack, render
// targets, and the graphics device services (textures, picture decoding and encoding, read-back).
//
// The frame is drawn into a screen texture of the design area's pixel size; present() copies it
// into the window (letterboxed). Screenshots read that texture, so they show the last finished
// frame at any time. Render targets hold their rows bottom-up like GL framebuffers.
#pragma once

#include "engine/core/GraphicsDevice.h"
#include "engine/core/Renderer.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace eng {

class SdlTexture;

// How one engine blend function is drawn by an SDL renderer.
struct SdlBlend {
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    // Drawn as untextured transparent black with SDL_BLENDMODE_NONE: the exact equivalent of
    // (zero, zero) where the renderer has no custom blend modes.
    bool eraseByReplace = false;
    // The mode is an approximation (the renderer lacks the exact one).
    bool approximate = false;
};
SdlBlend sdlBlendFor(const BlendFunc& blend, bool customModes);
// A quad (bottom-left, bottom-right, top-left, top-right) that is axis-aligned on screen and
// samples its texture turned by 90°.
bool isTurnedQuad(const Vertex* quad);
// A quad (corners as in isTurnedQuad, in target pixels) that shows its texture region at its own
// size, unturned or mirrored, with its corners on whole pixels: every pixel centre falls on a
// texel centre.
bool isPixelExactQuad(const SDL_Vertex* quad, int texW, int texH);

class SdlRenderer : public Renderer, public GraphicsDevice {
public:
    // Wraps an SDL renderer (owned when `owns`). The screen is the design area of `designSize`
    // units drawn at `pixelsWide` × `pixelsHigh`.
    SdlRenderer(SDL_Renderer* renderer, bool owns, const Size& designSize, int pixelsWide, int pixelsHigh);
    // A software renderer drawing into a surface of its own: needs no window or video driver.
    static std::unique_ptr<SdlRenderer> createSoftware(const Size& designSize, int pixelsWide, int pixelsHigh);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    SDL_Renderer* sdl() const { return m_sdl; }
    // "software", "opengl", "opengles2", ...
    std::string name() const override { return m_name; }
    bool hasCustomBlendModes() const { return m_customBlend; }

    // Resizes the screen (window resized, design size changed). Keeps the frame's content only
    // when the size is unchanged.
    void setScreenSize(const Size& designSize, int pixelsWide, int pixelsHigh);
    int screenPixelsWide() const { return m_screenW; }
    int screenPixelsHigh() const { return m_screenH; }
    // Copies the last frame into the window's back buffer at `dest` (window pixels), bars black,
    // and presents it. Nothing for a surface renderer.
    void present(const SDL_Rect& dest);
    // Draw straight into the window (at `dest`) instead of the screen texture: one full-screen
    // copy less per frame. Screenshots then read the window's buffer before present(), and after
    // it draw the scene again through the redraw callback into the screen texture.
    void setDirectToWindow(bool direct, const SDL_Rect& dest);
    bool isDirectToWindow() const { return m_direct; }
    // Screenshots of a direct frame drawn again into the screen texture even while the window's
    // buffer holds it: a hidden window's pictures then read as the screen texture's always did
    // (a target and a window round edges on half pixels differently).
    void setReadsRedrawn(bool redrawn) { m_readRedrawn = redrawn; }
    // Quads over transparent texels narrowed to the part of their picture that shows (GL
    // renderers; on by default). Off only to compare pictures with and without it.
    void setNarrowsToVisible(bool narrows) { m_narrowsToVisible = narrows; }
    // Draws the current scene without advancing anything (the window backend sets it).
    void setRedrawCallback(std::function<void(Renderer&)> redraw) { m_redraw = std::move(redraw); }
    // Draws the frame again through the callback (after a resize, or to show it once more).
    void redrawFrame();

    // ---- Renderer -------------------------------------------------------------------------------
    void beginFrame(const Color4F& clearColor) override;
    void endFrame() override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t vertexCount, const uint16_t* indices,
                       size_t indexCount, BlendFunc blend) override;
    void drawQuad(Texture* texture, const Vertex quad[4], BlendFunc blend) override;
    // On the software renderer sampled nearest: SDL scales a filtered, tinted or blended copy
    // through a scratch picture of its own per quad, a nearest one in a single pass.
    void drawParticleQuads(Texture* texture, const Vertex* vertices, size_t quadCount, const uint16_t* indices,
                           BlendFunc blend) override;
    // Off: particles filtered as every other picture (for pictures of the difference).
    void setParticlesSampledNearest(bool nearest) { m_particlesNearest = nearest; }
    void drawNodeQuad(Texture* texture, const Vertex quad[4], const AffineTransform& transform,
                      BlendFunc blend) override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    RefPtr<Texture> createRenderTarget(int pixelsWide, int pixelsHigh) override;
    void beginRenderTarget(Texture* target, const Rect& viewport, bool clear, const Color4F& clearColor) override;
    void endRenderTarget() override;

    // ---- GraphicsDevice -------------------------------------------------------------------------
    RefPtr<Texture> createTexture(const Image& image) override;
    bool decodeImage(const uint8_t* data, size_t size, Image& out) override;
    bool encodeImage(const Image& image, const std::string& path, Image::Format format, bool dropAlpha,
                     int quality) override;
    bool readTexturePixels(Texture* texture, Image& out) override;
    bool readScreenPixels(Image& out) override;

    // Sends the batch in progress to SDL now.
    void flush();

    struct Stats {
        size_t geometryCalls = 0;  // SDL_RenderGeometry calls
        size_t triangles = 0;
        size_t drawRequests = 0;   // drawTriangles and drawQuad calls from nodes
        // CPU time of this thread inside SDL's clearing and drawing calls (the rest of a frame is
        // the engine's); counted only while setTimesSdlCalls(true).
        uint64_t sdlNanoseconds = 0;
        size_t trimmedQuads = 0;   // quads narrowed to the visible part of their picture
    };
    // Times SDL's clearing and drawing calls in this thread's CPU time (a clock read costs a
    // system call, so it is off unless a measurement asks for it).
    void setTimesSdlCalls(bool on) { m_timesSdl = on; }
    const Stats& lastFrameStats() const { return m_lastStats; }
    const Stats& frameStats() const { return m_stats; }

    // Called by SdlTexture's destructor.
    void forgetTexture(SdlTexture* texture);

private:
    struct Mapping {
        float sx = 1, sy = 1, ox = 0, oy = 0;
        Vec2 apply(const Vec2& p) const { return {p.x * sx + ox, p.y * sy + oy}; }
    };
    struct TargetLevel {
        SdlTexture* target = nullptr;  // null: the screen
        Mapping map;
        std::vector<Rect> clips;  // world rectangles, each already intersected with the one below
    };

    void makeScreenTexture();
    // The texture frames are drawn into when they do not go straight to the window, made when
    // first needed: a window drawn into directly has none (a window's worth of pixels), unless
    // its picture is read back. False when it cannot be made (frames then go to the window).
    bool screenTexture();
    // Counts that many more vertices and indices into the batch, making room when it is full.
    void growBatch(size_t vertices, size_t indices) {
        m_vertexCount += vertices;
        m_indexCount += indices;
        if (m_vertexCount > m_vertexRoom || m_indexCount > m_indexRoom) makeRoom();
    }
    void makeRoom();
    // World vertices into SDL's layout in target pixels: placed by `map`, colours and texture
    // coordinates as given, or transparent black where `erase` (an erase by replacement).
    static void mapVertices(const Mapping& map, const Vertex* in, size_t count, SDL_Vertex* out, bool erase);
    // Appends a triangle list (vertices mapped as mapVertices does, indices checked against the
    // vertex count) to the open batch, noting where a render target is drawn into.
    void appendTriangles(const Vertex* vertices, size_t vertexCount, const uint16_t* indices, size_t indexCount,
                         bool erase);
    // Continues the open batch sampled nearest or filtered, splitting it where that changes.
    void sampleNearest(bool nearest);
    // The texture, blend and batch for a draw of `vertexCount` vertices; false: nothing to draw.
    bool prepareDraw(Texture* texture, BlendFunc blend, const Vertex* vertices, size_t vertexCount, SdlBlend& out);
    bool readTextureRect(SDL_Texture* target, const SDL_Rect* rect, Image& out, int w, int h);
    // Whether a quad of `texture` and `blend` continues the open batch as it stands (see
    // m_continue): no look-up of texture or blend.
    bool continuesBatch(const Texture* texture, const BlendFunc& blend) const {
        return texture && texture == m_continue.texture && blend == m_continue.blend;
    }
    // Sets m_continue from the batch, the last draw and the target as they now stand; called
    // wherever one of them changes while a batch stays open (flush closes it).
    void refreshContinuation();
    // The parts of drawNodeQuad off its straight path, apart so that it stays small: a quad that
    // takes the checks, and one that continues the batch but is narrowed, noted or cut first.
    [[gnu::noinline]] void drawNodeQuadChecked(Texture* texture, const Vertex* quad, const AffineTransform& transform,
                                               BlendFunc blend);
    [[gnu::noinline]] void finishNodeQuad(Texture* texture, const Vertex* quad, const AffineTransform& transform,
                                          BlendFunc blend);
    // Places a quad given in node space by its node-to-world transform and the target's mapping
    // into `out`, each corner's colour and texture coordinates as given.
    static void placeNodeQuad(const Mapping& map, const AffineTransform& transform, const Vertex* quad, SDL_Vertex* out);
    // A mapped quad of a draw request that passed prepareDraw (or continues the batch) into the
    // batch: narrows it to what shows of its picture, marks the target, cuts a render target to
    // its drawn parts, else appends it. `erase`: drawn as an erase by replacement.
    void finishQuad(Texture* texture, SDL_Vertex* corners, const BlendFunc& blend, bool erase);
    // Adds one quad (corners mapped) to the batch; `texture` null for parts known pixel-exact.
    void appendQuad(const SDL_Vertex* corners, Texture* texture);
    // Narrows an axis-aligned, evenly coloured quad (corners mapped) to the part of `texture`
    // that holds visible texels, with a texel more round it where the quad is filtered. False:
    // nothing of it shows.
    bool trimToVisible(const SdlTexture& texture, SDL_Vertex* corners);
    // Draws the parts of a pixel-exact quad of `target` that have been drawn into; false when the
    // quad cannot be cut so (its corners' colours differ).
    bool drawCoveredParts(const SdlTexture& target, const SDL_Vertex* corners);
    // Notes where the current render target is drawn into.
    void markDrawn(const SDL_Vertex* vertices, size_t count);
    // Whether `r` covers the whole window (no bars to clear).
    bool coversOutput(const SDL_Rect& r) const;
    Mapping screenMapping() const;
    SDL_Texture* currentSdlTarget() const;
    void applyTarget();
    void applyClip();
    TargetLevel& level() { return m_levels.back(); }

    SDL_Renderer* m_sdl = nullptr;
    bool m_owns = false;
    SDL_Surface* m_surface = nullptr;  // software renderer's own surface
    std::string m_name;
    bool m_customBlend = false;
    bool m_softwareQuadQuirk = false;
    bool m_exactSampling = false;  // pick nearest sampling for batches of pixel-exact quads
    bool m_narrowsToVisible = true;
    SDL_BlendMode m_eraseMode = SDL_BLENDMODE_INVALID;
    SDL_BlendMode m_premultipliedMode = SDL_BLENDMODE_INVALID;

    Size m_designSize;
    int m_screenW = 0, m_screenH = 0;
    SDL_Texture* m_screen = nullptr;
    bool m_direct = false;
    bool m_frameInBackBuffer = false;
    bool m_readRedrawn = false;
    std::function<void(Renderer&)> m_redraw;
    SDL_Rect m_directDest{0, 0, 0, 0};

    std::vector<TargetLevel> m_levels;
    bool m_clipEmpty = false;

    // The batch in progress: the first m_vertexCount / m_indexCount entries. The vectors only grow
    // (their size is the room), so that adding a quad never clears memory it is about to write.
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    size_t m_vertexCount = 0, m_indexCount = 0;
    SDL_Texture* m_batchTexture = nullptr;
    SdlBlend m_batchBlend;
    bool m_batchOpen = false;
    bool m_batchExact = true;  // every quad so far at the texture's own size on whole pixels
    bool m_batchNearest = false;  // particles sampled nearest (software renderer)
    bool m_particlesNearest = true;

    // What a quad may continue the open batch with unchecked: the picture and blend of the draw
    // before (looked up, checked against the target and turned into SDL's mode then), and the
    // target's mapping. Null texture: every draw takes the checks. An opaque picture may be drawn
    // without blending, which depends on the quad's alpha, and a batch of particles sampled
    // nearest is no sprite's: neither continues.
    struct Continuation {
        const Texture* texture = nullptr;
        BlendFunc blend;
        SdlBlend sdlBlend;
        Mapping map;
        // Straight into the batch: nothing to note or cut for the screen of a filtering renderer.
        bool straight = false;
    };
    Continuation m_continue;
    size_t m_vertexRoom = 0, m_indexRoom = 0;  // the sizes of m_vertices and m_indices

    // The last texture and blend function drawn and what they map to.
    const Texture* m_lastTexture = nullptr;
    SDL_Texture* m_lastSdlTexture = nullptr;
    bool m_lastOpaque = false;
    BlendFunc m_lastBlend;
    bool m_lastBlendValid = false;
    SdlBlend m_lastSdlBlend;

    std::set<SdlTexture*> m_textures;  // alive, made by this renderer
    Stats m_stats, m_lastStats;
    bool m_timesSdl = false;
    // This thread's CPU time in nanoseconds when SDL calls are timed, else 0.
    uint64_t sdlClock() const;
    std::set<std::string> m_warned;
};

} // namespace eng
