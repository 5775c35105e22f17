// Window input to engine input: mouse drags become touches in design coordinates through the
// letterbox (presses on the bars ignored, drags clamped), fingers get their own ids, Esc is the
// back key, minimise and restore send the lifecycle events, closing asks to quit.
#include "RenderTestSupport.h"

#include "engine/backend/SdlInput.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

#include <cstdio>

using namespace eng;

namespace {

// Feeds hand-built SDL events to an SdlInput and compares what the engine's listeners receive,
// written as lines of text in one log. SetUp starts a scene, hooks the listeners to the director's
// dispatcher, then gives the input that dispatcher, the window geometry and the design area, so a
// test body mostly calls handle() and reads the log. Small builders fill in the SDL structs. The
// framework makes a new fixture object for each test, so the log starts empty.
class Input : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        driver.runScene(scene);
        EventDispatcher* d = Director::getInstance()->getEventDispatcher();
        auto* touch = EventListenerTouchOneByOne::create();
        // Writes one line per touch event, such as "moved 0 0.0 580.0": what happened, the touch
        // id, then x and y to one decimal. The tests compare whole strings, so a change of format
        // here breaks their expectations.
        auto note = [this](const char* what, Touch* t) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s %d %.1f %.1f", what, t->getId(), t->getLocation().x, t->getLocation().y);
            log.push_back(buf);
        };
        // The comma operator logs first and then returns true, the listener's claim on the touch.
        touch->onTouchBegan = [note](Touch* t, Event*) { return note("began", t), true; };
        touch->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
        touch->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        touch->onTouchCancelled = [note](Touch* t, Event*) { note("cancelled", t); };
        d->addEventListenerWithFixedPriority(touch, 1);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { log.push_back("key " + std::to_string(int(k))); };
        keys->onKeyReleased = [this](KeyCode k, Event*) { log.push_back("keyup " + std::to_string(int(k))); };
        d->addEventListenerWithFixedPriority(keys, 1);
        d->addCustomEventListener(EVENT_COME_TO_BACKGROUND, [this](EventCustom*) { log.push_back("background"); });
        d->addCustomEventListener(EVENT_COME_TO_FOREGROUND, [this](EventCustom*) { log.push_back("foreground"); });
        d->setMultipleTouchEnabled(true);
        input.setDispatcher(d);
        // A 900 × 1280 window: the 720 × 1280 design at x 90 with bars of 90 on both sides.
        SdlInput::Geometry g;
        g.letterbox = SdlApp::letterboxFor({720, 1280}, 900, 1280);
        g.windowW = 900;
        g.windowH = 1280;
        input.setGeometry(g);
        input.setDesignArea({0, 0, 720, 1280}, {720, 1280});
    }
    SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
            // SDL gives the buttons held during a motion as a bit mask, unlike the single button
            // number in the other branch.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        return e;
    }
    // SDL gives finger positions as fractions, not pixels: x 0.5 of the 900-pixel window is 450,
    // which is 360 in the design once the bar of 90 is taken off.
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    SDL_Event key(Uint32 type, SDL_Keycode k, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = Uint8(repeat);
        return e;
    }
    HeadlessDriver driver;
    Scene* scene = nullptr;
    SdlInput input;
    std::vector<std::string> log;
};

TEST_F(Input, LetterboxGeometry) {
    // The smaller of 1000 / 720 and 1000 / 1280 is the scale, 0.78125: the height fills the window
    // and the width comes to 562.5, expected as 563 with 218 to its left.
    const SDL_Rect lb = SdlApp::letterboxFor({720, 1280}, 1000, 1000);
    EXPECT_EQ(lb.x, 218);
    EXPECT_EQ(lb.y, 0);
    EXPECT_EQ(lb.w, 563);
    EXPECT_EQ(lb.h, 1000);
    // Here the width is the limit, so the scale is 1 and the spare 2000 - 1280 = 720 rows leave
    // 360 above the picture.
    const SDL_Rect wide = SdlApp::letterboxFor({720, 1280}, 720, 2000);
    EXPECT_EQ(wide.w, 720);
    EXPECT_EQ(wide.h, 1280);
    EXPECT_EQ(wide.y, 360);
    const SDL_Rect exact = SdlApp::letterboxFor({720, 1280}, 720, 1280);
    EXPECT_EQ(exact.x, 0);
    EXPECT_EQ(exact.w, 720);
}

TEST_F(Input, MouseDragsBecomeOneTouchInDesignCoordinates) {
    // Window y runs down and design y runs up: (450, 640) becomes 450 - 90 = 360 and 1280 - 640 =
    // 640. The result is false because a press is no request to quit.
    EXPECT_FALSE(input.handle(mouse(SDL_MOUSEBUTTONDOWN, 450, 640)));
    input.handle(mouse(SDL_MOUSEMOTION, 90, 0));
    // Dragged onto the bar and beyond the window: clamped to the design area's edge.
    input.handle(mouse(SDL_MOUSEMOTION, 50, 700));
    // The release lands on the right bar and still ends the touch: 890 - 90 = 800 is clamped to
    // 720, and y becomes 1280 - 1200 = 80.
    input.handle(mouse(SDL_MOUSEBUTTONUP, 890, 1200));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "began 0 360.0 640.0");
    EXPECT_EQ(log[1], "moved 0 0.0 1280.0");
    EXPECT_EQ(log[2], "moved 0 0.0 580.0");
    EXPECT_EQ(log[3], "ended 0 720.0 80.0");
    EXPECT_FALSE(input.isMouseTouching());
}

TEST_F(Input, PressesOnTheBarsAndOtherButtonsStartNothing) {
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 50, 500));  // the left bar
    input.handle(mouse(SDL_MOUSEMOTION, 500, 500));
    input.handle(mouse(SDL_MOUSEBUTTONUP, 500, 500));
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 500, 500);
    right.button.button = SDL_BUTTON_RIGHT;
    input.handle(right);
    // Mouse events SDL makes up from fingers are left to the finger events.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 500, 500, SDL_TOUCH_MOUSEID));
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(Input, FingersGetTheirOwnIds) {
    // SDL's ids 77 and 91 come out as touches 1 and 2, in order of landing, while the mouse's
    // touch has id 0.
    input.handle(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    input.handle(finger(SDL_FINGERDOWN, 91, 0.5f, 0.25f));
    input.handle(finger(SDL_FINGERMOTION, 77, 0.5f, 0.75f));
    input.handle(finger(SDL_FINGERUP, 91, 0.5f, 0.25f));
    input.handle(finger(SDL_FINGERUP, 77, 0.5f, 0.75f));
    input.handle(finger(SDL_FINGERDOWN, 5, 0.05f, 0.5f));  // on the bar: ignored, and so its end
    input.handle(finger(SDL_FINGERUP, 5, 0.05f, 0.5f));
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "began 1 360.0 640.0");
    EXPECT_EQ(log[1], "began 2 360.0 960.0");
    EXPECT_EQ(log[2], "moved 1 360.0 320.0");
    EXPECT_EQ(log[3], "ended 2 360.0 960.0");
    EXPECT_EQ(log[4], "ended 1 360.0 320.0");
}

TEST_F(Input, KeysAndWindowEvents) {
    input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat: no second press
    input.handle(key(SDL_KEYUP, SDLK_ESCAPE));
    input.handle(key(SDL_KEYDOWN, SDLK_q));          // no engine key
    // This press is never released, so minimising finds a touch still down and has to cancel it
    // before the background event goes out.
    input.handle(mouse(SDL_MOUSEBUTTONDOWN, 450, 640));
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    // A repeated event must add nothing, hence a single "background" and a single "foreground"
    // below.
    input.handle(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(input.isMinimized());
    input.handle(window(SDL_WINDOWEVENT_RESTORED));
    input.handle(window(SDL_WINDOWEVENT_RESTORED));
    const std::vector<std::string> want = {"key " + std::to_string(int(KeyCode::BACK)),
                                           "keyup " + std::to_string(int(KeyCode::BACK)),
                                           "began 0 360.0 640.0",
                                           "cancelled 0 360.0 640.0",
                                           "background",
                                           "foreground"};
    // Comparing the whole list checks the order and also that the repeat and the q key left no
    // extra line.
    EXPECT_EQ(log, want);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(input.handle(quit));
    EXPECT_TRUE(input.handle(window(SDL_WINDOWEVENT_CLOSE)));
}

} // namespace
