// nodemove: special pieces on screen — the preview of the new piece, placing it, the clear set's
// preview, the effects of firing props — and the booster bar, arming, targets, firing, cancelling.
#include "play/nodemove.h"
#include "play/nodemove_show.h"

#include "board/h_rand.h"
#include "board/hintdata.h"
#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/LayerColor.h"
#include "meta/shared/PageData.h"
#include "pieces/nodebuild.h"
#include "pieces/nodenode.h"
#include "pieces/nodetone.h"
#include "pieces/nodettwo.h"
#include "play/BoosterRules.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cstdio>

namespace {

using __vesk__::hPos;
using __vesk__::okpos;
namespace rules = nodemove_rules;

// Above the pieces, which placeNewProp adds at 32; lineEffect stacks its three layers at 59 to 61
// around this value.
constexpr int zEffect = 60;
// Particles across a swept row or column: this many per cell of the line.
int PropParticles = 700;

using nodemove_show::effect;
using nodemove_show::showType;

eng::Color4F colourOf(int kind) { return nodemove_show::colour4(nodetype::elem_color(kind)); }

} // namespace

// Returns a reference into the PageData record, so callers spend or restore stock by writing
// through it. An index out of range is clamped to the first or last booster rather than reading
// outside the array. Nothing is saved here.
int& nodemove::propStock(int k) {
    // The int reference needs elements the size of an int; a change of the stored type stops the
    // build here.
    static_assert(sizeof(PageData::getInstance()->props[0]) == sizeof(int));
    return PageData::getInstance()->props[std::clamp(k, 0, PageDataBlob::propCount - 1)];
}

// ---- the new special piece ---------------------------------------------------------------------

void nodemove::upVnode(bool final) {
    // The rules work on a fresh live copy of the board, not on game itself.
    const nodegame board = rules::liveBoard(game);
    std::optional<rules::NewProp> made = chain.empty() ? std::nullopt : rules::upVnode(chain, leve, board);
    if (final) {
        propNode->type = nodetype();
        propNode->upNode(false);
        propNode->setVisible(false);
        // A chain that makes nothing stores an empty NewProp, so a result from an earlier move
        // cannot be placed again.
        newProp = made ? *made : rules::NewProp{};
        return;
    }
    // This return leaves newProp untouched, so a preview call after the chain has been emptied
    // does not wipe a piece that still waits to be placed.
    if (chain.empty()) {
        propNode->type = nodetype();
        propNode->upNode(false);
        propNode->setVisible(false);
        return;
    }
    if (!made) {
        propNode->type = nodetype();
        propNode->upNode(false);
        propNode->setVisible(false);
    } else {
        showType(propNode, made->type);
        propNode->setOpen(true);
        nodenode* copy = showNodes[made->pos.y][made->pos.x];
        propNode->upFade(copy, pieceAt(made->pos));
        propNode->setPropOpen(made->type.isCFul() ? 0x80 : 0);
        propNode->setPosition(__vesk__::ptp(made->pos));
    }
    // A preview must leave no kind behind, because a piece kind in newProp counts as a pending
    // piece: it would block boosters and keep upIdle active.
    newProp.type = nodetype();
}

// Puts the pending piece on the board. It can be called repeatedly: while the removal runs, or the
// old piece in the cell is still playing out, it returns with newProp intact and a later call
// tries again.
void nodemove::placeNewProp() {
    if (!isPieceKind(newProp.type.kind) || isRemove) return;
    const hPos p = newProp.pos;
    if (okpos(p)) {
        nodetype& slot = game.cell(p).saga;
        nodenode* old = slot.node;
        if (old && old->busy > 0 && (old->type.kind == 0 || !old->isAlive)) return;  // the removed piece still plays out
        // A piece still in the cell is taken off the scene before the slot is pointed at its
        // successor.
        if (old) {
            old->exdozr();
            old->removeFromParent();
        }
        nodenode* n = nodenode::create(newProp.type);
        boardNode->addChild(n, 32);
        n->setTpos(p, false);
        // Busy for at least 0.23 s, slightly longer than the 0.2 s after which newProp is cleared
        // below.
        n->busy = std::max(n->busy, 0.23f);
        // The node, kind and bits of the slot are set together so that the board data agrees with
        // the piece on screen.
        slot.node = n;
        slot.kind = newProp.type.kind;
        slot.bits = newProp.type.bits;
        n->excall(&slot.node);
        __vesk__::hSNode::_playmusic("vcnew.wav");
    }
    // The position is cleared at once but the kind only after 0.2 s. A call in between still sees
    // a pending kind, but the position off the board keeps it from placing the piece twice.
    newProp.pos = {-1, -1};
    // Gravity waits until the kind is cleared, so the new piece has landed in its cell first.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([this] { newProp.type = nodetype(); })));
}

// ---- the clear set and its preview --------------------------------------------------------------

void nodemove::resetTsPos() {
    // 1. Copies not in the chain go back to their board pieces.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            nodenode* copy = showNodes[y][x];
            if (!copy->isVisible()) continue;
            const hPos p{x, y};
            // Chain copies stay up while a chain is drawn; when a booster is in use every visible
            // copy goes back.
            if (!propUse && chain.contains(p)) continue;
            copy->setOpen(false);
            if (isPieceKind(copy->type.kind)) copy->type = nodetype();
            copy->setVisible(false);
            // The copy stood in for the board piece, which was hidden meanwhile and has to
            // reappear.
            if (nodenode* b = pieceAt(p)) b->setVisible(true);
        }

    const nodegame board = rules::liveBoard(game);
    if (propUse) {
        // A firing booster computed its clear set when it fired; afterwards there is none.
        if (propTargets.empty()) clearSet = rules::ClearSet{};
    } else {
        clearSet = rules::resetTsPos(board, chain, game.tagOpen[tags::spider] != 0, nearFn());
    }
    showPreview(board);
}

// Draws the current clear set: the tone node marks the cells, and copies in the selected look
// replace the board pieces. It changes no game data, only what is visible.
void nodemove::showPreview(const nodegame& board) {
    if (tsPos.empty()) {
        toneNode->setVisible(false);
        ttwoNode->setVisible(false);
        // With nothing to clear, the board pieces come back except those in the chain, whose
        // copies are still standing in for them.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x)
                if (nodenode* b = game.board[y][x].saga.node; b && !chain.contains({x, y})) b->setVisible(true);
        return;
    }
    toneNode->setVisible(true);
    toneNode->rsShow(tsPos);
    const std::vector<hPos> wiped = rules::colourWipedCells(board, clearSet);
    toneNode->rsCful(std::set<hPos>(wiped.begin(), wiped.end()));
    if (chain.onlyColourFree() && !propUse) {
        ttwoNode->setVisible(false);
    } else {
        ttwoNode->setVisible(true);
        ttwoNode->rsShow(tsPos, game, lineType);
    }
    // Everything about to be hit looks selected.
    for (const hPos& p : tsPos) {
        nodenode* copy = showNodes[p.y][p.x];
        nodenode* b = pieceAt(p);
        // copyType holds cells that are to be shown as another type than the piece on the board.
        // Such a cell gets its copy redrawn even if one is visible, and even if the cell has no
        // piece.
        auto conv = clearSet.copyType.find(p);
        if (copy->isVisible() && conv == clearSet.copyType.end()) continue;
        if (!b && conv == clearSet.copyType.end()) continue;
        showType(copy, conv != clearSet.copyType.end() ? conv->second : b->type);
        copy->setVisible(true);
        copy->setOpen(true);
        // Piece and copy share the cell, so the piece is hidden to avoid drawing both.
        if (b) b->setVisible(false);
    }
}

// Works on the current clearSet instead of starting a new one and draws nothing itself; the
// preview changes only when showPreview runs.
void nodemove::resetTsPosWH(bool horizontal, const hPos& c, int colour) {
    const nodegame board = rules::liveBoard(game);
    rules::resetTsPosWH(board, clearSet, horizontal, c, colour);
}

// ---- prop effects ---------------------------------------------------------------------------------

void nodemove::removerPropPart(int mark, const hPos& cell) {
    const nodegame board = rules::liveBoard(game);
    for (const rules::PropEffect& e : rules::removerPropPart(board, mark, cell, effectLines)) {
        switch (e.kind) {
        case rules::PropEffect::Kind::bombBurst:
            if (QZParticle* p = effect("parts/bomb.plist")) {
                p->setPosition(__vesk__::ptp(e.cell));
                // A tintKind of 0 keeps the colours of the particle file.
                if (e.tintKind) {
                    p->setStartColor(colourOf(e.tintKind));
                    p->setEndColor(colourOf(e.tintKind));
                }
                boardNode->addChild(p, zEffect);
            }
            break;
        case rules::PropEffect::Kind::row:
        case rules::PropEffect::Kind::column: lineEffect(e); break;
        case rules::PropEffect::Kind::boosterHit:
            if (QZParticle* p = effect("parts/prop_use0.plist")) {
                p->setDuration(0.75f);
                p->setPosition(__vesk__::ptp(e.cell));
                boardNode->addChild(p, zEffect);
            }
            break;
        }
    }
}

// Plays a sweep along one row or column as three particle layers centred on the swept stretch. The
// particle count and the spread grow with its length, so short and long sweeps look equally dense.
void nodemove::lineEffect(const nodemove_rules::PropEffect& e) {
    const bool row = e.kind == rules::PropEffect::Kind::row;
    // Both ends count: from 1 to 4 gives w = 4, hence 2800 particles in the dense layers at 700
    // per cell and 52 in the thin one.
    const int w = e.to - e.from + 1;
    // For a row, line is the y and from/to are x values; for a column the roles are swapped.
    const hPos a = row ? hPos{e.from, e.line} : hPos{e.line, e.from};
    const hPos b = row ? hPos{e.to, e.line} : hPos{e.line, e.to};
    const eng::Vec2 centre = (__vesk__::ptp(a) + __vesk__::ptp(b)) * 0.5f;
    auto var = [row](float along, float across) { return row ? eng::Vec2{along, across} : eng::Vec2{across, along}; };
    struct EffectLayer {
        const char* file;
        int z;
        float across;
        int count;
        float speed;
        bool tint;
    };
    const EffectLayer layers[3] = {{"parts/bomb_w_h.plist", 60, 6, w * PropParticles, 8, false},
                             {"parts/bomb_w_h2.plist", 61, 30, 13 * w, 0, false},
                             {"parts/bomb_w_h.plist", 59, 12, w * PropParticles, -1, true}};
    for (const EffectLayer& l : layers) {
        QZParticle* p = effect(l.file);
        if (!p) continue;
        p->setDuration(0.2f);
        // The variance reaches to both sides of the centre, so 42.5 per cell spreads over 85 units
        // per cell: four cells give 170 each way, 340 in all.
        p->setPosVar(var(42.5f * w, l.across));
        p->setTotalParticles(l.count);
        // A speed of -1 in the table means that the speed from the particle file is kept; 0 is a
        // real value and stops the particles' own movement.
        if (l.speed >= 0) p->setSpeed(l.speed);
        if (l.tint && e.tintKind) {
            p->setStartColor(colourOf(e.tintKind));
            p->setEndColor(colourOf(e.tintKind));
        }
        p->setPosition(centre);
        boardNode->addChild(p, l.z);
    }
}

// These three differ only in the mark, which goes to the rules unchanged.
void nodemove::removerPropPartW(const hPos& cell) { removerPropPart(0x10, cell); }
void nodemove::removerPropPartH(const hPos& cell) { removerPropPart(0x20, cell); }
void nodemove::removerPropPartB(const hPos& cell) { removerPropPart(0x40, cell); }

// ---- the booster bar ----------------------------------------------------------------------------------

bool nodemove::propAvailable(int k) const {
    return rules::boosterAvailable(k, leve, game.tagOpen, rules::liveBoard(game));
}

// For each available booster exactly one of two buttons shows: use with the count when there is
// stock, buy when there is none. Before the start, and for boosters not available in this level,
// both are hidden.
void nodemove::upPropShow() {
    for (int k = 0; k < 5; ++k) {
        // A booster without a use button is skipped, so the bar need not have all five.
        if (!propUser[k]) continue;
        if (!isStart || !propAvailable(k)) {
            propUser[k]->setVisible(false);
            propBuy[k]->setVisible(false);
            continue;
        }
        const int stock = propStock(k);
        propUser[k]->setVisible(stock >= 1);
        propBuy[k]->setVisible(stock < 1);
        if (stock >= 1) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", stock);
            // The label is touched only when the number has changed, as setting a string rebuilds
            // its glyphs.
            if (propCount[k]->getString() != text) propCount[k]->setString(text);
        }
    }
    // A booster lesson shows the use button of the booster it teaches, stock or not.
    if (isStart && isGuide && lessonBooster(leve) == propId && propUser[propId]) {
        propUser[propId]->setVisible(true);
        propBuy[propId]->setVisible(false);
    }
}

// ---- arming, targets, firing ------------------------------------------------------------------------

void nodemove::prop_call_user(int k) {
    if (k < 0 || k > 4) return;
    if (isGuide) {
        guidePropPress(k);
        return;
    }
    if (propUse) {
        endPropAdd(false);
        endPropUse(false);
        __vesk__::hSNode::raiseLockTime(0.1f);
        return;
    }
    if (!__vesk__::hSNode::lock(true)) return;
    // A booster computes its clear set from the board as it stands, so it is refused while a
    // chain, a removal, falling pieces or a pending special piece could still change it.
    if (!isReady() || isLink || isRemove || isDwon || isPieceKind(newProp.type.kind)) return;
    propUse = true;
    propWait = true;
    propId = k;
    propMenu->setVisible(true);
    // Booster 4 needs no target cell and fires at once.
    if (k == 4) {
        endPropUse(true);
        return;
    }
    char name[32];
    // The picture number is the booster index plus 4: booster 0 uses p7-04-01.png1, booster 3 uses
    // p7-07-01.png1.
    std::snprintf(name, sizeof name, "p7-%02d-01.png1", k + 4);
    propMenu->addChild(QZSprite::create(name));
    const nodegame board = rules::liveBoard(game);
    // Cells this booster cannot be used on are collected and handed to ttwoNode, which stays
    // visible until endPropUse hides it.
    std::set<hPos> blocked;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            if (rules::boosterBlocked(k, board, {x, y})) blocked.insert({x, y});
    ttwoNode->rsProp(blocked);
    ttwoNode->setVisible(true);
}

void nodemove::prop_call_addr(int k) {
    // In a lesson the buy button acts as the use button.
    if (isGuide) {
        guidePropPress(k);
        return;
    }
    // The purchase offer comes with the level flow; until then a buy button only clicks.
    if (!__vesk__::hSNode::lock(true)) return;
    (void)k;
}

void nodemove::move_call_addr() {
    if (!__vesk__::hSNode::lock(true)) return;
}

// A tap on an unsuitable cell ends the arming through endPropUse(false), so it cancels the booster
// without using stock.
void nodemove::propTestAndUse(const hPos& cell) {
    propPos = cell;
    const nodegame board = rules::liveBoard(game);
    endPropUse(rules::boosterTargetValid(propId, board, cell));
}

// Ends the use of a booster: false only disarms it, true spends one from the stock and fires
// propId at propPos. Both must be set beforehand, since the shot, the sound and the button are all
// chosen from them.
void nodemove::endPropUse(bool use) {
    ttwoNode->setVisible(false);
    if (!use) {
        propUse = false;
        propWait = false;
        propMenu->setVisible(false);
        propMenu->removeAllChildren();
        return;
    }
    const int k = propId;
    // A lesson uses the booster for free and ends the hint instead. Outside lessons the count
    // stops at 0, so it never turns negative.
    if (isGuide)
        _endhint();
    else if (propStock(k) > 0)
        --propStock(k);
    static const char* const sounds[5] = {"user_prop0.wav", "user_prop1.mp3", "user_prop2.mp3", "user_prop3.mp3",
                                          "user_prop4.mp3"};
    __vesk__::hSNode::_playmusic(sounds[k]);

    const nodegame board = rules::liveBoard(game);
    if (k == rules::booster::recolour) {
        fireRecolour(board);
    } else {
        rules::BoosterShot shot = rules::fireBooster(k, propPos, board, game.tagOpen[tags::spider] != 0, nearFn());
        for (const auto& [p, type] : shot.typeChanges)
            if (nodenode* n = pieceAt(p)) showType(n, type);
        // The flights start at the booster's button, which has another parent, so its position
        // goes through world space into the coordinates of boardNode.
        const eng::Vec2 from =
            boardNode->convertToNodeSpace(propUser[k]->getParent()->convertToWorldSpace(propUser[k]->getPosition()));
        for (const hPos& p : shot.flights) flyParticle(from, p, 0.3f);
        if (k == rules::booster::colour) lineType = shot.lineType;
        // Every visible copy goes back first, then the shot's clear set is previewed.
        propTargets.clear();
        resetTsPos();
        propTargets = shot.linePos;
        clearSet = std::move(shot.clear);
        showPreview(rules::liveBoard(game));
        // These effects come after the preview because blinkMonsters reads tsPos, which must
        // already describe this shot.
        if (k == rules::booster::hammer) swingHammer(propPos);
        if (k == rules::booster::monsters) blinkMonsters();
    }
    // Boosters 0 to 3 hand over to the removal, and propUse stays set meanwhile. fireRecolour
    // clears its own flags, as it removes nothing.
    if (k <= 3) {
        isRemove = true;
        propWait = false;
    }
    _gettypecount(game, nodecont::getInstance()->typeCount);
    isMoved = false;
    // The scene's update pauses for half a second so the effects are seen before play goes on.
    // Actions run independently of it, which is why the delayed action can switch the update back
    // on.
    unscheduleUpdate();
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { scheduleUpdate(); })));
    propMenu->removeAllChildren();
}

void nodemove::flyParticle(const eng::Vec2& from, const hPos& to, float seconds) {
    QZParticle* p = effect("parts/bomb_3_3.plist");
    if (!p) return;
    // Emission lasts 0.5 s, so a flight of 0.3 s goes on glowing at its target for another 0.2 s.
    p->setDuration(0.5f);
    p->setPosition(from);
    boardNode->addChild(p, zEffect);
    p->runAction(eng::MoveTo::create(seconds, __vesk__::ptp(to)));
}

void nodemove::swingHammer(const hPos& p) {
    QZSprite* hammer = QZSprite::create("p6-01-03.png");
    hammer->setAnchorPoint({0.2f, 0.2f});
    hammer->setPosition(__vesk__::ptp(p) + eng::Vec2{0, -40});
    hammer->setRotation(45);
    hammer->setScale(1.5f);
    boardNode->addChild(hammer, zEffect);
    // The turns add up to zero: from 45 degrees the hammer swings between 30 and 60 and is back at
    // 45 after one second, when it removes itself.
    hammer->runAction(eng::Sequence::create(eng::RotateBy::create(0.1f, -15), eng::RotateBy::create(0.2f, 30),
                                            eng::RotateBy::create(0.2f, -30), eng::RotateBy::create(0.2f, 30),
                                            eng::RotateBy::create(0.2f, -30), eng::RotateBy::create(0.1f, 15),
                                            eng::RemoveSelf::create()));
}

void nodemove::blinkMonsters() {
    for (const hPos& p : tsPos)
        if (nodenode* n = pieceAt(p); n && n->type.isMons())
            n->runAction(eng::Repeat::create(
                eng::Sequence::create(eng::FadeTo::create(0.05f, 63), eng::FadeTo::create(0.05f, 255)), 3));
    // Both buttons of booster 1 stay hidden until upPropShow next decides on them.
    propUser[1]->setVisible(false);
    propBuy[1]->setVisible(false);
}

// Recolours the pieces in a wave: each one waits its own delay, swells, changes colour at its
// largest and shrinks back. The flags below are reset right away, not when the wave has ended.
void nodemove::fireRecolour(const nodegame& board) {
    for (const rules::Recolour& r : rules::recolourWave(board, rnd)) {
        nodenode* n = pieceAt(r.cell);
        if (!n) continue;
        const int colour = r.colour;
        // Keeps the piece busy past its colour change: with a delay of 0.5 s the kind changes at
        // 0.7 s and the busy time lasts until 0.8 s. A longer busy time already set is kept.
        n->busy = std::max(n->busy, r.delay + 0.3f);
        n->runAction(eng::Sequence::create(
            eng::DelayTime::create(r.delay), eng::CallFunc::create([this, n] {
                if (QZParticle* p = effect("parts/bomb_3_3.plist")) {
                    p->setTotalParticles(p->getTotalParticles() * 3);
                    p->setSpeed(p->getSpeed() * 4);
                    p->setDuration(0.3f);
                    p->setPosition(n->getPosition());
                    boardNode->addChild(p, zEffect);
                }
            }),
            eng::ScaleTo::create(0.2f, 1.1f), eng::CallFunc::create([n, colour] {
                n->type.kind = colour;
                n->upNode(false);
            }),
            eng::ScaleTo::create(0.2f, 1.0f)));
    }
    propUse = false;
    propWait = false;
    propMenu->setVisible(false);
    propMenu->removeAllChildren();
    // Nothing is cleared, so the turn goes straight on to the falling stage. The flag also keeps
    // further boosters from being armed until it is reset.
    isDwon = true;
}

// Closes the purchase panel. With arm set it then arms propId after 0.3 s, and until then propUse
// and isIdle mark the scene as occupied.
void nodemove::endPropAdd(bool arm) {
    propUse = false;
    buyPanel->setVisible(false);
    buyPanel->removeAllChildren();
    if (!arm) return;
    isIdle = false;
    propUse = true;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.3f), eng::CallFunc::create([this] {
        // propUse must be false again before the call, because prop_call_user would take a set
        // flag as a second press and cancel.
        propUse = false;
        isIdle = true;
        prop_call_user(propId);
    })));
}
