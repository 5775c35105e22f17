// Transition scenes: enter/exit order, timing and hand-over to the incoming scene.
#include "engine/core/TransitionScene.h"

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

#include <cassert>

namespace eng {

namespace {
// Plays a timed change from the running scene to a new one, then gives the new one to the
// director. initWithDuration picks the two scenes; onEnter turns the dispatcher off, enters the
// incoming scene and calls startTransition, where subclasses add movement. A sequence run on the
// transition itself drives m_progress and then calls finish, which undoes the movement and asks
// for the replacement. onExit and cleanup then settle what each scene is still owed, with
// m_finished telling a completed transition from an interrupted one.
TransitionScene::DrawHook& drawHook() {
    static TransitionScene::DrawHook s_hook;
    return s_hook;
}
} // namespace

// Keeps the transition's progress (0..1) in step with the action clock.
class TransitionProgress : public ActionInterval {
public:
    explicit TransitionProgress(TransitionScene* scene, float duration) : m_scene(scene) { initWithDuration(duration); }
    void update(float t) override { m_scene->m_progress = t; }
    TransitionProgress* clone() const override {
        auto* c = new TransitionProgress(m_scene, m_duration);
        c->autorelease();
        return c;
    }
    // Progress only runs forward, so there is no reversed action and a caller must expect null.
    TransitionProgress* reverse() const override { return nullptr; }

private:
    // A plain pointer, not a counted one: startTransition runs this action on that same scene,
    // which must outlive it.
    TransitionScene* m_scene;
};

// The hook sits in a function-local static, so it can be installed during static initialisation in
// any order. An empty hook brings back the normal drawing, since visit tests it first.
void TransitionScene::setDrawHook(DrawHook hook) { drawHook() = std::move(hook); }

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() = default;

// Gives an autoreleased transition, so a caller that keeps it must retain it. Null when
// initWithDuration refuses the scenes.
TransitionScene* TransitionScene::create(float duration, Scene* inScene) {
    auto* t = new TransitionScene();
    if (t->initWithDuration(duration, inScene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    assert(inScene && "transition: null incoming scene");
    if (!inScene || !Scene::init()) return false;
    // A negative or NaN duration fails the comparison and becomes 0.
    m_duration = duration > 0.0f ? duration : 0.0f;
    m_inScene = inScene;
    m_outScene = Director::getInstance()->getRunningScene();
    // With nothing running yet, an empty scene stands in, so the other methods can use m_outScene
    // without a null check.
    if (!m_outScene) m_outScene = Scene::create();
    assert(m_inScene != m_outScene && "transition: incoming and outgoing scene are the same");
    // Repeats the assert's test for builds without asserts; one scene cannot be entered and exited
    // by the same transition.
    return m_inScene != m_outScene;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // Paired with the setEnabled(true) in onExit.
    getEventDispatcher()->setEnabled(false);
    if (m_outScene->isRunning()) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    // Comes after the incoming scene's onEnter, so positions set by a subclass are not overwritten
    // by it.
    startTransition();
}

void TransitionScene::startTransition() {
    auto* progress = new TransitionProgress(this, m_duration);
    progress->autorelease();
    runAction(Sequence::create(progress, CallFunc::create([this] { finish(); })));
}

// Keeps a counted reference to both scene and action, so that finish or cleanup can stop the
// action later.
void TransitionScene::runSceneAction(Scene* scene, Action* action) {
    m_sceneActions.emplace_back(scene, action);
    scene->runAction(action);
}

void TransitionScene::finish() {
    // A second call would ask the director for another replacement.
    if (m_finished) return;
    m_finished = true;
    m_progress = 1.0f;
    // Stopped before the reset below, as a move still running would shift its scene away again.
    for (auto& [scene, action] : m_sceneActions) scene->stopAction(action.get());
    m_sceneActions.clear();
    for (Scene* s : {m_inScene.get(), m_outScene.get()}) {
        s->setVisible(true);
        s->setPosition(0, 0);
        s->setScale(1.0f);
        s->setRotation(0.0f);
    }
    Director* d = Director::getInstance();
    // Copied before replaceScene, which is a scene change of its own and may alter the director's
    // flag. cleanup reads the copy.
    m_sendCleanupToOutScene = d->isSendCleanupToScene();
    // The director switches at the end of this frame step; the transition then exits (below).
    d->replaceScene(m_inScene.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    getEventDispatcher()->setEnabled(true);
    if (m_outScene->isRunning()) m_outScene->onExit();
    if (m_finished) {
        // The incoming scene has been entered since onEnter, so only the finishing call is due.
        m_inScene->onEnterTransitionDidFinish();
    } else if (m_inScene->isRunning()) {
        // Replaced before it finished: the incoming scene never becomes the running one.
        m_inScene->onExitTransitionDidStart();
        m_inScene->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // Finds entries only when the transition was cut short, because finish empties the list.
    for (auto& [scene, action] : m_sceneActions) scene->stopAction(action.get());
    m_sceneActions.clear();
    if (m_sendCleanupToOutScene) m_outScene->cleanup();
    // After finish the incoming scene lives on as the running one and must keep its state.
    if (!m_finished) m_inScene->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // A hook that returns true replaces everything below, including the visits to both scenes.
    if (drawHook() && drawHook()(*this, renderer, parentTransform)) return;
    Scene::visit(renderer, parentTransform, parentFlags);
    // The scene visited second is drawn over the first. Neither is a child of the transition, so
    // both are visited by hand under its world transform.
    Scene* first = m_inSceneOnTop ? m_outScene.get() : m_inScene.get();
    Scene* second = m_inSceneOnTop ? m_inScene.get() : m_outScene.get();
    first->visit(renderer, getLastWorldTransform(), parentFlags);
    second->visit(renderer, getLastWorldTransform(), parentFlags);
    drawTransition(renderer, getLastWorldTransform(), m_progress);
}

// ---- slides -----------------------------------------------------------------------------------------

TransitionSlideIn* TransitionSlideIn::create(float duration, Scene* inScene, Edge fromEdge) {
    auto* t = new TransitionSlideIn();
    t->m_edge = fromEdge;
    if (t->initWithDuration(duration, inScene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionSlideIn::startTransition() {
    TransitionScene::startTransition();
    const Size win = Director::getInstance()->getWinSize();
    Vec2 start;
    switch (m_edge) {
    case Edge::LEFT: start = {-win.width, 0}; break;
    case Edge::RIGHT: start = {win.width, 0}; break;
    case Edge::TOP: start = {0, win.height}; break;
    case Edge::BOTTOM: start = {0, -win.height}; break;
    }
    // With a 480 wide window and Edge::RIGHT the incoming scene starts at x = 480 and moves by
    // -480 to 0, while the outgoing one goes from 0 to -480. The shared offset and easing keep
    // them edge to edge.
    m_inScene->setPosition(start);
    runSceneAction(m_inScene.get(), EaseOut::create(MoveBy::create(m_duration, -start), 2.0f));
    runSceneAction(m_outScene.get(), EaseOut::create(MoveBy::create(m_duration, -start), 2.0f));
}

// ---- page turn -------------------------------------------------------------------------------------

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* inScene, bool backwards) {
    auto* t = new TransitionPageTurn();
    t->m_backwards = backwards;
    if (t->initWithDuration(duration, inScene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

void TransitionPageTurn::startTransition() {
    // Forward puts the outgoing scene on top, against the base default; backward puts the incoming
    // one there.
    m_inSceneOnTop = m_backwards;
    TransitionScene::startTransition();
}

} // namespace eng
