// nodeflow: the end of a won level — the BONUS banner, the bonus loop and its conversion passes, the
// celebration figures and fireworks, then the win screen with stars, score, best score, the masonry
// reward and the ways on.
#include "flow/nodeflow.h"

#include "board/hPermutation.h"
#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ParticleSystem.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/TextureCache.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/NumLabel.h"
#include "meta/shared/PageData.h"
#include "pieces/dwonmusic.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "play/nodeoversprite.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/AutoAction.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using __vesk__::hPos;
using __vesk__::hSNode;
namespace rules = nodemove_rules;

namespace {

// Both the picture of the win panel and the reference name that placed() and the star positions
// use.
constexpr const char* kPanel = "p2-02.png1";
constexpr const char* kFont32 = "fonts/e-32.fnt";
constexpr const char* kFont64 = "fonts/e-64.fnt";
// The highest z of the bonus time's figures and effects on the scene.
constexpr int kBonusTopZ = 67;
// The moves card's dark box is this much narrower than the card (with a little air).
constexpr float kMovesBoxInset = 48.0f;

// One-shot particles that remove themselves when finished. The result may be null, so callers test
// it before use.
QZParticle* effect(const char* file) {
    QZParticle* p = QZParticle::create(file);
    if (p) p->setAutoRemoveOnFinish(true);
    return p;
}

// A picture of the level dialog placed relative to the panel.
template <class N>
N* placed(N* node, eng::Node* panel, const char* name) {
    // Returns the node with its own type, so creation and placement fit in one expression.
    qz_gatePositionRelateTo(kPanel, panel, name, node);
    return node;
}

} // namespace

// Ends the level once; isOver turns further calls away. A loss goes to showFail. A win shows the
// banner, then create_over_call starts the loop of bonusFrame, which ends in create_over_true.
void nodeflow::game_overd(bool win) {
    if (isOver) return;
    isOver = true;
    unscheduleUpdate();
    setTouchEnabled(false);
    if (!win) {
        showFail();
        return;
    }
    hSNode::raiseLockTime(1.0f);
    // The win screen's sheets decode while the bonus time plays, seconds before the screen opens.
    eng::TextureCache::getInstance()->prefetch(winPictureFiles());
    // Without a move limit there are no left-over moves to convert, so the banner is skipped. The
    // loop still runs, to set off special pieces left on the board.
    if (moves >= flowrules::unlimitedMoves) {
        create_over_call();
        return;
    }
    bonusShown = true;
    // Two moves are added for the bonus, so a win on the very last move still has 2 to convert.
    moves += 2;
    movesLabel->setNumber(flowrules::unlimitedMoves);
    movesLabel->setString("BONUS");
    {
        // The word is wider than any count: narrowed to stay inside the card's dark box.
        const float box = movesPanel->getContentSize().width - kMovesBoxInset;
        // The measured width includes the current scale, so the factor multiplies that scale. With
        // a box of 100 and a word 125 wide, f is 0.8 and both axes shrink alike, which keeps the
        // letters' shape.
        const float wide = movesLabel->getContentSize().width * movesLabel->getScaleX();
        if (wide > box && wide > 0.0f) {
            const float f = box / wide;
            movesLabel->setScaleX(movesLabel->getScaleX() * f);
            movesLabel->setScaleY(movesLabel->getScaleY() * f);
        }
    }
    movesShown = flowrules::unlimitedMoves;
    {
        auto& ids = __vesk__::hPermutation<0, 9>::getInstance();
        ids.rerand();
        std::vector<eng::FiniteTimeAction*> tints;
        // Ten tints of 0.3 s, one for each id of the reshuffled permutation, make 3 s of colour
        // changes.
        for (int i = 0; i < 10; ++i) tints.push_back(eng::TintTo::create(0.3f, __vesk__::ccc3ById(ids[i])));
        movesLabel->runAction(eng::Sequence::create(tints));
    }

    QZSprite* banner = QZSprite::create("p9-18.png");
    banner->setPosition(qz_vsAt(0.5f, 1.1f));
    addChild(banner, 65, bonusBannerTag);
    // Normal updates are off by now, so a fall still under way is finished from the banner.
    hSNode::auto_func(banner, [this] {
        if (isDwon && dwon->doDwon()) {
            isDwon = false;
            dwonmusic::getInstance()->reset();
        }
    }, bonusGravityFunc);
    // The drop takes 0.3 s and the five blinks 0.4 s each, so the bonus loop starts after 2.3 s.
    banner->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.3f, qz_vsAt(0.5f, 0.7f)),
        eng::Repeat::create(eng::Sequence::create(eng::FadeTo::create(0.15f, 168), eng::FadeTo::create(0.15f, 255),
                                                  eng::DelayTime::create(0.1f)),
                            5),
        eng::CallFuncN::create([this](eng::Node* n) {
            // Freed before the loop starts, because bonusFrame also steps dwon and the two must
            // not drive the same fall.
            hSNode::free_func(n, bonusGravityFunc);
            create_over_call();
        }),
        hSNode::remover_func(banner)));
    // Runs beside the first sequence: celebration and first rocket at 0.15 s, then the swelling of
    // the banner.
    banner->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.15f), eng::CallFunc::create([this] {
            startCelebration();
            fireworks = 0;
            FireWorks(0.0f);
            // Runs on the scene, not the banner, and carries a tag so that FireWorks can stop it
            // after the second rocket.
            runAction(eng::RepeatForever::create(eng::Sequence::create(eng::DelayTime::create(0.6f),
                                                                       eng::CallFunc::create([this] { FireWorks(0.6f); }))))
                ->setTag(fireworksActionTag);
        }),
        eng::DelayTime::create(0.15f),
        eng::Repeat::create(eng::Sequence::create(eng::ScaleTo::create(0.15f, 1.2f), eng::DelayTime::create(0.1f),
                                                  eng::ScaleTo::create(0.15f, 1.0f)),
                            6)));
    if (QZParticle* p = QZParticle::create("parts/bonustime.plist")) {
        p->setPosition(qz_vsAt(0.5f, 1.1f));
        addChild(p, 65, bonusParticleTag);
    }
    // The handle is kept so that bonusFrame can stop the sound when the bonus ends.
    bonusSound = hSNode::_playmusic("bonustime.mp3");
}

void nodeflow::startCelebration() {
    struct Figure {
        int kind, z;
        float x, y;
    };
    for (const Figure& f : {Figure{4, 65, 0.5f, 0.11f}, Figure{1, 67, 0.5f, 0.12f}, Figure{2, 66, 0.25f, 0.08f},
                            Figure{3, 66, 0.75f, 0.08f}}) {
        nodeoversprite* n = nodeoversprite::create(f.kind);
        if (!n) continue;
        n->setPosition(qz_vsAt(f.x, f.y));
        // This figure stays in place and swells; the others hop. Its tag lets bonusFrame stop it.
        if (f.kind == nodeoversprite::carrierKind) {
            n->setAnchorPoint({0.5f, 0.3f});
            n->setScale(3.0f);
            addChild(n, f.z, pulseCharacterTag);
            std::vector<eng::FiniteTimeAction*> pulse;
            // Five rounds of four steps of 0.2 s last 4 s and end at scale 3, the size it started
            // with.
            for (int i = 0; i < 5; ++i)
                for (float s : {4.0f, 3.0f, 5.0f, 3.0f}) pulse.push_back(eng::ScaleTo::create(0.2f, s));
            n->runAction(eng::Sequence::create(pulse));
            continue;
        }
        addChild(n, f.z);
        // Hops of random heights and times, for as long as the figure lives.
        auto hopper = std::make_shared<std::function<void(eng::Node*)>>();
        *hopper = [weak = std::weak_ptr<std::function<void(eng::Node*)>>(hopper)](eng::Node* node) {
            // The function holds itself only weakly, since a strong reference would be a cycle
            // that is never freed. The strong copy goes into the queued callback, which keeps the
            // function alive until the next hop. When the node and its actions go, so does the
            // function.
            auto self = weak.lock();
            if (!self) return;
            const float h = qz_randFloat(80.0f, 123.0f);
            const float t = qz_randFloat(0.25f, 0.4f);
            // A jump with no displacement lands where it began, so the figure never drifts.
            node->runAction(eng::Sequence::create(eng::JumpBy::create(t, {0.0f, 0.0f}, h, 1),
                                                  eng::CallFuncN::create([self](eng::Node* m) { (*self)(m); })));
        };
        (*hopper)(n);
    }
}

// Sends up two rockets in all, the first towards 0.4 of the width and the second towards 0.6. The
// counter is reset in game_overd before the first call.
void nodeflow::FireWorks(float) {
    if (fireworks >= 2) {
        stopActionByTag(fireworksActionTag);
        return;
    }
    const float x = fireworks == 0 ? 0.4f : 0.6f;
    ++fireworks;
    // Stops the repeating action right after the second launch, without waiting for another tick.
    if (fireworks >= 2) stopActionByTag(fireworksActionTag);
    QZParticle* rocket = effect("parts/winpoint.plist");
    if (!rocket) return;
    rocket->setPosition(qz_vsAt(0.5f, 0.0f) - eng::Vec2{0.0f, 50.0f});
    addChild(rocket, 66);
    const eng::Vec2 top = qz_vsAt(x, 0.6f);
    // The burst uses the captured target point, not the rocket, which removes itself straight
    // afterwards.
    rocket->runAction(eng::Sequence::create(eng::MoveTo::create(1.0f, top), eng::CallFunc::create([this, top] {
        static const eng::Color3B colours[6] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0},
                                                {255, 0, 255}, {0, 255, 255}, {255, 100, 0}};
        const eng::Color3B c = colours[qz_rand() % 6];
        if (QZParticle* burst = effect("parts/winfire.plist")) {
            // Colour bytes become fractions of 1, so {255, 100, 0} gives about (1, 0.39, 0). Start
            // and end colour are equal, so a burst keeps its hue.
            const eng::Color4F f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
            burst->setStartColor(f);
            burst->setEndColor(f);
            burst->setPosition(top);
            addChild(burst, 66);
        }
    }),
                                            eng::RemoveSelf::create()));
}

void nodeflow::create_over_call() {
    // Only ever lower: a screen held to fewer particles stays so.
    const size_t now = eng::ParticleSystem::screenParticleBudget();
    // A current budget of 0 counts as no limit. With a bonus budget of 200, a screen at 0 or 500
    // goes to 200, while one at 100 is left alone. The flag keeps a second call from overwriting
    // the saved value.
    if (bonusParticleBudget && !bonusBudgetSet && (now == 0 || now > bonusParticleBudget)) {
        screenBudget = now;
        bonusBudgetSet = true;
        eng::ParticleSystem::setScreenParticleBudget(bonusParticleBudget);
    }
    hSNode::auto_func(this, [this] { bonusFrame(); }, bonusLoopFunc);
}

// Puts back the saved budget, including a saved 0. It does nothing if create_over_call never
// lowered it, and clearing the flag makes a repeated call harmless.
void nodeflow::endBonusBudget() {
    if (!bonusBudgetSet) return;
    eng::ParticleSystem::setScreenParticleBudget(screenBudget);
    bonusBudgetSet = false;
}

// Takes one step per call: go on with a fall, go on with a removal, or, when the board is at rest,
// choose what comes next. Special pieces are fired first; only when none is left are moves turned
// into new ones. When both have run out, the loop ends itself.
void nodeflow::bonusFrame() {
    // Renewed on every step, so the lock lasts through the whole bonus time, however many passes
    // it takes.
    hSNode::raiseLockTime(0.5f);
    if (isDwon) {
        if (dwon->doDwon()) {
            isDwon = false;
            dwonmusic::getInstance()->reset();
        }
    } else if (isRemove) {
        // removeFrame clears the path and the clear set, re-scans after 0.3 s and sets isDwon.
        removeFrame();
    } else {
        std::vector<hPos> fire;
        rules::ClearSet colours;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                nodenode* n = game.board[y][x].saga.node;
                if (!n || !n->isAlive) continue;
                if (n->type.isProp() || n->type.isCFul()) fire.push_back({x, y});
                // The first such piece draws a random colour and any further one adds colourFree.
                // With three of them and a draw of 2, the set receives 2, then colourFree twice.
                if (n->type.isCFul()) colours.tsColors.insert(colours.tsColors.empty() ? rnd.colour() : kinds::colourFree);
            }
        if (!fire.empty() || !colours.tsColors.empty()) {
            const nodegame board = rules::liveBoard(game);
            propUse = true;
            propId = 99;  // no in-play booster: the removal takes the targets as they are
            propTargets = fire;
            // Works out from the board and the fired cells what the removal has to clear. The
            // result replaces the whole clearSet, so the colours can only be added after it.
            clearSet = rules::resetTsPosBooster(board, fire, game.tagOpen[tags::spider] != 0, nearFn());
            for (int c : colours.tsColors) clearSet.tsColors.insert(c);
            isRemove = true;
        } else if (moves >= 1 && moves < flowrules::unlimitedMoves) {
            // Reached only when no live special piece is left. The pass sets isDwon, so the next
            // steps run the fall, and the scan after that finds the new pieces and fires them.
            create_bonustime();
        } else {
            // Bonus time is over.
            bonusOver = true;
            // The particle budget goes back before the win screen puts up its own effects.
            endBonusBudget();
            propUse = false;
            if (eng::Node* n = getChildByTag(carrierTag)) n->setVisible(false);
            if (bonusSound) hSNode::_stopmusic(bonusSound);
            if (eng::Node* b = getChildByTag(bonusBannerTag)) b->setVisible(false);
            // The sparks are not removed but starved: with a short life and hardly any emission
            // they thin out on their own.
            if (auto* p = dynamic_cast<eng::ParticleSystem*>(getChildByTag(bonusParticleTag))) {
                p->setLife(0.5f);
                p->setLifeVar(0.2f);
                p->setEmissionRate(0.1f);
            }
            banners[0]->setVisible(false);
            banners[1]->setVisible(false);
            // The loop must be freed here, or the next step would reach this branch again and
            // queue create_over_true a second time.
            hSNode::free_func(this, bonusLoopFunc);
            if (eng::Node* c = getChildByTag(pulseCharacterTag)) c->stopAllActions();
            runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] { create_over_true(); })));
        }
    }
    upScore();
}

// One pass of the bonus: picks random plain pieces, pays one move for each, makes them special and
// shows a copy flying from the moves counter to each cell.
void nodeflow::create_bonustime() {
    std::vector<nodenode*> cands;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            if (nodenode* n = game.board[y][x].saga.node; n && n->isAlive && isColourKind(n->type.kind)) cands.push_back(n);
    // Upper limit for this pass, worked out from the moves left.
    const int n = flowrules::bonusPassCount(moves);
    struct Converted {
        hPos cell;
        nodetype type;
    };
    std::vector<Converted> done;
    int picks = 0;
    // Pieces are drawn with replacement. Hitting one already converted costs a pick but no move,
    // and the limit of 98 picks ends the loop when too few plain pieces exist. With 3 candidates
    // and n at 5, at most 3 are converted and the remaining picks are spent on repeats.
    while (int(done.size()) < n && moves > 0 && picks < 98 && !cands.empty()) {
        ++picks;
        nodenode* piece = cands[size_t(rnd.below(int(cands.size())))];
        if (piece->type.isProp()) continue;
        --moves;
        // A draw below 0.33 keeps wide; the rest is split between hide and bomb by a yes-or-no
        // draw.
        uint32_t flag = pieceBits::wide;
        if (rnd.unit() >= 0.33f) flag = __vesk__::hTimer::getInstance()->getRbool() ? pieceBits::hide : pieceBits::bomb;
        // The board counts it as special at once, so that a second pick of it is lost; the picture
        // changes once the piece has grown.
        piece->type.bits |= flag;
        // The type is copied after the flag is set, so the flying copy already shows the special
        // picture while the piece on the board still wears its old one.
        done.push_back({piece->pos, nodetype(piece->type.kind, piece->type.bits)});
        // The reference in the callback keeps the piece alive until its picture has been changed.
        eng::RefPtr<nodenode> keep(piece);
        piece->runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::ScaleTo::create(0.3f, 1.2f),
                                               eng::CallFunc::create([keep] { keep->upNode(false); }),
                                               eng::ScaleTo::create(0.3f, 1.0f)));
        // The four actions above take 0.3 + 0.3 + 0.3 = 0.9 s, the change of picture taking none.
        // A longer busy time already set is kept.
        piece->busy = std::max(piece->busy, 0.9f);
    }
    bonusPasses.push_back(int(done.size()));
    if (!done.empty()) {
        auto* carrier = dynamic_cast<nodeoversprite*>(getChildByTag(carrierTag));
        // Above both the HUD and the tag panel; the flying copies go one higher still.
        const int z = 1 + std::max(hudLayer->getLocalZOrder(), tagPanel->getLocalZOrder());
        // Made in the first pass that converts something and found again by its tag in later ones.
        // It sits upside down on the moves counter, whose position is taken through world space
        // because the label has another parent.
        if (!carrier) {
            carrier = nodeoversprite::create(nodeoversprite::carrierKind);
            carrier->setRotation(180.0f);
            carrier->setPosition(convertToNodeSpace(movesLabel->getParent()->convertToWorldSpace(movesLabel->getPosition())));
            addChild(carrier, z, carrierTag);
        }
        carrier->setVisible(true);
        for (const Converted& c : done) {
            nodenode* copy = nodenode::create(c.type);
            copy->setPosition(carrier->getPosition() - eng::Vec2{0.0f, 30.0f});
            copy->setScale(0.0f);
            copy->setOpacity(0);
            addChild(copy, z + 1);
            // The cell is turned into scene coordinates, as the copy is a child of the scene and
            // not of the board.
            const eng::Vec2 cell = convertToNodeSpace(boardNode->convertToWorldSpace(__vesk__::ptp(c.cell)));
            const float drop = 1.6f * copy->getContentSize().height;
            const eng::Vec2 low = copy->getPosition() - eng::Vec2{0.0f, drop};
            // The copy appears in 0.15 s, drops in 0.15 s and flies for 0.45 s, arriving at 0.75
            // s. The board piece changes its picture at 0.6 s, so it is already special when the
            // copy lands. The trail starts at the low point and flies the same 0.45 s beside it.
            copy->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::ScaleTo::create(0.15f, 1.2f), eng::FadeIn::create(0.15f)),
                eng::MoveBy::create(0.15f, {0.0f, -drop}), eng::CallFunc::create([this, low, cell] {
                    if (QZParticle* p = effect("parts/prop_move_action.plist")) {
                        p->setDuration(0.6f);
                        p->setPosition(low);
                        addChild(p, dialogZ - 2);
                        p->runAction(eng::MoveTo::create(0.45f, cell));
                    }
                }),
                eng::MoveTo::create(0.45f, cell), eng::RemoveSelf::create()));
        }
    }
    // A pass with fewer than five conversions is the last. Clearing the moves also ends the case
    // where moves remain but no plain piece does, which would otherwise bring bonusFrame back here
    // again and again.
    if (done.size() < 5) moves = 0;
    // Sends bonusFrame through the fall before it scans for the new pieces.
    isDwon = true;
}

// ---- the win screen ----------------------------------------------------------------------------

void nodeflow::create_over_true() {
    // The win is recorded and its screen built only once.
    if (won) return;
    const nodecont* cont = nodecont::getInstance();
    winScore = cont->score;
    // The limit of 3 matters below, where the count picks star pictures and sounds by number.
    winStars = std::clamp(cont->stars, 0, 3);
    const int target = cont->starScore[0];
    PageData* d = PageData::getInstance();
    // Everything the win stores, in one step, then one save request.
    winResult = flowrules::recordWin(*d, leve, winScore, winStars, target);
    if (winResult.unlocked) LevelFlow::isudlock = true;
    won = true;

    // What the bonus time put over the scene (the hopping figures, its sparks, the fireworks) goes
    // behind the win screen's dimmer, in its own order: in front of it, the figures hopped across
    // the panel's lower edge.
    const std::vector<eng::Node*> above(getChildren().begin(), getChildren().end());
    // Every z in the range moves down by the same amount, so the order among them stays. The top
    // value 67 lands on dimmerZ - 1, and 66 and 65 on the two places below it.
    for (eng::Node* c : above)
        if (const int z = c->getLocalZOrder(); z > dimmerZ && z <= kBonusTopZ) reorderChild(c, z - (kBonusTopZ - dimmerZ + 1));

    overLayer = openDialog(overDim, false);
    overLayer->setPosition(0.0f, slide);
    // The panel is in place after 0.55 s, just before the first star starts at 0.6 s.
    overLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.25f), eng::MoveTo::create(0.3f, {0.0f, 0.0f})));
    QZSprite* panel = QZSprite::create(kPanel);
    overLayer->addChild(panel, -5);

    closeButton = placed(QZMenu::createWithImage("p2-01.png1"), panel, "p2-01.png1");
    __vesk__::menu_action(closeButton, 6);
    closeButton->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) leaveToMap();
    });
    overLayer->addChild(closeButton, 2);

    char text[32];
    // Levels count from 0 inside and from 1 on the screen.
    std::snprintf(text, sizeof text, "%d", leve + 1);
    QZLabel* number = QZLabel::createWithBMFont(kFont64, text);
    number->setAnchorPoint({0.0f, 0.5f});
    number->setPosition(__vesk__::ccp_by_ccs(panel, 0.5f, 0.9f));
    // The literal is split before "fnt" because a hex escape takes in every hex digit that
    // follows, and the f would become part of it. The other keys below are split for the same
    // reason.
    number->modifyByINI("Win\xB5\xC8\xBC\xB6" "fnt");  // Win等级fnt
    panel->addChild(number, 1);

    QZSprite* bar = placed(QZSprite::create("p2-03.png1"), panel, "p2-03.png1");
    overLayer->addChild(bar, 5);
    starFills.clear();
    for (int i = 1; i <= winStars; ++i) {
        char name[32];
        // Star 1 uses picture p2-04 and star 3 uses p2-06.
        std::snprintf(name, sizeof name, "p2-%02d.png1", i + 3);
        QZSprite* star = QZSprite::create(name);
        eng::ProgressTimer* fill = eng::ProgressTimer::create(star);
        fill->setType(eng::ProgressTimer::Type::BAR);
        // With the midpoint at the bottom and change only along y, the star fills from the bottom
        // up at full width.
        fill->setMidpoint({0.5f, 0.0f});
        fill->setBarChangeRate({0.0f, 1.0f});
        fill->setPercentage(0.0f);
        fill->setPosition(qz_gatePositionRelateTo(kPanel, panel, name));
        overLayer->addChild(fill, 5 + i);
        starFills.push_back(fill);
        char sound[32];
        std::snprintf(sound, sizeof sound, "star%d.mp3", i);
        const std::string soundName = sound;
        // The stars start at 0.6, 1.4 and 2.2 s and fill for 0.6 s, so each is full 0.2 s before
        // the next begins. The name of the sound is captured as a string because the text buffer
        // ends with the loop pass.
        fill->runAction(eng::Sequence::create(
            eng::DelayTime::create(i * 0.8f - 0.2f), eng::ProgressTo::create(0.6f, 100.0f),
            eng::CallFuncN::create([soundName](eng::Node* n) {
                if (QZParticle* p = effect("parts/g_start.plist")) {
                    p->setPosition(n->getPosition());
                    n->getParent()->addChild(p, n->getLocalZOrder() + 1);
                }
                hSNode::_playmusic(soundName);
                // The star's parent is the whole dialog, so everything on it shakes. The last step
                // returns to exactly 1.0, and the shakes of several stars do not add up.
                n->getParent()->runAction(eng::Sequence::create(
                    eng::ScaleTo::create(0.05f, 0.95f), eng::ScaleTo::create(0.05f, 1.05f), eng::ScaleTo::create(0.05f, 0.95f),
                    eng::ScaleTo::create(0.05f, 1.05f), eng::ScaleTo::create(0.02f, 1.0f)));
            })));
    }

    // An open key tag wins over an open ice tag; with neither, the plain plate is used.
    const char* plateName = game.tagOpen[tags::key] ? "p16-03.png1" : game.tagOpen[tags::ice] ? "p16-02.png1" : "p16-01.png1";
    QZSprite* plate = placed(QZSprite::create(plateName), panel, plateName);
    overLayer->addChild(plate, 1);
    auto plateLabel = [plate](int value, eng::Color3B colour, const char* key) {
        QZLabel* l = QZLabel::createWithBMFont(kFont32, std::to_string(value));
        l->setColor(colour);
        l->setAnchorPoint({0.0f, 0.5f});
        l->setPosition(__vesk__::ccp_by_ccs(plate, 0.5f, 0.0f));
        l->modifyByINI(key);
        plate->addChild(l, 2);
        return l;
    };
    resultPlate = plate;
    bestText = plateLabel(winResult.bestScore, {255, 0, 0}, "Win\xD7\xEE\xBC\xD1\xB7\xD6\xCA\xFD" "fnt");  // Win最佳分数fnt
    scoreText = plateLabel(winScore, {255, 255, 0}, "Win\xB7\xD6\xCA\xFD" "fnt");                         // Win分数fnt

    QZSprite* gem = placed(QZSprite::create("p16-13.png1"), panel, "p16-13.png1");
    overLayer->addChild(gem, 1);
    __makecallaction(gem, 0x824, 0.9f);
    QZLabel* reward = QZLabel::createWithBMFont(kFont32, std::to_string(winResult.reward));
    reward->setColor({0, 255, 0});
    // Starts beside the gem's right edge (centred there, its first digit covered the gem's tip).
    reward->setAnchorPoint({0.0f, 0.5f});
    reward->setPosition(__vesk__::ccp_by_ccs(gem, 1.0f, 0.5f));
    reward->modifyByINI("Win\xD7\xEA\xCA\xAF" "fnt");  // Win钻石fnt
    gem->addChild(reward, 1);
    rewardGem = gem;
    rewardText = reward;
    __makecallaction(reward, 1, 1.2f);

    // Takes a member function and wraps it in the tests for leaving and the lock. The share and
    // more-games buttons are wired directly instead, since winShare makes those tests itself.
    auto button = [&](const char* name, auto press) {
        QZMenu* b = placed(QZMenu::createWithImage(name), panel, name);
        b->setMenuCallback([this, press](eng::Ref*) {
            if (!leaving && hSNode::lock(true)) (this->*press)();
        });
        overLayer->addChild(b, 10);
        return b;
    };
    replayButton = button("p16-04.png1", &nodeflow::winReplay);
    nextButton = button("p16-05.png1", &nodeflow::winNext);
    shareButton = placed(QZMenu::createWithImage("p16-06.png1"), panel, "p16-06.png1");
    shareButton->setMenuCallback([this](eng::Ref*) { winShare(false); });
    overLayer->addChild(shareButton, 10);
    moreButton = placed(QZMenu::createWithImage("p16-07.png1"), panel, "p16-07.png1");
    moreButton->setMenuCallback([this](eng::Ref*) { winShare(true); });
    overLayer->addChild(moreButton, 10);

    hSNode::_playmusic("overgood.wav");
    // Has to come after nextButton is made, because it replaces that button's callback and look.
    if (leve >= flowrules::lastLevel) lastLevelNotice();
    d->save();
    // The third star has filled and bounced.
    LevelFlow::reportSettled(overLayer, 3.5f, "win");
}

void nodeflow::winReplay() {
    LevelFlow::mapsleve = leve;
    LevelFlow::isreplay = true;
    leaveToMap();
}

// Called from the next button and from the notice. On the last level there is nowhere to go on to,
// so both only send the notice away.
void nodeflow::winNext() {
    if (leve >= flowrules::lastLevel) {
        // The notice jumps off; both stay disabled.
        if (noticeButton) {
            // Ends the endless pulsing begun in lastLevelNotice, so that only the jump moves the
            // notice. It leaves past the right edge.
            noticeButton->stopAllActions();
            noticeButton->setEnabled(false);
            noticeButton->runAction(eng::JumpTo::create(1.0f, qz_vsAt(1.5f, 0.5f), 120.0f, 3));
        }
        nextButton->setEnabled(false);
        return;
    }
    LevelFlow::mapsleve = leve + 1;
    LevelFlow::istonext = true;
    leaveToMap();
}

// The reward is paid and saved before the share or more-games call takes over.
void nodeflow::winShare(bool moreGames) {
    if (leaving || !hSNode::lock(true)) return;
    hSNode::playMenuEffect();
    PageData::getInstance()->payReward(moreGames ? PageDataBlob::rewardWinMore : PageDataBlob::rewardWinShare);
    PageData::getInstance()->save();
    if (moreGames)
        LevelFlow::showMoreApps();
    else
        LevelFlow::shareScreen();
}

void nodeflow::lastLevelNotice() {
    nextButton->setMenuCallback([this](eng::Ref*) {
        if (!leaving && hSNode::lock(true)) winNext();
    });
    // The next button stays disabled until the notice has landed, 2.5 s from here: 1.5 s of
    // waiting and a jump of 1 s. From then on either button reaches winNext.
    nextButton->setEnabled(false);
    nextButton->setEffectEnable(false);
    nextButton->setColor({96, 96, 96});
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::TintTo::create(0.7f, 225, 225, 225), eng::TintTo::create(0.3f, 96, 96, 96))));
    noticeButton = QZMenu::createWithImage("p28-12.png1");
    noticeButton->setAnchorPoint({0.5f, 0.0f});
    noticeButton->setEffectEnable(false);
    // Starts half a screen beyond the left edge, jumps to the middle, and winNext later sends it
    // out on the right.
    noticeButton->setPosition(qz_vsAt(-0.5f, 0.5f));
    addChild(noticeButton, dialogZ + 1);
    noticeButton->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(false)) winNext();
    });
    hSNode::raiseLockTime(2.0f);
    noticeButton->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.5f), eng::JumpTo::create(1.0f, qz_vsAt(0.5f, 0.5f), 120.0f, 3), eng::CallFunc::create([this] {
            nextButton->setEnabled(true);
            // The fade takes 0.8 s and the scaling 1 s. A spawn lasts as long as its longest part,
            // so the pulse repeats every second.
            noticeButton->runAction(eng::RepeatForever::create(eng::Spawn::create(
                eng::Sequence::create(eng::FadeTo::create(0.5f, 196), eng::FadeTo::create(0.3f, 255)),
                eng::Sequence::create(eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f)))));
        })));
}
