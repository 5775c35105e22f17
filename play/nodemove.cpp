// nodemove: scene factory, scene graph, start sequence, lifecycle and the alternating frame update.
#include "play/nodemove.h"

#include "board/h_rand.h"
#include "board/nodecont.h"
#include "board/nodefile.h"
#include "board/ptp.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/EventListener.h"
#include "engine/core/LayerColor.h"
#include "meta/shared/NumLabel.h"
#include "pieces/dwonmusic.h"
#include "pieces/nodebuild.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "pieces/nodetone.h"
#include "pieces/nodettwo.h"
#include "play/nodebake.h"
#include "play/nodeclip.h"
#include "play/nodeline.h"
#include "qzos/core/QZAdRequest.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cmath>

int next_leve = 0;
uint8_t next_prop[3] = {0, 0, 0};
nodemove* lastnodemove = nullptr;
nodemove::Maker nodemove::maker = nullptr;

namespace {

using __vesk__::hPos;

// INI keys (GBK).
const char* const kMovesPanelRise = "Game\xB2\xBD\xCA\xFD\xCD\xBCy";                     // Game步数图y
const char* const kForceWin = "\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7\xC7\xBF\xD6\xC6\xB3\xC9\xB9\xA6"; // 进入游戏强制成功
const char* const kScoreFont = "Game\xB7\xD6\xCA\xFD" "fnt";                             // Game分数fnt
const char* const kMovesFont = "Game\xB2\xBD\xCA\xFD" "fnt";                             // Game步数fnt
const char* const kPropCountFont = "Game\xB5\xC0\xBE\xDF\xCA\xFD\xC1\xBF" "fnt";         // Game道具数量fnt

constexpr const char* kFont32 = "fonts/e-32.fnt";

// The z orders inside the board node.
constexpr int zGravity = 24;
constexpr int zTone = 21;
constexpr int zTtwo = 34;
constexpr int zPropNode = 35;
constexpr int zShowLayer = 36;
constexpr int zPieceClipOpens = 30;
constexpr int zPieceClipCloses = 32;
constexpr int scoreLabelZ = 14;

// The even frames of the moves display: bit 3 of the frame number.
constexpr uint32_t movesDisplayBit = 8;

// Lower and upper edges of a node's bounding box in the layer's space (all HUD nodes hang off
// layers placed at the origin, so their parents' spaces coincide with the layer's).
float bottomOf(const eng::Node* n) {
    eng::Rect r = n->getBoundingBox();
    eng::Vec2 w = n->getParent() ? n->getParent()->convertToWorldSpace(r.origin) : r.origin;
    return w.y;
}
float topOf(const eng::Node* n) {
    eng::Rect r = n->getBoundingBox();
    eng::Vec2 p{r.origin.x, r.origin.y + r.size.height};
    eng::Vec2 w = n->getParent() ? n->getParent()->convertToWorldSpace(p) : p;
    return w.y;
}

} // namespace

// ---- creation ------------------------------------------------------------------------------

QZScene* nodemove::createScene() {
    QZScene* scene = qz_sceneCreateForScreen("nodemove", &nodemove::createScene);
    if (!scene) return nullptr;
    nodemove* layer = maker ? maker() : new nodemove();
    layer->autorelease();
    scene->addChild(layer);
    layer->init();
    return scene;
}

nodemove* nodemove::create() {
    auto* layer = new nodemove();
    layer->autorelease();
    layer->init();
    return layer;
}

namespace {
// The rules' random sources in the running game: the board generator, the timer's coin and the
// level's colours in play. `level` must outlive the result.
nodemove_rules::RuleRandom gameRandom(nodegame& level) {
    nodemove_rules::RuleRandom r = nodemove_rules::RuleRandom::board();
    r.bit = [] { return __vesk__::hTimer::getInstance()->getRbool(); };
    r.colour = [&level] { return level.randSagaType(); };
    return r;
}
} // namespace

nodemove::nodemove() : rnd(gameRandom(game)) { lastnodemove = this; }

nodemove::~nodemove() {
    // The pieces are released after this record is gone (with the layer's children): they must not
    // write into it then, whichever play scene is on screen by that time.
    forgetBoardSlots();
    // Functions the scene gave the timer (upFirst) die with it.
    if (__vesk__::hTimer* timer = __vesk__::hTimer::peekInstance()) timer->free_func(this);
    if (lastnodemove == this) lastnodemove = nullptr;
    if (nodenode::__nodemove__ == this) nodenode::__nodemove__ = nullptr;
    if (nodeline* line = nodeline::peekInstance(); line && line->getParent() == boardNode) line->setParent(nullptr, nodeline::startZOrder);
}

QZScene* nodemove::getQZScene() { return dynamic_cast<QZScene*>(getScene()); }

// ---- init ----------------------------------------------------------------------------------

bool nodemove::init() {
    if (!eng::Layer::init()) return false;
    leve = next_leve;
    buildSceneGraph();

    // The start sequence: the level arrives after 0.1 s, the selected copies start trembling
    // 1.4 s later and keep at it for the scene's life.
    runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([this] {
                                        loadLeve(leve);
                                        bake->request();
                                    }),
                                    eng::DelayTime::create(1.4f), eng::CallFunc::create([this] { startTremble(); })));

    __vesk__::hSNode::StopBack();
    if (qz_iniInt(kForceWin) != 0) game_overd(true);
    return true;
}

void nodemove::buildSceneGraph() {
    // Order matters: placing the board measures the score label, the pause button and the
    // booster bar, and the moves panel's landing place depends on where the board went.
    buildLayers();
    buildBoardNodes();
    buildBoosterBar();
    buildPauseButton();
    buildGoalPanel();
    placeBoard();
    buildPreviews();
    buildMovesPanel();
    buildBanners();
}

void nodemove::buildLayers() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    background = QZSprite::create("p5-01.png");
    addChild(background, -1);

    hudLayer = eng::Node::create();
    hudLayer->setContentSize(win);
    addChild(hudLayer, 3);
    tagPanel = eng::Node::create();
    tagPanel->setContentSize(win);
    addChild(tagPanel, 3);

    propMenu = eng::LayerColor::create({0, 0, 0, 128});
    propMenu->setVisible(false);
    addChild(propMenu, propMenuZ);

    boardNode = eng::Node::create();
    boardNode->setContentSize(win);
    addChild(boardNode, boardZ);

    buyPanel = eng::Node::create();
    buyPanel->setVisible(false);
    addChild(buyPanel, 6);
}

void nodemove::buildBoardNodes() {
    // An empty record until loadLeve, the gravity controller and the line.
    game.rsData();
    dwon = nodedwon::create();
    boardNode->addChild(dwon, zGravity);
    nodeline* line = nodeline::getInstance();
    line->setParent(boardNode, nodeline::boardZOrder);
    // The pieces (z 30, dropping ones 31) are kept below the board's top edge; added before any
    // piece, the markers draw first among their z orders.
    const nodeclip::Pair clip = nodeclip::createPair(&game);
    boardNode->addChild(clip.opens, zPieceClipOpens);
    boardNode->addChild(clip.closes, zPieceClipCloses);
    std::fill(std::begin(game.tagOpen), std::end(game.tagOpen), uint8_t{0});
    // Drawn before the background, in its place once baked.
    bake = nodebake::create();
    bake->setLayers(background, boardNode, layerZ::tile, dwon);
    bake->setCover(propMenu);
    addChild(bake, -2);
}

void nodemove::buildPauseButton() {
    pauseButton = QZMenu::createWithImage("p5-07.png1");
    pauseButton->setMenuCallback([this](eng::Ref*) {
        if (__vesk__::hSNode::lock(true)) game_pause();
    });
    hudLayer->addChild(pauseButton, 22);
}

void nodemove::buildGoalPanel() {
    // Panel picture, stars, score.
    panelSprite = QZSprite::create("p5-03.png1");
    tagPanel->addChild(panelSprite, 11);
    // The goal panel is as wide as its picture (the moves card hangs from its middle); it stays at
    // the origin, so its children are placed in screen coordinates.
    if (panelSprite->getContentSize().width > 0) tagPanel->setContentSize(panelSprite->getContentSize());
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p5-%02d.png1", i + 4);
        starIcons[i] = QZSprite::create(name);
        starIcons[i]->setVisible(false);
        tagPanel->addChild(starIcons[i], 22);
    }
    scoreLabel = QZLabel::createWithBMFont(kFont32, "0");
    scoreLabel->setPosition(panelSprite->getPosition());
    scoreLabel->modifyByINI(kScoreFont);
    // Above the panel picture, which is opaque where the score goes (below it, it would be hidden).
    tagPanel->addChild(scoreLabel, scoreLabelZ);
}

void nodemove::buildPreviews() {
    // Preview overlays, the selected copies, the preview of the new piece.
    toneNode = nodetone::create();
    toneNode->setVisible(false);
    boardNode->addChild(toneNode, zTone);
    ttwoNode = nodettwo::create();
    ttwoNode->setVisible(false);
    boardNode->addChild(ttwoNode, zTtwo);
    showLayer = eng::Node::create();
    boardNode->addChild(showLayer, zShowLayer);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            nodenode* copy = nodenode::create();
            copy->setPosition(__vesk__::ptp(hPos{x, y}));
            copy->setVisible(false);
            showLayer->addChild(copy);
            showNodes[y][x] = copy;
        }
    propNode = nodenode::create();
    propNode->setVisible(false);
    boardNode->addChild(propNode, zPropNode);
}

void nodemove::buildMovesPanel() {
    // The moves panel slides down from the top to its place under the goal panel.
    movesPanel = QZSprite::create("p5-02.png1");
    movesPanel->setAnchorPoint({0.5f, 0.0f});
    movesPanel->setPosition(qz_vsAt(0.5f, 1.0f));
    tagPanel->addChild(movesPanel, 12);
    {
        const float w = qz_vsWidth(), h = qz_vsHeight();
        float y = std::min(__vesk__::ptp(hPos{0, 9}).y - 30.0f, scoreLabel->getPositionY() - 25.0f);
        y += 5.0f * std::pow(0.75f * h / w, 7.0f) + qz_iniFloat(kMovesPanelRise);
        movesPanelPlace = {tagPanel->getContentSize().width / 2, y};
        movesPanel->runAction(eng::MoveTo::create(0.3f, movesPanelPlace));
    }
    movesLabel = NumLabel::createWithBMFont(kFont32, "");
    movesLabel->setPosition(__vesk__::ccp_by_ccs(movesPanel, 0.5f, 0.1f));
    movesLabel->modifyByINI(kMovesFont);
    movesPanel->addChild(movesLabel, 1);
    // Fully transparent: the whole moves card is the button. Nothing of it shows, so its look is
    // an empty node of its picture's size rather than the picture (whose sheet, the pause menu's,
    // is then first loaded when that menu opens).
    {
        eng::Node* look = eng::Node::create();
        look->setContentSize(qz_gateGetSizeOfPng1("p14-03.png1"));
        movesBuy = QZMenu::createWithNode(look);
    }
    {
        const eng::Size ps = movesPanel->getContentSize();
        const eng::Size bs = movesBuy->getContentSize();
        if (bs.width > 0) movesBuy->setScaleX(ps.width / bs.width);
        if (bs.height > 95.0f) movesBuy->setScaleY(95.0f / bs.height);
        movesBuy->setAnchorPoint({0.5f, 0.0f});
        movesBuy->setPosition(ps.width / 2, 0);
    }
    movesBuy->setMenuCallback([this](eng::Ref*) { move_call_addr(); });
    movesPanel->addChild(movesBuy, 33);
}

void nodemove::buildBanners() {
    // The two banners stand on the bottom centre of the visible area, hidden.
    const char* bannerNames[2] = {"p9-15.png", "p9-14.png"};
    for (int i = 0; i < 2; ++i) {
        banners[i] = QZSprite::create(bannerNames[i]);
        banners[i]->setAnchorPoint({0.5f, 0.0f});
        banners[i]->setPosition(qz_vsAt(0.5f, 0.0f));
        banners[i]->setVisible(false);
        boardNode->addChild(banners[i], 38 + i);
    }
}

void nodemove::buildBoosterBar() {
    for (int k = 0; k < 5; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "p6-%02d-01.png1", k + 1);
        propBuy[k] = QZMenu::createWithImage(name);
        propBuy[k]->setVisible(false);
        propBuy[k]->setMenuCallback([this, k](eng::Ref*) { prop_call_addr(k); });
        hudLayer->addChild(propBuy[k], 4);
        std::snprintf(name, sizeof name, "p6-%02d-02.png1", k + 1);
        propUser[k] = QZMenu::createWithImage(name);
        propUser[k]->setVisible(false);
        propUser[k]->setMenuCallback([this, k](eng::Ref*) { prop_call_user(k); });
        hudLayer->addChild(propUser[k], 8);
        propCount[k] = QZLabel::createWithBMFont(kFont32, "");
        propCount[k]->setPosition(__vesk__::ccp_by_ccs(propUser[k], 0.5f));
        propCount[k]->modifyByINI(kPropCountFont);
        propUser[k]->addChild(propCount[k], 1);
    }
    upPropShow();
}

void nodemove::placeBoard() {
    int c0 = 6, c1 = 0, r0 = 8, r1 = 0;
    bool any = false;
    const nodegame* levels = nodefile::getInstance();
    const nodegame& rec = levels[std::clamp(next_leve, 0, nodefile::levelCount - 1)];
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            if (rec.board[y][x].back.kind != 0) {
                any = true;
                c0 = std::min(c0, x), c1 = std::max(c1, x);
                r0 = std::min(r0, y), r1 = std::max(r1, y);
            }
    if (!any) c0 = 0, c1 = 6, r0 = 0, r1 = 8;
    const float lower = std::max(topOf(pauseButton), topOf(propUser[2]));
    const float Y = (bottomOf(scoreLabel) + lower) / 2;
    const float X = qz_vsAt(0.5f, 0.5f).x;
    __vesk__::ptp_opos = {X - 297.5f - (c0 + c1 - 6) * 42.5f, Y - 382.5f - (r0 + r1 - 8) * 42.5f};

    // The level's number in the band between the board and the lower buttons, where the eye rests
    // between chains; smaller where the band is narrow.
    if (!levelLabel) {
        levelLabel = QZLabel::createWithBMFont(kFont32, "LEVEL " + std::to_string(std::clamp(next_leve, 0, nodefile::levelCount - 1) + 1));
        hudLayer->addChild(levelLabel, 2);
    }
    const float boardBottom = __vesk__::ptp(hPos{0, r0}).y - 42.5f;
    const float band = boardBottom - lower;
    const float h = std::max(1.0f, levelLabel->getContentSize().height);
    levelLabel->setScale(std::clamp((band - 6.0f) / h, 0.6f, 1.0f));
    levelLabel->setPosition(X, (boardBottom + lower) / 2);
}

void nodemove::startTremble() {
    // One cycle: six moves away by up to 3 (odd steps) or 5 (even steps) units and back, then
    // the next cycle with fresh offsets. Cosmetic randomness comes from the framework's generator so
    // that it never shifts the board's own sequence.
    std::vector<eng::FiniteTimeAction*> steps;
    for (int i = 1; i <= 6; ++i) {
        const float f = (i % 2 == 1) ? 3.0f : 5.0f;
        eng::Vec2 d{qz_randFloat(-f, f), qz_randFloat(-f, f)};
        steps.push_back(eng::MoveTo::create(0.1f, d));
        steps.push_back(eng::MoveTo::create(0.05f, eng::Vec2{0, 0}));
    }
    steps.push_back(eng::Place::create({0, 0}));
    steps.push_back(eng::CallFunc::create([this] { startTremble(); }));
    showLayer->runAction(eng::Sequence::create(steps));
}

// ---- lifecycle -------------------------------------------------------------------------------

void nodemove::onEnter() {
    eng::Layer::onEnter();
    nodenode::__nodemove__ = this;
    qz_adRequestBanner(true);
    qz_adRequestShowAd();
}

void nodemove::onExit() {
    eng::Layer::onExit();
    qz_adRequestBanner(false);
    if (nodenode::__nodemove__ == this) nodenode::__nodemove__ = nullptr;
}

void nodemove::cleanup() {
    forgetBoardSlots();
    eng::Layer::cleanup();
}

void nodemove::forgetBoardSlots() {
    // Every node of every cell forgets the board slots it holds, so a piece destroyed after the
    // scene never writes into this record.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            nodedata& c = game.board[y][x];
            for (nodetype* t : {&c.back, &c.ices, &c.saga, &c.rail})
                if (t->node) t->node->clearHolders();
        }
    // Pieces still playing their removal hold slots too, though the slots moved on to other pieces.
    if (boardNode)
        for (eng::Node* child : boardNode->getChildren())
            if (auto* n = dynamic_cast<nodenode*>(child)) n->clearHolders();
}

// ---- the flow's entry points ------------------------------------------------------------------

void nodemove::game_begin() {
    nodecont* cont = nodecont::getInstance();
    cont->clearLevel();
    dwonmusic::getInstance()->reset();
    cont->setRgame(game);
    setTouchEnabled(true);
    isStart = true;
    isIdle = true;
    isPause = false;
    isOver = false;
    lastActive = __vesk__::hTimer::getInstance()->time;
    scheduleUpdate();
    hinttest();
}

void nodemove::game_pause() {
    // The pause menu comes with the level flow; while guided it never opens.
    if (isGuide) guidePausePress();
}

void nodemove::game_rease() { isPause = false; }

void nodemove::game_moves() {
    // Until the out-of-moves offer exists, running out of moves loses the level.
    showNotice("Out of moves");
    if (onLevelEnd) onLevelEnd("moves");
    game_overd(false);
}

void nodemove::game_overd(bool win) {
    if (isOver) return;
    isOver = true;
    showNotice(win ? "Level complete!" : "Level failed");
    if (onLevelEnd) onLevelEnd(win ? "won" : "lost");
}

void nodemove::upFirst(float) {
    // The pre-level boosters are applied by the level flow; without it play simply begins.
    __vesk__::hTimer::getInstance()->free_func(this, 0);
    game_begin();
}

void nodemove::showNotice(const char* text) {
    QZLabel* label = QZLabel::createWithBMFont("fonts/e-64.fnt", text);
    label->setPosition(qz_vsAt(0.5f, 0.55f));
    addChild(label, 100);
}

// ---- the frame update ------------------------------------------------------------------------------

void nodemove::update(float dt) {
    const uint32_t n = __vesk__::hTimer::getInstance()->frame;
    const bool newPending = isPieceKind(newProp.type.kind);
    tagPassTime += dt;
    if (n % 2 == 0) {
        if (!isRemove && !newPending && isDwon) upDwon();
        // Both frames' time since the last pass, so that its pause lasts 0.45 s of play.
        upTagets(tagPassTime);
        tagPassTime = 0.0f;
        upMoves(n);
        upOver();
        if (n & 2) {
            upPropShow();
        } else {
            upScore();
            upIdle();
        }
    } else {
        if (isRemove)
            removeFrame();
        else if (newPending)
            placeNewProp();
        else if (isDwon)
            upDwon();
    }
}

void nodemove::upMoves(uint32_t n) {
    if (moves >= unlimitedMoves || !(n & movesDisplayBit) || !movesLabel) return;
    if (movesShown == moves || movesShown == unlimitedMoves) return;
    movesShown += (movesShown < moves) ? 1 : -1;
    movesLabel->setNumber(movesShown);
    if (moves < 4) {
        movesLabel->setColor({255, 0, 0});
        __vesk__::hSNode::_playmusic("movelost.mp3");
    } else {
        movesLabel->setColor(movesBought ? eng::Color3B{33, 255, 36} : eng::Color3B{63, 255, 36});
    }
    if (movesShown == moves) {
        eng::Node* parent = movesLabel->getParent();
        auto* pulse = dynamic_cast<NumLabel*>(parent->getChildByTag(movesPulseTag));
        if (!pulse) {
            pulse = NumLabel::createWithBMFont(kFont32, "");
            parent->addChild(pulse, movesLabel->getLocalZOrder() + 1, movesPulseTag);
        }
        pulse->setNumber(movesShown);
        pulse->setPosition(movesLabel->getPosition());
        pulse->setScale(movesLabel->getScaleX(), movesLabel->getScaleY());
        pulse->setColor(movesLabel->getColor());
        pulse->setOpacity(255);
        pulse->setVisible(true);
        pulse->stopAllActions();
        // Hidden once faded: a label drawn at no opacity still costs its grown glyphs' fill.
        pulse->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.5f),
                               eng::ScaleTo::create(0.5f, movesLabel->getScaleX() * 3, movesLabel->getScaleY() * 3)),
            eng::Hide::create()));
    }
}

bool nodemove::upOver() {
    if (!isStart || !isIdle || isPause || isOver || isRemove || isPieceKind(newProp.type.kind) || isDwon) return false;
    bool allMet = true;
    for (const auto& g : tagTracks)
        if (g.shown > 0) allMet = false;
    if (allMet) {
        game_overd(true);
        return true;
    }
    if (moves < 1) {
        const nodecont* cont = nodecont::getInstance();
        for (const auto& g : tagTracks)
            if (g.required - cont->tagCount[g.tag] > 0) {
                game_moves();
                return true;
            }
    }
    return false;
}

nodenode* nodemove::pieceAt(const hPos& p) const {
    if (!__vesk__::okpos(p)) return nullptr;
    return game.board[p.y][p.x].saga.node;
}

