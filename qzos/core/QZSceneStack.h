// The framework's scene changes: push, replace and pop on the director's stack, with transitions
// that pops play in reverse, and the newest scene that buttons ask before they act.
//
// Every function takes engine scenes; transitions are stored only in QZScene instances, other
// scenes pass through untouched. Levels count scenes from the bottom of the stack, 1 being the root.
#pragma once

#include "qzos/core/QZScene.h"

#include <string>
#include <vector>

// Read and write access to the director's scene slots.
class QZClassDataGetter {
public:
    static eng::Scene* getSceneRunning();
    // The scene that becomes running at the next switch, or null.
    static eng::Scene* getSceneNext();
    static void setSceneNext(eng::Scene* scene);
    // Bottom first.
    static const std::vector<eng::Scene*>& getSceneStack();
    static bool getSceneSendCleanupFlag();
};

eng::Scene* qz_sceneGetRunning();
eng::Scene* qz_sceneGetNext();
const std::vector<eng::Scene*>& qz_sceneGetSceneStack();
bool qz_sceneGetSendCleanupFlag();

// Plain changes; the newest scene becomes `scene`.
void qz_scenePush(eng::Scene* scene);
// With `keep`, a QZScene newcomer inherits the transition of the running scene (NONE when that is
// absent or no QZScene), so that popping it later still reverses the first entrance.
void qz_sceneReplace(eng::Scene* scene, bool keep = false);

// Animated pushes lasting `duration` seconds: the scene's transition is set to the variant's value.
void qz_scenePushSlideInLeft(eng::Scene* scene, float duration = 0.5f);
void qz_scenePushSlideInRight(eng::Scene* scene, float duration = 0.5f);
void qz_scenePushSlideInTop(eng::Scene* scene, float duration = 0.5f);
void qz_scenePushSlideInBottom(eng::Scene* scene, float duration = 0.5f);
void qz_scenePushPageForward(eng::Scene* scene, float duration = 0.5f);
void qz_scenePushPageBackward(eng::Scene* scene, float duration = 0.5f);
// Animated replacements: with `keep` the running scene's transition is inherited, otherwise the
// variant's own value is stored.
void qz_sceneReplaceSlideInLeft(eng::Scene* scene, bool keep = false, float duration = 0.5f);
void qz_sceneReplaceSlideInRight(eng::Scene* scene, bool keep = false, float duration = 0.5f);
void qz_sceneReplaceSlideInTop(eng::Scene* scene, bool keep = false, float duration = 0.5f);
void qz_sceneReplaceSlideInBottom(eng::Scene* scene, bool keep = false, float duration = 0.5f);
void qz_sceneReplacePageForward(eng::Scene* scene, bool keep = false, float duration = 0.5f);
void qz_sceneReplacePageBackward(eng::Scene* scene, bool keep = false, float duration = 0.5f);

// One scene back. With at most one scene stacked this is the director's own pop (popping the last
// scene ends the director).
void qz_scenePop();
// `n` scenes back; nothing when n is not less than the stack size.
void qz_scenePopBack(int n);
void qz_scenePopToRoot();
// Makes the scene at `level` the top. The leaving scene (the lowest one popped) decides the
// animation: the reverse of its own entrance, always 0.5 seconds. A level of 0 or less is logged
// and handed to the director (which ends); a level at or above the stack size does nothing.
void qz_scenePopToLevel(int level);
// Pops to the topmost stacked QZScene named `name` (byte comparison); nothing when none is.
void __qz_scenePopToClass(const char* name);
// Whether a QZScene of that name is stacked or running.
bool qz_sceneCanPop(const char* name);
// The stacked scenes' names, bottom first, joined by ","; "*null" for a scene that is no QZScene.
std::string qz_sceneGetSceneStackString();

// The scene that the last scene change brought forward (not owned; null at start).
void qz_setNewestSceneForMenu(eng::Scene* scene);
eng::Scene* qz_getNewestSceneForMenu();
// The rule by which a button held by `holder` may act: dropped when the newest scene is set and is
// another scene (the holder is on its way out); when none is set, `holder` becomes the newest scene
// and the press goes ahead.
bool qz_sceneMenuMayActivate(eng::Scene* holder);
// Clears the newest scene if it is `scene` (called when a QZScene is destroyed).
void qz_sceneForgetNewest(const eng::Scene* scene);
