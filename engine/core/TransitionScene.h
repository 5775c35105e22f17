// Transition scenes: show an outgoing and an incoming scene for a duration, then make the incoming
// scene the running one. Slides from each edge and page turns.
#pragma once

#include "engine/core/Scene.h"

#include <functional>
#include <utility>
#include <vector>

namespace eng {

// Order of calls: when the transition starts running it gets onEnter, the outgoing scene
// onExitTransitionDidStart and the incoming scene onEnter; during the transition the dispatcher
// is disabled. When the duration is reached the director replaces the transition by the incoming
// scene (in that same frame step): the outgoing scene gets onExit (and cleanup when the change
// that started the transition was a replace or pop), the incoming scene
// onEnterTransitionDidFinish and becomes the running scene.
class TransitionScene : public Scene {
public:
    enum class Orientation { LEFT_OVER, RIGHT_OVER, UP_OVER, DOWN_OVER };

    static TransitionScene* create(float duration, Scene* inScene);
    bool initWithDuration(float duration, Scene* inScene);

    Scene* getInScene() const { return m_inScene.get(); }
    Scene* getOutScene() const { return m_outScene.get(); }
    float getDuration() const { return m_duration; }
    // 0 at the start, 1 at the end.
    float getProgress() const { return m_progress; }
    // Whether the incoming scene is drawn over the outgoing one.
    bool isInSceneOnTop() const { return m_inSceneOnTop; }

    // Called when the transition's time is up (by its own actions); hands over to the in scene.
    virtual void finish();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Visits the two scenes in stacking order, then calls drawTransition.
    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;
    // Hook for transitions with their own drawing (page turn): called after both scenes were
    // visited; the default does nothing.
    virtual void drawTransition(Renderer& renderer, const AffineTransform& transform, float progress) {}

    // Process-wide drawing hook that a window backend installs to draw transitions its own way
    // (the page curl). Returning true means it drew the transition; false falls back to visit.
    using DrawHook = std::function<bool(TransitionScene&, Renderer&, const AffineTransform& world)>;
    static void setDrawHook(DrawHook hook);

protected:
    TransitionScene();
    ~TransitionScene() override;
    // Subclasses set up their actions here (called from onEnter); the base schedules finish().
    virtual void startTransition();
    // Runs an action on the in or out scene that finish() stops before resetting the scenes.
    void runSceneAction(Scene* scene, Action* action);

    RefPtr<Scene> m_inScene;
    RefPtr<Scene> m_outScene;
    float m_duration = 0.0f;
    bool m_inSceneOnTop = true;
    bool m_sendCleanupToOutScene = false;
    bool m_finished = false;
    float m_progress = 0.0f;
    std::vector<std::pair<RefPtr<Scene>, RefPtr<Action>>> m_sceneActions;
    friend class TransitionProgress;
};

// The incoming scene slides in from one edge, pushing the outgoing one off the opposite edge;
// eased out (rate 2).
class TransitionSlideIn : public TransitionScene {
public:
    enum class Edge { LEFT, RIGHT, TOP, BOTTOM };
    static TransitionSlideIn* create(float duration, Scene* inScene, Edge fromEdge);
    Edge getEdge() const { return m_edge; }

protected:
    void startTransition() override;

private:
    Edge m_edge = Edge::LEFT;
};

class TransitionSlideInL : public TransitionSlideIn {
public:
    static TransitionSlideIn* create(float duration, Scene* scene) { return TransitionSlideIn::create(duration, scene, Edge::LEFT); }
};
class TransitionSlideInR : public TransitionSlideIn {
public:
    static TransitionSlideIn* create(float duration, Scene* scene) { return TransitionSlideIn::create(duration, scene, Edge::RIGHT); }
};
class TransitionSlideInT : public TransitionSlideIn {
public:
    static TransitionSlideIn* create(float duration, Scene* scene) { return TransitionSlideIn::create(duration, scene, Edge::TOP); }
};
class TransitionSlideInB : public TransitionSlideIn {
public:
    static TransitionSlideIn* create(float duration, Scene* scene) { return TransitionSlideIn::create(duration, scene, Edge::BOTTOM); }
};

// Page turn. Forward: the outgoing scene lies on top and curls away, uncovering the incoming one.
// Backward: the incoming scene lies on top and uncurls over the outgoing one. The curl itself is
// drawn by drawTransition (a renderer-side effect); headless it only keeps time and order.
class TransitionPageTurn : public TransitionScene {
public:
    static TransitionPageTurn* create(float duration, Scene* inScene, bool backwards);
    bool isBackwards() const { return m_backwards; }

protected:
    void startTransition() override;

private:
    bool m_backwards = false;
};

} // namespace eng
