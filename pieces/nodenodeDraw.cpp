// nodenode: drawing from the live type — pictures by kind, idle loops, appearing, the glow, the
// selected look and the blinks of display copies.
#include "pieces/nodenode.h"

#include "board/h_rand.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Label.h"
#include "pieces/PieceArt.h"
#include "pieces/nodeback.h"
#include "pieces/nodemons.h"
#include "pieces/nodenets.h"
#include "pieces/noderail.h"
#include "pieces/noderope.h"
#include "pieces/nodesaga.h"
#include "pieces/nodesold.h"
#include "pieces/nodestar.h"
#include "qzos/core/QZLog.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <cmath>
#include <functional>
#include <vector>
#include <string>

using namespace eng;
using pieceart::loopForever;
using pieceart::name;
using pieceart::r;

namespace {

// Action tags of this file (the engine's own actions are untagged).
constexpr int openStarTag = 0x5e1;  // the delayed sparkle of an opening colour-free piece
// The tag finds a sparkle still waiting in its delay, this name one already on show; setOpen needs
// both to undo an earlier opening.
const char* const openStarName = "open-star";

constexpr int upFadeTag = 1996; // the blink of a display copy with its board pieces

// Removes n after `seconds`.
void removeAfter(Node* n, float seconds) { n->runAction(Sequence::create(DelayTime::create(seconds), RemoveSelf::create())); }

} // namespace

// Cleanup also ends the actions on the pictures, some of which hold a picture's raw pointer. The
// fields are nulled so that nothing uses a removed child.
void nodenode::clearPictures() {
    for (Node** n : {&mainNode, &overNode, &topNode}) {
        if (*n) (*n)->removeFromParentAndCleanup(true);
        *n = nullptr;
    }
    if (glowNode) glowNode->removeFromParentAndCleanup(true);
    glowNode = nullptr;
}

void nodenode::refreshGlow() {
    // An open colour-free piece shows its sparkle instead of the glow.
    bool glowing = type.isProp() || type.isCFul() || type.isTFul();
    if (type.kind == kinds::colourFree && isOpen) glowing = false;
    setPropOpen(glowing ? static_cast<int>(type.bits) : 0);
}

// Brings the pictures in line with type, which may have been written directly. Equal kind and bits
// keep the pictures, their running loops and isOpen; a change rebuilds them all, except for rails
// that stay rails.
void nodenode::upNode(bool animate) {
    const int kind = type.kind;
    const int bits = static_cast<int>(type.bits);
    if (kind == drawnKind && bits == drawnBits) {
        // Needed even with nothing to redraw: a move or setOpen may have removed the glow since.
        refreshGlow();
        return;
    }
    // Both the old and the new state need at least one rail bit; then the existing noderail takes
    // the new bits and remains in place.
    if (kind == kinds::rail && (bits & railBits::all) && drawnKind == kinds::rail && (drawnBits & railBits::all)) {
        if (auto* rails = dynamic_cast<noderail*>(mainNode)) {
            rails->setBits(type.bits);
            drawnKind = kind;
            drawnBits = bits;
            return;
        }
    }
    clearPictures();
    if (drawnKind == kinds::randomColour)
        if (Node* cs = getChildByName("cs")) cs->setVisible(false);
    // New pictures start in the closed look. This comes before refreshGlow, which would hold back
    // the glow of a colour-free piece still marked open.
    isOpen = false;
    refreshGlow();
    // Recorded before drawPictures, which corrects drawnKind itself when it has to pick a colour;
    // recording afterwards would undo that and force a needless redraw next time.
    drawnKind = kind;
    drawnBits = bits;
    if (kind == kinds::none) return;
    drawPictures(animate);
}

void nodenode::drawPictures(bool animate) {
    bool badColour = false;
    if (type.kind == kinds::randomColour) {
        // A live piece never keeps the "random colour" kind; draw it as some colour and say so.
        type.kind = __vesk__::h_rand() % 5 + 1;
        drawnKind = type.kind;
        badColour = true;
    }
    const int kind = type.kind;
    const uint32_t bits = type.bits;
    auto add = [this](Node*& slot, Node* n, int z) {
        slot = n;
        addChild(n, z);
        return n;
    };

    if (kind == kinds::back) {
        add(mainNode, pieceart::sprite("p9-01.png"), 0);
    } else if (kind == kinds::bridge) {
        add(mainNode, pieceart::sprite("p9-04.png"), 0);
    } else if (kind == kinds::ice) {
        add(mainNode, pieceart::sprite("p9-02.png"), 0);
        if (bits == 2) add(overNode, pieceart::sprite("p9-03.png"), 0);
    } else if (kind == kinds::monster) {
        add(mainNode, nodemons::create(), 0);
    } else if (kind == kinds::colourFree) {
        add(mainNode, pieceart::sprite("p9-12.png"), 0);
    } else if (kind == kinds::spider) {
        int counter = static_cast<int>(bits);
        Node* back = add(mainNode, pieceart::sprite("p9-09-01.png"), 0);
        back->setColor(nodespidcc3(counter));
        add(overNode, pieceart::sprite("p9-09.png"), 1);
        // Counter 7 reads 7. At 1 the label is hidden but still made, because startIdleLoops runs
        // the spider's loops only if topNode is set.
        Label* label = pieceart::smallLabel(counter >= 2 && counter <= 9 ? std::to_string(counter) : "1");
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(42.5f, 62.0f);
        label->setVisible(counter != 1);
        add(topNode, label, 2);
    } else if (kind == kinds::solid) {
        // Strength 1 gets no second picture, and startIdleLoops takes the missing overNode as the
        // sign to skip the bounce and the sway.
        int strength = static_cast<int>(bits);
        add(mainNode, nodesold::create(strength >= 1 && strength <= 5 ? strength : 1), 0);
        if (strength >= 2 && strength <= 5) add(overNode, pieceart::sprite(name("p13-%02d-03.png1", strength)), 5);
    } else if (kind == kinds::rail) {
        add(mainNode, noderail::create(bits), 0);
    } else if (isColourKind(kind)) {
        // The order decides what is drawn when bits are combined: key first, then lock, then
        // props, then the plain face.
        if (type.isKeys()) {
            add(mainNode, pieceart::sprite(name("p12-%02d.png", kind)), 0);
        } else if (type.isLock()) {
            add(mainNode, nodesaga::create(kind, false), 0);
            add(overNode, pieceart::sprite(name("p12-%02d-01.png", kind)), 0);
        } else if (bits & pieceBits::props) {
            // Bomb wins over hide, while wide is drawn independently in overNode. A piece with
            // wide alone therefore has no mainNode, and code using that field must allow for null.
            if (bits & pieceBits::bomb)
                add(mainNode, pieceart::sprite(name("p11-%02d-02.png", kind)), 0);
            else if (bits & pieceBits::hide)
                add(mainNode, pieceart::sprite(name("p11-%02d.png", kind)), 0);
            if (bits & pieceBits::wide) add(overNode, pieceart::sprite(name("p11-%02d-01.png", kind)), 0);
        } else {
            add(mainNode, nodesaga::create(kind, false), 0);
            if (type.isTFul()) {
                Node* glow = add(overNode, pieceart::sprite("p9-12.png"), -10);
                glow->setOpacity(196);
                glow->setScale(1.2f);
            }
        }
        // There is one overlay at most, and a net takes precedence over a rope. Order 4 puts it
        // above the face and the lock at 0, but below the selected look at 11.
        if (type.isNets())
            add(topNode, nodenets::create(), 4);
        else if (type.isRope())
            add(topNode, noderope::create(), 4);
    }

    if (!badColour)
        if (Node* cs = getChildByName("cs")) cs->setVisible(false);
    startIdleLoops(animate);
    if (badColour)
        qz_msgBox("\xB8\xC3\xB4\xA6\xD3\xD0\xD2\xBB\xCF\xB5\xC1\xD0\xB4\xED\xCE\xF3!", "%s", // 该处有一系列错误!
                  "\xB7\xC7\xB5\xF7\xCA\xD4\xB2\xBB\xD3\xA6\xB8\xC3\xB4\xE6\xD4\xDA\xB8\xC3type(0x100)\xD6\xB5!"); // 非调试不应该存在该type(0x100)值!
}

// Starts what moves by itself for the kind just drawn. It must follow drawPictures, since it reads
// the pictures from mainNode, overNode and topNode; with animate, some kinds also get an appear
// effect.
void nodenode::startIdleLoops(bool animate) {
    const int kind = type.kind;
    const uint32_t bits = type.bits;

    if (kind == kinds::spider && mainNode && topNode) {
        // A higher counter slows the pulse: dimming takes 0.4 + 0.2 r seconds at 1 and 1.2 + 0.2 r
        // seconds at 9.
        float c = static_cast<float>(static_cast<int>(bits));
        loopForever(mainNode, [c] {
            return Sequence::create(FadeTo::create(0.3f + 0.2f * r() + 0.1f * c, 128),
                                    FadeTo::create(0.2f + 0.15f * r() + 0.075f * c, 255));
        });
        Color3B colour = nodespidcc3(static_cast<int>(bits));
        loopForever(topNode, [c, colour] {
            return Sequence::create(Spawn::create(ScaleTo::create(0.3f + 0.05f * c, 1.2f), TintTo::create(0.3f + 0.05f * c, colour)),
                                    DelayTime::create(0.2f + 0.1f * r()),
                                    Spawn::create(ScaleTo::create(0.2f + 0.04f * c, 1.0f),
                                                  TintTo::create(0.2f + 0.04f * c, Color3B(255, 255, 255))),
                                    DelayTime::create(0.1f + 0.05f * r()));
        });
        return;
    }
    if (kind == kinds::solid && overNode) {
        // Every full redraw of a strong block: its sprout blinks in while the block bounces, then
        // sways for ever and darkens now and then.
        Node* sprout = overNode;
        // Starts invisible, so the fades to 255, 0 and 255 of 0.1 s each read as a blink before
        // the sway begins.
        sprout->setOpacity(0);
        runAction(Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1.0f), ScaleTo::create(0.1f, 1.2f),
                                   ScaleTo::create(0.1f, 1.0f)));
        sprout->runAction(Sequence::create(
            FadeTo::create(0.1f, 255), FadeTo::create(0.1f, 0), FadeTo::create(0.1f, 255), CallFunc::create([sprout] {
                // The cycle of 0.8 s ends at zero skew, where it began, so it repeats without a
                // jump.
                sprout->runAction(RepeatForever::create(Sequence::create(SkewTo::create(0.2f, 0.1f, 0.0f), SkewTo::create(0.2f, 0.1f, 0.1f),
                                                                         SkewTo::create(0.2f, 0.0f, 0.1f), SkewTo::create(0.2f, 0.0f, 0.0f))));
                loopForever(sprout, [] {
                    return Sequence::create(DelayTime::create(2.0f + r()), TintTo::create(0.5f, 196, 196, 196),
                                            TintTo::create(0.5f, 255, 255, 255));
                });
            })));
        return;
    }
    if (kind == kinds::colourFree && mainNode) {
        Node* m = mainNode;
        loopForever(m, [] {
            return Sequence::create(ScaleTo::create(0.5f + 0.3f * r(), 1.1f + 0.1f * r()), ScaleTo::create(0.4f + 0.2f * r(), 1.0f));
        });
        if (animate) {
            runAction(Sequence::create(DelayTime::create(0.28f), CallFunc::create([this] {
                // create_node calls upNode before addChild, so the parent is looked up only when
                // the delay ends. The burst is placed beside the piece, not inside it.
                Node* parent = getParent();
                if (!parent) return;
                nodestar* burst = nodestar::create();
                burst->setPosition(getPosition());
                burst->setScale(2.0f);
                parent->addChild(burst, getLocalZOrder() + 1);
                burst->runAction(Sequence::create(ScaleTo::create(0.4f, 0.7f), RemoveSelf::create()));
            })));
        }
        return;
    }
    if (!isColourKind(kind)) return;

    if (animate)
        if (auto* net = dynamic_cast<nodenets*>(topNode)) net->call_action();
    if (animate)
        if (auto* rope = dynamic_cast<noderope*>(topNode)) rope->call_action();

    if (type.isKeys() || type.isLock()) {
        // For a lock only the picture over the face moves; the face itself stays still.
        Node* pic = type.isKeys() ? mainNode : overNode;
        if (!pic) return;
        auto idle = type.isKeys() ? std::function<FiniteTimeAction*()>([] {
            return Sequence::create(DelayTime::create(4.0f + r()), RotateTo::create(0.25f, -8.0f), RotateTo::create(0.5f, 8.0f),
                                    RotateTo::create(0.25f, 0.0f));
        })
                                  : std::function<FiniteTimeAction*()>([] {
                                        return Sequence::create(DelayTime::create(4.0f + r()), ScaleTo::create(0.15f, 1.05f),
                                                                ScaleTo::create(0.15f, 1.0f), ScaleTo::create(0.15f, 1.05f),
                                                                ScaleTo::create(0.15f, 1.0f));
                                    });
        if (animate) {
            pic->setOpacity(0);
            pic->setScale(2.0f);
            pic->runAction(Sequence::create(DelayTime::create(0.28f),
                                            Spawn::create(FadeIn::create(0.3f), ScaleTo::create(0.3f, 1.0f))));
        }
        // Can start at once: idle first waits about 4 s, and the appear effect above is over after
        // 0.58 s (0.28 + 0.3).
        loopForever(pic, idle);
        return;
    }
    if (bits & pieceBits::props) {
        struct Loop {
            Node* pic;
            float sx, sy;
        };
        std::vector<Loop> loops;
        // Same precedence as in drawPictures: with both bits set mainNode shows the bomb picture,
        // so it gets the bomb's even shrink to 0.9 and not the stretch in y.
        if (mainNode && (bits & pieceBits::bomb)) loops.push_back({mainNode, 0.9f, 0.9f});
        else if (mainNode && (bits & pieceBits::hide)) loops.push_back({mainNode, 1.0f, 1.2f});
        if (overNode && (bits & pieceBits::wide)) loops.push_back({overNode, 1.2f, 1.0f});
        for (const Loop& l : loops) {
            // Copies the two factors, because loops no longer exists when the action runs.
            auto idle = [sx = l.sx, sy = l.sy]() -> FiniteTimeAction* {
                return Sequence::create(DelayTime::create(1.0f + r()), ScaleTo::create(0.5f, sx, sy), ScaleTo::create(0.5f, 1.0f));
            };
            if (animate) {
                Node* pic = l.pic;
                // The loop is started by the last action, so its scaling cannot compete with the
                // appear effect.
                pic->runAction(Sequence::create(DelayTime::create(0.3f), ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.1f, 1.0f),
                                                CallFunc::create([pic, idle] { loopForever(pic, idle); })));
            } else {
                loopForever(l.pic, idle);
            }
        }
    }
}

// Showing a node also redraws it if type was changed directly while it was hidden.
void nodenode::setVisible(bool visible) {
    Layer::setVisible(visible);
    if (visible) upNode(false);
}

void nodenode::setPropOpen(int bits) {
    if (glowNode) glowNode->removeFromParentAndCleanup(true);
    glowNode = nullptr;
    if (bits == 0) return;
    glowNode = nodeback::create(nodetype(kinds::randomColour, static_cast<uint32_t>(bits)));
    addChild(glowNode, -1);
}

void nodenode::setPropOpen(bool wide, bool hide, bool bomb, bool glow) {
    setPropOpen(static_cast<int>((wide ? pieceBits::wide : 0u) | (hide ? pieceBits::hide : 0u) | (bomb ? pieceBits::bomb : 0u) |
                                 (glow ? pieceBits::glow : 0u)));
}

void nodenode::setOpen(bool open) {
    // Comes before the comparison: a full redraw resets isOpen to false, so an open piece whose
    // type has changed is opened again on its new picture when open is true.
    upNode(false);
    if (!isPieceKind(type.kind) || open == isOpen) return;
    isOpen = open;
    if (type.isKeys()) return;
    if (type.kind == kinds::colourFree) {
        stopActionByTag(openStarTag);
        if (Node* star = getChildByName(openStarName)) star->removeFromParentAndCleanup(true);
        if (!open) {
            refreshGlow();
            return;
        }
        setPropOpen(0);
        auto* later = Sequence::create(DelayTime::create(0.02f + 0.1f * r()), CallFunc::create([this] {
            nodestar* star = nodestar::create();
            addChild(star, 11, openStarName);
        }));
        later->setTag(openStarTag);
        runAction(later);
        return;
    }
    if (type.isProp()) {
        setPropOpen(static_cast<int>(type.bits));
        return;
    }
    if (auto* face = dynamic_cast<nodesaga*>(mainNode)) face->setOpen(open);
}

// Flashes the selected look without touching isOpen or type; the helper nodes remove themselves
// after 0.4 s.
void nodenode::setOpenTmp() {
    if (!isPieceKind(type.kind)) return;
    if (type.isKeys()) {
        runAction(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.1f, 1.0f)));
        busy = std::max(busy, 0.3f);
    } else if (type.kind == kinds::colourFree) {
        nodestar* star = nodestar::create();
        addChild(star, 11);
        removeAfter(star, 0.4f);
    } else if (type.isProp()) {
        nodeback* glow = nodeback::create(type);
        addChild(glow, -1);
        removeAfter(glow, 0.4f);
    } else if (auto* face = dynamic_cast<nodesaga*>(mainNode)) {
        nodesaga* copy = nodesaga::create(face->getColour(), true);
        addChild(copy, 11);
        removeAfter(copy, 0.4f);
        Sprite* normal = face->normalFace();
        // The normal face is hidden under the copy and fades back between 0.3 and 0.4 s, just as
        // the copy goes.
        normal->setOpacity(0);
        normal->runAction(Sequence::create(DelayTime::create(0.3f), FadeIn::create(0.1f)));
    }
}

// Makes this display copy blink in turn with the glow of board pieces a and b, either of which may
// be null. Later calls exchange the pair without registering again, since the tick reads the
// fields on each run.
void nodenode::upFade(nodenode* a, nodenode* b) {
    m_fadeA = a;
    m_fadeB = b;
    if (mainNode && type.kind != kinds::colourFree) mainNode->setVisible(false);
    if (overNode) overNode->setVisible(false);
    setVisible(true);
    if (m_upFadeRegistered || __vesk__::hSNode::auto_func_isRuningByTag(this, upFadeTag)) return;
    m_upFadeRegistered = true;
    __vesk__::hSNode::auto_func(this, [](nodenode* n) { n->fadeTick(); }, upFadeTag);
}

void nodenode::fadeTick() {
    auto showGlow = [](nodenode* n, bool on) {
        if (n && n->glowNode) n->glowNode->setVisible(on);
    };
    if (!isVisible()) {
        // The board pieces keep their glow while the copy is away.
        showGlow(m_fadeA.get(), true);
        showGlow(m_fadeB.get(), true);
        return;
    }
    __vesk__::hTimer* timer = __vesk__::hTimer::peekInstance();
    // The sine has a period of 2: at time 0.5 it is 1 and the copy shows, at 1.5 it is -1 and the
    // board glows show. Between -0.1 and 0.1 both are dark, and without a timer the value is 0,
    // which also leaves both dark.
    float s = std::sin(3.14159265f * (timer ? timer->time : 0.0f));
    if (type.kind == kinds::colourFree) {
        if (mainNode) mainNode->setVisible(s > 0.1f);
    } else if (glowNode) {
        glowNode->setVisible(s > 0.1f);
    }
    showGlow(m_fadeA.get(), s < -0.1f);
    showGlow(m_fadeB.get(), s < -0.1f);
}

// Here busy is the countdown to the next hint, not an animation time. The face is open while busy
// lies between 0 and 1; below 0 it restarts at 5 + 3 r. Starting from 6, the face stays closed
// down to 1, opens, and closes again at the restart.
void nodenode::uphint(float dt) {
    busy -= dt;
    if (auto* face = dynamic_cast<nodesaga*>(mainNode)) face->setOpen(busy > 0.0f && busy < 1.0f);
    if (busy < 0.0f) busy = 5.0f + 3.0f * r();
}
