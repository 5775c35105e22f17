// The widget demo's two screens and its runner.
#include "host/WidgetDemo.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/LayerColor.h"
#include "engine/core/Sprite.h"
#include "engine/core/TMXTiledMap.h"
#include "engine/services/FileUtils.h"
#include "host/GameStart.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/NumLabel.h"
#include "meta/shared/sceneTip.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZLoading.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZPageView.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSkeleton.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using __vesk__::hSNode;

// Builds three linked demo screens and runs them in the host's loop. Each screen is a scene with
// one layer, filled by small helpers that create a node, place it, add it to its parent and return
// it for further styling. Presses go through the shared guard hSNode::lock(true), taken either in
// iconButton's wrapper or in the handler itself, and screen changes also raise the lock time so
// that a second press can't start another change. run() reads the options, starts the game and
// only then creates the first screen.
const char* const kFont32 = "fonts/e-32.fnt";
const char* const kFont64 = "fonts/e-64.fnt";

// Layout from "qzfont.ini"; the keys are written here in UTF-8 and looked up in GBK.
void layout(QZLabel* label, const char* utf8Key) { label->modifyByINI(qz_utf8ToGbk(utf8Key), "qzfont.ini"); }

// The z order of 5 puts the text below icon buttons (10) in the same parent. The label already
// belongs to the parent when it is returned, so callers only restyle it.
QZLabel* caption(eng::Node* parent, const std::string& text, const eng::Vec2& at, const char* font = kFont32)
{
    QZLabel* l = QZLabel::createWithBMFont(font, text);
    l->setPosition(at);
    parent->addChild(l, 5);
    return l;
}

// A round picture button with a caption under it.
QZMenu* iconButton(eng::Node* parent, const char* picture, const std::string& text, const eng::Vec2& at,
                   QZMenu::Callback onPress)
{
    QZMenu* b = QZMenu::createWithImage(picture);
    b->setPosition(at);
    // The guard is asked here, once per press, so handlers passed to iconButton must not call
    // hSNode::lock themselves: goToSecond and openDialog rely on this.
    b->setMenuCallback([onPress](QZMenu* m) {
        if (hSNode::lock(true)) onPress(m);
    });
    parent->addChild(b, 10);
    // The caption is a child of the parent, not of the button, so scaling the button leaves the
    // text alone. It sits 78 units below the button's position.
    caption(parent, text, at + eng::Vec2(0, -78))->setScale(0.8f);
    return b;
}

// The rectangle is in the parent's coordinates, with y upwards: its origin becomes the layer's
// position.
eng::LayerColor* band(eng::Node* parent, const eng::Color4B& colour, const eng::Rect& r, int z)
{
    eng::LayerColor* l = eng::LayerColor::create(colour, r.size.width, r.size.height);
    l->setPosition(r.origin);
    parent->addChild(l, z);
    return l;
}

// The dialog over the dimmer: slides in from 1280 units above in 0.3 s and leaves the same way.
void openDialog(eng::Node* screen)
{
    // 62 for the dimmer and 63 for the dialog lie above everything else on the first screen, where
    // the highest order is 10.
    EmptyMenu* dimmer = EmptyMenu::create();
    screen->addChild(dimmer, 62);
    eng::Layer* dialog = eng::Layer::create();
    // The panel covers y 470 to 810 and the blue bar y 740 to 810, so the bar needs the higher
    // order to show over the panel's top 70 units. The title at y 775 is the bar's middle.
    band(dialog, {250, 240, 225, 255}, {110, 470, 500, 340}, 0);
    band(dialog, {66, 133, 244, 255}, {110, 740, 500, 70}, 1);
    QZLabel* title = caption(dialog, "A dialog", {360, 775});
    layout(title, "Win等级fnt");
    QZLabel* text = caption(dialog, "Tap outside to close", {360, 620});
    text->setColor({60, 60, 60});
    text->setScale(0.8f);
    // The start position must be set before the action runs, since MoveTo travels from wherever
    // the node is to its target.
    dialog->setPosition(0, 1280);
    dialog->runAction(eng::MoveTo::create(0.3f, {0, 0}));
    screen->addChild(dialog, 63);
    dimmer->setTapFunc([dimmer, dialog] {
        // A refused tap changes nothing, so the dialog stays open and a later tap can still close
        // it.
        if (!hSNode::lock(true)) return;
        dimmer->setTapFunc({});
        dialog->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, {0, 1280}), eng::RemoveSelf::create()));
        // The dimmer waits as long as the dialog's slide takes, so both disappear together. Change
        // the two times together.
        dimmer->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::RemoveSelf::create()));
    });
}

// One row of the level list: a level button with its number, a caption and its stars.
void addLevelRow(QZScrollView* list, int level, float y, QZLabel* status)
{
    // Even levels get a pale stripe as high as a row. Rows are centred on y, hence the 55 units
    // down to the stripe's lower edge.
    if (level % 2 == 0) {
        eng::LayerColor* stripe = eng::LayerColor::create({255, 255, 255, 28}, 600, 110);
        stripe->setPosition(0, y - 55);
        list->addChild(stripe, 0);
    }
    QZMenu* button = QZMenu::createWithImage("p23-04.png1");
    button->setPosition(80, y);
    list->addChild(button, 10);
    MNLabel* number = MNLabel::createWithBMFont(kFont32, level);
    number->setMenu(button);
    layout(number, "Map按钮fnt");
    QZLabel* name = QZLabel::createWithBMFont(kFont32, qz_format("Level %d", level));
    // With the anchor at the left edge, the names of levels 9 and 10 start at the same x although
    // their widths differ.
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(150, y);
    list->addChild(name, 10);
    // A made-up but repeatable star count from 0 to 3: level 1 gives 7 % 4 = 3 and so
    // "p23-09.png", level 4 gives 28 % 4 = 0 and so "p23-06.png".
    const int stars = (level * 7) % 4;
    eng::Sprite* row = eng::Sprite::create(qz_format("p23-%02d.png", stars + 6));
    // Without the picture the row simply has no stars. The handler below captures the same pointer
    // and has to test it again.
    if (row) {
        row->setPosition(500, y);
        list->addChild(row, 11);
    }
    button->setMenuCallback([status, level, row](QZMenu*) {
        if (!hSNode::lock(true)) return;
        status->setString(qz_format("Level %d pressed", level));
        // Both scales are absolute, so the stars end at their normal size after the two steps of
        // 0.1 s.
        if (row) row->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.3f), eng::ScaleTo::create(0.1f, 1.0f)));
    });
}

// Called from iconButton handlers, where the press guard is already taken. The lock is stretched
// to 0.6 s to outlast the 0.5 s slide. Case 0 pushes, which keeps the first screen on the stack
// for the Back button to pop to; the other cases replace it.
void goToSecond(int how)
{
    hSNode::raiseLockTime(0.6f);
    switch (how) {
    case 0: qz_scenePushSlideInRight(WidgetDemo::createSecondScene(), 0.5f); break;
    // The tip screen is given the function that creates the next screen, not a finished scene as
    // in case 0.
    case 1: qz_sceneReplace(sceneTip::createScene(&WidgetDemo::createSecondScene, 0.5f), true); break;
    default: {
        // Preparation tasks: the atlases of the game's screens, one per frame, and a little padding
        // so that the bar can be seen.
        QZLoading::Tasks tasks;
        // The lambda copies the pointer, not the loop variable. It points to a string literal, so
        // it is still valid when the task runs after this function has returned.
        for (const char* atlas : {"atlas/p1.plist", "atlas/p13.plist", "atlas/p14.plist", "atlas/p15.plist",
                                  "atlas/p16.plist"})
            tasks.push_back([atlas] { qz_gateCompilePlist(atlas); });
        // The empty tasks bring the total to 5 + 40 = 45, so at one task per frame the bar takes
        // 45 frames, about 0.75 s at 60 frames a second.
        for (int i = 0; i < 40; ++i) tasks.push_back([] {});
        qz_sceneReplace(QZLoading::createScene(tasks, &WidgetDemo::createSecondScene), true);
        break;
    }
    }
}

} // namespace

namespace WidgetDemo {

QZScene* createScene()
{
    QZScene* scene = qz_sceneCreateForScreen("WidgetDemo", &WidgetDemo::createScene);
    eng::Layer* screen = eng::Layer::create();
    scene->addChild(screen);
    // The negative orders keep both backgrounds behind all the controls. The second band lies over
    // the top 220 units of the first.
    band(screen, {28, 40, 78, 255}, {0, 0, 720, 1280}, -10);
    band(screen, {46, 64, 120, 255}, {0, 1060, 720, 220}, -9);

    QZLabel* title = caption(screen, "Widgets", qz_vsAt(0.5f, 0.955f), kFont64);
    layout(title, "Win等级fnt");

    // The counters at the top: picture buttons with number labels on every look.
    struct Counter {
        const char* picture;
        const char* key;
        int value, step;
        float x;
    };
    // Picture, layout key, starting value, change per press, and horizontal place as a fraction of
    // the width.
    const Counter counters[] = {{"p22-01.png1", "Map心fnt", 5, -1, 0.18f},
                                {"p22-02.png1", "Map金币fnt", 1200, 100, 0.5f},
                                {"p22-03.png1", "Map钻石fnt", 35, 5, 0.82f}};
    for (const Counter& c : counters) {
        QZMenu* b = QZMenu::createWithImage(c.picture);
        b->setPosition(qz_vsAt(c.x, 0.865f));
        screen->addChild(b, 10);
        MNLabel* number = MNLabel::createWithBMFont(kFont32, c.value);
        number->setMenu(b);
        layout(number, c.key);
        // The step is copied because c refers to an entry of the local table, which is gone by the
        // time a button is pressed.
        const int step = c.step;
        b->setMenuCallback([number, step](QZMenu*) {
            if (!hSNode::lock(true)) return;
            // A label without a number counts as 0, and the result never drops below 0: the first
            // counter goes from 5 to 0 in five presses and then stays there.
            number->setNumber(std::max(0, number->getNumber().value_or(0) + step));
        });
    }

    // Created before the list because every row's handler captures this label.
    QZLabel* status = caption(screen, "Tap a level, or drag the list", qz_vsAt(0.5f, 0.205f));
    status->setScale(0.85f);

    QZScrollView* list = QZScrollView::create({600, 620});
    // From here the position means the anchor point, set to the middle on the next line, so the
    // list is centred on the point given.
    list->ignoreAnchorPointForPosition(false);
    list->setAnchorPoint({0.5f, 0.5f});
    list->setPosition(qz_vsAt(0.5f, 0.52f));
    list->direction = QZScrollView::VERTICAL;
    const int rows = 24;
    // 24 rows of 110 units make 2640 units of content behind a window 620 units high, which is
    // what makes the list scroll.
    list->setInnerContentSize({600, 110.0f * rows});
    // y grows upwards, so rows are placed from the top down: level 1 is centred at 110 * 24 - 55 =
    // 2585, level 24 at 110 - 55 = 55.
    for (int i = 0; i < rows; ++i) addLevelRow(list, i + 1, 110.0f * float(rows - i) - 55, status);
    // A dark frame behind the list, 4 units wider on each side and 6 units higher above and below.
    // The numbers follow from the list's size and its centre at 0.52, so they must change with
    // them.
    band(screen, {12, 18, 40, 255}, {56, qz_vsY(0.52f) - 316, 608, 632}, -1);
    screen->addChild(list, 0);

    iconButton(screen, "p22-05.png1", "Slide", qz_vsAt(0.14f, 0.1f), [](QZMenu*) { goToSecond(0); });
    iconButton(screen, "p22-07.png1", "Tip", qz_vsAt(0.38f, 0.1f), [](QZMenu*) { goToSecond(1); });
    iconButton(screen, "p22-06.png1", "Load", qz_vsAt(0.62f, 0.1f), [](QZMenu*) { goToSecond(2); });
    iconButton(screen, "p22-04.png1", "Dialog", qz_vsAt(0.86f, 0.1f), [screen](QZMenu*) { openDialog(screen); });
    return scene;
}

QZScene* createSecondScene()
{
    QZScene* scene = qz_sceneCreateForScreen("WidgetDemoPages", &WidgetDemo::createSecondScene);
    eng::Layer* screen = eng::Layer::create();
    scene->addChild(screen);
    band(screen, {70, 30, 60, 255}, {0, 0, 720, 1280}, -10);
    QZLabel* title = caption(screen, "Page view", qz_vsAt(0.5f, 0.92f), kFont64);
    layout(title, "Win等级fnt");

    QZLabel* which = caption(screen, "Page 1 of 4", qz_vsAt(0.5f, 0.24f));
    QZPageView* pages = QZPageView::create({600, 600});
    pages->setPosition(60, qz_vsY(0.3f));
    pages->indicatorPosition = {300, 40};
    // The pages must exist before getPage() is used in the loop below. The count also has to match
    // the colour table and the first caption's text.
    pages->appendPage(4);
    const eng::Color4B colours[] = {{239, 83, 80, 255}, {255, 167, 38, 255}, {102, 187, 106, 255}, {66, 165, 245, 255}};
    for (int i = 0; i < 4; ++i) {
        eng::Node* page = pages->getPage(i);
        // The band fills the page exactly, as both are 600 by 600.
        band(page, colours[i], {0, 0, 600, 600}, 0);
        QZLabel* big = caption(page, qz_format("%d", i + 1), {300, 320}, "fonts/e-128.fnt");
        big->setColor({255, 255, 255});
        QZLabel* hint = caption(page, "swipe", {300, 150});
        hint->setOpacity(200);
    }
    // Page indexes start at 0 and the text counts from 1: index 2 reads "Page 3 of 4".
    pages->pageChangedCallback = [which](QZPageView* v, int i) {
        which->setString(qz_format("Page %d of %d", i + 1, v->getPageCount()));
    };
    screen->addChild(pages, 0);

    iconButton(screen, "p22-06.png1", "Map", qz_vsAt(0.8f, 0.1f), [](QZMenu*) {
        hSNode::raiseLockTime(0.6f);
        qz_sceneReplace(WidgetDemo::createAnimationScene(), true);
    });
    iconButton(screen, "p22-05.png1", "Back", qz_vsAt(0.5f, 0.1f), [](QZMenu*) {
        hSNode::raiseLockTime(0.6f);
        // Pushed: pop back with the reverse slide; reached by a replacement: slide the first screen in.
        if (qz_sceneGetSceneStack().size() > 1)
            qz_scenePop();
        else
            qz_sceneReplaceSlideInLeft(WidgetDemo::createScene(), false, 0.5f);
    });
    return scene;
}

QZScene* createAnimationScene(const std::string& dataDir)
{
    // File names are appended directly, so a folder passed in must end in "/".
    const std::string dir = dataDir.empty() ? eng::FileUtils::executableDirectory() + "demo-data/" : dataDir;
    // A default argument is not part of a function's type, so this function's address can't serve
    // as a creator without arguments; the lambda makes the call with the default folder.
    QZScene* scene = qz_sceneCreateForScreen("WidgetDemoAnimation", [] { return WidgetDemo::createAnimationScene(); });
    eng::Layer* screen = eng::Layer::create();
    scene->addChild(screen);
    band(screen, {28, 40, 78, 255}, {0, 0, 720, 1280}, -10);
    caption(screen, "Tiled map and skeleton", qz_vsAt(0.5f, 0.92f), kFont64)->setScale(0.8f);

    // The map, twice its size, centred; its "start" object is where the skeleton stands.
    eng::Vec2 stand = qz_vsAt(0.5f, 0.4f);
    // If the map, its object group or the "start" object is missing, stand keeps its first value
    // and the skeleton still appears, at 0.4 of the height.
    if (eng::TMXTiledMap* map = eng::TMXTiledMap::create(dir + "meadow.tmx")) {
        map->setScale(2);
        const eng::Size size = map->getContentSize();
        // At scale 2, half of the drawn size equals the unscaled content size, so subtracting the
        // whole content size centres the map: 300 units wide is drawn as 600, and half of that is
        // 300.
        map->setPosition(qz_vsAt(0.5f, 0.5f) - eng::Vec2(size.width, size.height));
        screen->addChild(map, 0);
        if (eng::TMXObjectGroup* spots = map->getObjectGroup("spots")) {
            // The object's place is in unscaled map units, so it is doubled before the map's
            // position is added. With x 40 and width 20 the middle is at 50, which is 100 units
            // right of the map's left edge.
            const eng::ValueMap start = spots->getObject("start");
            if (!start.empty())
                stand = map->getPosition() + eng::Vec2(start.at("x").asFloat() + start.at("width").asFloat() / 2,
                                                       start.at("y").asFloat()) * 2;
        }
    } else {
        caption(screen, "(map missing)", qz_vsAt(0.5f, 0.5f));
    }

    QZSkeleton* buddy = QZSkeleton::create(dir + "buddy.json", dir + "buddy.plist", 1);
    buddy->setPosition(stand);
    buddy->setAnimation(0, "walk", true, true);
    screen->addChild(buddy, 5);
    QZLabel* status = caption(screen, "Wave: a wave and a new colour", qz_vsAt(0.5f, 0.2f));
    // The greeting appears when the skeleton reports its "wave" event, not when the button is
    // pressed. Other events are ignored.
    buddy->setEventListener([status](int track, const std::string& e) {
        if (e == "wave") status->setString("Hello!");
    });
    iconButton(screen, "p22-07.png1", "Wave", qz_vsAt(0.3f, 0.1f), [buddy](QZMenu*) {
        // The wave goes on track 1, apart from the walk on track 0.
        buddy->setAnimation(1, "wave", false, true);
        // Each press switches the skin: "blue" goes back to "default", and any other skin becomes
        // "blue".
        buddy->setSkin(buddy->getSkin() == "blue" ? "default" : "blue");
    });
    iconButton(screen, "p22-05.png1", "Back", qz_vsAt(0.7f, 0.1f), [](QZMenu*) {
        hSNode::raiseLockTime(0.6f);
        qz_sceneReplaceSlideInLeft(WidgetDemo::createScene(), false, 0.5f);
    });
    return scene;
}

bool wanted(int argc, char** argv)
{
    // The count is tested first, so argv[1] and argv[2] are read only when they exist.
    return argc >= 3 && std::string(argv[1]) == "--demo" && std::string(argv[2]) == "widgets";
}

int run(int argc, char** argv, int first)
{
    host::HostOptions o;
    o.app.title = std::string(host::gameTitle()) + " \u2014 widgets";
    // All options are read before anything starts, so a bad command line ends with status 2
    // without opening a window.
    for (int i = first; i < argc; ++i) {
        const host::OptionResult r = host::parseHostOption(argc, argv, i, o, "widgets");
        if (r == host::OptionResult::bad) return 2;
        if (r == host::OptionResult::unknown) {
            std::fprintf(stderr, "widgets: unknown or incomplete option %s\n", argv[i]);
            return 2;
        }
    }
    eng::SdlApp app;
    if (!host::startGame(app, o)) return 1;
    // The scene is created only after startGame() has succeeded, because its widgets use the
    // framework state set up there.
    eng::Director::getInstance()->runWithScene(createScene());
    app.step(1);  // the scene is running from here on: touches reach it
    // The status is kept so that endGame() can run before it is returned.
    const int status = host::runHostLoop(app, o, "widgets");
    host::endGame(app);
    return status;
}

} // namespace WidgetDemo
