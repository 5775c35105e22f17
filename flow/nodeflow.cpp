// nodeflow: creation, the dialogs' common parts, the way back to the map, the pre-level boosters
// and the purchases during play.
#include "flow/nodeflow.h"

#include "board/nodetype.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ParticleSystem.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/NumLabel.h"
#include "meta/shared/PageData.h"
#include "meta/shared/PageFx.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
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
#include <initializer_list>

using __vesk__::hSNode;

namespace {

// Units a price keeps clear of its button's right end.
constexpr float kPriceMargin = 18.0f;
// Units between a dialog's panel and a floating text below it.
constexpr float kPanelGap = 12.0f;

} // namespace

// Builds the play scene with the level flow and runs its dialogs, the show of the pre-level
// boosters and the purchases during play. nodeflow::create() gets its scene from makeFlowScene(),
// which runs the level start hook before construction. upFirst() is a timer-driven state machine
// that applies the chosen boosters one after another and then lets play begin. prop_call_addr()
// sells moves or props, and its state flags keep a second purchase from opening over the first.
// The flowdrive functions take a running level to its result from code.
void __makecallaction(eng::Node* node, unsigned flags, float delay) { PageFx::entry(node, flags, delay); }

nodemove* makeFlowScene();
// Returns a scene that is neither autoreleased nor initialised; the caller does both, as
// nodeflow::create() shows. LevelFlow.cpp repeats this declaration by hand, so the signature must
// change in both places.
nodemove* makeFlowScene() {
    struct Maker : nodeflow {
        static nodemove* make() { return new Maker(); }
    };
    LevelFlow::levelStarting();
    return Maker::make();
}

nodeflow* nodeflow::create() {
    // The cast holds because makeFlowScene() returns a Maker, which derives from nodeflow.
    auto* layer = static_cast<nodeflow*>(makeFlowScene());
    // From here the autorelease pool owns the scene, so whoever calls create() must retain it or
    // add it to a parent to keep it.
    layer->autorelease();
    layer->init();
    return layer;
}

// Leaving during the bonus loop (the window closed, a test's end) gives the screen its budget back.
nodeflow::~nodeflow() { endBonusBudget(); }

// ---- the end screens' sheets ----------------------------------------------------------------------

namespace {

// Each name stands for the sheet that holds it, or for itself when no sheet does.
std::vector<std::string> sheetFiles(std::initializer_list<const char*> names) {
    std::vector<std::string> files;
    for (const char* name : names) {
        std::string file = qz_gateGetFileForPng1(name);
        // Several pictures can share a sheet; each file is listed once, in the order of first
        // appearance.
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
    }
    return files;
}

} // namespace

std::vector<std::string> nodeflow::winPictureFiles() { return sheetFiles({"fonts/e-64.png", "p2-02.png", "p16-01.png", "p16-13.png"}); }

std::vector<std::string> nodeflow::offerPictureFiles() { return sheetFiles({"p17-03.png", "fonts/e-128.png"}); }

std::vector<std::string> nodeflow::failPictureFiles() { return sheetFiles({"p2-02.png", "p16-08.png", "fonts/e-64.png"}); }

// ---- dialogs ---------------------------------------------------------------------------------

eng::Node* nodeflow::openDialog(EmptyMenu*& dim, bool slideIn) {
    // Dimmer and layer are both children of the scene, not of each other: the dimmer stays still
    // while the layer slides, and closing has to remove both.
    dim = EmptyMenu::create({0, 0, 0, 196});
    dim->setAnchorPoint({0.0f, 0.0f});
    addChild(dim, dimmerZ);
    eng::Node* layer = eng::Node::create();
    layer->setContentSize(getContentSize());
    addChild(layer, dialogZ);
    if (slideIn) {
        layer->setPosition(0.0f, slide);
        layer->runAction(eng::MoveTo::create(0.3f, eng::Vec2(0.0f, 0.0f)));
    }
    return layer;
}

// The pointers are taken by reference and cleared, so a second call with the same members does
// nothing.
void nodeflow::closeDialog(eng::Node*& layer, EmptyMenu*& dim) {
    if (layer) layer->removeFromParentAndCleanup(true);
    if (dim) dim->removeFromParentAndCleanup(true);
    layer = nullptr;
    dim = nullptr;
}

void nodeflow::leaveToMap() {
    if (leaving) return;
    // Set before the scene change, so that a second press cannot start another one.
    leaving = true;
    LevelFlow::goToMap();
}

// ---- the pre-level boosters ---------------------------------------------------------------------

void nodeflow::upFirst(float dt) {
    // The low four bits of firstState count how often the current booster has been applied; this
    // bit marks the pause after an application, while firstTime adds up the frame times.
    constexpr uint32_t waiting = 0x100;
    if (firstState & waiting) {
        firstTime += dt;
        if (firstTime < 1.5f) return;
    }
    int c = -1;
    // The lowest chosen slot goes first, and it stays current until its entry in next_prop is
    // cleared at the end of this method.
    for (int k : {0, 1, 2})
        if (next_prop[k]) {
            c = k;
            break;
        }
    if (c < 0) {
        // Every chosen booster has landed: the display goes and play begins.
        __vesk__::hTimer::getInstance()->free_func(this, 0);
        banners[1]->runAction(eng::Sequence::create(eng::FadeOut::create(0.4f), eng::Hide::create()));
        // game_begin() hangs on one of the two fades only, so it runs once, after 0.4 s.
        banners[0]->runAction(eng::Sequence::create(eng::FadeOut::create(0.4f), eng::Hide::create(),
                                                    eng::CallFunc::create([this] { game_begin(); })));
        return;
    }
    const uint32_t count = firstState & 0xFu;
    if (count < 3 && !(firstState & waiting)) {
        hSNode::_playmusic("prop_first.mp3");
        // The stock pays once per booster, on its first application.
        if (firstState == 0 && PageData::getInstance()->preProps[c] > 0) --PageData::getInstance()->preProps[c];
        // Each branch fills in the flying picture, its goal in boardNode's space and what happens
        // on arrival; the flight below is shared. Without a picture there is no flight and `land`
        // is never called.
        eng::Node* visual = nullptr;
        eng::Vec2 target;
        std::function<void()> land;
        if (c == 1) {
            QZLabel* plus = QZLabel::createWithBMFont("fonts/e-64.fnt", "+5");
            plus->setColor({0, 255, 0});
            visual = plus;
            target = boardNode->convertToNodeSpace(movesPanel->convertToWorldSpace(
                {movesPanel->getContentSize().width / 2, 50.0f}));
            // Runs when the "+5" arrives, so the counter changes at that moment. Setting addMoves
            // to 5 also raises the factor in flowrules::movesPrice() from 0.90 to 0.95.
            land = [this] {
                moves += 5;
                addMoves = 5;
                movesShown = moves;
                movesLabel->setNumber(moves);
                movesLabel->setColor({0, 255, 0});
            };
        } else {
            std::vector<nodenode*> pieces;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 7; ++x)
                    if (nodenode* n = game.board[y][x].saga.node) pieces.push_back(n);
            nodenode* chosen = nullptr;
            // At most 80 random draws are made, so a board with few plain pieces cannot hang the
            // loop. If none is found `chosen` stays null, and the application still counts.
            for (int i = 0; i < 80 && !pieces.empty(); ++i) {
                nodenode* n = pieces[size_t(rnd.below(int(pieces.size())))];
                const nodetype& t = n->type;
                // Only plain colour pieces qualify, so a booster does not land on a piece that is
                // already special or carries a key or lock.
                if (isColourKind(t.kind) && !t.isCFul() && !t.isProp() && !t.isKeysOrLock()) {
                    chosen = n;
                    break;
                }
            }
            if (chosen) {
                // Slot 2 makes a bomb; slot 0 picks one of two other flags at random.
                uint32_t flag = pieceBits::bomb;
                if (c == 0) flag = __vesk__::hTimer::getInstance()->getRbool() ? pieceBits::hide : pieceBits::wide;
                // The type changes now, and the copy is built from the changed bits; the piece
                // itself gets its upNode() call only when the copy lands.
                chosen->type.bits |= flag;
                nodenode* copy = nodenode::create(chosen->type.kind, int(chosen->type.bits));
                visual = copy;
                target = __vesk__::ptp(chosen->pos);
                // The callback runs long after this method has returned, so it holds a reference
                // that keeps the piece alive until then.
                eng::RefPtr<nodenode> keep(chosen);
                land = [keep] { keep->upNode(true); };
            }
        }
        // Adds one to the count and sets the waiting bit in a single sum. That works only because
        // the bit is known to be clear here. It happens without a picture too, so the sequence
        // always moves on.
        firstState += 0x101;
        firstTime = 0.0f;
        if (visual) {
            eng::Sprite* panel = banners[1];
            eng::Sprite* banner = banners[0];
            // The panel is reused for every application; actions left from the previous one would
            // otherwise fight with the new fade.
            panel->stopAllActions();
            panel->setScale(0.0f);
            panel->setOpacity(0);
            panel->runAction(eng::Spawn::create(
                eng::ScaleTo::create(0.3f, 1.0f),
                eng::Sequence::create(eng::FadeIn::create(0.3f), eng::DelayTime::create(0.3f), eng::FadeOut::create(0.3f))));
            panel->setVisible(true);
            banner->setOpacity(255);
            banner->setVisible(true);
            const eng::Vec2 start = banner->getPosition() + eng::Vec2{0.0f, banner->getContentSize().height + 30.0f};
            visual->setPosition(start);
            visual->setOpacity(0);
            visual->setScale(0.0f);
            boardNode->addChild(visual, panel->getLocalZOrder() + 1);
            // This action runs alongside the sequence below: the picture grows and fades in while
            // it is already rising.
            visual->runAction(eng::Spawn::create(eng::ScaleTo::create(0.3f, 1.0f), eng::FadeIn::create(0.45f)));
            const float rise = 0.6f * visual->getContentSize().height;
            const eng::Vec2 up = start + eng::Vec2{0.0f, rise};
            // Flight time grows with distance: 600 units take 0.6 s, and even the shortest flight
            // takes 0.3 s.
            const float d = (target - up).length() / 1000.0f * 0.5f + 0.3f;
            visual->runAction(eng::Sequence::create(
                eng::MoveBy::create(0.3f, {0.0f, rise}), eng::DelayTime::create(0.3f), eng::CallFunc::create([this, up, target, d] {
                    // If the particle file cannot be loaded, the booster flies without a trail.
                    if (QZParticle* p = QZParticle::create("parts/prop_move_action.plist")) {
                        p->setAutoRemoveOnFinish(true);
                        // A finite duration lets the effect finish and remove itself; it emits for
                        // 0.2 s longer than the flight.
                        p->setDuration(d + 0.2f);
                        p->setPosition(up);
                        boardNode->addChild(p, banners[1]->getLocalZOrder() + 1);
                        p->runAction(eng::MoveTo::create(d, target));
                    }
                }),
                eng::MoveTo::create(d, target), eng::CallFunc::create([land] {
                    if (land) land();
                }),
                eng::RemoveSelf::create()));
        }
        return;
    }
    if (firstState & waiting) {
        firstTime += dt;
        if (firstTime > 1.0f) firstState &= ~waiting;
    }
    // Slot 1 is finished after one application, the other two after two. For slot 0 firstState
    // runs 0, 0x101, 1, 0x102, 2 and back to 0.
    const uint32_t applied = firstState & 0xFu;
    if ((c == 1 && applied >= 1) || (c != 1 && applied >= 2)) {
        // Clearing the slot lets the next tick choose the following booster, and a zero state
        // makes that one pay from the stock.
        next_prop[c] = 0;
        firstState = 0;
    }
}

// ---- purchases during play ------------------------------------------------------------------------

void nodeflow::flyFive(const eng::Vec2& from) {
    QZLabel* plus = QZLabel::createWithBMFont("fonts/e-128.fnt", "+5");
    plus->setColor({0, 255, 0});
    plus->setPosition(from);
    addChild(plus, dialogZ + 1);
    // The label lives under another parent, so its position goes through world space into the
    // scene's own, where the "+5" moves.
    const eng::Vec2 to = convertToNodeSpace(movesLabel->getParent()->convertToWorldSpace(movesLabel->getPosition()));
    plus->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::MoveTo::create(0.3f, to),
                                          eng::ScaleTo::create(0.2f, 0.375f), eng::CallFunc::create([this] {
                                              // The moves are credited on arrival, 0.7 s after the
                                              // purchase was paid. The "+5" is a child of the
                                              // scene, not of the dialog, so closing the dialog
                                              // does not cancel it. The larger addMoves makes the
                                              // next five moves dearer.
                                              moves += 5;
                                              addMoves += 5;
                                              movesBought = true;
                                          }),
                                          eng::RemoveSelf::create()));
}

void nodeflow::keepBelowPanel(eng::Node* text, const eng::Node* panel) {
    if (!text || !panel || !text->getParent()) return;
    const eng::Size ps = panel->getContentSize();
    const float panelBottom = text->getParent()->convertToNodeSpace(panel->convertToWorldSpace({ps.width / 2, 0.0f})).y;
    // The distance from the text's anchor up to its top edge: a height of 40 at scale 1 with a
    // centred anchor gives 20.
    const float halfHeight = text->getContentSize().height * text->getScaleY() * (1.0f - text->getAnchorPoint().y);
    // With the panel's bottom at 300 the text goes no higher than 300 - 12 - 20 = 268. Taking the
    // smaller value means the text is only ever moved down.
    text->setPositionY(std::min(text->getPositionY(), panelBottom - kPanelGap - halfHeight));
}

// 16 is the kind that stands for moves; props use 0 to 4.
void nodeflow::move_call_addr() { prop_call_addr(16); }

void nodeflow::prop_call_addr(int kind) {
    if (isGuide) {
        // The lessons decide what a buy button does on their levels.
        nodemove::prop_call_addr(kind);
        return;
    }
    // While a prop is in use, a press on any buy button cancels that use instead of starting
    // another purchase.
    if (propUse) {
        endPropAdd(false);
        endPropUse(false);
        hSNode::raiseLockTime(0.1f);
        return;
    }
    if (!hSNode::lock(true)) return;
    // Purchases open only in a started, idle level. isPause also covers the moves dialog itself,
    // which sets it below.
    if (!isStart || !isIdle || isPause || isOver || isLink) return;
    PageData* d = PageData::getInstance();
    const char* font32 = "fonts/e-32.fnt";
    if (kind == 16) {
        // Values above 187 mean a level without a move limit, so there is nothing to sell. From 94
        // to 187 the player is told why the dialog does not open.
        if (moves > 187) return;
        if (moves >= 94) {
            eng::Node* parent = movesLabel->getParent();
            // The middle of the label whatever its anchor: with the anchor at the bottom and a
            // height of 40, the text starts 20 units higher.
            const eng::Vec2 at = movesLabel->getPosition() +
                                 eng::Vec2{0.0f, (0.5f - movesLabel->getAnchorPoint().y) * movesLabel->getContentSize().height *
                                                     movesLabel->getScaleY()};
            PageFx::floatText(parent, tooManyMovesTag, "Too many moves!", at.x, at.y);
            return;
        }
        isPause = true;
        buyLayer = openDialog(buyDim, true);
        QZSprite* panel = QZSprite::create("p8-04.png1");
        buyLayer->addChild(panel, -1);
        auto close = [this] {
            hSNode::raiseLockTime(0.5f);
            isPause = false;
            // The members are cleared before the slide-out begins and the old nodes live on in
            // local copies. A dialog opened in the meantime gets its own nodes, and the callback
            // removes only the old ones.
            eng::Node* layer = buyLayer;
            EmptyMenu* dim = buyDim;
            buyLayer = nullptr;
            buyDim = nullptr;
            layer->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, {0.0f, slide}), eng::CallFunc::create([layer, dim] {
                                                       layer->removeFromParentAndCleanup(true);
                                                       dim->removeFromParentAndCleanup(true);
                                                   })));
        };
        QZMenu* closeB = QZMenu::createWithImage("p8-02.png1");
        qz_gatePositionRelateTo("p8-04.png1", panel, "p8-02.png1", closeB);
        closeB->setMenuCallback([close](eng::Ref*) {
            if (hSNode::lock(true)) close();
        });
        buyLayer->addChild(closeB, 2);
        QZMenu* mason = QZMenu::createWithImage("p8-03.png1");
        qz_gatePositionRelateTo("p8-04.png1", panel, "p8-03.png1", mason);
        QZLabel* ml = QZLabel::createWithBMFont(font32, std::to_string(d->masonry));
        ml->setPosition(__vesk__::ccp_by_ccs(mason, 0.5f));
        // The literal is split before "fnt" because "f" is a hex digit: written in one piece, it
        // would be read as part of the escape before it.
        ml->modifyByINI("Game\xB2\xBD\xCA\xFD\xBD\xE7\xC3\xE6\xB5\xB1\xC7\xB0\xD7\xEA\xCA\xAF" "fnt");  // Game步数界面当前钻石fnt
        mason->addChild(ml, 1);
        mason->setMenuCallback([this](eng::Ref*) {
            if (hSNode::lock(true)) LevelFlow::openSignIn(this);
        });
        buyLayer->addChild(mason, 10);
        // Worked out once on opening and captured by the button, so the price shown is the price
        // charged.
        const int price = flowrules::movesPrice(leve, addMoves);
        QZMenu* buy = QZMenu::createWithImage("p8-05.png1");
        qz_gatePositionRelateTo("p8-04.png1", panel, "p8-05.png1", buy);
        QZLabel* pl = QZLabel::createWithBMFont("fonts/e-64.fnt", std::to_string(price));
        pl->setAnchorPoint({0.0f, 0.5f});
        pl->setPosition(__vesk__::ccp_by_ccs(buy, 0.5f));
        pl->modifyByINI("Game\xB2\xBD\xCA\xFD\xD7\xEA\xCA\xAF" "fnt");  // Game步数钻石fnt
        {
            // A three-digit price (many moves bought in one level) is narrowed to end on the button.
            const float room = buy->getContentSize().width - kPriceMargin - pl->getPositionX();
            const float wide = pl->getContentSize().width * pl->getScaleX();
            // The label is anchored at its left end, so it is the right end that has to fit.
            // Scaling the present value keeps any scale already set: 120 units in a room of 90
            // give 0.75 of it.
            if (wide > room && room > 0.0f) pl->setScale(pl->getScaleX() * room / wide);
        }
        // The colour shows what was affordable on opening; spendMasonry() decides when the button
        // is pressed.
        pl->setColor(d->masonry >= price ? eng::Color3B{0, 255, 0} : eng::Color3B{255, 0, 0});
        buy->addChild(pl, 1);
        buy->setMenuCallback([this, close, buy, panel, price](eng::Ref*) {
            if (!hSNode::lock(true)) return;
            PageData* data = PageData::getInstance();
            const eng::Vec2 at = convertToNodeSpace(buy->getParent()->convertToWorldSpace(buy->getPosition()));
            if (!data->spendMasonry(price)) {
                // The text starts 50 units under the button and is then pushed below the panel if
                // it would overlap it. The dialog stays open.
                keepBelowPanel(PageFx::floatText(this, movesNoMasonryTag, "No Enough masonry!", qz_vsAt(0.5f, 0.5f).x, at.y - 50.0f),
                               panel);
                return;
            }
            flyFive(at);
            data->save();
            close();
        });
        buyLayer->addChild(buy, 10);
        // These entries are given delays of 0.4 to 0.5 s, later than the 0.3 s slide of the
        // dialog.
        __makecallaction(mason, 0x808, 0.4f);
        __makecallaction(buy, 0x802, 0.45f);
        __makecallaction(closeB, 0x820, 0.5f);
        return;
    }
    // From here on `kind` indexes the buy buttons and prices and is part of the picture names, so
    // other values must not get through.
    if (kind < 0 || kind > 4) return;
    propUse = true;
    propWait = false;
    propId = kind;
    hSNode::raiseLockTime(0.5f);
    // The panel is kept between uses, so the picture and buttons of the last purchase are removed
    // first.
    buyPanel->removeAllChildren();
    buyPanel->setVisible(true);
    char name[32];
    // Kind 0 uses p7-04 with the button picture p6-01-01, kind 4 uses p7-08 with p6-05-01.
    std::snprintf(name, sizeof name, "p7-%02d.png1", kind + 4);
    QZSprite* pic = QZSprite::create(name);
    char barName[32];
    std::snprintf(barName, sizeof barName, "p6-%02d-01.png1", kind + 1);
    const eng::Vec2 button = buyPanel->convertToNodeSpace(propBuy[kind]->getParent()->convertToWorldSpace(propBuy[kind]->getPosition()));
    // The offset between the two pictures in the pack is added to where the button really is, so
    // the picture follows a button that has been moved.
    pic->setPosition(button + (qz_positionOfPng1InPack(name) - qz_positionOfPng1InPack(barName)));
    buyPanel->addChild(pic, 1);
    QZMenu* closeB = QZMenu::createWithImage("p7-01.png1");
    closeB->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) {
            endPropAdd(false);
            endPropUse(false);
        }
    });
    buyPanel->addChild(closeB, 2);
    QZMenu* mason = QZMenu::createWithImage("p7-02.png1");
    QZLabel* ml = QZLabel::createWithBMFont(font32, std::to_string(d->masonry));
    ml->setPosition(__vesk__::ccp_by_ccs(mason, 0.5f));
    ml->modifyByINI("Game\xB5\xC0\xBE\xDF\xBD\xE7\xC3\xE6\xB5\xB1\xC7\xB0\xD7\xEA\xCA\xAF" "fnt");  // Game道具界面当前钻石fnt
    mason->addChild(ml, 1);
    mason->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) LevelFlow::openSignIn(this);
    });
    buyPanel->addChild(mason, 10);
    const int price = propPrices[kind];
    QZMenu* buy = QZMenu::createWithImage("p7-03.png1");
    QZLabel* pl = QZLabel::createWithBMFont("fonts/e-64.fnt", std::to_string(price));
    pl->setPosition(__vesk__::ccp_by_ccs(buy, 0.5f));
    pl->modifyByINI("Game\xB5\xC0\xBE\xDF\xD7\xEA\xCA\xAF" "fnt");  // Game道具钻石fnt
    pl->setColor(d->masonry >= price ? eng::Color3B{0, 255, 0} : eng::Color3B{255, 0, 0});
    buy->addChild(pl, 1);
    buy->setMenuCallback([this, kind, price](eng::Ref*) {
        if (!hSNode::lock(true)) return;
        PageData* data = PageData::getInstance();
        if (!data->spendMasonry(price)) {
            const eng::Vec2 at = qz_vsAt(0.5f, 0.2f);
            PageFx::floatText(this, propNoMasonryTag, "No Enough masonry!", at.x, at.y);
            return;
        }
        // One payment buys three props, and the save comes after both the payment and the new
        // stock, so they are stored together.
        propStock(kind) += 3;
        data->save();
        // Unlike the close button, a purchase passes true and does not call endPropUse() here.
        endPropAdd(true);
    });
    buyPanel->addChild(buy, 10);
    __makecallaction(mason, 0x808, 0.4f);
    __makecallaction(buy, 0x802, 0.45f);
    __makecallaction(closeB, 0x820, 0.5f);
}

// ---- the developer commands' way through the end ---------------------------------------------------

namespace flowdrive {

bool offerOpen() {
    // The cast gives null both when there is no play scene and when the scene runs without the
    // level flow.
    auto* f = dynamic_cast<nodeflow*>(lastnodemove);
    return f && f->offerLayer && !f->isOver;
}

bool finishLevel(const std::function<void()>& step, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Looked up again in every round, because step() may have replaced or destroyed the scene.
        auto* f = dynamic_cast<nodeflow*>(lastnodemove);
        if (!f) return false;
        // Checked before stepping, so a level that already shows its result returns true without
        // another frame.
        if (f->overLayer && (f->won || f->lost)) return true;
        // Refusing each offer of more moves lets the level go on to its end instead of waiting for
        // an answer.
        if (offerOpen()) f->offerRefuse();
        step();
    }
    return false;
}

} // namespace flowdrive
