// nodemove: the guided levels — set-up of a lesson, the overlay, the hand and the tips, the guided
// rules of touches, of the booster buttons and of the pause button, and the end of a lesson.
#include "play/nodemove.h"

#include "board/h_rand.h"
#include "board/hintdata.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/shared/NumLabel.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "play/PlayBoard.h"
#include "play/drawhint.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cstdio>

namespace {

using __vesk__::hPos;
using __vesk__::okpos;

// The tag of the hand's wait for the board between two steps.
constexpr long handWaitTag = 3552;
constexpr int handZ = 58;         // above the overlay's picture (57)
constexpr int targetHandZ = 58;
constexpr int lessonPropZ = 58;
constexpr int tipChildZ = 9;

bool contains(const std::vector<hPos>& cells, const hPos& p) {
    return std::find(cells.begin(), cells.end(), p) != cells.end();
}

eng::Sprite* handSprite(float scale) {
    QZSprite* hand = QZSprite::create("hint.png");
    hand->setScale(scale);
    __vesk__::setAp_at(hand, 0.3f, 0.7f);
    return hand;
}

// A point of node n (in n's space) in the space of `to`.
eng::Vec2 pointIn(const eng::Node* to, const eng::Node* n, const eng::Vec2& p) {
    return to->convertToNodeSpace(n->convertToWorldSpace(p));
}

struct Tip {
    std::string name;  // empty: no tip
    int row = 0;
    bool children = false;
};

// The tip of the lesson on map index `leve` at step `st` (no name: none). `steps` are the
// lesson's chains as the guide holds them.
Tip tipFor(int leve, int st, const std::vector<std::vector<hPos>>& steps) {
    Tip tip;
    switch (leve) {
    case 0: tip = st == 0 ? Tip{"p26-01.png", 1} : st == 1 ? Tip{"p26-01-01.png", 1} : Tip{"p26-01-02.png", 6, true}; break;
    case 2:
        tip = st == 0   ? Tip{"p26-02.png", 3}
              : st == 1 ? Tip{"p26-02-01.png", 1}
              : st == 2 ? Tip{"p26-02-02.png", 6}
                        : Tip{"p26-02-03.png", 3};
        break;
    case 4: tip = st == 0 ? Tip{"p26-03.png", 1} : Tip{"p26-03-01.png", 1}; break;
    case 5: tip = Tip{"p26-04.png", 6, true}; break;
    case 6:
        if (st == 0) {
            tip = Tip{"p26-05.png", 0};
        } else if (steps.size() == 2 && steps[1].size() >= 2) {
            // The step links the rainbow piece with one neighbour: its own card says two will do
            // (the card of level 0's first chain asks for three).
            const int r = steps[1][0].y;
            tip = Tip{"p26-05-01.png", r > 3 ? r - 3 : r + 3};
        }
        break;
    case 8: tip = Tip{"p26-06.png", 0}; break;
    case 12: tip = Tip{"p26-07.png", 3}; break;
    case 14: tip = Tip{"p26-01.png", 1}; break;
    case 17: tip = Tip{"p26-08.png", 3}; break;
    case 30: tip = Tip{"p26-09.png", 1}; break;
    case 33: tip = st == 0 ? Tip{"p26-10.png", 7} : Tip{}; break;
    default: break;
    }
    return tip;
}

} // namespace

// ---- set-up ---------------------------------------------------------------------------------------

void nodemove::hinttest() {
    isGuide = false;
    const LessonKind kind = lessonKind(leve);
    if (kind == LessonKind::none) return;

    isGuide = true;
    guideStep = guideCount = guideState = 0;
    guideSteps.clear();
    guideTip.clear();
    overlay = drawhint::create();
    addChild(overlay, hintOverlayZ);
    __vesk__::hTimer* timer = __vesk__::hTimer::getInstance();

    if (kind == LessonKind::booster) {
        propId = lessonBooster(leve);
        const nodegame board = nodemove_rules::liveBoard(game);
        std::vector<hPos> targets;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                const hPos p(x, y);
                if (!board.cell(p).back.isBack()) continue;
                const nodetype& t = board.cell(p).saga;
                const bool take = propId == 0   ? isPieceKind(t.kind) && !t.isKeysOrLock()
                                  : propId == 1 ? t.isMons()
                                  : propId == 2 ? isColourKind(t.kind)
                                  : propId == 3;
                if (take) targets.push_back(p);
            }
        guideSteps.push_back(targets);
        upPropShow();

        QZMenu* button = propUser[propId];
        const eng::Rect box = button->getBoundingBox();
        const eng::Node* parent = button->getParent();
        const eng::Vec2 a = pointIn(overlay, parent, box.origin);
        const eng::Vec2 b = pointIn(overlay, parent, {box.origin.x + box.size.width, box.origin.y + box.size.height});
        overlay->drawtwo(a, b);
        overlay->upShow();
        const eng::Vec2 centre = pointIn(this, overlay, (a + b) * 0.5f);

        char name[32];
        std::snprintf(name, sizeof name, "p6-%02d-02.png1", propId + 1);
        QZSprite* copy = QZSprite::create(name);
        copy->setPosition(centre);
        copy->setScale(1.0f);
        QZLabel* mark = QZLabel::createWithBMFont("fonts/e-32.fnt", "?");
        mark->setColor({0, 255, 20});
        mark->setPosition(65.0f, 74.0f);
        copy->addChild(mark, 2);
        addChild(copy, hintOverlayZ, hintButtonTag);

        guideHand = handSprite(0.45f);
        guideHand->setPosition(centre);
        guideHand->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(0.5f, 0.4f), eng::ScaleTo::create(0.5f, 0.45f), eng::DelayTime::create(0.5f))));
        addChild(guideHand, handZ);
        if (leve != 49) timer->auto_func(this, &nodemove::uphintsp, nodemove::hintTimerTag);
        return;
    }

    if (kind == LessonKind::moves) {
        const eng::Vec2 at = pointIn(overlay, movesPanel->getParent(), movesPanel->getPosition());
        const eng::Vec2 origin = at - eng::Vec2{70.0f, 0.0f};
        overlay->drawtwo(origin, origin + eng::Vec2{140.0f, 100.0f});
        overlay->upShow();
        guideState = 0x8000;
        timer->auto_func(this, &nodemove::uphintsp, nodemove::hintTimerTag);
        return;
    }

    guideSteps = getHintPosByLeve(leve);
    overlay->setShowPoss(guideSteps[0]);
    guideHand = handSprite(0.5f);
    guideHand->setPosition(pointIn(this, boardNode, __vesk__::ptp(guideSteps[0][0])));
    addChild(guideHand, handZ);
    guideState = 0;
    timer->auto_func(this, &nodemove::uphintsp, nodemove::hintTimerTag);
}

// ---- the guide driver -------------------------------------------------------------------------------

void nodemove::uphintsp(float) {
    if (!isGuide) return;
    moveGuideHand();
    showGuideTip();
}

// The hand of the current step: tapping the booster lesson's targets, swinging between level 6's
// colour-free piece and a neighbour, or drawing the step's chain; again whenever it is done.
void nodemove::moveGuideHand() {
    const auto centreOf = [this](const hPos& p) { return pointIn(this, boardNode, __vesk__::ptp(p)); };
    const bool booster = lessonBooster(leve) >= 0;

    if (booster) {
        // Step 1: every target pulses under a tapping hand, again every 1.75 s.
        if (guideState == 0 && guideStep == 1 && !guideSteps.empty()) {
            for (const hPos& p : guideSteps[0]) {
                if (nodenode* n = pieceAt(p))
                    n->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.1f), eng::DelayTime::create(0.3f),
                                                       eng::ScaleTo::create(0.3f, 1.0f)));
                eng::Sprite* tap = handSprite(0.4f);
                tap->setPosition(centreOf(p));
                addChild(tap, targetHandZ);
                tap->runAction(eng::Sequence::create(
                    eng::ScaleTo::create(0.2f, 0.45f), eng::ScaleTo::create(0.2f, 0.4f), eng::ScaleTo::create(0.2f, 0.45f),
                    eng::ScaleTo::create(0.2f, 0.4f), eng::ScaleTo::create(0.2f, 0.45f), eng::RemoveSelf::create()));
            }
            guideState = 1;
            runAction(eng::Sequence::create(eng::DelayTime::create(1.75f), eng::CallFunc::create([this] { guideState = 0; })));
        }
    } else if (leve == 6 && guideStep == 1) {
        // The colour-free piece and one of its neighbours, in either direction.
        if (guideState == 0 && guideHand && guideSteps.size() == 2 && guideSteps[1].size() >= 2) {
            const std::vector<hPos>& s = guideSteps[1];
            hPos a = s[0];
            hPos b = s[1 + static_cast<size_t>(__vesk__::h_rand()) % (s.size() - 1)];
            if (__vesk__::hTimer::getInstance()->getRbool()) std::swap(a, b);
            guideState = 1;
            guideHand->setVisible(true);
            guideHand->setPosition(centreOf(a));
            guideHand->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::MoveTo::create(0.3f, centreOf(b)),
                                                       eng::DelayTime::create(0.3f),
                                                       eng::CallFunc::create([this] { guideState = 0; })));
        }
    } else if (guideState == 0 && guideHand && guideStep < static_cast<int>(guideSteps.size()) &&
               !guideSteps[guideStep].empty()) {
        // The chain of the step, drawn by the hand from its first cell.
        const std::vector<hPos>& s = guideSteps[guideStep];
        guideHand->setPosition(centreOf(s[0]));
        guideState = 1;
        std::vector<eng::FiniteTimeAction*> run{eng::DelayTime::create(0.3f)};
        for (size_t i = 1; i < s.size(); ++i) run.push_back(eng::MoveTo::create(0.3f, centreOf(s[i])));
        run.push_back(eng::DelayTime::create(0.3f));
        run.push_back(eng::CallFunc::create([this] { guideState = 0; }));
        guideHand->runAction(eng::Sequence::create(run));
    }
}

// The tip for this level and step; replaced only when another one is wanted.
void nodemove::showGuideTip() {
    const auto centreOf = [this](const hPos& p) { return pointIn(this, boardNode, __vesk__::ptp(p)); };
    const Tip tip = tipFor(leve, guideStep, guideSteps);
    const std::string key = tip.name.empty() ? "" : tip.name + "@" + std::to_string(tip.row);
    if (key == guideTip && (key.empty() || getChildByTag(hintTipTag))) return;
    removeChildByTag(hintTipTag);
    guideTip = key;
    if (tip.name.empty()) return;
    QZSprite* picture = QZSprite::create(tip.name);
    picture->setPosition(centreOf(hPos{3, tip.row}));
    addChild(picture, hintTipZ, hintTipTag);
    if (!tip.children) return;

    QZSprite* call = QZSprite::create("p26-01-03.png");
    call->setPosition(pointIn(picture, this, qz_vsAt(0.5f, 0.4f)));
    call->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.1f), eng::ScaleTo::create(0.3f, 1.0f))));
    picture->addChild(call, tipChildZ);

    const eng::Node* target = nullptr;
    eng::Vec2 at;
    if (leve == 0 && !tagIcons.empty()) {
        target = tagIcons.size() >= 2 ? tagIcons[1] : tagIcons[0];
        at = __vesk__::ccp_by_ccs(target, 0.5f, -1.0f);
    } else if (leve == 5 && movesLabel) {
        target = movesLabel;
        at = __vesk__::ccp_by_ccs(target, 0.5f, -0.5f);
    }
    if (!target) return;
    QZSprite* arrow = QZSprite::create("p26-01-04.png");
    arrow->setPosition(pointIn(picture, target, at) + eng::Vec2{0.0f, -0.6f * arrow->getContentSize().height});
    arrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveBy::create(0.3f, {0.0f, -30.0f}), eng::MoveBy::create(0.3f, {0.0f, 30.0f}))));
    picture->addChild(arrow, tipChildZ);
}

// ---- touches ---------------------------------------------------------------------------------------------

nodemove::GuideTouch nodemove::guideTouchBegan(const hPos& T) {
    if (lessonBooster(leve) >= 0) {
        // A booster lesson takes every touch: after the press, a touch on a target fires.
        if (guideStep == 1 && isReady() && okpos(T) && !guideSteps.empty() && contains(guideSteps[0], T)) {
            propPos = T;
            endPropUse(true);
        }
        return GuideTouch::taken;
    }
    if (leve == 5 || (leve == 0 && guideStep >= 2)) {
        _endhint();
        return GuideTouch::ended;
    }
    return GuideTouch::gated;
}

namespace {

// The overlay shows the step, and the rest of the clear set when it reaches beyond the chain.
void showStepAndClearSet(drawhint* overlay, const std::vector<hPos>& step, const std::set<hPos>& clear, size_t chain) {
    if (!overlay || clear.size() <= chain) return;
    std::vector<hPos> show = step;
    show.insert(show.end(), clear.begin(), clear.end());
    overlay->setShowPoss(show);
}

} // namespace

bool nodemove::guideStart(const hPos& T) {
    if (guideStep >= static_cast<int>(guideSteps.size())) return false;
    const std::vector<hPos>& step = guideSteps[guideStep];
    bool allowed = false;
    if (leve == 6)
        allowed = guideStep == 0 ? contains(step, T) : guideSteps.size() >= 2 && step.size() >= 3 && contains(step, T);
    else
        allowed = !step.empty() && step.front() == T;
    if (!allowed || !pushPos(T)) return false;
    ++guideCount;
    showStepAndClearSet(overlay, step, tsPos, chain.size());
    return true;
}

bool nodemove::guideMove(const hPos& X) {
    if (guideStep >= static_cast<int>(guideSteps.size())) return false;
    const std::vector<hPos>& step = guideSteps[guideStep];
    // A chain that holds the whole step takes no further cells, not even a step back.
    if (guideCount >= static_cast<int>(step.size())) return false;
    bool allowed = false;
    if (leve == 6 && guideStep == 0) {
        allowed = contains(step, X);
    } else if (leve == 6) {
        if (!linePos.empty() && linePos.back() == step.front())
            allowed = std::find(step.begin() + 1, step.end(), X) != step.end();
        else
            allowed = X == step.front() || (!linePos.empty() && X == linePos.front());
    } else {
        const auto at = std::find(step.begin(), step.end(), X);
        allowed = at != step.end() && at - step.begin() <= guideCount;
    }
    if (!allowed || !pushPos(X)) return false;
    curPos = X;
    guideCount = static_cast<int>(chain.size());
    showStepAndClearSet(overlay, step, tsPos, chain.size());
    return true;
}

void nodemove::guideRelease() {
    const int steps = static_cast<int>(guideSteps.size());
    const int n = static_cast<int>(chain.size());
    bool match = false;
    if (guideStep < steps) {
        const int want = static_cast<int>(guideSteps[guideStep].size());
        match = leve == 6 ? (guideStep == 0 ? n >= 10 : n >= 2) : n == want;
    }
    if (!match) {
        discardChain();
        guideCount = 0;
        if (guideStep < steps && overlay) overlay->setShowPoss(guideSteps[guideStep]);
        return;
    }

    // Removed like any valid chain, but no move is spent and no turn effects follow.
    isRemove = true;
    isMoved = false;
    isIdle = false;
    ++guideStep;
    guideCount = 0;

    if (guideStep < steps) {
        if (guideHand) {
            guideHand->stopAllActions();
            guideHand->setVisible(false);
        }
        if (overlay) overlay->clearShow();
        guideState = 2;
        // The next step is shown once the board has settled.
        __vesk__::hSNode::auto_func(
            guideHand,
            [this](eng::Node* hand) {
                if (!isIdle || isRemove || isDwon || isPieceKind(newProp.type.kind)) return;
                const std::vector<hPos>& next = guideSteps[guideStep];
                // The fall may bring a piece of another colour into the step's cells (pieces slide in
                // from neighbouring columns); a step nobody can draw would hold the player for ever,
                // so the lesson ends there and the level plays on as an ordinary one.
                if (lessonBooster(leve) < 0 && leve != 6 && !guideStepChains(next)) {
                    __vesk__::hSNode::free_func(hand, handWaitTag);
                    _endhint();
                    return;
                }
                guideState = 0;
                hand->setVisible(true);
                hand->setPosition(pointIn(this, boardNode, __vesk__::ptp(next[0])));
                if (overlay) overlay->setShowPoss(next);
                __vesk__::hSNode::free_func(hand, handWaitTag);
            },
            handWaitTag);
        return;
    }
    if (leve != 6 || guideStep > 1) {
        __vesk__::hTimer::getInstance()->free_func(this, nodemove::hintTimerTag);
        if (leve != 0) {
            _endhint();
            return;
        }
        // Level 0: its last tip, then the goals are spotlit; the next touch, booster or pause ends it.
        uphintsp(0.0f);
        if (guideHand) {
            guideHand->stopAllActions();
            guideHand->setVisible(false);
        }
        guideState = 0x4000;
        runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
            if (!overlay || tagIcons.empty()) return;
            overlay->clearShow();
            const eng::Node* first = tagIcons.front();
            const eng::Node* last = tagIcons.back();
            const eng::Size ls = last->getContentSize();
            overlay->drawtwo(pointIn(overlay, first, {-20.0f, -40.0f}),
                             pointIn(overlay, last, {ls.width + 20.0f, ls.height + 20.0f}));
            overlay->upShow();
        })));
        return;
    }
    // Level 6 after its ring: the second step is found when the fall has ended.
    if (guideHand) {
        guideHand->stopAllActions();
        guideHand->setVisible(false);
    }
    if (overlay) overlay->clearShow();
    guideState = 2;
}

bool nodemove::guideStepChains(const std::vector<hPos>& step) const {
    const nodegame board = nodemove_rules::liveBoard(game);
    int colour = 0;
    for (size_t i = 0; i < step.size(); ++i) {
        const hPos& p = step[i];
        if (!nodemove_rules::isPart(board, p)) return false;
        const nodetype& t = board.cell(p).saga;
        if (i > 0 && !dwon->getNear(step[i - 1], p)) return false;
        if (t.isCFul()) continue;
        if (!isColourKind(t.kind)) return false;
        if (colour == 0) colour = t.kind;
        else if (t.kind != colour) return false;
    }
    return true;
}

bool nodemove::guideSecondStep() {
    if (leve != 6 || guideStep != 1) return false;
    if (guideSteps.size() < 2) guideSteps.resize(2);
    std::vector<hPos>& second = guideSteps[1];
    second.clear();
    const nodegame board = nodemove_rules::liveBoard(game);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const hPos p(x, y);
            if (!nodemove_rules::isPart(board, p) || !board.cell(p).saga.isCFul()) continue;
            second.push_back(p);
            for (int d = 0; d < 4; ++d) {
                const hPos q = p.getArrowId(d);
                if (nodemove_rules::isPart(board, q) && isColourKind(board.cell(q).saga.kind)) second.push_back(q);
            }
        }
    // A chain needs the colour-free piece and two cells to choose from; without them the lesson
    // ends here rather than leave the player with a board that takes no touch.
    if (second.size() < 3) {
        _endhint();
        return false;
    }
    guideState = 0;
    if (overlay) overlay->setShowPoss(second);
    return true;
}

// ---- buttons -----------------------------------------------------------------------------------------

bool nodemove::guidePropPress(int k) {
    if (lessonBooster(leve) >= 0) {
        if (k != propId || guideStep != 0) return true;
        propUse = true;
        propWait = true;
        guideStep = 1;
        removeChildByTag(hintButtonTag);
        if (guideHand) guideHand->setVisible(false);
        if (overlay) overlay->clearShow();
        if (k == 4) {
            endPropUse(true);
            // The wand changes every piece at once and waits for no target: a bubble over its
            // button says what just happened, then goes.
            if (QZSprite* note = QZSprite::create(wandNotePicture)) {
                addChild(note, lessonPropZ, wandNoteTag);
                note->runAction(eng::Sequence::create(eng::DelayTime::create(wandNoteSeconds), eng::FadeOut::create(0.3f),
                                                      __vesk__::hSNode::remover_func(note)));
            }
            return true;
        }
        if (overlay && !guideSteps.empty()) overlay->setShowPoss(guideSteps[0]);
        char name[32];
        std::snprintf(name, sizeof name, "p7-%02d-01.png1", propId + 4);
        addChild(QZSprite::create(name), lessonPropZ, hintPropTag);
        return true;
    }
    if (leve == 5 || (leve == 0 && guideStep >= 2)) _endhint();
    return true;
}

void nodemove::guidePausePress() {
    if (leve == 5 || leve == 33 || (leve == 0 && guideStep > 1)) _endhint();
}

// ---- the end ---------------------------------------------------------------------------------------------

void nodemove::_endhint() {
    isGuide = false;
    removeChildByTag(hintTipTag);
    removeChildByTag(hintPropTag);
    removeChildByTag(hintButtonTag);
    guideTip.clear();
    if (overlay) {
        overlay->clearShow();
        overlay->removeAllChildren();
        overlay->removeFromParent();
        overlay = nullptr;
    }
    if (guideHand) {
        __vesk__::hSNode::free_func(guideHand);
        guideHand->stopAllActions();
        guideHand->removeFromParent();
        guideHand = nullptr;
    }
    if (__vesk__::hTimer* timer = __vesk__::hTimer::peekInstance()) timer->free_func(this, nodemove::hintTimerTag);
}
