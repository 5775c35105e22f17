// nodemove: help for an idle player — a possible chain flashed every 3 s, the message on a stuck
// board and, when it stays stuck, free boosters by autoBoostStep (the sixth time loses the level).
#include "play/nodemove.h"

#include "board/h_rand.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "pieces/nodetone.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZRand.h"
#include "qzos/ui/QZLabel.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace {

using __vesk__::hPos;

// The limits are in seconds of hTimer time. With the board found stuck at t = 0, the first message
// appears at once, the second at about 3 s (past the 2.8 s limit), upIdle stops calling upText
// after 5 s, and the booster fires after 6 s.
constexpr float idleHintAfter = 3.0f;
constexpr float boostAfter = 5.0f;
constexpr float boostFireAfter = 6.0f;
constexpr float laterMessageAfter = 2.8f;

} // namespace

// Each active state pushes lastActive forward, so the 3 s count starts only once the scene has
// come to rest. The autoBoost test comes before the hint test: between 5 and 6 s it returns
// without a new message, which leaves a quiet gap before autoBoostFire.
void nodemove::upIdle() {
    const float now = __vesk__::hTimer::getInstance()->time;
    const bool active = !isIdle || isLink || isRemove || isPieceKind(newProp.type.kind) || isDwon || !isStart ||
                        isOver || propUse || isGuide;
    if (active) {
        lastActive = now;
        return;
    }
    if (autoBoost && now - autoBoostTime > boostAfter) {
        if (now - autoBoostTime > boostFireAfter) autoBoostFire();
        return;
    }
    if (now - lastActive > idleHintAfter) upText();
}

// Collects the groups a hint may flash: connected groups of at least three pieces of one colour,
// and pairs of a colour-free piece with a coloured neighbour. A group is a whole connected area in
// the order it was found, not a path that could be drawn in one stroke.
std::vector<std::vector<hPos>> nodemove::findChains() const {
    const nodegame board = nodemove_rules::liveBoard(game);
    std::map<int, std::vector<hPos>> groups;  // colour kind -> cells; 6 holds the colour-free ones
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const hPos p{x, y};
            if (!nodemove_rules::isPart(board, p)) continue;
            const nodetype t = board.cell(p).saga;
            // Roped pieces are left out here and again as partners of a colour-free piece below,
            // so no hint contains one.
            if (!isPieceKind(t.kind) || t.isRope()) continue;
            groups[t.isCFul() ? kinds::colourFree : t.kind].push_back(p);
        }
    // Whether two cells connect is decided by dwon alone; without it nothing is near anything and
    // the result is empty.
    auto near = [this](const hPos& a, const hPos& b) { return dwon && dwon->getNear(a, b) != nullptr; };

    std::vector<std::vector<hPos>> chains;
    for (auto& [kind, cells] : groups) {
        if (kind == kinds::colourFree) continue;
        std::vector<bool> seen(cells.size(), false);
        for (size_t s = 0; s < cells.size(); ++s) {
            if (seen[s]) continue;
            std::vector<hPos> part{cells[s]};
            seen[s] = true;
            // The part grows while it is walked, so its size is read anew each round. If A touches
            // B and B touches C, starting from A adds B, and the round for B then adds C although
            // A and C do not touch.
            for (size_t k = 0; k < part.size(); ++k)
                for (size_t j = 0; j < cells.size(); ++j)
                    if (!seen[j] && near(cells[j], part[k])) {
                        seen[j] = true;
                        part.push_back(cells[j]);
                    }
            if (part.size() >= 3) chains.push_back(std::move(part));
        }
    }
    if (auto it = groups.find(kinds::colourFree); it != groups.end())
        for (const hPos& f : it->second)
            for (int n = 1; n <= 9; ++n) {
                const hPos q = f.getNumId(n);
                // The bounds test must come before board.cell(q), since a neighbour of an edge
                // cell can lie off the board.
                if (q == f || !__vesk__::okpos(q) || !near(q, f)) continue;
                const nodetype t = board.cell(q).saga;
                if (isColourKind(t.kind) && !t.isRope()) chains.push_back({f, q});
            }
    return chains;
}

void nodemove::upText() {
    // A chain being drawn or a booster in use owns the preview nodes, so a hint must not overwrite
    // them.
    if (!chain.empty() || propUse) return;
    const float now = __vesk__::hTimer::getInstance()->time;
    possibleChains = findChains();
    if (!possibleChains.empty()) {
        const std::vector<hPos>& pick = possibleChains[static_cast<size_t>(__vesk__::h_rand()) % possibleChains.size()];
        for (const hPos& p : pick)
            if (nodenode* n = pieceAt(p)) n->setOpenTmp();
        toneNode->setVisible(true);
        toneNode->rsShow(std::set<hPos>(pick.begin(), pick.end()));
        toneNode->rsCful({});
        // After half a second resetTsPos rebuilds the preview from the chain as it is then; with
        // nothing to clear, showPreview hides the tone node again.
        runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { resetTsPos(); })));
        autoBoost = false;
    } else {
        const char* text = "You need use a prop!";
        // Only the first stuck call sets the clock. Later calls leave autoBoostTime alone,
        // otherwise the repeated message would keep postponing the booster.
        if (!autoBoost) {
            autoBoost = true;
            autoBoostTime = now;
        } else if (now - autoBoostTime > laterMessageAfter) {
            text = "Later will use a prop!";
        }
        showStuckMessage(text);
    }
    // Restarting the idle count here spaces hints and messages 3 s apart instead of showing one on
    // every update.
    lastActive = now;
}

void nodemove::showStuckMessage(const char* text) {
    // The label is made once and found again by its tag, so repeated messages reuse it.
    auto* label = dynamic_cast<QZLabel*>(getChildByTag(stuckMessageTag));
    if (!label) {
        label = QZLabel::createWithBMFont("fonts/e-64.fnt", text);
        addChild(label, 100, stuckMessageTag);
    }
    label->setString(text);
    // Halfway between the bottom of the visible area and a point 45 units below row 0: with the
    // bottom at 0 and row 0 at 145, y is 50.
    const float y = (qz_vsY() + __vesk__::ptp(hPos{3, 0}).y - 45.0f) / 2;
    label->setPosition(qz_vsAt(0.5f, 0.0f).x, y);
    const float w = label->getContentSize().width;
    // Shrinks long texts to leave 20 units of the width free and never enlarges short ones: 620
    // usable units for a label 775 wide give 0.8. A width of zero would divide by zero, hence the
    // test.
    label->setScale(w > 0 ? std::min(1.0f, (qz_vsWidth() - 20.0f) / w) : 1.0f);
    // Three colours of the palette in a fresh random order, 0.6 s each.
    std::array<int, 10> order{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A shuffle by swaps keeps every index exactly once, so the three entries used below are
    // different colours.
    for (int i = 9; i > 0; --i) std::swap(order[i], order[qz_randInt(0, i)]);
    // Fades and tints left from an earlier message would run alongside the new ones.
    label->stopAllActions();
    label->setOpacity(0);
    label->setColor(__vesk__::ccc3ById(order[0]));
    // The fade takes 2.25 s in all and runs in parallel with the 1.8 s of tints, so it ends before
    // the next message is due.
    label->runAction(eng::Sequence::create(eng::FadeIn::create(0.2f), eng::DelayTime::create(1.75f), eng::FadeOut::create(0.3f)));
    label->runAction(eng::Sequence::create(eng::TintTo::create(0.6f, __vesk__::ccc3ById(order[1])),
                                           eng::TintTo::create(0.6f, __vesk__::ccc3ById(order[2])),
                                           eng::TintTo::create(0.6f, __vesk__::ccc3ById(order[0]))));
}

// The step counter advances on every call, even when a step finds no target and fires nothing.
void nodemove::autoBoostFire() {
    const int step = autoBoostStep;
    autoBoost = false;
    autoBoostTime = 0.0f;
    ++autoBoostStep;
    auto fire = [this](int k, const hPos& target) {
        // A gift: the player's stock is the same after the firing as before it.
        const int stock = propStock(k);
        // propUse has to be set before endPropUse, because resetTsPos inside it takes the booster
        // branch only then.
        propUse = true;
        propWait = false;
        propId = k;
        propPos = target;
        endPropUse(true);
        propStock(k) = stock;
    };
    if (step == 0 || step == 2) {
        fire(4, {0, 0});
    } else if (step == 1 || step == 3) {
        bool anyCell = false;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) anyCell = anyCell || game.board[y][x].back.isBack();
        // The random search below ends only if some cell qualifies; without this scan an empty
        // board would loop forever.
        if (anyCell) {
            hPos p;
            do p = {__vesk__::h_rand() % 7, __vesk__::h_rand() % 9};
            while (!game.cell(p).back.isBack());
            fire(3, p);
        }
    } else if (step == 4) {
        auto holdsColour = [this](const hPos& p) {
            nodenode* n = pieceAt(p);
            return game.cell(p).back.isBack() && n && isColourKind(n->type.kind);
        };
        std::optional<hPos> found;
        // Random draws come first for variety. They can miss a lone candidate among the 63 cells,
        // so the ordered scan afterwards settles whether one exists; only then does the level end
        // through game_overd(true).
        for (int i = 0; i < 254 && !found; ++i) {
            const hPos p{__vesk__::h_rand() % 7, __vesk__::h_rand() % 9};
            if (holdsColour(p)) found = p;
        }
        for (int y = 0; y < 9 && !found; ++y)
            for (int x = 0; x < 7 && !found; ++x)
                if (holdsColour({x, y})) found = hPos{x, y};
        if (found)
            fire(3, *found);
        else
            game_overd(true);
    } else {
        game_overd(false);
    }
}
