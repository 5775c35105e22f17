// The touch script of demos and screen runners (see TouchScript.h).
#include "engine/backend/TouchScript.h"

#include "engine/backend/SdlApp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

#include <cstdio>
#include <sstream>

namespace eng {

// Plays a semicolon-separated script by feeding each step as touches with id 0 to the director's
// event dispatcher and advancing the app between them. Steps run as they are read, so those before
// an unreadable one have already taken effect when it returns false. A failed screenshot only sets
// status and the script goes on; status is never reset here, so the caller initialises it.
bool playTouchScript(SdlApp& app, const std::string& script, int& status, const char* category)
{
    EventDispatcher* touches = Director::getInstance()->getEventDispatcher();
    std::stringstream steps(script);
    std::string step;
    while (std::getline(steps, step, ';')) {
        std::stringstream words(step);
        std::string what;
        // Blank steps, as after a trailing ";", are skipped.
        if (!(words >> what)) continue;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (what == "tap" && words >> x1 >> y1) {
            touches->handleTouchBegan(0, {x1, y1});
            // Lets the app advance while the touch is still down, before it is released.
            app.step(2);
            touches->handleTouchEnded(0, {x1, y1});
            app.step(1);
        } else if (what == "drag" && words >> x1 >> y1 >> x2 >> y2) {
            touches->handleTouchBegan(0, {x1, y1});
            // Twenty even moves, one app step each: from x 0 to 100 they land on 5, 10 and so on
            // up to 100, so the last is already at the end point.
            for (int i = 1; i <= 20; ++i) {
                touches->handleTouchMoved(0, {x1 + (x2 - x1) * float(i) / 20, y1 + (y2 - y1) * float(i) / 20});
                app.step(1);
            }
            touches->handleTouchEnded(0, {x2, y2});
            app.step(1);
        } else if (what == "wait" && words >> x1) {
            app.step(int(x1));
        } else if (what == "shot") {
            std::string file;
            words >> file;
            if (file.empty() || !app.saveScreenshot(file)) status = 1;
        } else {
            std::fprintf(stderr, "%s: cannot read the script step \"%s\"\n", category, step.c_str());
            return false;
        }
        if (!app.isHeadless()) app.present();
    }
    return true;
}

} // namespace eng
