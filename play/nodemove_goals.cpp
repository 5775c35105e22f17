// nodemove: the goal panel's countdown, the goal a piece counts toward, the flight to its icon, the
// score label and the star icons.
#include "play/nodemove.h"
#include "play/nodemove_show.h"

#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"

#include <cstdio>

namespace {

using nodemove_show::effect;

} // namespace

// Keeps the goal panel, score label and star icons in step with the counts held by nodecont. Goal
// progress runs through one GoalTrack per goal, whose index also selects the matching label, icon
// and tick, so those lists must stay parallel. A piece or cell is first matched to a goal index,
// and that index then picks the icon its particle flies to. The flight is only a visual effect: it
// changes no count, and the numbers come from stepping the tracks. Stars react to a change in
// visibility, which starts their burst, sound and repeating twinkle.
void nodemove::upTagets(float dt) {
    const nodecont* cont = nodecont::getInstance();
    for (size_t i = 0; i < tagTracks.size(); ++i) {
        nodemove_rules::GoalTrack& g = tagTracks[i];
        const auto ev = g.step(dt, cont->tagCount[g.tag]);
        if (g.animated >= 1) {
            char text[32];
            // The animated value is what is still left to show, so the text counts upwards: with
            // 20 required and 5 left it reads "15/20".
            std::snprintf(text, sizeof text, "%d/%d", g.required - g.animated, g.required);
            if (tagLabels[i]->getString() != text) tagLabels[i]->setString(text);
            // The counters show once play has begun and the goal flight has landed on the icon.
            if (isStart && tagIcons[i]->isVisible()) tagLabels[i]->setVisible(true);
            tagOks[i]->setVisible(false);
        } else if (ev == nodemove_rules::GoalTrack::Event::done) {
            __vesk__::hSNode::_playmusic("tagover.wav");
            tagLabels[i]->setString("v");
            tagLabels[i]->setVisible(false);
            tagOks[i]->setVisible(true);
        }
    }
}

// Returns an index into tagIds, or -1 for a null node; csTagetByNode treats a negative result as
// no goal.
int nodemove::isTagetByNode(nodenode* node) {
    if (!node) return -1;
    return nodemove_rules::isTagetByType(node->type, tagIds, *nodecont::getInstance());
}

// Same lookup for a cell, read from the live board instead of a piece node; the position is
// checked first, so an off-board cell gives -1.
int nodemove::isTagetByPos(const hPos& p) {
    if (!__vesk__::okpos(p)) return -1;
    return nodemove_rules::isTagetByPos(nodemove_rules::liveBoard(game), p, tagIds, *nodecont::getInstance());
}

void nodemove::csTagetByNode(nodenode* node) {
    const int goal = isTagetByNode(node);
    if (goal < 0 || !node->getParent()) return;
    eng::Node* icon = tagIcons[goal];
    // Both ends are converted into this node's space now and captured by value, so the delayed
    // callback never touches the piece, which may be gone by then.
    const eng::Vec2 from = convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
    const eng::Vec2 to = convertToNodeSpace(icon->getParent()->convertToWorldSpace(icon->getPosition()));
    const int z = std::max(tagPanel->getLocalZOrder(), boardNode->getLocalZOrder()) + 1;
    const float wait = 0.2f + 0.1f * qz_randFloat(0, 1);
    const float fly = 0.3f + 0.2f * qz_randFloat(0, 1);
    runAction(eng::Sequence::create(eng::DelayTime::create(wait), eng::CallFunc::create([this, from, to, z, fly, goal] {
        QZParticle* p = effect("parts/rtaget.plist");
        if (p) {
            p->setDuration(1.0f);
            p->setPosition(from);
            addChild(p, z);
            p->runAction(eng::MoveTo::create(fly, to));
        }
        // The icon swells while flights land on it and settles when the last one has.
        runAction(eng::Sequence::create(
            eng::DelayTime::create(fly + 0.15f), eng::CallFunc::create([this, goal] {
                // Only the first of overlapping landings swells the icon. The matching decrement
                // comes 0.23 s later, after the 0.2 s swell has finished, and 1.25 * 0.8 = 1
                // restores the scale.
                if (tagArrive[goal]++ == 0) tagIcons[goal]->runAction(eng::ScaleBy::create(0.2f, 1.25f));
            }),
            eng::DelayTime::create(0.23f), eng::CallFunc::create([this, goal] {
                if (--tagArrive[goal] == 0) tagIcons[goal]->runAction(eng::ScaleBy::create(0.2f, 0.8f));
            })));
    })));
}

void nodemove::upScore() {
    const nodecont* cont = nodecont::getInstance();
    char text[32];
    std::snprintf(text, sizeof text, "%d", cont->score);
    if (scoreLabel->getString() != text) scoreLabel->setString(text);
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* star = starIcons[i];
        const bool on = cont->stars > i;
        // Skipping unchanged stars keeps the burst and sound to the moment a star appears; with 2
        // stars, indexes 0 and 1 are lit.
        if (on == star->isVisible()) continue;
        star->setVisible(on);
        if (!on) continue;
        if (QZParticle* p = effect("parts/g_start.plist")) {
            p->setPosition(__vesk__::ccp_by_ccs(star, 0.5f));
            star->addChild(p, 10);
        }
        starTwinkle(star);
        char sound[16];
        std::snprintf(sound, sizeof sound, "star%d.mp3", i + 1);
        __vesk__::hSNode::_playmusic(sound);
    }
}

void nodemove::starTwinkle(eng::Sprite* star) {
    // A burst at the star after 3 to 4 s, again and again while it shows.
    star->runAction(eng::Sequence::create(eng::DelayTime::create(qz_randFloat(3.0f, 4.0f)), eng::CallFunc::create([this, star] {
        // A hidden star ends the loop here, since nothing schedules the next round.
        if (!star->isVisible()) return;
        if (QZParticle* p = effect("parts/rtaget.plist")) {
            p->setPosition(__vesk__::ccp_by_ccs(star, 0.5f));
            star->addChild(p, 10);
        }
        starTwinkle(star);
    })));
}
