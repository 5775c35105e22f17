// nodemove: the play scene's layer — the live board, its scene graph, the chain under the finger,
// removal, goals, score, special pieces, boosters, the idle help and the level's introduction.
#pragma once

#include "board/hArray.h"
#include "board/hPos.h"
#include "board/nodegame.h"
#include "board/nodetype.h"
#include "engine/core/Layer.h"
#include "engine/math/Vec2.h"
#include "play/ChainModel.h"
#include "play/ClearSet.h"
#include "play/NewProp.h"
#include "play/PlayBoard.h"
#include "play/RemovalRules.h"
#include "play/TurnRules.h"
#include "play/RuleRandom.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QZScene;
class QZMenu;
class QZLabel;
class NumLabel;
class EmptyMenu;
class nodenode;
class nodedwon;
class nodebake;
class nodetone;
class nodettwo;
class drawhint;
namespace eng {
class Sprite;
class LayerColor;
} // namespace eng

class nodemove;

// The 0-based level the next play scene loads (written by the level map).
extern int next_leve;
// Pre-level boosters chosen in the level start dialog (non-zero = chosen); applied by upFirst.
extern uint8_t next_prop[3];
// The most recently constructed play scene (not retained).
extern nodemove* lastnodemove;

class nodemove : public eng::Layer {
public:
    using hPos = __vesk__::hPos;

    // Tags and z orders other code relies on.
    static constexpr int movesPulseTag = 51775827;
    static constexpr int stuckMessageTag = 35918902;
    static constexpr int popupCountTag = 51382580;
    static constexpr int stopSignTagBase = 35850549;
    static constexpr int propMenuZ = 4;
    static constexpr int boardZ = 5;
    static constexpr int popupZ = 32;
    // Moves above this mean no move limit; the display and the out-of-moves offer stay off.
    static constexpr int unlimitedMoves = 188;

    // The framework scene "nodemove" holding one play layer of the window's size; its clone
    // callback is this factory.
    static QZScene* createScene();
    static nodemove* create();
    // Starts decoding the play screen's pictures (its background, the sheets of its HUD,
    // boosters and pieces, the counters' font page) in the background, so that building the scene
    // later only makes their textures. For the moment before a level starts.
    static void prefetchPictures();
    // Those picture files, in the order the scene and its level load first ask for them.
    static std::vector<std::string> pictureFiles();
    // Makes the layer of createScene (new, not yet initialised) when set: the level flow installs
    // its scene here at start-up. Null: a plain play scene.
    using Maker = nodemove* (*)();
    static Maker maker;

    // ---- layer lifecycle ---------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

    // ---- the level flow's entry points, in this order ----------------------------------------
    virtual QZScene* getQZScene();
    // Play begins: counters zeroed and set for the level, touches on, frame update scheduled.
    virtual void game_begin();
    // The pause menu (its screen comes with the level flow).
    virtual void game_pause();
    // Play continues after the out-of-moves offer.
    virtual void game_rease();
    // No moves left while a goal is open.
    virtual void game_moves();
    // The level ends: won (true) or lost.
    virtual void game_overd(bool win);
    // Applies the pre-level boosters, then calls game_begin(); scheduled every frame by the
    // popup's end step when boosters were chosen.
    virtual void upFirst(float dt);

    // ---- frame update helpers ------------------------------------------------------------
    void upMoves(uint32_t frame);
    // The end test; true when it ended or paused the level.
    bool upOver();
    void upIdle();
    void upText();
    // Every possible chain of the board: connected same-colour parts of three or more, and each
    // colour-free piece with a coloured neighbour.
    std::vector<std::vector<hPos>> findChains() const;
    void showStuckMessage(const char* text);
    void autoBoostFire();

    // ---- touch and chain -----------------------------------------------------------------
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;
    bool pushPos(const hPos& x);
    nodenode* pushShow(const hPos& x);
    void popShow();
    // The scene's side of a cell joining or leaving the chain, after the model changed.
    nodenode* showPushed(const hPos& x, bool merged);
    void showPopped(bool restored);
    // The gravity controller's neighbour test.
    nodemove_rules::NearFn nearFn();
    // Undoes the chain on the board (the invalid release and the cancelled touch).
    void discardChain();
    // Input is ready: begun, settled, neither paused nor over.
    bool isReady() const { return isStart && isIdle && !isPause && !isOver; }
    // The piece node of a cell (null off the board or when empty).
    nodenode* pieceAt(const hPos& p) const;

    // ---- removal, goals and score --------------------------------------------------------
    void removeFrame();
    void removerByTsPos();
    void upDwon();
    bool upExNode();
    void spreadMonster(const hPos& p);
    void burstSpider(const hPos& p, const std::vector<hPos>& netted, const nodegame& board);
    int isTagetByNode(nodenode* node);
    void csTagetByNode(nodenode* node);
    int isTagetByPos(const hPos& p);
    void chick_gettypecount();
    void upScore();
    void upTagets(float dt);
    void starTwinkle(eng::Sprite* star);

    // ---- special pieces and boosters -----------------------------------------------------
    void upVnode(bool final);
    void placeNewProp();
    void resetTsPos();
    void resetTsPosWH(bool horizontal, const hPos& c, int colour);
    void removerPropPart(int mark, const hPos& cell);
    void removerPropPartW(const hPos& cell);
    void removerPropPartH(const hPos& cell);
    void removerPropPartB(const hPos& cell);
    void upPropShow();
    // Whether booster k belongs to this level (the bar shows it, bought or not).
    bool propAvailable(int k) const;
    // The player's stock of booster k, in the save data.
    static int& propStock(int k);
    // The preview of the clear set: overlays and selected copies.
    void showPreview(const nodegame& board);
    void lineEffect(const nodemove_rules::PropEffect& e);
    void flyParticle(const eng::Vec2& from, const hPos& to, float seconds);
    void swingHammer(const hPos& p);
    void blinkMonsters();
    void fireRecolour(const nodegame& board);
    void prop_call_user(int k);
    virtual void prop_call_addr(int k);
    void propTestAndUse(const hPos& cell);
    void endPropUse(bool use);
    void endPropAdd(bool arm);
    void prop_call_lock(int) {}
    // The move purchase of the moves panel's invisible button (the offer comes with the level flow).
    virtual void move_call_addr();

    // ---- guided levels (nodemove_hint.cpp) -------------------------------------------------------
    // Tags and z orders of the guide's nodes on the scene layer.
    static constexpr int hintTipTag = 51513651;
    static constexpr int hintPropTag = 35653923;     // the booster lesson's picture of the armed booster
    static constexpr int wandNoteTag = 35653924;     // the wand lesson's bubble after the wand fired
    static constexpr const char* wandNotePicture = "p7-08-01.png1";
    static constexpr float wandNoteSeconds = 2.5f;  // shown before it fades
    static constexpr int hintButtonTag = 35655715;   // the copy of the taught booster's button with its "?"
    static constexpr int hintTimerTag = 3551;        // uphintsp's function on the timer
    static constexpr int hintOverlayZ = 56;
    static constexpr int hintTipZ = 63;
    // Sets up guided mode for `leve` (or leaves it off for a level without a lesson).
    void hinttest();
    // The per-frame guide driver: the hand and the tips.
    void uphintsp(float dt);
    void moveGuideHand();
    void showGuideTip();
    // Ends guided mode.
    void _endhint();
    // The guide's part of a touch that began on cell T. `taken`: the guide used it and nothing else
    // happens; `ended`: the guide has just ended and the touch goes on as outside guided mode;
    // `gated`: the chain may start only where guideMayStart allows.
    enum class GuideTouch { taken, ended, gated };
    GuideTouch guideTouchBegan(const hPos& T);
    // Starts the chain on T when the current step allows it.
    bool guideStart(const hPos& T);
    // Takes X into the chain when the current step allows it (one pass per move event).
    bool guideMove(const hPos& X);
    // The release in guided mode: a chain that matches the step is removed without spending a move.
    void guideRelease();
    // Level 6's second step, when the fall after its first one has ended; true when found (the
    // fall's hand-off then stops there).
    // The cells of a lesson step still hold one chain a finger can draw (one colour, colour-free pieces
    // allowed, each cell next to the one before).
    bool guideStepChains(const std::vector<hPos>& step) const;
    bool guideSecondStep();
    // A booster button pressed in guided mode (true: the guide has handled it).
    bool guidePropPress(int k);
    // The pause button in guided mode: ends the guide on the levels that allow it. The pause
    // menu never opens while guided.
    void guidePausePress();

    // ---- level loading -------------------------------------------------------------------
    void loadLeve(int leve);
    // Dismisses the goal popup (a tap on the dimmer, or the end of the introduction's wait).
    void dismissPopup(bool byTap);

    // ===========================================================================================
    // State. Public like the rest of the game's plain classes: the level flow, the tests and the
    // replay read and drive it.

    // board
    nodegame game;  // the played copy of the level record; its tagOpen bytes are the flag bytes
    int leve = 0;
    nodedwon* dwon = nullptr;  // child of boardNode
    // The background, the cell tiles and the outline in one picture once the board is built.
    nodebake* bake = nullptr;
    eng::Node* background = nullptr;
    uint8_t* flagBytes() { return game.tagOpen; }
    const uint8_t* flagBytes() const { return game.tagOpen; }

    // flags
    bool isStart = false, isPause = false, isOver = false, isIdle = false;
    bool isRemove = false, isMoved = false, isDwon = false;

    // touch and chain
    bool isTouch = false;
    int touchId = -1;
    bool isLink = false;
    eng::Vec2 touchPos;
    hPos curPos{-1, -1};
    hPos candPos{-1, -1};
    // The chain's cells, types, per-cell bits and counters live in the rules' model; the names
    // below are views of it. lineNodes and lineShows run alongside it, one entry per cell.
    nodemove_rules::ChainModel chain;
    std::vector<hPos>& linePos = chain.linePos;
    std::vector<int>& lineBits = chain.lineBits;  // bit 0 W, 1 H, 2 B, 3 colour-free
    int& lineWide = chain.lineWide;
    int& lineHide = chain.lineHide;
    int& lineBomb = chain.lineBomb;
    int& lineCFul = chain.lineCFul;
    int& lineType = chain.lineType;
    std::vector<nodenode*> lineNodes;  // the board piece of each chained cell
    std::vector<nodenode*> lineShows;  // the selected copy shown for each chained cell
    // The random sources of the rules (the board generator, the timer's coin).
    nodemove_rules::RuleRandom rnd;
    __vesk__::hArray<__vesk__::hArray<nodenode*, 7>, 9> showNodes{};  // [row][column]

    // clear set and props: the rules' clear set, with the names of its parts as views
    nodemove_rules::ClearSet clearSet;
    std::set<hPos>& tsPos = clearSet.tsPos;
    nodemove_rules::CellGrid& tsMark = clearSet.tsMark;  // [row][column]
    std::map<hPos, int>& tsProp = clearSet.tsProp;
    std::set<int>& tsColors = clearSet.tsColors;
    std::set<int>& tsColorsTodo = clearSet.tsColorsTodo;
    // Lines whose prop effect the running removal has drawn (rowDone / colDone of the effects).
    nodemove_rules::PropEffectLines effectLines;
    nodemove_rules::NewProp newProp;  // kind 0 when no special piece is pending
    nodenode* propNode = nullptr;
    nodetone* toneNode = nullptr;
    nodettwo* ttwoNode = nullptr;

    // boosters
    bool propUse = false, propWait = false;
    int propId = 0;
    hPos propPos{-1, -1};
    std::vector<hPos> propTargets;           // the firing booster's targets (its "chain")
    QZMenu* propBuy[5] = {};
    QZMenu* propUser[5] = {};
    QZLabel* propCount[5] = {};
    eng::LayerColor* propMenu = nullptr;
    eng::Node* buyPanel = nullptr;  // the purchase panel (its content comes with the level flow)

    // goals and moves
    int moves = 0;
    int addMoves = 0;
    std::vector<eng::Node*> tagPopIcons;
    std::vector<eng::Node*> tagIcons;
    std::vector<QZLabel*> tagLabels;
    std::vector<eng::Sprite*> tagOks;
    std::vector<int> tagIds;  // the goals' categories, ascending
    // Per goal: the remaining count shown, the count being animated and the pause timer.
    std::vector<nodemove_rules::GoalTrack> tagTracks;
    float tagPassTime = 0.0f; // seconds since the goal panel's last pass (it runs on even frames)
    std::vector<int> tagArrive;  // goal flights still landing on each icon
    std::function<void()> goalFlight;

    // turn effects
    std::vector<nodenode*> colourNodes, ropeNodes, spiderNodes, lastMonsters;
    nodemove_rules::TurnState turnState;  // how many monsters the last pass found

    // guided mode
    bool isGuide = false;
    drawhint* overlay = nullptr;  // child of this layer; null outside guided mode
    std::vector<std::vector<hPos>> guideSteps;
    int guideStep = 0;
    int guideCount = 0;
    int guideState = 0;  // 0 ready, 1 the hand moves, 2 waiting for the board, 0x4000 final, 0x8000 no hand
    eng::Sprite* guideHand = nullptr;  // child of this layer; null outside guided mode
    std::string guideTip;  // the tip shown ("" for none)

    // idle help
    float lastActive = 0.0f;
    bool autoBoost = false;
    float autoBoostTime = 0.0f;
    int autoBoostStep = 0;
    std::vector<std::vector<hPos>> possibleChains;

    // pre-level boosters (set by the level flow)
    uint32_t firstState = 0;
    float firstTime = 0.0f;

    // scene graph
    eng::Node* hudLayer = nullptr;
    eng::Node* tagPanel = nullptr;      // the goal panel layer
    eng::Sprite* panelSprite = nullptr; // "p5-03.png1"
    eng::Sprite* starIcons[3] = {};
    QZLabel* scoreLabel = nullptr;
    QZLabel* levelLabel = nullptr;  // "LEVEL n" under the board
    eng::Sprite* movesPanel = nullptr;
    eng::Vec2 movesPanelPlace;  // where the moves card comes to rest (its bottom centre)
    NumLabel* movesLabel = nullptr;
    QZMenu* movesBuy = nullptr;
    QZMenu* pauseButton = nullptr;
    eng::Node* boardNode = nullptr;
    eng::Node* showLayer = nullptr;  // the 63 selected copies, trembling
    eng::Sprite* banners[2] = {};
    eng::Node* popup = nullptr;
    EmptyMenu* dimmer = nullptr;
    eng::Vec2 popupStart;
    int movesShown = -1;  // the number the moves label shows
    bool movesBought = false;

    // Notices of the level's end until the level flow's screens exist: "won", "lost", "moves".
    std::function<void(const char*)> onLevelEnd;

protected:
    nodemove();
    ~nodemove() override;

private:
    void forgetBoardSlots();
    void buildSceneGraph();
    void buildLayers();
    void buildBoardNodes();
    void buildBoosterBar();
    void buildPauseButton();
    void buildGoalPanel();
    void placeBoard();
    void buildPreviews();
    void buildMovesPanel();
    void buildBanners();
    void startTremble();
    void buildGoals();
    void layoutGoals();
    void runIntroduction(bool withBoosters);
    void showNotice(const char* text);

    std::function<void()> m_popupEnd;  // the popup's end step, run 0.4 s into the dismissal
};
