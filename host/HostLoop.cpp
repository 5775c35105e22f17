// The host's run loop and shared options (see HostLoop.h).
#include "host/HostLoop.h"

#include "engine/backend/TouchScript.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace host {


// Resolves a relative name against the current directory at the time of the call, so a later
// change of directory doesn't move the file. From /home/u/x, "../a.png" becomes "/home/u/a.png";
// the ".." is removed by text alone, without following links.
std::string callerPath(const std::string& name)
{
    // Empty stays empty, because the options use it for "no file".
    if (name.empty()) return name;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

// On entry `i` is at the option, on return at the last argument used, so the caller's own ++i
// reaches the next one. For `unknown`, `i` and `o` are untouched and nothing is printed, leaving
// the caller free to try its own options. After `bad`, a message is out and `o` may be partly
// changed.
OptionResult parseHostOption(int argc, char** argv, int& i, HostOptions& o, const char* who)
{
    const std::string s = argv[i];
    // Takes the next argument whatever it looks like: "--script --hold" makes "--hold" the
    // script's name.
    auto value = [&](const char* what) -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs %s\n", who, s.c_str(), what);
            return nullptr;
        }
        return argv[++i];
    };
    if (s == "--headless") {
        o.app.headless = true;
    } else if (s == "--hold") {
        o.hold = true;
    } else if (s == "--frames") {
        const char* v = value("a number of frames");
        char* end = nullptr;
        if (!v) return OptionResult::bad;
        o.frames = std::strtol(v, &end, 10);
        // The whole text must be a number: "12x" leaves `end` at the "x", and an empty value is
        // caught by its first character. Negatives are refused because runHostLoop reads a
        // negative count as "no limit".
        if (!*v || *end || o.frames < 0) {
            std::fprintf(stderr, "%s: --frames wants a whole number\n", who);
            return OptionResult::bad;
        }
    } else if (s == "--screenshot") {
        const char* v = value("a file name");
        if (!v) return OptionResult::bad;
        o.screenshot = callerPath(v);
    } else if (s == "--script") {
        const char* v = value("a touch script");
        if (!v) return OptionResult::bad;
        o.script = v;
    } else if (s == "--renderer") {
        const char* v = value("a renderer name");
        if (!v) return OptionResult::bad;
        o.app.renderDriver = v;
        if (o.app.renderDriver != "software" && o.app.renderDriver != "opengl" && o.app.renderDriver != "opengles2") {
            std::fprintf(stderr, "%s: unknown renderer \"%s\" (software, opengl or opengles2)\n", who, v);
            return OptionResult::bad;
        }
    } else if (s == "--size") {
        const char* v = value("WIDTHxHEIGHT");
        // Both numbers must be read: "720x1280" gives 2, while "720" alone gives 1 and is refused.
        if (!v || std::sscanf(v, "%dx%d", &o.app.width, &o.app.height) != 2 || o.app.width <= 0 || o.app.height <= 0) {
            std::fprintf(stderr, "%s: --size wants WIDTHxHEIGHT, e.g. 720x1280\n", who);
            return OptionResult::bad;
        }
    } else {
        return OptionResult::unknown;
    }
    return OptionResult::taken;
}

// With a frame count it makes that many steps, then saves the screenshot and holds if asked;
// without one it runs until the app's own loop ends. A count of 0 makes no step here but still
// saves the screenshot.
int runHostLoop(eng::SdlApp& app, const HostOptions& o, const char* who)
{
    int status = 0;
    // A script that fails ends the host here, before any counted frame, screenshot or hold.
    if (!o.script.empty() && !eng::playTouchScript(app, o.script, status, who)) return 2;
    if (o.frames >= 0) {
        if (app.isHeadless()) {
            // Headless, all the steps go in one call with no presenting between them, so nothing
            // waits for a display.
            app.step(int(o.frames));
        } else {
            // Real time in a window: present every step (vsync paces it).
            for (long i = 0; i < o.frames && !app.quitRequested(); ++i) {
                app.step(1);
                app.present();
            }
        }
        // Saved before the hold, so the picture shows the last counted step and not what happens
        // while the window stays open.
        if (!o.screenshot.empty() && !app.saveScreenshot(o.screenshot)) status = 1;
        if (o.hold && !app.isHeadless()) {
            if (o.holdFrozen) {
                // The frame stays on screen, unchanged, until the window is closed.
                int w = 0, h = 0;
                // The size the held frame was drawn at; the loop compares against it to notice a
                // resize.
                SDL_GetWindowSize(app.window(), &w, &h);
                while (!app.quitRequested()) {
                    app.processEvents();
                    int nw = 0, nh = 0;
                    SDL_GetWindowSize(app.window(), &nw, &nh);
                    if (nw != w || nh != h) {
                        // Resized: the same moment drawn again at the new size.
                        w = nw;
                        h = nh;
                        app.redraw();
                    }
                    // Presented on every pass, even when nothing was redrawn.
                    app.present();
                    // Keeps the waiting loop from using a whole processor core: about 60 passes a
                    // second at most.
                    SDL_Delay(16);
                }
            } else {
                // Without `holdFrozen` the app simply carries on running from the last counted
                // step.
                app.run();
            }
        }
    } else {
        app.run();
        // Here the picture is of the moment the run ended, as no frame count fixes it.
        if (!o.screenshot.empty() && !app.saveScreenshot(o.screenshot)) status = 1;
    }
    return status;
}

} // namespace host
