// nodemove: the single-finger touch callbacks and the chain on screen — the selected copies, the line,
// the stop sign for a second finger and the wobble of a piece touched while the board is busy.
#include "play/nodemove.h"
#include "play/nodemove_show.h"

#include "board/ptp.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Touch.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "pieces/nodetone.h"
#include "pieces/nodettwo.h"
#include "play/TouchZones.h"
#include "play/nodeline.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"

namespace {

using __vesk__::hPos;
using __vesk__::okpos;

using nodemove_show::showType;

} // namespace

nodemove_rules::NearFn nodemove::nearFn() {
    return [this](const hPos& a, const hPos& from) { return dwon && dwon->getNear(a, from) != nullptr; };
}

// ---- touch callbacks ------------------------------------------------------------------------------

bool nodemove::onTouchBegan(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 P = boardNode->convertTouchToNodeSpace(touch);
    const hPos T = __vesk__::ptp(P);

    // 1. A second finger: the stop sign where it touched the board, nothing else.
    if (isTouch) {
        if (okpos(T) && game.cell(T).back.isBack()) {
            const int tag = touch->getId() + stopSignTagBase;
            eng::Node* stop = boardNode->getChildByTag(tag);
            if (!stop) {
                stop = QZSprite::create("stop.png");
                boardNode->addChild(stop, 25, tag);
            }
            stop->setPosition(P);
            stop->setOpacity(255);
            stop->stopAllActions();
            stop->runAction(eng::FadeOut::create(0.3f));
        }
        return true;
    }

    // 2. A lesson may take the touch for itself, or end here.
    if (isGuide && guideTouchBegan(T) == GuideTouch::taken) return false;

    // 3. A busy board: the touched piece wobbles.
    if (!isReady()) {
        if (nodenode* piece = pieceAt(T)) {
            piece->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 0.9f), eng::ScaleTo::create(0.1f, 1.0f),
                                                   eng::ScaleTo::create(0.1f, 0.8f), eng::ScaleTo::create(0.1f, 1.0f)));
        }
        return false;
    }

    // 4. A booster waiting for its target takes the touch; otherwise it may start a chain.
    touchPos = P;
    curPos = T;
    if (!okpos(T)) {
        if (propUse && propWait) endPropUse(false);
    } else if (propUse && propWait) {
        propTestAndUse(T);
    } else {
        isLink = isGuide ? guideStart(T) : pushPos(T);
    }

    // 5. Only a started chain claims the finger.
    if (isLink) {
        touchId = touch->getId();
        isTouch = true;
        return true;
    }
    isTouch = false;
    return false;
}

void nodemove::onTouchMoved(eng::Touch* touch, eng::Event*) {
    if (!isTouch || touch->getId() != touchId) return;
    if (!isStart || isPause || isOver || !isLink) return;
    const eng::Vec2 P = boardNode->convertTouchToNodeSpace(touch);
    touchPos = P;
    const nodegame board = nodemove_rules::liveBoard(game);
    if (isGuide)
        nodemove_rules::moveByTouch(
            P, curPos, board, [this] { return lineType; }, [this](const hPos& x) { return guideMove(x); }, 1);
    else
        nodemove_rules::moveByTouch(
            P, curPos, board, [this] { return lineType; }, [this](const hPos& x) { return pushPos(x); }, 2);
}

void nodemove::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (!isTouch || touch->getId() != touchId) return;
    isTouch = false;
    if (isStart && !isPause && !isOver && isLink && isGuide) {
        guideRelease();
    } else if (isStart && !isPause && !isOver && isLink) {
        if (chain.isValid()) {
            moves = nodemove_rules::movesAfterRelease(moves);
            isRemove = true;
            isMoved = true;
            isIdle = false;
        } else {
            discardChain();
        }
    } else if (isLink) {
        // A dialog opened or the level ended under the finger (the out-of-moves offer comes as the
        // board settles): the chain is dropped, or its first cell would hold every later chain.
        discardChain();
    }
    isLink = false;
}

void nodemove::onTouchCancelled(eng::Touch* touch, eng::Event*) {
    // A cancelled finger (the system took the touch) never spends a move: the chain is discarded
    // as a release that is too short would be.
    if (!isTouch || touch->getId() != touchId) return;
    isTouch = false;
    if (isLink) discardChain();
    isLink = false;
}

void nodemove::discardChain() {
    for (nodenode* b : lineNodes)
        if (b) b->setVisible(true);
    for (nodenode* s : lineShows) s->setVisible(false);
    lineNodes.clear();
    lineShows.clear();
    chain.clear();
    nodeline::getInstance()->clearPart();
    tsPos.clear();
    toneNode->setVisible(false);
    ttwoNode->setVisible(false);
    for (auto& row : tsMark)
        for (int& m : row) m = 0;
    resetTsPos();
}

// ---- the chain ------------------------------------------------------------------------------------------

bool nodemove::pushPos(const hPos& X) {
    if (!okpos(X)) return false;
    const nodegame board = nodemove_rules::liveBoard(game);
    const nodemove_rules::ChainModel::Step step = chain.pushPos(X, board, nearFn(), rnd);
    if (!step) return false;
    __vesk__::hSNode::_playmusic("move.wav");
    if (step.change == nodemove_rules::ChainModel::Change::added)
        showPushed(X, step.merged);
    else
        showPopped(step.restored);
    resetTsPos();
    upVnode(false);
    return true;
}

nodenode* nodemove::pushShow(const hPos& X) {
    const nodegame board = nodemove_rules::liveBoard(game);
    const bool merged = chain.pushShow(X, board, rnd);
    return showPushed(X, merged);
}

nodenode* nodemove::showPushed(const hPos& X, bool merged) {
    nodenode* B = pieceAt(X);
    nodenode* S = showNodes[X.y][X.x];
    if (B) B->setVisible(false);
    S->setOpen(false);
    S->setVisible(true);
    showType(S, chain.lineCopy.back());
    nodeline* line = nodeline::getInstance();
    if (chain.size() == 1) {
        line->clearPart();
        line->addEpos(X);
    } else {
        if (merged) {
            nodenode* prev = lineShows.back();
            showType(prev, chain.lineCopy[chain.size() - 2]);
            prev->setOpen(true);
        }
        line->addEpos(X);
    }
    S->setOpen(true);
    lineNodes.push_back(B);
    lineShows.push_back(S);
    return S;
}

void nodemove::popShow() {
    if (chain.empty()) return;
    const bool restored = chain.popShow();
    showPopped(restored);
}

void nodemove::showPopped(bool restored) {
    if (lineShows.empty()) return;
    lineShows.back()->setVisible(false);
    if (lineNodes.back()) lineNodes.back()->setVisible(true);
    lineShows.pop_back();
    lineNodes.pop_back();
    if (restored && !lineShows.empty()) {
        showType(lineShows.back(), chain.lineCopy.back());
        lineShows.back()->setOpen(true);
    }
    nodeline::getInstance()->subEpos();
}
