// PageFx: entry animation, panel slides, floating message and shuffled tints of the meta pages.
#include "meta/shared/PageFx.h"

#include "board/hPermutation.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLabel.h"
#include "vesk/AutoAction.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <vector>

namespace PageFx {

namespace {

// Builds the actions that bring page elements on and off the screen and runs them. An entry
// remembers the node's place, scale and opacity, hides it, and after the delay sets start values
// and runs the chosen moves together; a closing callback writes the remembered values back. The
// floating message takes its colours from the tint builder, which draws on one shared permutation.
constexpr float kEdgeGap = 20.0f;   // units outside the visible area an element starts from
constexpr float kMoveSeconds = 0.3f;
constexpr float kJitterSeconds = 0.03f;
constexpr float kJitter = 6.0f;

// Where the node stands, in its parent's space, when its centre is `gap` beyond `side` of the visible
// area (side: 1 below, 2 left, 4 right, 8 above). The axis that does not move keeps its value.
eng::Vec2 outside(eng::Node* node, unsigned side, const eng::Vec2& home)
{
    // The visible area is compared in world space, so home is converted there, shifted on one axis
    // and converted back. With the lower edge at 0 and a box 80 high, fromBelow gives a world y of
    // 0 - 20 - 40 = -60.
    eng::Node* parent = node->getParent();
    const eng::Vec2 homeWorld = parent ? parent->convertToWorldSpace(home) : home;
    const eng::Rect box = node->getBoundingBox();
    const eng::Rect vs = qz_vsRect();
    eng::Vec2 w = homeWorld;
    if (side == fromBelow) w.y = vs.minY() - kEdgeGap - box.size.height * 0.5f;
    if (side == fromAbove) w.y = vs.maxY() + kEdgeGap + box.size.height * 0.5f;
    if (side == fromLeft) w.x = vs.minX() - kEdgeGap - box.size.width * 0.5f;
    if (side == fromRight) w.x = vs.maxX() + kEdgeGap + box.size.width * 0.5f;
    return parent ? parent->convertToNodeSpace(w) : w;
}

// The flag actions, run together; their start values are set on the node here.
std::vector<eng::FiniteTimeAction*> startEntries(eng::Node* node, unsigned flags, const eng::Vec2& home, float sx,
                                                 float sy, uint8_t opacity)
{
    std::vector<eng::FiniteTimeAction*> parts;
    for (unsigned side : {fromBelow, fromLeft, fromRight, fromAbove}) {
        if (!(flags & side)) continue;
        // Placed before the scale bits below change the node, so the start distance is measured at
        // its own scale rather than at 0 or double.
        node->setPosition(outside(node, side, home));
        std::vector<eng::FiniteTimeAction*> steps{eng::MoveTo::create(kMoveSeconds, home)};
        // Four random offsets around home, then home itself to cancel the last one: 0.3 + 5 * 0.03
        // = 0.45 seconds in all.
        for (int i = 0; i < 4; ++i)
            steps.push_back(eng::MoveTo::create(kJitterSeconds, home + __vesk__::ccp_by_rand(kJitter)));
        steps.push_back(eng::MoveTo::create(kJitterSeconds, home));
        parts.push_back(eng::Sequence::create(steps));
        break;  // one start place; the first side named wins
    }
    if (flags & popIn) {
        node->setScale(0.0f);
        parts.push_back(eng::Sequence::create(eng::ScaleTo::create(0.3f, sx * 1.1f, sy * 1.1f),
                                              eng::ScaleTo::create(0.1f, sx, sy)));
    } else if (flags & shrinkIn) {
        node->setScale(sx * 2.0f, sy * 2.0f);
        parts.push_back(eng::Sequence::create(eng::ScaleTo::create(0.3f, sx * 0.9f, sy * 0.9f),
                                              eng::ScaleTo::create(0.1f, sx, sy)));
    }
    if (flags & fadeIn) {
        node->setOpacity(0);
        parts.push_back(eng::FadeTo::create(0.3f, opacity));
    }
    if (parts.empty()) parts.push_back(eng::DelayTime::create(0.4f));
    return parts;
}

} // namespace

// Call it while the node stands as it should end up: place, scale and opacity are read now, copied
// into the callbacks and later written back as the final state.
void entry(eng::Node* node, unsigned flags, float delay)
{
    if (!node) return;
    const eng::Vec2 home = node->getPosition();
    const float sx = node->getScaleX(), sy = node->getScaleY();
    const uint8_t opacity = node->getOpacity();
    node->setVisible(false);
    __vesk__::hSNode::auto_once(node, [=](eng::Node* n) {
        auto restore = [=] {
            n->setPosition(home);
            n->setScale(sx, sy);
            n->setOpacity(opacity);
            if (flags & idleAfter) __vesk__::menu_action(n, 6);
        };
        // The start values are taken once the delay is over: the page may still be sliding.
        auto begin = [=] {
            // Showing the node and setting its start values happen in one callback, so it is not
            // drawn at home in between.
            n->setVisible(true);
            n->runAction(eng::Sequence::create(eng::Spawn::create(startEntries(n, flags, home, sx, sy, opacity)),
                                               eng::CallFunc::create(restore)));
        };
        n->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(begin)));
    });
}

void slideIn(eng::Node* panel)
{
    panel->setPosition(0.0f, slideDistance);
    panel->runAction(eng::MoveTo::create(slideSeconds, eng::Vec2(0.0f, 0.0f)));
}

void slideOut(eng::Node* panel, float seconds)
{
    // A slide in that is still running would keep pulling the panel towards (0, 0) against this
    // move.
    panel->stopAllActions();
    panel->runAction(eng::MoveTo::create(seconds, eng::Vec2(0.0f, slideDistance)));
}

eng::ActionInterval* shuffledTint(float seconds, bool forever)
{
    auto& ids = __vesk__::hPermutation<0, 9>::getInstance();
    // Places 3, 6 and 8 of one permutation hold different ids, so no colour id repeats within a
    // pass, which lasts 3 * seconds.
    ids.rerand();
    eng::ActionInterval* tint = eng::Sequence::create(eng::TintTo::create(seconds, __vesk__::ccc3ById(ids[3])),
                                                      eng::TintTo::create(seconds, __vesk__::ccc3ById(ids[6])),
                                                      eng::TintTo::create(seconds, __vesk__::ccc3ById(ids[8])));
    return forever ? static_cast<eng::ActionInterval*>(eng::RepeatForever::create(tint)) : tint;
}

eng::Label* floatText(eng::Node* parent, int tag, const std::string& text, float x, float y)
{
    if (!parent) return nullptr;
    auto* label = dynamic_cast<QZLabel*>(parent->getChildByTag(tag));
    if (!label) {
        label = QZLabel::createWithBMFont("fonts/e-64.fnt", text);
        if (!label) return nullptr;
        parent->addChild(label, 100, tag);
    }
    label->stopAllActions();
    label->setString(text);
    label->setPosition(x, y);
    // Measured after setString, since the width depends on the new text. With a visible width of
    // 720, a text 1000 wide gets 700 / 1000 = 0.7; short texts are not enlarged, and width 0 skips
    // the division.
    const float width = label->getContentSize().width;
    label->setScale(width > 0 ? std::min(1.0f, (qz_vsWidth() - 20.0f) / width) : 1.0f);
    label->setOpacity(0);
    // The tints end after 1.8 seconds and the fades after 2.25, so the third colour holds for the
    // last 0.45. The label then stays in the parent at opacity 0, ready for reuse.
    label->runAction(eng::Spawn::create(
        shuffledTint(0.6f, false), eng::Sequence::create(eng::FadeIn::create(0.2f), eng::DelayTime::create(1.75f),
                                                         eng::FadeOut::create(0.3f))));
    return label;
}

} // namespace PageFx
