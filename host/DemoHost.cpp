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
#include "host/HostLoop.h"
#include "host/TestScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the command line asked for: `host` is filled by the shared option parser, `touchLog` by
// parseArgs itself. An empty `touchLog` means no touch is logged.
struct Args {
    host::HostOptions host;
    std::string touchLog;
};

// Offers each argument to the shared parser first, which moves `i` past a value it takes; only
// what that reports as unknown is tried here. By the time this returns false a message has been
// printed, by one side or the other.
bool parseArgs(int argc, char** argv, Args& a) {
    a.host.app.title = "linkgame";
    // Makes --hold freeze the last frame instead of letting the scene run on; see runHostLoop.
    a.host.holdFrozen = true;
    for (int i = 1; i < argc; ++i) {
        const host::OptionResult r = host::parseHostOption(argc, argv, i, a.host, "linkgame");
        if (r == host::OptionResult::bad) return false;
        if (r == host::OptionResult::taken) continue;
        const std::string s = argv[i];
        // A --touch-log with nothing after it fails this test and ends in the error below, hence
        // "incomplete" in the message.
        if (s == "--touch-log" && i + 1 < argc) {
            a.touchLog = host::callerPath(argv[++i]);
        } else {
            std::fprintf(stderr, "linkgame: unknown or incomplete option %s\n", s.c_str());
            return false;
        }
    }
    return true;
}

// Set once by runDemoHost before the first scene is made, and read again for each test scene the
// keys bring up. File names are appended to it directly, so it must end in "/".
std::string g_dataDir;
const std::string& demoDataDir() { return g_dataDir; }

// A marker under the finger, and the touch log.
void addTouchFeedback(eng::Scene* scene, const std::string& logPath) {
    // Without the picture there is no marker, but touches are still logged; that is why the
    // handlers below test `marker`.
    eng::Sprite* marker = eng::Sprite::create(demoDataDir() + "demo_atlas.png", eng::Rect(0, 0, 48, 48));
    if (marker) {
        marker->setVisible(false);
        marker->setOpacity(200);
        scene->addChild(marker, 100);
    }
    auto* l = eng::EventListenerTouchOneByOne::create();
    // Holds its own copy of the path, since the handlers run long after this function has
    // returned. The file is opened for appending and closed again for each line, so earlier lines
    // are already written out if the program dies.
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
    // A cancelled touch therefore hides the marker too and appears in the log as "ended".
    l->onTouchCancelled = l->onTouchEnded;
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
}

} // namespace

namespace demo {

int runDemoHost(int argc, char** argv, const std::string& dataDir) {
    g_dataDir = dataDir;
    Args args;
    // Checked before the app starts, so a bad command line opens no window.
    if (!parseArgs(argc, argv, args)) return 2;
    eng::SdlApp app;
    if (!app.init(args.host.app)) return 1;

    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = demo::createTestScene(demoDataDir());
    addTouchFeedback(scene, args.touchLog);
    director->runWithScene(scene);

    // Demo keys: P page turn, S slide (to a plain scene and back); Esc (the back key) quits.
    bool away = false;
    // The handler refers to locals of this function (`app`, `args`, `director`, `away`), so it
    // must not be called after runDemoHost returns.
    app.input().onKey = [&](SDL_Keycode k) {
        if (k == SDLK_ESCAPE) {
            app.requestQuit();
            return;
        }
        if (k != SDLK_p && k != SDLK_s) return;
        // Coming back builds a new test scene rather than reviving the old one, so its marker and
        // touch listener have to be added again. For example, P first turns to the plain scene and
        // sets `away`; S then slides a fresh test scene in from the left.
        eng::Scene* next = away ? demo::createTestScene(demoDataDir()) : demo::createPlainScene("Hello", 220, 120, 60);
        if (away) addTouchFeedback(next, args.touchLog);
        eng::Scene* t = k == SDLK_p ? static_cast<eng::Scene*>(eng::TransitionPageTurn::create(1.0f, next, away))
                                    : static_cast<eng::Scene*>(eng::TransitionSlideIn::create(0.6f, next, away ? eng::TransitionSlideIn::Edge::LEFT : eng::TransitionSlideIn::Edge::RIGHT));
        director->replaceScene(t);
        // Flipped at the key press, not when the transition ends: a second key during a transition
        // already heads the other way.
        away = !away;
    };

    const int status = host::runHostLoop(app, args.host, "linkgame");
    // Comes after the loop because the loop still needs the app for its screenshot and for a held
    // window.
    app.shutdown();
    return status;
}

} // namespace demo
