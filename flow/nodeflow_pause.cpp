// nodeflow: the pause menu — resume, restart, leave (a confirmation and a life once the level has
// scored), the sound switch, share and more games.
#include "flow/nodeflow.h"

#include "board/nodecont.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZPlayer.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/AutoAction.h"
#include "vesk/hSNode.h"

using __vesk__::hSNode;

namespace {

// Both the picture loaded for the panel and the reference name for placing every button on it. A
// new panel picture needs matching button positions.
constexpr const char* kPanel = "p14-02.png1";

} // namespace

// In guide mode the base class pauses instead. Otherwise the menu is built only while a started
// game is neither over nor paused. Both isPause and pauseLayer are tested because pauseResume
// clears pauseLayer at once, while game_rease runs only after the slide has ended.
void nodeflow::game_pause() {
    if (isGuide) {
        nodemove::game_pause();
        return;
    }
    if (!isStart || isOver || isPause || pauseLayer) return;
    isPause = true;
    pauseLayer = openDialog(pauseDim, true);
    QZSprite* panel = QZSprite::create(kPanel);
    pauseLayer->addChild(panel, -10);
    // Builds, places and wires one button. The callback copies press and withSound because it
    // outlives this call. It tests leaving and pauseLayer before taking the lock, so a press
    // during the slide-out does nothing. Flags of 0 mean no entrance action.
    auto button = [&](const char* name, unsigned flags, float delay, std::function<void()> press, bool withSound = true) {
        QZMenu* b = QZMenu::createWithImage(name);
        qz_gatePositionRelateTo(kPanel, panel, name, b);
        b->setMenuCallback([this, press, withSound](eng::Ref*) {
            if (!leaving && pauseLayer && hSNode::lock(withSound)) press();
        });
        pauseLayer->addChild(b, 10);
        if (flags) __makecallaction(b, flags, delay);
        return b;
    };
    button("p14-01.png1", 0x820, 0.45f, [this] { pauseResume(true); });
    resumeButton = button("p14-03.png1", 0x808, 0.55f, [this] { pauseResume(false); });
    restartButton = button("p14-04.png1", 0x808, 0.45f, [this] { pauseRestart(); });
    leaveButton = button("p14-05.png1", 0x808, 0.35f, [this] { pauseLeave(); });
    const bool on = PageData::getInstance()->soundOn != 0;
    // Both sound buttons take the lock with false, as pauseSound plays the menu effect itself, and
    // only when sound is being switched on.
    soundOnButton = button("p14-06.png1", on ? 0x802 : 0, 0.45f, [this] { pauseSound(false); }, false);
    soundOffButton = button("p14-06-01.png1", on ? 0 : 0x802, 0.45f, [this] { pauseSound(true); }, false);
    // The two switches share one spot, and exactly one of them is visible, here and after each
    // pauseSound.
    soundOffButton->setPosition(soundOnButton->getPosition());
    (on ? soundOffButton : soundOnButton)->setVisible(false);
    __vesk__::menu_action(on ? soundOffButton : soundOnButton, 6);
    pauseShareButton = button("p14-07.png1", 0x810, 0.35f, [this] { pauseShare(false); });
    button("p14-08.png1", 0x804, 0.45f, [this] { pauseShare(true); });
    hSNode::PlayBack("music/bg.mp3");
    // Every button home.
    LevelFlow::reportSettled(pauseLayer, 1.05f, "pause");
}

// Slides the menu out, then removes it and lets the game go on. The fields are cleared before the
// slide starts, so the button callbacks see no pauseLayer and refuse. The locals carry the nodes
// to the final callback.
void nodeflow::pauseResume(bool stopMusic) {
    if (stopMusic) hSNode::StopBack();
    // The 0.5 lock is longer than the 0.3 slide below.
    hSNode::raiseLockTime(0.5f);
    eng::Node* layer = pauseLayer;
    EmptyMenu* dim = pauseDim;
    pauseLayer = nullptr;
    pauseDim = nullptr;
    layer->stopAllActions();
    layer->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, {0.0f, slide}), eng::CallFunc::create([this, layer, dim] {
                                               layer->removeFromParentAndCleanup(true);
                                               dim->removeFromParentAndCleanup(true);
                                               game_rease();
                                           })));
}

// With a score of 0 the level restarts through the map at no cost. With a score, showConfirm(true)
// asks first and sets the same two LevelFlow fields on yes.
void nodeflow::pauseRestart() {
    if (nodecont::getInstance()->score == 0) {
        LevelFlow::isreplay = true;
        LevelFlow::mapsleve = leve;
        leaveToMap();
        return;
    }
    showConfirm(true);
}

void nodeflow::pauseLeave() {
    if (nodecont::getInstance()->score == 0) {
        leaveToMap();
        return;
    }
    showConfirm(false);
}

// Asks before a scored level is given up, for both restart and leave. The pause layer is only
// hidden, so that "no" can show it again unchanged.
void nodeflow::showConfirm(bool restart) {
    pauseLayer->setVisible(false);
    confirmLayer = eng::Node::create();
    confirmLayer->setContentSize(getContentSize());
    addChild(confirmLayer, dialogZ + 1);
    const char* panelName = restart ? "p15-04.png1" : "p15-01.png1";
    const char* yesName = restart ? "p15-05.png1" : "p15-03.png1";
    QZSprite* panel = QZSprite::create(panelName);
    confirmLayer->addChild(panel, -10);
    confirmNo = QZMenu::createWithImage("p15-02.png1");
    qz_gatePositionRelateTo(panelName, panel, "p15-02.png1", confirmNo);
    confirmNo->setMenuCallback([this](eng::Ref*) {
        if (leaving || !confirmLayer || !hSNode::lock(true)) return;
        // Back to the menu as it was.
        pauseLayer->setVisible(true);
        confirmLayer->removeFromParentAndCleanup(true);
        // Clearing the field makes the guard at the top of both callbacks reject any later press
        // on the removed dialog.
        confirmLayer = nullptr;
        confirmNo = confirmYes = nullptr;
    });
    confirmLayer->addChild(confirmNo, 10);
    confirmYes = QZMenu::createWithImage(yesName);
    qz_gatePositionRelateTo(panelName, panel, yesName, confirmYes);
    confirmYes->setMenuCallback([this, restart](eng::Ref*) {
        if (leaving || !confirmLayer || !hSNode::lock(true)) return;
        // Leaving a level that has scored costs a life, stored before the map is entered.
        LifeGold::subLife();
        PageData::getInstance()->save();
        if (restart) {
            LevelFlow::isreplay = true;
            LevelFlow::mapsleve = leve;
        }
        leaveToMap();
    });
    confirmLayer->addChild(confirmYes, 10);
    if (restart) {
        __vesk__::menu_action(confirmNo, 6);
        __vesk__::menu_action(confirmYes, 6);
    } else {
        __makecallaction(confirmNo, 0x801, 0.4f);
        __makecallaction(confirmYes, 0x801, 0.5f);
    }
}

// The flag and setMusicOn change before anything is played, so the menu effect and the music start
// with sound already on. Switching off silences running effects as well as the music.
void nodeflow::pauseSound(bool on) {
    PageData* d = PageData::getInstance();
    d->soundOn = on ? 1 : 0;
    hSNode::setMusicOn(on);
    soundOnButton->setVisible(on);
    soundOffButton->setVisible(!on);
    if (on) {
        hSNode::playMenuEffect();
        hSNode::PlayBack("music/bg.mp3");
    } else {
        QZPlayer::getInstance()->stopAllEffects();
        hSNode::StopBack();
    }
    // The switch outlives the program at once, not only with the next result.
    d->save();
}

// The reward is paid and saved before control passes to the share or more-games call. The tests
// for leaving and the lock were already made by the button's callback.
void nodeflow::pauseShare(bool moreGames) {
    hSNode::playMenuEffect();
    PageData* d = PageData::getInstance();
    d->payReward(moreGames ? PageDataBlob::rewardPauseMore : PageDataBlob::rewardPauseShare);
    d->save();
    if (moreGames)
        LevelFlow::showMoreApps();
    else
        LevelFlow::shareScreen();
}
