// The director: runs the scene stack and the frame loop, owns the scheduler, action manager,
// event dispatcher, view and renderer.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Renderer;
class Scene;
class Scheduler;

// Scene switching follows one rule set:
// - push: the stack grows, the new scene is the pending next scene; the running scene is kept
//   (not cleaned up).
// - replace: the top of the stack is replaced; the outgoing scene is cleaned up.
// - pop: the top is dropped and the scene below becomes the pending next scene (clean-up on);
//   popping the last scene ends the director.
// The switch happens in the frame step after the actions (so a change requested during a frame
// shows from the next drawn frame): the outgoing scene gets onExitTransitionDidStart and onExit
// (and cleanup when the clean-up flag is set), the incoming one onEnter and
// onEnterTransitionDidFinish. Transition scenes take over those calls for the scenes they show.
class Director {
public:
    static Director* getInstance();
    // Ends everything at once (scenes exit and are cleaned up, the notification node is released)
    // and deletes the director. The next getInstance() makes a fresh one.
    static void destroyInstance();
    static bool hasInstance();

    // ---- scenes ------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    void popToRootScene();
    // Levels count from the bottom, 1 = the root; 0 ends the director; a level at or above the
    // stack size does nothing.
    void popToSceneStackLevel(int level);
    // Stops at the next frame step: scenes exit and the stack empties.
    void end();
    bool isEnded() const { return m_ended; }

    Scene* getRunningScene() const { return m_runningScene.get(); }
    // The scene that becomes running at the next switch (not retained: the stack holds it), or null.
    Scene* getNextScene() const { return m_nextScene; }
    // Write access for the scene-stack helpers: clearing it (null) before replacing keeps the
    // director from switching to (and later cleaning up) that scene.
    void setNextScene(Scene* scene) { m_nextScene = scene; }
    // Bottom first; the director holds a reference to each.
    const std::vector<Scene*>& getSceneStack() const { return m_sceneStack; }
    bool isSendCleanupToScene() const { return m_sendCleanupToScene; }
    void setSendCleanupToScene(bool cleanup) { m_sendCleanupToScene = cleanup; }

    // Drawn (and visited) after every scene; retained; it enters when set and exits when replaced.
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return m_notificationNode.get(); }

    // ---- frame loop --------------------------------------------------------------------------
    // One frame of dt seconds: (1) the scheduler tick unless paused: the main-thread queue, the
    // updates in priority order (the game's clock first), the keyed callbacks, then the actions;
    // (2) the scene switch; (3) drawing through the renderer; (4) the autorelease pool drain.
    void mainLoop(float dt);
    // Paused: scheduler and actions stand still, drawing and input go on.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    uint64_t getTotalFrames() const { return m_totalFrames; }
    float getDeltaTime() const { return m_deltaTime; }
    // The frame interval the host aims for (seconds); 1/60 by default.
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double getAnimationInterval() const { return m_animationInterval; }

    // ---- services ----------------------------------------------------------------------------
    Scheduler* getScheduler() const { return m_scheduler.get(); }
    // Replaces the scheduler that mainLoop ticks. Nothing moves over: whoever installs a new one
    // schedules the action manager on it (scheduleUpdate at PRIORITY_SYSTEM) to keep actions
    // running. Nodes keep the scheduler they were created with, so replace it before making nodes.
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return m_actionManager.get(); }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher.get(); }

    // Null until set; the window backend or the headless driver sets one.
    GLView* getOpenGLView() const { return m_view.get(); }
    void setOpenGLView(GLView* view);
    // Drawing target; a NullRenderer when none was set. Not owned.
    Renderer* getRenderer() const;
    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    void setClearColor(const Color4F& color) { m_clearColor = color; }
    // Off: mainLoop updates and switches scenes but draws and visits nothing (tools that only
    // need the game's outcome). On by default.
    void setDrawing(bool on) { m_drawing = on; }
    bool isDrawing() const { return m_drawing; }

    // Design resolution (the window size in design units) and its visible part.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Caches (textures, frames) register a purge function; purgeCachedData runs them in order.
    void addPurgeCachedDataHook(std::function<void()> hook) { m_purgeHooks.push_back(std::move(hook)); }
    void purgeCachedData();

private:
    Director();
    ~Director();
    void switchToNextScene();
    void purge();
    void drawScene();

    RefPtr<Scene> m_runningScene;
    Scene* m_nextScene = nullptr;
    std::vector<Scene*> m_sceneStack;  // retained
    bool m_sendCleanupToScene = false;
    RefPtr<Node> m_notificationNode;
    bool m_paused = false;
    bool m_ended = false;
    bool m_purgeNextFrame = false;
    bool m_drawing = true;
    uint64_t m_totalFrames = 0;
    float m_deltaTime = 0.0f;
    double m_animationInterval = 1.0 / 60.0;
    RefPtr<Scheduler> m_scheduler;
    RefPtr<ActionManager> m_actionManager;
    RefPtr<EventDispatcher> m_eventDispatcher;
    RefPtr<GLView> m_view;
    Renderer* m_renderer = nullptr;
    Color4F m_clearColor{0, 0, 0, 1};
    std::vector<std::function<void()>> m_purgeHooks;
};

} // namespace eng
