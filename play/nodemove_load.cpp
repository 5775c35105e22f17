// nodemove: loading a level into the scene — the board's nodes, the move count, the piece lists, the
// goal popup with its introduction and dismissal, the goal flight and the goal panel's layout.
#include "play/nodemove.h"

#include "board/nodecont.h"
#include "board/nodefile.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Layer.h"
#include "engine/core/TextureCache.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/NumLabel.h"
#include "meta/shared/PageData.h"
#include "pieces/nodebuild.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <string>
#include <vector>
#include <cstdio>
#include <cstdlib>

namespace {

using __vesk__::hPos;

const char* const kForceMoves = "\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7\xC7\xBF\xD6\xC6\xB2\xBD\xCA\xFD"; // 进入游戏强制步数
const char* const kGoalScales = "Game\xC4\xBF\xB1\xEA\xBE\xAB\xC1\xE9_\xD7\xD6\xCC\xE5\xCB\xF5\xB7\xC5"; // Game目标精灵_字体缩放
const char* const kPopupCountFont = "Game\xC4\xBF\xB1\xEA\xB9\xFD\xB3\xA1" "fnt";                  // Game目标过场fnt
const char* const kFullWidthComma = "\xA3\xAC";  // ，
const char* const kFullWidthSpace = "\xA1\xA1";  // 　

constexpr const char* kFont32 = "fonts/e-32.fnt";

constexpr int zPanelIcon = 12;
constexpr int zPanelLabel = 13;

// Where goal i of n stands: on the popup as a fraction of its width, on the panel as an offset from
// the base point in units, and the panel's shrink factor for that many goals.
struct GoalSlot {
    float popupFraction;
    float panelOffset;
    float shrink;
};

// Room between two goals and between the goal row and the screen's edge, in units.
constexpr float goalGap = 12.0f;
constexpr float goalMargin = 12.0f;

GoalSlot goalSlot(int i, int n) {
    static const float f2[] = {0.4f, 0.6f}, o2[] = {-40, 40};
    static const float f3[] = {0.32f, 0.5f, 0.68f}, o3[] = {-60, 0, 60};
    static const float f4[] = {0.23f, 0.41f, 0.59f, 0.77f}, o4[] = {-70, -22, 22, 70};
    switch (n) {
    case 1: return {0.5f, 0.0f, 1.0f};
    case 2: return {f2[i], o2[i], 0.95f};
    case 3: return {f3[i], o3[i], 0.9f};
    case 4: return {f4[i], o4[i], 0.85f};
    default: {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        return {0.15f + 0.7f * t, 192.0f * t - 96.0f, 0.8f};
    }
    }
}

// The icon and label scales of the goal panel from "qz.ini". A value with fewer than two numbers is
// reported with the file and key; the missing numbers read as 1 so the goals still show.
void goalScales(float& icon, float& label) {
    std::string text = qz_iniChar(kGoalScales);
    text = qz_stringReplaceAll(text, kFullWidthComma, ",");
    text = qz_stringReplaceAll(text, kFullWidthSpace, " ");
    std::vector<std::string> parts = qz_stringSplit(text, ",");
    float v[2] = {1.0f, 1.0f};
    int found = 0;
    for (const std::string& p : parts) {
        std::string t = qz_stringTrim(p);
        if (found < 2 && !t.empty()) v[found++] = static_cast<float>(std::atof(t.c_str()));
    }
    if (found < 2)
        __QZLOG(__FILE__, __LINE__)("LEVEL: qz.ini: key Game\xC4\xBF\xB1\xEA\xBE\xAB\xC1\xE9_\xD7\xD6\xCC\xE5\xCB\xF5\xB7\xC5 "
                                    "holds %d of its 2 numbers (icon scale, label scale); 1 is used for the rest\n",
                                    found);
    icon = v[0];
    label = v[1];
}

// The idle blink of a goal icon that shows a plain piece, (re)started when it lands on the panel.
constexpr long hintTag = 1997;
void restartHint(nodenode* piece) {
    __vesk__::hSNode::free_func(piece, hintTag);
    __vesk__::hSNode::auto_func(piece, [](nodenode* n) { n->uphint(__vesk__::hTimer::getInstance()->dt); }, hintTag);
}

} // namespace

std::vector<std::string> nodemove::pictureFiles() {
    // One picture of each file the scene and its level load ask for; each name stands for the
    // sheet that holds it (or for itself when no sheet does). The goals' done marks live on the
    // obstacles' sheet, which every level so loads; the banners are files of their own.
    static const char* const pictures[] = {"p5-01.png", "p5-02.png", "p6-01-01.png", "fonts/e-32.png", "p10-01.png",
                                           "p9-15.png", "p9-14.png", "p8-01.png",    "isok.png"};
    std::vector<std::string> files;
    for (const char* name : pictures) {
        std::string file = qz_gateGetFileForPng1(name);
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
    }
    return files;
}

void nodemove::prefetchPictures() { eng::TextureCache::getInstance()->prefetch(pictureFiles()); }

void nodemove::loadLeve(int level) {
    // 1-2. The played copy of the level record.
    leve = std::clamp(level, 0, nodefile::levelCount - 1);
    game.rsFree();
    game = nodefile::getInstance()[leve];
    game.rsData();
    moves = game.tagNum[tags::moves];
    if (int forced = qz_iniInt(kForceMoves); forced > 0) moves = forced;

    // 3. The moves panel.
    if (moves >= unlimitedMoves) {
        movesPanel->setVisible(false);
        // No move limit: the score takes the card's place, larger, so that the panel is not left
        // with an empty hole where the card would be.
        scoreLabel->setPosition(movesPanelPlace + eng::Vec2{0.0f, 0.5f * movesPanel->getContentSize().height});
        scoreLabel->setScale(scoreLabel->getScale() * 1.4f);
    } else {
        movesLabel->setNumber(moves);
        movesShown = moves;
    }

    // 4. Colours, gravity tables, and every cell's nodes, bottom row first.
    game.resetSagaType();
    dwon->rsGame(game);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) createNodeByType(game.board[y][x], boardNode);

    // 5. The piece lists of the turn effects.
    colourNodes.clear();
    ropeNodes.clear();
    spiderNodes.clear();
    lastMonsters.clear();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            nodenode* n = game.board[y][x].saga.node;
            if (!n) continue;
            const nodetype& t = n->type;
            if (t.isMons()) {
                lastMonsters.push_back(n);
            } else if (isPieceKind(t.kind)) {
                colourNodes.push_back(n);
                if (t.isRope()) ropeNodes.push_back(n);
            } else if (t.isSpid()) {
                spiderNodes.push_back(n);
            }
        }

    // 6-10. The goal popup and the goal panel.
    buildGoals();
    layoutGoals();

    // 11. Census and the booster bar.
    _gettypecount(game, nodecont::getInstance()->typeCount);
    upPropShow();

    // 12. The popup waits above the visible area over a dimmer.
    popupStart = qz_vsAt(0.5f, 1.0f) + eng::Vec2{0, 0.55f * popup->getContentSize().height};
    popup->setPosition(popupStart);
    dimmer = EmptyMenu::create();
    addChild(dimmer, popupZ - 1);

    // 13. The introduction; with pre-level boosters the flow's upFirst takes over at its end.
    const bool withBoosters = next_prop[0] || next_prop[1] || next_prop[2];
    PageData* data = PageData::getInstance();
    if (withBoosters) {
        for (int p = 0; p < 3; ++p)
            if (next_prop[p]) data->preIntro[p] |= PageDataBlob::introTakenBit;
        firstState = 0;
        firstTime = 0.0f;
    }
    turnState.lastMonsters = static_cast<int>(lastMonsters.size());
    runIntroduction(withBoosters);
    // 14.
    data->save();
}

void nodemove::buildGoals() {
    for (eng::Node* n : tagIcons) n->removeFromParent();
    for (QZLabel* l : tagLabels) l->removeFromParent();
    for (eng::Sprite* s : tagOks) s->removeFromParent();
    if (popup) popup->removeFromParent();
    tagPopIcons.clear(), tagIcons.clear(), tagLabels.clear(), tagOks.clear();
    tagIds.clear(), tagTracks.clear(), tagArrive.clear();

    QZSprite* back = QZSprite::create("p8-01.png1");
    auto* layer = eng::Layer::create();
    layer->setContentSize(back->getContentSize());
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->ignoreAnchorPointForPosition(false);
    back->setPosition(__vesk__::ccp_by_ccs(layer, 0.5f));
    layer->addChild(back, -1);
    addChild(layer, popupZ);
    popup = layer;

    for (int k = 1; k < tags::count; ++k) {
        const int required = game.tagNum[k];
        if (required == 0 || (k > 5 && game.tagOpen[k] == 0)) continue;
        eng::Node* icon = createTagNode(k);
        popup->addChild(icon, 1);
        char text[32];
        std::snprintf(text, sizeof text, "%d", required);
        QZLabel* count = QZLabel::createWithBMFont(kFont32, text);
        count->setPosition(icon->getContentSize().width / 2, -20);
        icon->addChild(count, 2, popupCountTag);
        count->modifyByINI(kPopupCountFont);

        eng::Node* panelIcon = createTagNode(k);
        panelIcon->setVisible(false);
        tagPanel->addChild(panelIcon, zPanelIcon);
        std::snprintf(text, sizeof text, "0/%d", required);
        QZLabel* label = QZLabel::createWithBMFont(kFont32, text);
        label->setVisible(false);
        tagPanel->addChild(label, zPanelLabel);

        tagPopIcons.push_back(icon);
        tagIcons.push_back(panelIcon);
        tagLabels.push_back(label);
        tagIds.push_back(k);
        tagTracks.push_back(nodemove_rules::GoalTrack::make(k, required, 0));
        tagArrive.push_back(0);
    }
}

void nodemove::layoutGoals() {
    float iconScale = 1.0f, labelScale = 1.0f;
    goalScales(iconScale, labelScale);
    const eng::Vec2 sp = panelSprite->getPosition();
    const eng::Vec2 base{700.0f - sp.x, sp.y + 20.0f};
    const int n = static_cast<int>(tagIds.size());
    // Each goal takes the width of its icon or of its widest counter ("required/required"),
    // whichever is wider; the row is centred on the goal area and shrunk as a whole when it would
    // run past it, so counters of any width never run into each other.
    std::vector<float> widths(size_t(n), 0.0f);
    float total = 0.0f;
    for (int i = 0; i < n; ++i) {
        const GoalSlot slot = goalSlot(i, n);
        const std::string shown = tagLabels[i]->getString();
        const int required = tagTracks[size_t(i)].required;
        tagLabels[i]->setString(std::to_string(required) + "/" + std::to_string(required));
        const float label = tagLabels[i]->getContentSize().width * labelScale * slot.shrink;
        tagLabels[i]->setString(shown);
        const float icon = tagIcons[i]->getContentSize().width * iconScale * slot.shrink;
        widths[size_t(i)] = std::max(label, icon) + goalGap;
        total += widths[size_t(i)];
    }
    const float area = 2.0f * std::max(base.x - goalMargin, 1.0f);
    const float fit = total > area ? area / total : 1.0f;
    float x = base.x - total * fit / 2;
    for (int i = 0; i < n; ++i) {
        const GoalSlot slot = goalSlot(i, n);
        const float centre = x + widths[size_t(i)] * fit / 2;
        x += widths[size_t(i)] * fit;
        tagPopIcons[i]->setPosition(__vesk__::ccp_by_ccs(popup, slot.popupFraction, 0.41f));
        tagIcons[i]->setPosition({centre, base.y - 20.0f});
        tagIcons[i]->setScale(iconScale * slot.shrink * fit);
        tagLabels[i]->setPosition({centre, base.y - 55.0f});
        tagLabels[i]->setScale(labelScale * slot.shrink * fit);
        QZSprite* ok = QZSprite::create("isok.png");
        ok->setPosition(tagLabels[i]->getPosition());
        ok->setScale(tagLabels[i]->getScaleX());
        ok->setVisible(false);
        tagLabels[i]->getParent()->addChild(ok, tagLabels[i]->getLocalZOrder() + 1);
        tagOks.push_back(ok);
    }

    // The goal flight, run once when the popup is dismissed: every popup icon flies to its place on
    // the panel and hands over to the panel's icon and counter.
    goalFlight = [this] {
        const int flyZ = std::max(popup->getLocalZOrder(), tagPanel->getLocalZOrder());
        for (size_t i = 0; i < tagPopIcons.size(); ++i) {
            eng::Node* icon = tagPopIcons[i];
            icon->removeChildByTag(popupCountTag);
            const eng::Vec2 world = icon->getParent()->convertToWorldSpace(icon->getPosition());
            eng::RefPtr<eng::Node> keep(icon);
            icon->removeFromParentAndCleanup(false);
            icon->setPosition(convertToNodeSpace(world));
            addChild(icon, flyZ);
            eng::Node* target = tagIcons[i];
            QZLabel* label = tagLabels[i];
            const eng::Vec2 to = convertToNodeSpace(target->getParent()->convertToWorldSpace(target->getPosition()));
            icon->runAction(eng::Sequence::create(
                eng::MoveTo::create(0.48f, to), eng::ScaleTo::create(0.1f, target->getScaleX()),
                eng::CallFunc::create([target, label] {
                    target->setVisible(true);
                    label->setVisible(true);
                    if (auto* piece = dynamic_cast<nodenode*>(target); piece && isColourKind(piece->type.kind) && !piece->type.isKeysOrLock())
                        restartHint(piece);
                }),
                eng::RemoveSelf::create()));
        }
        tagPopIcons.clear();
    };
}

void nodemove::runIntroduction(bool withBoosters) {
    // The end step: the dimmer goes and play begins (or the flow applies the boosters first).
    auto endStep = [this, withBoosters] {
        if (dimmer) {
            dimmer->removeFromParentAndCleanup(true);
            dimmer = nullptr;
        }
        if (withBoosters)
            __vesk__::hTimer::getInstance()->auto_func(this, &nodemove::upFirst, 0);
        else
            game_begin();
    };
    m_popupEnd = endStep;
    popup->runAction(eng::Sequence::create(
        eng::MoveTo::create(0.5f, qz_vsAt(0.5f, 0.5f)),
        eng::CallFunc::create([this] {
            if (dimmer) dimmer->setTapFunc([this] { dismissPopup(true); });
        }),
        eng::DelayTime::create(1.5f), eng::CallFunc::create([this] {
            if (dimmer && dimmer->tapFunc) dismissPopup(false);
        })));
}

void nodemove::dismissPopup(bool byTap) {
    if (!dimmer || !dimmer->tapFunc) return;
    if (goalFlight) {
        auto flight = std::move(goalFlight);
        goalFlight = nullptr;
        flight();
    }
    dimmer->runAction(eng::FadeOut::create(0.4f));
    if (byTap) popup->stopAllActions();
    auto end = m_popupEnd;
    popup->runAction(eng::Sequence::create(eng::MoveTo::create(0.4f, popupStart), eng::CallFunc::create(end),
                                           eng::RemoveSelf::create()));
    popup = nullptr;
    dimmer->setTapFunc(nullptr);
}
