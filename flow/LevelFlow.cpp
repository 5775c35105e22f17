// LevelFlow: the map's arrival flags, the installed exits and the rules of a level's end.
#include "flow/LevelFlow.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/shared/PageDataBlob.h"
#include "meta/shared/sceneTip.h"
#include "play/nodemove.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZSceneStack.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Lets level code reach the map and the host's screens through callbacks kept in one Exits record,
// which other code fills in at start-up. A call whose exit is empty does nothing beyond, at most,
// a log line. install() points nodemove::maker at the flow scene's factory, and the flowrules
// functions hold the arithmetic of a level's end and store a win in the page data.
nodemove* makeFlowScene();  // nodeflow.cpp

int LevelFlow::mapsleve = 0;
bool LevelFlow::isreplay = false;
bool LevelFlow::istonext = false;
bool LevelFlow::isudlock = false;

namespace {

struct Exits {
    QZScene::CloneCallback map;
    std::function<void(eng::Node*)> signIn;
    std::function<void()> share;
    std::function<void()> moreApps;
    std::function<void()> levelStart;
    std::function<void(const char*)> settled;
};

// A function-local static is built on first use, so setters work even when called during static
// initialisation.
Exits& exits() {
    static Exits e;
    return e;
}

} // namespace

void LevelFlow::setMapFactory(QZScene::CloneCallback f) { exits().map = std::move(f); }
void LevelFlow::setSignInOpener(std::function<void(eng::Node*)> f) { exits().signIn = std::move(f); }
void LevelFlow::setShareScreen(std::function<void()> f) { exits().share = std::move(f); }
void LevelFlow::setShowMoreApps(std::function<void()> f) { exits().moreApps = std::move(f); }

void LevelFlow::install() { nodemove::maker = &makeFlowScene; }
void LevelFlow::uninstall() { nodemove::maker = nullptr; }
bool LevelFlow::installed() { return nodemove::maker == &makeFlowScene; }

void LevelFlow::goToMap() {
    if (!exits().map) {
        __QZLOG2("FLOW: no level map to go back to");
        return;
    }
    qz_sceneReplace(sceneTip::createScene(exits().map, 0.5f), true);
}

void LevelFlow::openSignIn(eng::Node* parent) {
    if (exits().signIn)
        exits().signIn(parent);
    else
        __QZLOG2("FLOW: no sign-in page installed");
}

void LevelFlow::shareScreen() {
    if (exits().share)
        exits().share();
    else
        __QZLOG2("FLOW: no share function installed");
}

void LevelFlow::showMoreApps() {
    if (exits().moreApps)
        exits().moreApps();
    else
        __QZLOG2("FLOW: no more-games page installed");
}

void LevelFlow::setLevelStartHook(std::function<void()> hook) { exits().levelStart = std::move(hook); }
void LevelFlow::setScreenReport(std::function<void(const char*)> report) { exits().settled = std::move(report); }

void LevelFlow::levelStarting() {
    if (exits().levelStart) exits().levelStart();
}

void LevelFlow::reportSettled(eng::Node* node, float seconds, const char* screen) {
    if (!node || !exits().settled) return;
    // The wait is an action of the node, so it ends unreported if the node is removed first. Only
    // the pointer `screen` is captured: the text must outlive the delay, as a string literal does.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create([screen] {
        // Asked again because the report may have been cleared during the delay, for example by
        // resetAll().
        if (exits().settled) exits().settled(screen);
    })));
}

void LevelFlow::resetAll() {
    // nodemove::maker is not part of the record, so an installed flow stays installed.
    exits() = Exits{};
    mapsleve = 0;
    isreplay = istonext = isudlock = false;
}

namespace flowrules {

int bonusPassCount(int moves) {
    if (moves < 11) return std::max(moves, 0);
    const int n = static_cast<int>(moves * 0.5f);
    // 10 moves convert 10 pieces, but 11 convert 5; 13 give 6, and from 14 on the answer is 7.
    return n > 6 ? 7 : n;
}

int movesPrice(int level, int addMoves) {
    const int l29 = level * 29;
    // Level 10 with 5 moves added: (290 / 135 + 12) x 0.95 = 13.44, so the price is 13.
    return static_cast<int>((l29 / 135.0f + 12.0f) * (0.9f + 0.01f * addMoves));
}

float rewardFactor(int score, int target) {
    // Also keeps a zero target out of the division below.
    if (target <= 0) return score > 0 ? 1.5f : 0.4f;
    const float f = static_cast<float>(score) / static_cast<float>(target);
    return std::clamp(f, 0.4f, 1.5f);
}

int winReward(int level, int score, int target) {
    // Level 10 with 3000 points on a target of 2000: (5 + 7) x 1.5 = 18.
    return static_cast<int>((level * 0.5f + 7.0f) * rewardFactor(score, target));
}

WinResult recordWin(PageDataBlob& d, int level, int score, int stars, int target) {
    WinResult r;
    // Keeps the index inside the score and star arrays.
    level = std::clamp(level, 0, PageDataBlob::levelCount - 1);
    // The furthest level opens the next one. The last level has no next one: the record keeps
    // 0..134 and no unlock effect is asked for.
    if (d.unlockedLevel <= level && level < lastLevel) {
        // With level 10 the furthest, winning it stores 11, while a replay of level 3 changes
        // nothing.
        d.unlockedLevel = level + 1;
        r.unlocked = true;
    }
    d.bestScore[level] = std::max(d.bestScore[level], score);
    d.bestStars[level] = std::max(d.bestStars[level], std::clamp(stars, 0, 3));
    r.reward = winReward(level, score, target);
    // Comparing before adding avoids signed overflow; the reward is never negative because the
    // level was clamped.
    d.masonry = (d.masonry > INT_MAX - r.reward) ? INT_MAX : d.masonry + r.reward;
    r.bestScore = d.bestScore[level];
    r.bestStars = d.bestStars[level];
    return r;
}

} // namespace flowrules
