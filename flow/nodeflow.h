// nodeflow: the play scene with the level flow around the play — the pre-level boosters landing,
// the win sequence (bonus banner, bonus passes, celebration, fireworks, win screen with results and
// reward), the out-of-moves offer, the fail screen with the life taken, the pause menu and the
// purchases of moves and boosters for masonry. nodemove::createScene makes one once LevelFlow is
// installed.
#pragma once

#include "flow/LevelFlow.h"
#include "play/nodemove.h"

#include <functional>
#include <string>
#include <vector>

class EmptyMenu;
class QZLabel;
class QZMenu;
class nodeoversprite;

namespace eng {
class Node;
}

// The entry animation of a screen element: hidden now, from the next frames on it waits `delay`,
// shows and runs the actions of `flags` together (0x1 from below, 0x2 from the left, 0x4 from the
// right, 0x8 from above, 0x10 pop in, 0x20 shrink in, 0x400 fade in), then gets its place, scales and
// opacity back and with 0x800 the idle wobble.
void __makecallaction(eng::Node* node, unsigned flags, float delay);

class nodeflow : public nodemove {
public:
    // Tags other code and the tests rely on.
    static constexpr int bonusBannerTag = 51779873;
    static constexpr int bonusParticleTag = 51844176;
    static constexpr int bonusGravityFunc = 52697428;
    static constexpr int bonusLoopFunc = 35918897;
    static constexpr int carrierTag = 51450904;
    static constexpr int pulseCharacterTag = 35194953;
    static constexpr int offerNoMasonryTag = 35918900;
    static constexpr int propNoMasonryTag = 35918903;
    static constexpr int movesNoMasonryTag = 35918912;
    static constexpr int tooManyMovesTag = 35918913;
    static constexpr int fireworksActionTag = 0x5F17;
    static constexpr int dimmerZ = 62;
    static constexpr int dialogZ = 63;
    static constexpr float slide = 1280.0f;
    // The screen's particle budget while the bonus loop fires its specials (0: the screen's own):
    // several specials go off in one frame there, each with its bursts, and past this many
    // particles every effect thins alike (see eng::ParticleSystem::setScreenParticleBudget).
    static inline size_t bonusParticleBudget = 1500;
    // Masonry prices of three more units of the in-play boosters.
    static constexpr int propPrices[5] = {3, 36, 28, 32, 32};

    static nodeflow* create();

    // ---- the flow's entry points (see nodemove) ------------------------------------------------
    void upFirst(float dt) override;
    // Play begins; with a move limit, the out-of-moves offer's pictures are decoded once few moves
    // are left.
    void game_begin() override;
    void game_overd(bool win) override;
    void game_moves() override;
    // The pause menu. On a guided level the press belongs to the lesson: nodemove::game_pause (the
    // guide's own handling) runs instead and nothing opens.
    void game_pause() override;
    void prop_call_addr(int kind) override;
    void move_call_addr() override;

    // The picture files of the end screens' sheets, decoded on the texture cache's workers ahead of
    // the screens: the win screen's while the bonus time plays, the out-of-moves offer's once few
    // moves are left, the fail screen's from the moment the moves run out.
    static std::vector<std::string> winPictureFiles();
    static std::vector<std::string> offerPictureFiles();
    static std::vector<std::string> failPictureFiles();

    // ---- the win sequence ----------------------------------------------------------------------
    void create_over_call();
    void create_bonustime();
    void create_over_true();
    void FireWorks(float dt);
    void startCelebration();
    // One frame of the bonus loop (registered by create_over_call).
    void bonusFrame();

    // ---- the fail side -------------------------------------------------------------------------
    void showFail();
    void showOpenGoals(eng::Node* plate);
    // One second of the offer's countdown.
    void offerTick();
    void offerBuy();
    void offerRefuse();

    // ---- the pause menu ------------------------------------------------------------------------
    void pauseResume(bool stopMusic);
    void pauseRestart();
    void pauseLeave();
    void pauseSound(bool on);
    void pauseShare(bool moreGames);

    // ---- win screen buttons ----------------------------------------------------------------------
    void winNext();
    void winReplay();
    void winShare(bool moreGames);
    // Leaves for the level map once; a second request while leaving does nothing.
    void leaveToMap();

    // A dimmer at z 62 and a dialog layer at z 63 on the scene; the layer slides in from above.
    eng::Node* openDialog(EmptyMenu*& dim, bool slideIn = true);
    void closeDialog(eng::Node*& layer, EmptyMenu*& dim);

    // ===========================================================================================
    // State, public for the tests and the developer commands.
    int fireworks = 0;                // rockets launched
    std::vector<int> bonusPasses;     // pieces converted by each bonus pass
    unsigned bonusSound = 0;          // "bonustime.mp3"
    bool bonusShown = false;          // the BONUS banner ran
    bool bonusOver = false;           // the bonus loop ended; the win screen follows
    bool bonusBudgetSet = false;      // the bonus loop's particle budget holds; the screen's was:
    size_t screenBudget = 0;
    bool won = false, lost = false;   // the result was stored
    flowrules::WinResult winResult;
    int winScore = 0, winStars = 0;
    bool leaving = false;             // on the way to the map

    EmptyMenu* overDim = nullptr;     // win or fail screen
    eng::Node* overLayer = nullptr;
    QZMenu* closeButton = nullptr, *replayButton = nullptr, *nextButton = nullptr;
    QZMenu* shareButton = nullptr, *moreButton = nullptr, *retryButton = nullptr;
    QZMenu* noticeButton = nullptr;   // the last level's notice
    std::vector<eng::Node*> starFills;
    eng::Sprite* resultPlate = nullptr;                        // the win screen's score plate
    QZLabel* scoreText = nullptr, *bestText = nullptr;         // its numbers
    eng::Sprite* rewardGem = nullptr;                          // the masonry reward and its number
    QZLabel* rewardText = nullptr;
    eng::Sprite* failPlate = nullptr;                          // the fail screen's plate
    std::vector<eng::Node*> failGoals;                         // the goals still open (picture, count, ...)

    EmptyMenu* offerDim = nullptr;    // out-of-moves offer
    eng::Node* offerLayer = nullptr;
    QZLabel* offerCount = nullptr;
    eng::Sprite* offerPanel = nullptr;
    QZMenu* offerMasonryButton = nullptr;
    int offerNumber = 0;
    QZMenu* offerBuyButton = nullptr, *offerCloseButton = nullptr, *offerGiveUpButton = nullptr;
    int offers = 0;                   // offers opened in this level

    EmptyMenu* pauseDim = nullptr;    // pause menu
    eng::Node* pauseLayer = nullptr;
    eng::Node* confirmLayer = nullptr;
    QZMenu* resumeButton = nullptr, *restartButton = nullptr, *leaveButton = nullptr;
    QZMenu* soundOnButton = nullptr, *soundOffButton = nullptr, *pauseShareButton = nullptr;
    QZMenu* confirmYes = nullptr, *confirmNo = nullptr;

    EmptyMenu* buyDim = nullptr;      // five moves during play
    eng::Node* buyLayer = nullptr;

protected:
    nodeflow() = default;
    ~nodeflow() override;

private:
    // The screen's particle budget given back after the bonus loop's.
    void endBonusBudget();
    void flyFive(const eng::Vec2& from);
    // Lowers a floating text of a dialog until it stands clear below the dialog's panel.
    void keepBelowPanel(eng::Node* text, const eng::Node* panel);
    void showConfirm(bool restart);
    void lastLevelNotice();
};

namespace flowdrive {

// Whether the running play scene waits on its out-of-moves offer.
bool offerOpen();
// Plays the end of the running level as a player who never spends currency: an open out-of-moves
// offer is refused, and the win or fail sequence runs until its end screen stands. `step` advances
// one frame; at most maxFrames are stepped. True when an end screen stands.
bool finishLevel(const std::function<void()>& step, int maxFrames = 60 * 120);

} // namespace flowdrive
