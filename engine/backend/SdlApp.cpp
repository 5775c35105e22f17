// SdlApp: SDL start-up and shutdown, window and renderer choice, geometry, and the frame loop.
#include "engine/backend/SdlApp.h"

#include "engine/backend/SdlFontService.h"
#include "engine/backend/SdlImageIO.h"
#include "engine/core/BMFontConfiguration.h"
#include "engine/core/Director.h"
#include "engine/core/FontService.h"
#include "engine/core/GLView.h"
#include "engine/core/GraphicsDevice.h"
#include "engine/core/Scene.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "engine/services/ServiceLog.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <link.h>

namespace eng {

// The window's view: the frame is the letterboxed design area; the title follows the window.
class SdlGLView : public GLView {
public:
    static SdlGLView* create(const std::string& title, SDL_Window* window, const Size& frameSize) {
        auto* v = new SdlGLView();
        v->m_window = window;
        v->GLView::setTitle(title);
        v->setFrameSize(frameSize.width, frameSize.height);
        v->autorelease();
        return v;
    }
    void setTitle(const std::string& title) override {
        GLView::setTitle(title);
        if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
    }
    void end() override {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    void detachWindow() { m_window = nullptr; }

private:
    SDL_Window* m_window = nullptr;
};

SdlApp::SdlApp() = default;

SdlApp::~SdlApp() { shutdown(); }

SDL_Rect SdlApp::letterboxFor(const Size& design, int outW, int outH) {
    if (design.width <= 0 || design.height <= 0 || outW <= 0 || outH <= 0) return {0, 0, std::max(outW, 0), std::max(outH, 0)};
    const double scale = std::min(double(outW) / design.width, double(outH) / design.height);
    const int w = std::clamp(int(std::lround(design.width * scale)), 1, outW);
    const int h = std::clamp(int(std::lround(design.height * scale)), 1, outH);
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

namespace {

bool hasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

SDL_Renderer* makeRenderer(SDL_Window* window, const std::string& driver, bool vsync) {
    std::vector<std::string> tries;
    if (!driver.empty()) tries.push_back(driver);
    else tries = {"opengl", "opengles2", "software"};
    for (const std::string& d : tries) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, d.c_str());
        if (d == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Uint32 flags = d == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
        if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
        SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
        // Some drivers refuse the flags (the dummy driver refuses "accelerated"): retry without.
        if (!r) r = SDL_CreateRenderer(window, -1, 0);
        if (r) {
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(r, &info) == 0 && (d == "software" || driver.empty() || d == info.name)) return r;
            SDL_DestroyRenderer(r);
        }
        serviceLog("RENDER: the %s renderer is not available: %s\n", d.c_str(), SDL_GetError());
    }
    return nullptr;
}

// SDL's video with its X input method. The method reads the locale's whole compose table as it
// opens (thousands of lines, a good part of the video start-up); the game takes no typed text, so
// it is given an empty table, and the setting is put back for whatever the program starts later.
bool startVideo() {
    const char* was = std::getenv("XCOMPOSEFILE");
    const std::string kept = was ? was : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
    if (was) setenv("XCOMPOSEFILE", kept.c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
    return ok;
}

} // namespace

bool SdlApp::init(const SdlAppOptions& options) {
    m_options = options;
    m_headless = options.headless || !hasDisplay();
    const bool gl = options.renderDriver == "opengl" || options.renderDriver == "opengles2";
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    const Size design = options.designSize;
    int w = options.width > 0 ? options.width : int(design.width);
    int h = options.height > 0 ? options.height : int(design.height);

    if (m_headless && !gl) {
        // No video system at all: a software renderer on a surface of its own.
        if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            serviceLog("RENDER: SDL cannot start: %s\n", SDL_GetError());
            return false;
        }
        m_sdlStarted = true;
        m_renderer = SdlRenderer::createSoftware(design, w, h);
    } else {
        if (m_headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!startVideo()) {
            serviceLog("RENDER: SDL video cannot start (%s); running headless\n", SDL_GetError());
            SDL_Quit();
            m_options.headless = true;
            return init(m_options);
        }
        m_sdlStarted = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        // With no display SDL may fall back to offscreen silently.
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"))) m_headless = true;
        if (!m_headless && options.width <= 0) {
            SDL_Rect usable;
            if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                // Leave room for the title bar and panels.
                const double fit = std::min(1.0, std::min(0.92 * usable.w / w, 0.92 * usable.h / h));
                w = std::max(1, int(w * fit));
                h = std::max(1, int(h * fit));
            }
        }
        // Nothing is drawn with depth or stencil: a GL window without them spares the driver a
        // buffer of the window's size (3.7 MB at 720 x 1280 on a CPU rasteriser).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        Uint32 flags = m_headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!m_window) {
            serviceLog("RENDER: no window (%s); running headless\n", SDL_GetError());
            SDL_Quit();
            m_sdlStarted = false;
            m_options.headless = true;
            m_options.renderDriver = "software";
            return init(m_options);
        }
        SDL_SetWindowMinimumSize(m_window, 90, 160);
        SDL_Renderer* r = makeRenderer(m_window, options.renderDriver, options.vsync && !m_headless);
        if (!r) {
            serviceLog("RENDER: no renderer for the window\n");
            return false;
        }
        int ow = w, oh = h;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        const SDL_Rect lb = letterboxFor(design, ow, oh);
        m_renderer = std::make_unique<SdlRenderer>(r, true, design, lb.w, lb.h);
    }
    if (!m_renderer) {
        serviceLog("RENDER: no renderer could be made\n");
        return false;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    GraphicsDevice::setCurrent(m_renderer.get());
    m_fonts = std::make_unique<SdlFontService>();
    FontService::setCurrent(m_fonts.get());

    Director* d = Director::getInstance();
    m_view = SdlGLView::create(options.title, m_window, Size(float(w), float(h)));
    m_view->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::NO_BORDER);
    d->setOpenGLView(m_view);
    d->setRenderer(m_renderer.get());
    d->setAnimationInterval(1.0 / 60.0);
    m_input.setDispatcher(d->getEventDispatcher());
    m_renderer->setRedrawCallback([](Renderer& r) {
        Director* dir = Director::getInstance();
        if (Scene* s = dir->getRunningScene()) s->visit(r, AffineTransform::identity(), 0);
        if (Node* n = dir->getNotificationNode()) n->visit(r, AffineTransform::identity(), 0);
    });
    m_pageTurn.install();
    updateGeometry();
    serviceLog("RENDER: %s renderer, %s, design %g x %g shown at %d x %d\n", m_renderer->name().c_str(),
               m_headless ? "headless" : ("window on " + videoDriver()).c_str(), design.width, design.height,
               m_letterbox.w, m_letterbox.h);
    return true;
}

void SdlApp::prefetchPictures(const std::vector<std::string>& files) {
    // The decoders' formats are set up here, on this thread, not by the first two decodes at once.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TextureCache::getInstance()->prefetch(files, &sdlDecodeImage);
}

std::string SdlApp::videoDriver() const {
    if (!m_window) return {};
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

void SdlApp::updateGeometry() {
    if (!m_renderer || !m_view) return;
    int outW = m_renderer->screenPixelsWide(), outH = m_renderer->screenPixelsHigh();
    int winW = outW, winH = outH;
    if (m_window) {
        SDL_GetWindowSize(m_window, &winW, &winH);
        SDL_GetRendererOutputSize(m_renderer->sdl(), &outW, &outH);
    } else {
        outW = winW = m_options.width > 0 ? m_options.width : int(m_options.designSize.width);
        outH = winH = m_options.height > 0 ? m_options.height : int(m_options.designSize.height);
    }
    // The game may change the design size; the letterbox follows it.
    const Size design = m_view->getDesignResolutionSize();
    const SDL_Rect lb = m_window ? letterboxFor(design, outW, outH) : SDL_Rect{0, 0, outW, outH};
    if (lb.x != m_letterbox.x || lb.y != m_letterbox.y || lb.w != m_letterbox.w || lb.h != m_letterbox.h ||
        m_view->getFrameSize() != Size(float(lb.w), float(lb.h))) {
        m_letterbox = lb;
        m_view->setFrameSize(float(lb.w), float(lb.h));
    }
    m_renderer->setScreenSize(design, lb.w, lb.h);
    // A window is drawn into directly, the hidden one of a headless GL run too (its buffer is the
    // screen): no full-screen copy from the screen texture a frame. Headless screenshots still
    // read the screen texture's picture. Only the headless software renderer has no window.
    if (m_window) {
        m_renderer->setDirectToWindow(true, lb);
        m_renderer->setReadsRedrawn(m_headless);
    }
    SdlInput::Geometry g;
    g.letterbox = lb;
    g.windowW = winW;
    g.windowH = winH;
    g.pixelsPerPointX = winW > 0 ? float(outW) / float(winW) : 1.0f;
    g.pixelsPerPointY = winH > 0 ? float(outH) / float(winH) : 1.0f;
    m_input.setGeometry(g);
    m_input.setDesignArea(m_view->getVisibleRect(), design);
}

void SdlApp::pumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (m_input.handle(e)) m_quit = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            updateGeometry();
    }
}

namespace {

// Shared libraries in the process (the program itself and the kernel's page of calls left out).
int sharedLibraryCount() {
    int n = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* count) {
            if (info->dlpi_name && *info->dlpi_name && !std::strstr(info->dlpi_name, "linux-vdso"))
                ++*static_cast<int*>(count);
            return 0;
        },
        &n);
    return n;
}

// Timed runs (scripts/bench.sh): with QZ_REPORT_FIRST_FRAME set, the moment the first frame was
// shown (presented in a window, drawn headless) goes to standard error as nanoseconds of the
// system clock, to be set against the moment the program was started, with the number of shared
// libraries loaded by then.
void reportFirstFrame() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* want = std::getenv("QZ_REPORT_FIRST_FRAME");
    if (!want || !*want) return;
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    std::fprintf(stderr, "FRAME: first frame shown at %lld ns, %d shared libraries loaded\n",
                 static_cast<long long>(t.tv_sec) * 1000000000ll + t.tv_nsec, sharedLibraryCount());
}

} // namespace

void SdlApp::stepOnce() {
    updateGeometry();
    Director* d = Director::getInstance();
    d->mainLoop(float(m_clock.stepSeconds()));
    if (m_headless) reportFirstFrame();
    ++m_frames;
    if (onStep) onStep(m_frames);
    if (d->isEnded()) m_quit = true;
}

void SdlApp::step(int frames) {
    for (int i = 0; i < frames && !m_quit; ++i) {
        pumpEvents();
        stepOnce();
    }
}

void SdlApp::redraw() {
    updateGeometry();
    if (m_renderer) m_renderer->redrawFrame();
}

void SdlApp::present() {
    if (!m_renderer) return;
    m_renderer->present(m_letterbox);
    reportFirstFrame();
}

int SdlApp::run() {
    if (!m_renderer) return 1;
    uint64_t last = SDL_GetTicks64();
    m_clock.reset();
    while (!m_quit) {
        pumpEvents();
        if (m_quit) break;
        if (m_input.isMinimized()) {
            // In the background nothing advances; wake up for the restore.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetTicks64();
            continue;
        }
        const uint64_t now = SDL_GetTicks64();
        const uint32_t steps = m_clock.advance(now - last);
        last = now;
        for (uint32_t i = 0; i < steps && !m_quit; ++i) stepOnce();
        if (steps > 0) present();
        else SDL_Delay(1);
    }
    return 0;
}

bool SdlApp::saveScreenshot(const std::string& path) {
    if (!m_renderer) return false;
    Image img;
    if (!m_renderer->readScreenPixels(img)) {
        serviceLog("RENDER: %s: the screen cannot be read\n", path.c_str());
        return false;
    }
    return img.saveToFile(path);
}

void SdlApp::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    if (Director::hasInstance()) {
        Director* d = Director::getInstance();
        if (d->getOpenGLView() == m_view) {
            // Scenes exit while the devices still exist; then the director goes.
            Director::destroyInstance();
        }
    }
    m_view = nullptr;
    m_pageTurn.uninstall();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    BMFontConfiguration::purgeCache();
    AutoreleasePool::current().clear();
    if (&FontService::current() == m_fonts.get()) FontService::setCurrent(nullptr);
    m_fonts.reset();
    if (&GraphicsDevice::current() == m_renderer.get()) GraphicsDevice::setCurrent(nullptr);
    m_renderer.reset();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    if (m_sdlStarted) {
        IMG_Quit();
        SDL_Quit();
    }
    m_sdlStarted = false;
}

} // namespace eng
