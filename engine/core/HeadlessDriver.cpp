// Headless driver: fixed frame steps, touches in design coordinates, scene-graph readers.
#include "engine/core/HeadlessDriver.h"

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

#include <cstdio>
#include <functional>

namespace eng {

// Drives the director by hand in place of a window loop. Construction builds a new director with a
// view and this object's renderer, and after that time moves only through the step methods, which
// all end in stepDt(). Input goes straight to the event dispatcher between frames, so a caller
// mixes input calls and steps in the order it wants them seen. Because the director is one shared
// instance, creating a second driver destroys the director that the first one was using.
HeadlessDriver::HeadlessDriver() : HeadlessDriver(Options{}) {}

HeadlessDriver::HeadlessDriver(const Options& options) : m_frameTime(options.frameTime) {
    // Start from a fresh director so that nothing of an earlier run leaks in.
    Director::destroyInstance();
    Director* d = Director::getInstance();
    GLView* view = GLView::create("headless", options.frameSize);
    view->setDesignResolutionSize(options.designSize.width, options.designSize.height, options.policy);
    d->setOpenGLView(view);
    // The director gets a pointer to a member, which stays valid because the destructor's body
    // destroys the director before the members go.
    d->setRenderer(&m_renderer);
    d->setAnimationInterval(options.frameTime);
}

HeadlessDriver::~HeadlessDriver() {
    Director::destroyInstance();
    // Drained after the director is gone, so objects autoreleased during its shutdown are released
    // too.
    AutoreleasePool::current().clear();
}

Director& HeadlessDriver::director() const { return *Director::getInstance(); }

void HeadlessDriver::runScene(Scene* scene) {
    Director* d = Director::getInstance();
    // A scene that is queued but not yet running counts as well, so two quick calls do not start
    // the director twice.
    if (d->getRunningScene() || d->getNextScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    step(1);
}

void HeadlessDriver::step(int frames) { stepDt(m_frameTime, frames); }

void HeadlessDriver::stepDt(float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
        Director::getInstance()->mainLoop(dt);
        ++m_frames;
        m_time += dt;
    }
}

int HeadlessDriver::stepSeconds(float seconds) {
    int n = 0;
    // The small tolerance keeps rounding in the summed time from costing an extra frame. With
    // frames of 0.25, 1 second runs 4 frames and 1.1 seconds runs 5.
    double target = m_time + seconds - 1e-9;
    while (m_time < target) {
        step(1);
        ++n;
    }
    return n;
}

void HeadlessDriver::touchBegan(int id, const Vec2& p) { director().getEventDispatcher()->handleTouchBegan(id, p); }
void HeadlessDriver::touchMoved(int id, const Vec2& p) { director().getEventDispatcher()->handleTouchMoved(id, p); }
void HeadlessDriver::touchEnded(int id, const Vec2& p) { director().getEventDispatcher()->handleTouchEnded(id, p); }
void HeadlessDriver::touchCancelled(int id, const Vec2& p) {
    director().getEventDispatcher()->handleTouchCancelled(id, p);
}

void HeadlessDriver::tap(const Vec2& p, int id) {
    touchBegan(id, p);
    touchEnded(id, p);
}

void HeadlessDriver::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    touchBegan(id, from);
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        // The frame runs before each move, so the touch-down is seen for a frame first. From x 0
        // to 100 in 4 steps, the moves land on 25, 50, 75 and 100.
        step(1);
        const float t = float(i) / float(steps);
        touchMoved(id, from + (to - from) * t);
    }
    touchEnded(id, to);
}

void HeadlessDriver::key(KeyCode key, bool pressed) { director().getEventDispatcher()->handleKey(key, pressed); }

Node* HeadlessDriver::findByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    // Sorted before the loop starts, so the order of the children decides which of several equal
    // names is found first.
    root->sortAllChildren();
    for (Node* c : root->getChildren())
        if (Node* f = findByName(c, name)) return f;
    return nullptr;
}

std::string HeadlessDriver::dumpTree(const Node* root) {
    std::string out;
    std::function<void(const Node*, int)> walk = [&](const Node* n, int depth) {
        char line[256];
        // The width argument pads an empty string to make the indent: depth 3 gives six spaces.
        std::snprintf(line, sizeof line, "%*s%s tag=%d pos=(%g,%g) z=%d%s\n", depth * 2, "",
                      n->getName().empty() ? "-" : n->getName().c_str(), n->getTag(), double(n->getPositionX()),
                      double(n->getPositionY()), n->getLocalZOrder(), n->isVisible() ? "" : " hidden");
        out += line;
        for (const Node* c : n->getChildren()) walk(c, depth + 1);
    };
    if (root) walk(root, 0);
    return out;
}

} // namespace eng
