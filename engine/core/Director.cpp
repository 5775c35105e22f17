// The director: scene stack, scene switching, frame loop and the engine's shared services.
#include "engine/core/Director.h"

#include "engine/core/ActionManager.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/core/NullRenderer.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TransitionScene.h"

#include <cassert>

namespace eng {

namespace {
// Stays null until the first getInstance() and becomes null again in destroyInstance(), so
// hasInstance() can ask without creating anything.
Director* s_instance = nullptr;
// Default design size when no view was set: the game's portrait design resolution.
constexpr Size kDefaultWinSize{720, 1280};
} // namespace

Director* Director::getInstance() {
    if (!s_instance) s_instance = new Director();
    return s_instance;
}

bool Director::hasInstance() { return s_instance != nullptr; }

// The purge runs while s_instance is still set, so exit and clean-up callbacks that call
// getInstance() reach this director. The pointer is cleared before the delete, so hasInstance() is
// already false while the members are torn down.
void Director::destroyInstance() {
    if (!s_instance) return;
    s_instance->purge();
    Director* d = s_instance;
    s_instance = nullptr;
    delete d;
    // The queue and the pool are reached statically and outlive the director, so leftovers are
    // dropped here instead of reaching the next one.
    Scheduler::discardMainThreadQueue();
    AutoreleasePool::current().clear();
}

Director::Director() {
    m_scheduler = RefPtr<Scheduler>(new Scheduler(), false);
    m_actionManager = RefPtr<ActionManager>(new ActionManager(), false);
    m_eventDispatcher = RefPtr<EventDispatcher>(new EventDispatcher(), false);
    ActionManager* am = m_actionManager.get();
    // The action manager's address is the key of this update; setActionManager() needs it to take
    // the tick off again. The lambda holds a raw pointer, so the update must be unscheduled before
    // the manager goes away.
    m_scheduler->scheduleUpdate(am, Scheduler::PRIORITY_SYSTEM, false, [am](float dt) { am->update(dt); });
}

Director::~Director() {
    for (Scene* s : m_sceneStack) s->release();
    m_sceneStack.clear();
}

// ---- scene stack ---------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene: null scene");
    assert(!m_runningScene && "runWithScene: a scene is already running; use replaceScene");
    pushScene(scene);
}

// Only records the change; the switch itself waits for mainLoop(). The retain here is balanced by
// the release when the scene leaves the stack.
void Director::pushScene(Scene* scene) {
    assert(scene && "pushScene: null scene");
    // Asserts vanish in release builds, so null is refused here as well.
    if (!scene) return;
    m_ended = false;
    m_sendCleanupToScene = false;
    scene->retain();
    m_sceneStack.push_back(scene);
    m_nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    assert(scene && "replaceScene: null scene");
    if (!scene) return;
    // With nothing running or an empty stack there is no scene to replace, so the call acts as a
    // push and leaves the clean-up flag off.
    if (!m_runningScene || m_sceneStack.empty()) {
        pushScene(scene);
        return;
    }
    if (scene == m_nextScene) return;
    // Keeps the incoming scene alive through the callbacks and the release below, which could drop
    // its last reference.
    RefPtr<Scene> hold(scene);
    if (m_nextScene && m_nextScene != m_runningScene.get()) {
        // A scene asked for earlier in this frame never gets to run.
        if (m_nextScene->isRunning()) m_nextScene->onExit();
        m_nextScene->cleanup();
    }
    m_nextScene = nullptr;
    m_sendCleanupToScene = true;
    scene->retain();
    Scene* old = m_sceneStack.back();
    // The new scene is retained before the old top is released, and the slot is reused, so the
    // stack depth does not change. If the old top is the running scene, m_runningScene still holds
    // it until the switch.
    m_sceneStack.back() = scene;
    old->release();
    m_nextScene = scene;
}

void Director::popScene() {
    if (m_sceneStack.empty()) return;
    // Dropping the stack's reference does not end a running scene at once: m_runningScene holds
    // its own until switchToNextScene() has sent the exit calls.
    m_sceneStack.back()->release();
    m_sceneStack.pop_back();
    if (m_sceneStack.empty()) {
        m_nextScene = nullptr;
        end();
        return;
    }
    m_sendCleanupToScene = true;
    m_nextScene = m_sceneStack.back();
}

void Director::popToRootScene() { popToSceneStackLevel(1); }

// Unwinds to the given depth. With the stack root, A, B, where B is running, level 1 drops B's
// stack reference, cleans A up here and makes root the next scene; B gets its exit calls later, at
// the switch.
void Director::popToSceneStackLevel(int level) {
    // Level 0 (and, since no stack has negative levels, anything below) ends the director.
    if (level <= 0) {
        end();
        return;
    }
    size_t count = m_sceneStack.size();
    if (size_t(level) >= count) return;
    if (m_sceneStack.back() == m_runningScene.get()) {
        // The running scene exits at the switch; the director still holds it as running.
        m_sceneStack.back()->release();
        m_sceneStack.pop_back();
        --count;
    }
    // These scenes are not the running one, so the switch will never see them; their exit (if
    // still running) and clean-up have to happen here.
    while (count > size_t(level)) {
        Scene* s = m_sceneStack.back();
        m_sceneStack.pop_back();
        --count;
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
        s->release();
    }
    m_nextScene = m_sceneStack.back();
    m_sendCleanupToScene = true;
}

// Only sets a flag, so a scene may call this from its own update: the purge comes at the start of
// the next mainLoop() rather than under the caller's feet.
void Director::end() { m_purgeNextFrame = true; }

void Director::setNotificationNode(Node* node) {
    if (node == m_notificationNode.get()) return;
    // The old node is held while its exit callbacks run, since the member already points to the
    // new one by then.
    RefPtr<Node> old = m_notificationNode;
    m_notificationNode = node;
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    if (node) {
        node->onEnter();
        node->onEnterTransitionDidFinish();
    }
}

// ---- frame loop ----------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    // A requested end takes the place of the whole frame: no tick, no drawing, and the frame count
    // stays as it was.
    if (m_purgeNextFrame) {
        m_purgeNextFrame = false;
        purge();
        m_ended = true;
        return;
    }
    m_deltaTime = dt;
    ++m_totalFrames;
    if (!m_paused) m_scheduler->update(dt);
    if (m_nextScene) switchToNextScene();
    if (m_drawing) drawScene();
    // Drained last, so objects autoreleased during the updates or the switch live until this frame
    // has been drawn.
    AutoreleasePool::current().clear();
}

void Director::switchToNextScene() {
    if (m_nextScene == m_runningScene.get()) {
        // A push and a pop in one frame: the running scene stays as it is (no exit, no clean-up).
        m_nextScene = nullptr;
        return;
    }
    auto* runningTransition = dynamic_cast<TransitionScene*>(m_runningScene.get());
    const bool newIsTransition = dynamic_cast<TransitionScene*>(m_nextScene) != nullptr;
    // A transition handing over to its own incoming scene already entered it; any other change
    // treats the running scene (transition or not) as a plain outgoing scene.
    const bool handOver = runningTransition && m_nextScene == runningTransition->getInScene();
    // Exit calls are skipped in one case: a plain scene, or none, is followed by a transition,
    // which then drives the outgoing scene itself. A transition that ends, or is replaced by
    // another transition, does get them.
    if (!newIsTransition || (runningTransition && !handOver)) {
        if (m_runningScene) {
            m_runningScene->onExitTransitionDidStart();
            m_runningScene->onExit();
            if (m_sendCleanupToScene) m_runningScene->cleanup();
        }
    }
    // The outgoing scene stays referenced until the function returns, so it is still alive while
    // the incoming scene enters.
    RefPtr<Scene> old = std::move(m_runningScene);
    m_runningScene = m_nextScene;
    m_nextScene = nullptr;
    if (!handOver && m_runningScene) {
        m_runningScene->onEnter();
        m_runningScene->onEnterTransitionDidFinish();
    }
}

void Director::drawScene() {
    Renderer* r = getRenderer();
    r->beginFrame(m_clearColor);
    const AffineTransform identity;
    if (m_runningScene) m_runningScene->visit(*r, identity, 0);
    if (m_notificationNode) m_notificationNode->visit(*r, identity, 0);
    r->endFrame();
}

void Director::pause() { m_paused = true; }

void Director::resume() { m_paused = false; }

// Empties the director but leaves it usable. Touches are cancelled first, while the scenes'
// listeners are still there to hear it.
void Director::purge() {
    m_eventDispatcher->cancelAllTouches();
    RefPtr<Scene> running = std::move(m_runningScene);
    if (running) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
    }
    m_nextScene = nullptr;
    while (!m_sceneStack.empty()) {
        Scene* s = m_sceneStack.back();
        m_sceneStack.pop_back();
        // The running scene has had its exit and clean-up above; here it only loses the stack's
        // reference.
        if (s != running.get()) {
            if (s->isRunning()) s->onExit();
            s->cleanup();
        }
        s->release();
    }
    running = nullptr;
    setNotificationNode(nullptr);
    // System updates, such as the action manager's tick, stay scheduled, so a scene pushed
    // afterwards still has working actions.
    m_scheduler->unscheduleAllWithMinPriority(Scheduler::PRIORITY_NON_SYSTEM_MIN);
    m_actionManager->removeAllActions();
    AutoreleasePool::current().clear();
}

// ---- services ------------------------------------------------------------------------------------

void Director::setScheduler(Scheduler* scheduler) {
    assert(scheduler && "setScheduler: null scheduler");
    if (scheduler) m_scheduler = scheduler;
}

void Director::setActionManager(ActionManager* actionManager) {
    assert(actionManager && "setActionManager: null action manager");
    if (!actionManager || actionManager == m_actionManager.get()) return;
    // Taken off the scheduler before the assignment, which may free the old manager while the
    // scheduled lambda still points to it.
    m_scheduler->unscheduleUpdate(m_actionManager.get());
    m_actionManager = actionManager;
    ActionManager* am = actionManager;
    m_scheduler->scheduleUpdate(am, Scheduler::PRIORITY_SYSTEM, false, [am](float dt) { am->update(dt); });
}

void Director::setOpenGLView(GLView* view) { m_view = view; }

Renderer* Director::getRenderer() const {
    // One shared fallback, so callers such as drawScene() need no null check.
    static NullRenderer s_null;
    return m_renderer ? m_renderer : &s_null;
}

Size Director::getWinSize() const { return m_view ? m_view->getDesignResolutionSize() : kDefaultWinSize; }

Size Director::getVisibleSize() const { return m_view ? m_view->getVisibleSize() : kDefaultWinSize; }

Vec2 Director::getVisibleOrigin() const { return m_view ? m_view->getVisibleOrigin() : Vec2{}; }

void Director::purgeCachedData() {
    for (auto& hook : m_purgeHooks) hook();
}

} // namespace eng
