// The desktop runtime of the engine: SDL start-up, the window (or none), the renderer, fonts and
// pictures installed as the engine's devices, input, and the frame loop — real time with fixed
// 60 Hz steps, or a given number of steps as fast as possible (headless runs and tests).
#pragma once

#include "engine/backend/FixedStepClock.h"
#include "engine/backend/SdlInput.h"
#include "engine/backend/SdlRenderer.h"
#include "engine/core/PageTurnDrawer.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class SdlFontService;
class SdlGLView;

struct SdlAppOptions {
    std::string title = "linkgame";
    Size designSize{720, 1280};
    // No window even when a display is there. Runs without a display are headless anyway.
    bool headless = false;
    // "" picks (opengl, then opengles2, then software); or "software", "opengl", "opengles2".
    std::string renderDriver;
    // Window size in points; 0 × 0: the design size, shrunk to fit the screen. Headless: the
    // size of the picture (default the design size).
    int width = 0, height = 0;
    bool vsync = true;
};

class SdlApp {
public:
    SdlApp();
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Starts SDL and everything above; the director gets the view and the renderer. False (with a
    // logged reason) when no renderer could be made at all.
    bool init(const SdlAppOptions& options);
    // Picture files the first screen shows, decoded on the texture cache's workers from now on,
    // before init and while it opens the window: the screen's build then finds them decoded.
    static void prefetchPictures(const std::vector<std::string>& files);
    // Real-time loop until the window closes, SIGTERM arrives, the director ends or requestQuit().
    // Ends the director cleanly. Returns the process exit status (0).
    int run();
    // `frames` fixed steps of 1/60 s, each drawn, without waiting; events are still read.
    void step(int frames = 1);
    // Presents the last drawn frame in the window (step() does not).
    void present();
    // Reads pending events (input, resizing, quit) without stepping.
    void processEvents() { pumpEvents(); }
    // Draws the current state again without advancing anything (no update, only drawing):
    // after a resize while nothing runs.
    void redraw();
    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }
    // Ends the director, releases caches and devices, shuts SDL down. Idempotent; the destructor
    // calls it.
    void shutdown();

    // The last finished frame as PNG (or JPEG by extension); true when written.
    bool saveScreenshot(const std::string& path);

    bool isHeadless() const { return m_headless; }
    // The SDL video driver ("x11", "wayland", "offscreen", ...; "" without video).
    std::string videoDriver() const;
    SdlRenderer* renderer() const { return m_renderer.get(); }
    SDL_Window* window() const { return m_window; }
    SdlInput& input() { return m_input; }
    uint64_t frames() const { return m_frames; }
    const SDL_Rect& letterbox() const { return m_letterbox; }

    // Called after every step with the number of steps so far.
    std::function<void(uint64_t frame)> onStep;

    // The largest rectangle of the design's aspect centred in `outW` × `outH` pixels.
    static SDL_Rect letterboxFor(const Size& design, int outW, int outH);

private:
    void updateGeometry();
    void pumpEvents();
    void stepOnce();

    SdlAppOptions m_options;
    bool m_sdlStarted = false;
    bool m_headless = false;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<SdlFontService> m_fonts;
    SdlGLView* m_view = nullptr;  // the director holds it
    SdlInput m_input;
    FixedStepClock m_clock;
    PageTurnDrawer m_pageTurn;
    SDL_Rect m_letterbox{0, 0, 0, 0};
    uint64_t m_frames = 0;
    bool m_quit = false;
    bool m_shutDown = false;
};

} // namespace eng
