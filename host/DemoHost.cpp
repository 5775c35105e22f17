// The demo host: the engine's test scene in a window or headless, with the command line of the
// desktop host (see DemoHost.h).
#include "host/DemoHost.h"

#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Touch.h"
#include "engine/core/TransitionScene.h"
#include "host/TestScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Args {
    eng::SdlAppOptions app;
    long frames = -1;
    std::string screenshot;
    std::string touchLog;
    bool hold = false;
};

bool parseArgs(int argc, char** argv, Args& a) {
    a.app.title = "linkgame";
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        auto next = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "linkgame: %s needs %s\n", s.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        if (s == "--headless") a.app.headless = true;
        else if (s == "--hold") a.hold = true;
        else if (s == "--renderer") {
            const char* v = next("a renderer name");
            if (!v) return false;
            a.app.renderDriver = v;
            if (a.app.renderDriver != "software" && a.app.renderDriver != "opengl" && a.app.renderDriver != "opengles2") {
                std::fprintf(stderr, "linkgame: unknown renderer \"%s\" (software, opengl or opengles2)\n", v);
                return false;
            }
        } else if (s == "--size") {
            const char* v = next("WIDTHxHEIGHT");
            if (!v || std::sscanf(v, "%dx%d", &a.app.width, &a.app.height) != 2 || a.app.width <= 0 || a.app.height <= 0) {
                std::fprintf(stderr, "linkgame: --size wants WIDTHxHEIGHT, e.g. 720x1280\n");
                return false;
            }
        } else if (s == "--frames") {
            const char* v = next("a number of frames");
            char* end = nullptr;
            if (!v || (a.frames = std::strtol(v, &end, 10)) < 0 || *end) {
                std::fprintf(stderr, "linkgame: --frames wants a whole number\n");
                return false;
            }
        } else if (s == "--screenshot") {
            const char* v = next("a file name");
            if (!v) return false;
            a.screenshot = v;
        } else if (s == "--touch-log") {
            const char* v = next("a file name");
            if (!v) return false;
            a.touchLog = v;
        } else {
            std::fprintf(stderr, "linkgame: unknown option %s\n", s.c_str());
            return false;
        }
    }
    return true;
}

std::string g_dataDir;
const std::string& demoDataDir() { return g_dataDir; }

// A marker under the finger, and the touch log.
void addTouchFeedback(eng::Scene* scene, const std::string& logPath) {
    eng::Sprite* marker = eng::Sprite::create(demoDataDir() + "demo_atlas.png", eng::Rect(0, 0, 48, 48));
    if (marker) {
        marker->setVisible(false);
        marker->setOpacity(200);
        scene->addChild(marker, 100);
    }
    auto* l = eng::EventListenerTouchOneByOne::create();
    auto log = [logPath](const char* what, eng::Touch* t) {
        if (logPath.empty()) return;
        if (FILE* f = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(f, "%s %d %.1f %.1f\n", what, t->getId(), t->getLocation().x, t->getLocation().y);
            std::fclose(f);
        }
    };
    l->onTouchBegan = [marker, log](eng::Touch* t, eng::Event*) {
        log("began", t);
        if (marker) {
            marker->setVisible(true);
            marker->setPosition(t->getLocation());
        }
        return true;
    };
    l->onTouchMoved = [marker, log](eng::Touch* t, eng::Event*) {
        log("moved", t);
        if (marker) marker->setPosition(t->getLocation());
    };
    l->onTouchEnded = [marker, log](eng::Touch* t, eng::Event*) {
        log("ended", t);
        if (marker) marker->setVisible(false);
    };
    l->onTouchCancelled = l->onTouchEnded;
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
}

} // namespace

namespace demo {

int runDemoHost(int argc, char** argv, const std::string& dataDir) {
    g_dataDir = dataDir;
    Args args;
    if (!parseArgs(argc, argv, args)) return 2;
    eng::SdlApp app;
    if (!app.init(args.app)) return 1;

    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = demo::createTestScene(demoDataDir());
    addTouchFeedback(scene, args.touchLog);
    director->runWithScene(scene);

    // Demo keys: P page turn, S slide (to a plain scene and back); Esc (the back key) quits.
    bool away = false;
    app.input().onKey = [&](SDL_Keycode k) {
        if (k == SDLK_ESCAPE) {
            app.requestQuit();
            return;
        }
        if (k != SDLK_p && k != SDLK_s) return;
        eng::Scene* next = away ? demo::createTestScene(demoDataDir()) : demo::createPlainScene("Hello", 220, 120, 60);
        if (away) addTouchFeedback(next, args.touchLog);
        eng::Scene* t = k == SDLK_p ? static_cast<eng::Scene*>(eng::TransitionPageTurn::create(1.0f, next, away))
                                    : static_cast<eng::Scene*>(eng::TransitionSlideIn::create(0.6f, next, away ? eng::TransitionSlideIn::Edge::LEFT : eng::TransitionSlideIn::Edge::RIGHT));
        director->replaceScene(t);
        away = !away;
    };

    int status = 0;
    if (args.frames >= 0) {
        if (app.isHeadless()) {
            app.step(int(args.frames));
        } else {
            // Real time in a window: present every step (vsync paces it).
            for (long i = 0; i < args.frames && !app.quitRequested(); ++i) {
                app.step(1);
                app.present();
            }
        }
        if (!args.screenshot.empty() && !app.saveScreenshot(args.screenshot)) status = 1;
        if (args.hold && !app.isHeadless()) {
            // The frame stays on screen, unchanged, until the window is closed.
            int w = 0, h = 0;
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
                app.present();
                SDL_Delay(16);
            }
        }
    } else {
        status = app.run();
        if (!args.screenshot.empty() && !app.saveScreenshot(args.screenshot)) status = 1;
    }
    app.shutdown();
    return status;
}

} // namespace demo
