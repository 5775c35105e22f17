// Scene changes on the director's stack with reversible transitions, and the newest scene.
#include "qzos/core/QZSceneStack.h"

#include "engine/core/Director.h"
#include "engine/core/TransitionScene.h"
#include "qzos/core/QZLog.h"

#include <cstring>

namespace {

// Names the scene whose menus may react, without keeping it alive; ~QZScene clears it through
// qz_sceneForgetNewest. The push and replace helpers store the screen itself here, not the
// transition scene wrapped around it.
eng::Scene* s_newestScene = nullptr;

eng::Director& director() { return *eng::Director::getInstance(); }

// Plain engine scenes, transition scenes and null all count as NONE, because dynamic_cast yields
// null for them. Callers can therefore pass the running scene without checking it.
QZScene::TRANSITION transitionOf(eng::Scene* scene)
{
    auto* qz = dynamic_cast<QZScene*>(scene);
    return qz ? qz->getTransition() : QZScene::NONE;
}

void setTransitionOf(eng::Scene* scene, QZScene::TRANSITION transition)
{
    if (auto* qz = dynamic_cast<QZScene*>(scene))
        qz->setTransition(transition);
}

// The engine transition that shows `scene` arriving the way `transition` says, or null for NONE
// and unknown values.
eng::Scene* makeTransition(QZScene::TRANSITION transition, eng::Scene* scene, float duration)
{
    using Edge = eng::TransitionSlideIn::Edge;
    switch (transition) {
    case QZScene::SLIDE_IN_LEFT:
        return eng::TransitionSlideIn::create(duration, scene, Edge::LEFT);
    case QZScene::SLIDE_IN_RIGHT:
        return eng::TransitionSlideIn::create(duration, scene, Edge::RIGHT);
    case QZScene::SLIDE_IN_TOP:
        return eng::TransitionSlideIn::create(duration, scene, Edge::TOP);
    case QZScene::SLIDE_IN_BOTTOM:
        return eng::TransitionSlideIn::create(duration, scene, Edge::BOTTOM);
    case QZScene::PAGE_FORWARD:
        return eng::TransitionPageTurn::create(duration, scene, false);
    case QZScene::PAGE_BACKWARD:
        return eng::TransitionPageTurn::create(duration, scene, true);
    default:
        return nullptr;
    }
}

// The entrance that undoes `transition` when the scene that came in with it leaves.
QZScene::TRANSITION reverseOf(QZScene::TRANSITION transition)
{
    // A screen that came in with SLIDE_IN_LEFT leaves by letting the one below enter with
    // SLIDE_IN_RIGHT. NONE and unknown values stay NONE, which qz_scenePopToLevel takes as a pop
    // without animation.
    switch (transition) {
    case QZScene::SLIDE_IN_LEFT:
        return QZScene::SLIDE_IN_RIGHT;
    case QZScene::SLIDE_IN_RIGHT:
        return QZScene::SLIDE_IN_LEFT;
    case QZScene::SLIDE_IN_TOP:
        return QZScene::SLIDE_IN_BOTTOM;
    case QZScene::SLIDE_IN_BOTTOM:
        return QZScene::SLIDE_IN_TOP;
    case QZScene::PAGE_FORWARD:
        return QZScene::PAGE_BACKWARD;
    case QZScene::PAGE_BACKWARD:
        return QZScene::PAGE_FORWARD;
    default:
        return QZScene::NONE;
    }
}

// Reverse transitions take this long whatever the push took: the push duration is not kept.
constexpr float kPopDuration = 0.5f;

// Records the transition on the screen, not on the wrapper, since qz_scenePopToLevel later reads
// it from the leaving screen to choose the reverse.
void pushWith(QZScene::TRANSITION transition, eng::Scene* scene, float duration)
{
    if (!scene)
        return;
    setTransitionOf(scene, transition);
    eng::Scene* wrapped = makeTransition(transition, scene, duration);
    // Without a transition scene the screen is pushed directly.
    director().pushScene(wrapped ? wrapped : scene);
    s_newestScene = scene;
}

// `transition` decides what is shown now, `keep` what is remembered for the later pop. If the
// running screen came with SLIDE_IN_LEFT and is replaced by a page turn with keep set, the page
// turn plays, but the new screen stores SLIDE_IN_LEFT and will be popped with SLIDE_IN_RIGHT.
void replaceWith(QZScene::TRANSITION transition, eng::Scene* scene, bool keep, float duration)
{
    if (!scene)
        return;
    // Has to come before the replacement, while the running scene is still the one being replaced.
    setTransitionOf(scene, keep ? transitionOf(director().getRunningScene()) : transition);
    eng::Scene* wrapped = makeTransition(transition, scene, duration);
    // The transition scene is no QZScene, so keeping copies nothing into it.
    qz_sceneReplace(wrapped ? wrapped : scene, true);
    // qz_sceneReplace has just stored the wrapper as the newest scene; without this line menus in
    // the new screen would be refused.
    s_newestScene = scene;
}

} // namespace

// ---- director slots ------------------------------------------------------------------------------

eng::Scene* QZClassDataGetter::getSceneRunning() { return director().getRunningScene(); }
eng::Scene* QZClassDataGetter::getSceneNext() { return director().getNextScene(); }
void QZClassDataGetter::setSceneNext(eng::Scene* scene) { director().setNextScene(scene); }
const std::vector<eng::Scene*>& QZClassDataGetter::getSceneStack() { return director().getSceneStack(); }
bool QZClassDataGetter::getSceneSendCleanupFlag() { return director().isSendCleanupToScene(); }

eng::Scene* qz_sceneGetRunning() { return QZClassDataGetter::getSceneRunning(); }
eng::Scene* qz_sceneGetNext() { return QZClassDataGetter::getSceneNext(); }
const std::vector<eng::Scene*>& qz_sceneGetSceneStack() { return QZClassDataGetter::getSceneStack(); }
bool qz_sceneGetSendCleanupFlag() { return QZClassDataGetter::getSceneSendCleanupFlag(); }

// ---- push and replace ----------------------------------------------------------------------------

void qz_scenePush(eng::Scene* scene)
{
    if (!scene)
        return;
    // The scene's stored transition is left alone: a fresh QZScene has NONE and later pops without
    // animation.
    director().pushScene(scene);
    s_newestScene = scene;
}

void qz_sceneReplace(eng::Scene* scene, bool keep)
{
    if (!scene)
        return;
    // The new scene takes the place of the running one and so inherits its way out. Without keep
    // it retains whatever transition it already stores.
    if (keep)
        setTransitionOf(scene, transitionOf(director().getRunningScene()));
    director().replaceScene(scene);
    s_newestScene = scene;
}

void qz_scenePushSlideInLeft(eng::Scene* scene, float duration) { pushWith(QZScene::SLIDE_IN_LEFT, scene, duration); }
void qz_scenePushSlideInRight(eng::Scene* scene, float duration) { pushWith(QZScene::SLIDE_IN_RIGHT, scene, duration); }
void qz_scenePushSlideInTop(eng::Scene* scene, float duration) { pushWith(QZScene::SLIDE_IN_TOP, scene, duration); }
void qz_scenePushSlideInBottom(eng::Scene* scene, float duration) { pushWith(QZScene::SLIDE_IN_BOTTOM, scene, duration); }
void qz_scenePushPageForward(eng::Scene* scene, float duration) { pushWith(QZScene::PAGE_FORWARD, scene, duration); }
void qz_scenePushPageBackward(eng::Scene* scene, float duration) { pushWith(QZScene::PAGE_BACKWARD, scene, duration); }

void qz_sceneReplaceSlideInLeft(eng::Scene* scene, bool keep, float duration)
{
    replaceWith(QZScene::SLIDE_IN_LEFT, scene, keep, duration);
}
void qz_sceneReplaceSlideInRight(eng::Scene* scene, bool keep, float duration)
{
    replaceWith(QZScene::SLIDE_IN_RIGHT, scene, keep, duration);
}
void qz_sceneReplaceSlideInTop(eng::Scene* scene, bool keep, float duration)
{
    replaceWith(QZScene::SLIDE_IN_TOP, scene, keep, duration);
}
void qz_sceneReplaceSlideInBottom(eng::Scene* scene, bool keep, float duration)
{
    replaceWith(QZScene::SLIDE_IN_BOTTOM, scene, keep, duration);
}
void qz_sceneReplacePageForward(eng::Scene* scene, bool keep, float duration)
{
    replaceWith(QZScene::PAGE_FORWARD, scene, keep, duration);
}
void qz_sceneReplacePageBackward(eng::Scene* scene, bool keep, float duration)
{
    replaceWith(QZScene::PAGE_BACKWARD, scene, keep, duration);
}

// ---- pops ------------------------------------------------------------------------------------------

void qz_scenePop()
{
    const int count = static_cast<int>(director().getSceneStack().size());
    // With one scene or none, level count - 1 would be 0 or less and end in the out-of-range
    // branch of qz_scenePopToLevel, so the director's own pop handles this case.
    if (count <= 1) {
        director().popScene();
        return;
    }
    qz_scenePopToLevel(count - 1);
}

// Removes n scenes from the top: with 4 scenes and n = 2, level 2 remains. Asking for as many
// scenes as there are, or more, does nothing, so the bottom scene stays. For n = 0 the level
// equals the stack size, and qz_scenePopToLevel returns without a change.
void qz_scenePopBack(int n)
{
    const int count = static_cast<int>(director().getSceneStack().size());
    if (n >= count)
        return;
    qz_scenePopToLevel(count - n);
}

void qz_scenePopToRoot() { qz_scenePopToLevel(1); }

// `level` is the number of scenes that stay. The animation reverses the entrance of the lowest
// leaving scene, stack[level], not of the top one: with A, B (SLIDE_IN_LEFT) and C (PAGE_FORWARD),
// level 1 brings A back with SLIDE_IN_RIGHT.
void qz_scenePopToLevel(int level)
{
    eng::Director& d = director();
    // Logged before the pop, so the line shows the stack as it was; the level then goes to the
    // director unchanged.
    if (level <= 0) {
        // "超出场景栈界限level=%d：%s"
        __QZLOG2("\xB3\xAC\xB3\xF6\xB3\xA1\xBE\xB0\xD5\xBB\xBD\xE7\xCF\xDElevel=%d\xA3\xBA%s", level,
                 qz_sceneGetSceneStackString().c_str());
        d.popToSceneStackLevel(level);
        return;
    }
    const std::vector<eng::Scene*>& stack = d.getSceneStack();
    // No scene lies above this level, so there is nothing to pop. Past this check both stack[level
    // - 1] and stack[level] exist.
    if (static_cast<size_t>(level) >= stack.size())
        return;
    // Held across the pop: the director releases the leaving scenes on the way.
    eng::RefPtr<eng::Scene> revealed = stack[level - 1];
    eng::RefPtr<eng::Scene> leaving = stack[level];
    // Set before the pop: when the leaving scenes are destroyed, their qz_sceneForgetNewest calls
    // then find another scene named here and leave it alone.
    s_newestScene = revealed.get();
    // A plain engine scene stores no transition to reverse, so it is popped without one.
    if (!dynamic_cast<QZScene*>(leaving.get())) {
        d.popToSceneStackLevel(level);
        // As further down: the revealed scene is already running, so the pending switch to it is
        // withdrawn.
        if (revealed.get() == d.getRunningScene())
            d.setNextScene(nullptr);
        return;
    }
    const QZScene::TRANSITION reverse = reverseOf(transitionOf(leaving.get()));
    d.popToSceneStackLevel(level);
    if (revealed.get() == d.getRunningScene()) {
        // The leaving scenes never ran (pushed and popped within one frame): the revealed scene is
        // still on screen. Switching to it would exit it and clean it up, stopping its actions.
        d.setNextScene(nullptr);
        return;
    }
    // The switch that the pop left pending stands, and the revealed scene appears without
    // animation.
    if (reverse == QZScene::NONE)
        return;
    eng::Scene* transition = makeTransition(reverse, revealed.get(), kPopDuration);
    if (!transition)
        return;
    // The revealed scene is the pending next scene now. Clearing that slot keeps the director from
    // switching to it (and later cleaning it up) when the transition takes the top of the stack.
    d.setNextScene(nullptr);
    // Goes to the director directly, because qz_sceneReplace would name the transition scene as
    // the newest one and the menus of the revealed screen would stay blocked.
    d.replaceScene(transition);
}

void __qz_scenePopToClass(const char* name)
{
    if (!name)
        return;
    const std::vector<eng::Scene*>& stack = director().getSceneStack();
    // Searches from the top, so the nearest scene of that name wins: with Main, Shop, Main, Bag
    // and the name Main, the match is at index 2 and level 3 removes just Bag. A match already on
    // top removes nothing, and neither does an unknown name.
    for (size_t i = stack.size(); i-- > 0;) {
        auto* qz = dynamic_cast<QZScene*>(stack[i]);
        if (qz && std::strcmp(qz->getSceneName(), name) == 0) {
            qz_scenePopToLevel(static_cast<int>(i + 1));
            return;
        }
    }
}

bool qz_sceneCanPop(const char* name)
{
    if (!name)
        return false;
    auto named = [name](eng::Scene* s) {
        auto* qz = dynamic_cast<QZScene*>(s);
        return qz && std::strcmp(qz->getSceneName(), name) == 0;
    };
    for (eng::Scene* s : director().getSceneStack()) {
        if (named(s))
            return true;
    }
    // Covers a running scene that is not on the stack; a null one answers false through the
    // dynamic_cast.
    return named(director().getRunningScene());
}

// Lists the names from bottom to top, for example "Main,Shop,*null", where "*null" stands for an
// entry that is no QZScene, such as a transition scene.
std::string qz_sceneGetSceneStackString()
{
    std::string out;
    for (eng::Scene* s : director().getSceneStack()) {
        if (!out.empty())
            out += ",";
        auto* qz = dynamic_cast<QZScene*>(s);
        out += qz ? qz->getSceneName() : "*null";
    }
    return out;
}

// ---- newest scene ------------------------------------------------------------------------------

void qz_setNewestSceneForMenu(eng::Scene* scene) { s_newestScene = scene; }

eng::Scene* qz_getNewestSceneForMenu() { return s_newestScene; }

// Menus ask this before reacting, with the scene that holds them. If B is pushed over A, B is the
// newest at once, so A's menus are refused even while A is still visible during the transition.
// When no newest scene is known, the first one to ask claims the place.
bool qz_sceneMenuMayActivate(eng::Scene* holder)
{
    if (!s_newestScene) {
        s_newestScene = holder;
        return true;
    }
    return s_newestScene == holder;
}

// Compares addresses without touching the scene, which is already being destroyed when ~QZScene
// calls this. The end of an older scene leaves the newest one in place.
void qz_sceneForgetNewest(const eng::Scene* scene)
{
    if (s_newestScene == scene)
        s_newestScene = nullptr;
}
