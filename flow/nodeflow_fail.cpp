// nodeflow: the out-of-moves offer with its countdown, and the fail screen with the broken heart and
// the life it costs.
#include "flow/nodeflow.h"

#include "board/nodecont.h"
#include "pieces/nodebuild.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/TextureCache.h"
#include "meta/shared/EmptyMenu.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/PageData.h"
#include "meta/shared/PageFx.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/AutoAction.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"

#include <algorithm>
#include <cstdio>

using __vesk__::hSNode;

namespace {

// Each name serves twice: as the picture of its dialog's panel, and as the reference handed to
// qz_gatePositionRelateTo, which places the other pictures relative to that panel. Picture and
// reference have to change together.
constexpr const char* kPanel = "p2-02.png1";
constexpr const char* kOffer = "p17-03.png1";
constexpr int countdownTag = 0x5F18;

// The fail screen's sheets (its plate and panel, the hearts and the retry button, the level's
// number) decode while the offer stands; the offer's own (its panel and buttons, the countdown's
// large digits) once few moves are left: the moves of a chain and its fall leave the workers the
// time.
void prefetchFailPictures() { eng::TextureCache::getInstance()->prefetch(nodeflow::failPictureFiles()); }
// Compared with the moves left: at 4 the watcher in game_begin keeps waiting, at 3 or fewer it
// asks for the offer's sheets.
constexpr int offerPrefetchMoves = 3;
constexpr int offerPrefetchFunc = 35918921;
void prefetchOfferPictures() { eng::TextureCache::getInstance()->prefetch(nodeflow::offerPictureFiles()); }

} // namespace

// ---- the out-of-moves offer ----------------------------------------------------------------------

void nodeflow::game_begin() {
    nodemove::game_begin();
    // A level without a move limit never needs the offer, so it gets no watcher. The tag check
    // keeps a second game_begin from registering another one while the first still runs.
    if (moves >= flowrules::unlimitedMoves || hSNode::auto_func_isRuningByTag(this, offerPrefetchFunc)) return;
    hSNode::auto_func(this, [this] {
        if (moves > offerPrefetchMoves) return;
        prefetchOfferPictures();
        // The watcher removes itself after its one request; left registered, it would ask again on
        // each later run, as moves stays low.
        hSNode::free_func(this, offerPrefetchFunc);
    }, offerPrefetchFunc);
}

// Opens the offer and pauses play. It ends in one of three ways: offerBuy resumes the level, while
// offerRefuse and a countdown that has run out in offerTick both close the dialog and call
// game_overd(false). A call after the level is over, or with an offer already open, does nothing.
void nodeflow::game_moves() {
    if (isOver || offerLayer) return;
    // Asked for now because a refusal leads to the fail screen; the seconds the player spends on
    // the offer are the decoding time.
    prefetchFailPictures();
    hSNode::_playmusic("nomoves.mp3");
    ++offers;
    isPause = true;
    offerLayer = openDialog(offerDim, true);
    QZSprite* panel = QZSprite::create(kOffer);
    offerLayer->addChild(panel, 1);
    offerPanel = panel;
    // Places a button where the layout has the picture `name` relative to the panel, then adds it
    // to the layer. The button is a child of the layer, not of the panel, so its position is in
    // the layer's space.
    auto place = [&](QZMenu* b, const char* name, int z) {
        qz_gatePositionRelateTo(kOffer, panel, name, b);
        __vesk__::menu_action(b, 6);
        offerLayer->addChild(b, z);
        return b;
    };
    offerCloseButton = place(QZMenu::createWithImage("p17-01.png1"), "p17-01.png1", 2);
    offerCloseButton->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) offerRefuse();
    });
    PageData* d = PageData::getInstance();
    QZMenu* mason = place(QZMenu::createWithImage("p17-02.png1"), "p17-02.png1", 10);
    offerMasonryButton = mason;
    QZLabel* ml = QZLabel::createWithBMFont("fonts/e-32.fnt", std::to_string(d->masonry));
    ml->setPosition(__vesk__::ccp_by_ccs(mason, 0.52f, 0.45f));
    mason->addChild(ml, 1);
    mason->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) LevelFlow::openSignIn(this);
    });
    offerGiveUpButton = place(QZMenu::createWithImage("p17-04.png1"), "p17-04.png1", 10);
    offerGiveUpButton->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) offerRefuse();
    });
    // offerBuy works the price out again from the same two values, so the number shown here and
    // the amount charged agree only as long as leve and addMoves stay unchanged while the offer is
    // open.
    const int price = flowrules::movesPrice(leve, addMoves);
    offerBuyButton = place(QZMenu::createWithImage("p17-05.png1"), "p17-05.png1", 10);
    QZLabel* pl = QZLabel::createWithBMFont("fonts/e-32.fnt", std::to_string(price));
    pl->setPosition(__vesk__::ccp_by_ccs(offerBuyButton, 0.5f));
    // The literal is split before "fnt" because a hex escape takes in every hex digit that
    // follows: joined up, the f would become part of \xF8.
    pl->modifyByINI("Fail\xBC\xCC\xD0\xF8" "fnt");  // Fail继续fnt
    // Green when the player can pay, with a balance exactly equal to the price included; red
    // otherwise. The colour is set once and does not follow a balance that changes while the offer
    // stands.
    pl->setColor(d->masonry >= price ? eng::Color3B{0, 255, 0} : eng::Color3B{255, 0, 0});
    offerBuyButton->addChild(pl, 1);
    offerBuyButton->setMenuCallback([this](eng::Ref*) {
        if (hSNode::lock(true)) offerBuy();
    });

    offerNumber = 10;
    offerCount = QZLabel::createWithBMFont("fonts/e-128.fnt", "10");
    offerCount->setPosition(offerLayer->getContentSize().width / 2, mason->getPositionY() + 20.0f);
    // Its digits are as tall as the panel's band is deep: the layout file centres them on the band.
    offerCount->modifyByINI("Fail\xB5\xB9\xBC\xC6\xCA\xB1" "fnt");  // Fail倒计时fnt
    offerLayer->addChild(offerCount, 10);
    // The first tick comes after 1.3 seconds and turns 10 into 9; ten more follow a second apart.
    // The tenth tick overall shows 0 and the eleventh, at about 11.3 seconds, finds the number
    // below 1 and ends the offer. With fewer repeats the countdown would stop at 0 and the dialog
    // would stay.
    offerLayer->runAction(eng::Sequence::create(
        eng::DelayTime::create(1.3f), eng::CallFunc::create([this] { offerTick(); }),
        eng::Repeat::create(eng::Sequence::create(eng::DelayTime::create(1.0f), eng::CallFunc::create([this] { offerTick(); })),
                            10)))
        ->setTag(countdownTag);
    // Slid in, the countdown still at ten.
    LevelFlow::reportSettled(offerLayer, 0.45f, "offer");
}

// Counts down by one, or ends the level as lost once 0 has already been on screen for a second.
// The guard covers a tick that arrives after the offer was closed or the level ended.
void nodeflow::offerTick() {
    if (!offerLayer || isOver) return;
    if (offerNumber < 1) {
        closeDialog(offerLayer, offerDim);
        // Both point into the layer just closed, so they are cleared before game_overd goes on to
        // the end of the level.
        offerPanel = nullptr, offerMasonryButton = nullptr;
        game_overd(false);
        return;
    }
    --offerNumber;
    offerCount->setString(std::to_string(offerNumber));
    // Green and blue fade with the number while red stays full: 9 gives 225, a pale pink, 5 gives
    // 125, and 0 gives pure red. The largest value, 250 at ten, still fits the byte.
    const uint8_t c = static_cast<uint8_t>(25 * offerNumber);
    offerCount->setColor({255, c, c});
}

void nodeflow::offerRefuse() {
    if (isOver || !offerLayer) return;
    closeDialog(offerLayer, offerDim);
    offerPanel = nullptr, offerMasonryButton = nullptr;
    game_overd(false);
}

void nodeflow::offerBuy() {
    if (isOver || !offerLayer) return;
    PageData* d = PageData::getInstance();
    const int price = flowrules::movesPrice(leve, addMoves);
    // The button's place is converted to the scene's space, since both the floating text and the
    // flying moves start from there and neither belongs to the dialog. It is taken before the
    // layer starts to slide away.
    const eng::Vec2 at = convertToNodeSpace(offerBuyButton->getParent()->convertToWorldSpace(offerBuyButton->getPosition()));
    // When the masonry does not suffice, the offer stays open and its countdown keeps running;
    // only a text appears, 50 below the button and then moved clear of the panel.
    if (!d->spendMasonry(price)) {
        keepBelowPanel(PageFx::floatText(this, offerNoMasonryTag, "No Enough masonry!", qz_vsAt(0.5f, 0.5f).x, at.y - 50.0f),
                       offerPanel);
        return;
    }
    flyFive(at);
    hSNode::raiseLockTime(0.5f);
    // The members are cleared at once, so offerTick and offerRefuse see no open offer while the
    // old dialog is still sliding out. The closing action works on these local copies instead.
    eng::Node* layer = offerLayer;
    EmptyMenu* dim = offerDim;
    offerLayer = nullptr;
    offerDim = nullptr;
    offerCount = nullptr;
    offerPanel = nullptr;
    offerMasonryButton = nullptr;
    // Ends the countdown, and has to come before the slide out is started, which it would
    // otherwise stop as well.
    layer->stopAllActions();
    layer->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, {0.0f, slide}), eng::DelayTime::create(0.8f),
                                           eng::CallFunc::create([this, layer, dim] {
                                               layer->removeFromParentAndCleanup(true);
                                               dim->removeFromParentAndCleanup(true);
                                               // Play resumes only here, about 1.1 seconds after
                                               // the purchase: 0.3 for the slide and 0.8 of
                                               // waiting.
                                               isPause = false;
                                           })));
    d->save();
}

// ---- the fail screen -------------------------------------------------------------------------------

// The goals still open, in a row along the bottom of the fail plate: each one's picture with its
// count as the goal panel shows it ("collected/required"), so a player sees what was missing.
void nodeflow::showOpenGoals(eng::Node* plate) {
    failGoals.clear();
    const nodecont* cont = nodecont::getInstance();
    constexpr float iconSide = 58.0f, gap = 18.0f, iconY = 78.0f, countY = 26.0f;
    struct Goal {
        eng::Node* icon;
        QZLabel* count;
        float width;
    };
    std::vector<Goal> row;
    for (const nodemove_rules::GoalTrack& g : tagTracks) {
        // Collected pieces beyond the requirement are capped, so 12 of 10 counts as 10 and the
        // goal is skipped as met.
        const int done = std::min(cont->tagCount[g.tag], g.required);
        if (done >= g.required) continue;
        eng::Node* icon = createTagNode(g.tag);
        const eng::Size is = icon->getContentSize();
        const float side = std::max(is.width, is.height);
        if (side > 0.0f) icon->setScale(iconSide / side);
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", done, g.required);
        QZLabel* count = QZLabel::createWithBMFont("fonts/e-32.fnt", text);
        // A goal's slot is as wide as the wider of its picture and its text, plus the gap: a count
        // 40 wide gives 58 + 18 = 76, one 70 wide gives 88.
        row.push_back({icon, count, std::max(iconSide, count->getContentSize().width) + gap});
    }
    if (row.empty()) return;
    float total = 0.0f;
    for (const Goal& g : row) total += g.width;
    const float room = plate->getContentSize().width - 40.0f;
    // The row only ever shrinks. On a plate 400 wide the room is 360: a row of 450 gets 0.8 and
    // starts at x = 20, while one of 152 keeps its size and starts at 124.
    const float fit = total > room ? room / total : 1.0f;
    float x = (plate->getContentSize().width - total * fit) / 2;
    for (const Goal& g : row) {
        const float centre = x + g.width * fit / 2;
        x += g.width * fit;
        g.icon->setPosition(centre, iconY);
        // Multiplies the scale that brought the picture to its 58 side; setting fit alone would
        // lose it.
        g.icon->setScale(g.icon->getScaleX() * fit);
        g.count->setPosition(centre, countY);
        g.count->setScale(fit);
        plate->addChild(g.icon, 1);
        plate->addChild(g.count, 2);
        failGoals.push_back(g.icon);
        failGoals.push_back(g.count);
    }
}

// Takes the life, builds the screen above the view and lets it drop in. `lost` makes this happen
// once per level, so a repeated call cannot cost a second life.
void nodeflow::showFail() {
    if (lost) return;
    prefetchFailPictures();  // passed over when the offer already asked
    hSNode::_playmusic("overfail.wav");
    // The life goes first and the record is asked to be written in the same frame.
    LifeGold::subLife();
    lost = true;

    overLayer = openDialog(overDim, false);
    overLayer->setPosition(0.0f, slide);
    overLayer->runAction(eng::Sequence::create(eng::DelayTime::create(0.25f), eng::MoveTo::create(0.3f, {0.0f, 0.0f})));
    QZSprite* panel = QZSprite::create(kPanel);
    overLayer->addChild(panel, -5);
    closeButton = QZMenu::createWithImage("p2-01.png1");
    qz_gatePositionRelateTo(kPanel, panel, "p2-01.png1", closeButton);
    __vesk__::menu_action(closeButton, 6);
    closeButton->setMenuCallback([this](eng::Ref*) {
        if (!leaving && hSNode::lock(true)) leaveToMap();
    });
    overLayer->addChild(closeButton, 2);
    char text[32];
    // leve counts from zero, so level index 0 is shown as 1.
    std::snprintf(text, sizeof text, "%d", leve + 1);
    QZLabel* number = QZLabel::createWithBMFont("fonts/e-64.fnt", text);
    number->setAnchorPoint({0.0f, 0.5f});
    number->setPosition(__vesk__::ccp_by_ccs(panel, 0.5f, 0.9f));
    number->modifyByINI("Fail\xB5\xC8\xBC\xB6" "fnt");  // Fail等级fnt
    panel->addChild(number, 1);
    QZSprite* title = QZSprite::create("p16-12.png1");
    qz_gatePositionRelateTo(kPanel, panel, "p16-12.png1", title);
    overLayer->addChild(title, 5);

    // The broken heart, twice over, one second apart.
    for (int pair = 0; pair < 2; ++pair) {
        QZSprite* halves[2] = {QZSprite::create("p16-10.png1"), QZSprite::create("p16-11.png1")};
        const char* names[2] = {"p16-10.png1", "p16-11.png1"};
        for (int i = 0; i < 2; ++i) {
            qz_gatePositionRelateTo(kPanel, panel, names[i], halves[i]);
            // The halves pivot on their facing edges, slightly below the picture, so that turning
            // them in opposite directions makes the heart fall apart. The resting positions are
            // read further down, after this change.
            __vesk__::setAp_at(halves[i], i == 0 ? 1.0f : 0.0f, -0.1f);
            halves[i]->setVisible(false);
            overLayer->addChild(halves[i], 6);
        }
        // The halves are siblings and go together; the cycle's next step is held by an action on
        // one of them, so it ends with them.
        auto cycle = std::make_shared<std::function<void()>>();
        eng::Node* a = halves[0];
        eng::Node* b = halves[1];
        const eng::Vec2 pa = halves[0]->getPosition(), pb = halves[1]->getPosition();
        *cycle = [weak = std::weak_ptr<std::function<void()>>(cycle), a, b, pa, pb] {
            // The function refers to itself weakly, because a strong reference would make it own
            // itself and never be freed. Between rounds the pending action owns it; during a round
            // `self` does, even when the stop below drops the action that called it.
            auto self = weak.lock();
            if (!self) return;
            int side = 0;
            for (eng::Node* h : {a, b}) {
                const eng::Vec2 home = side == 0 ? pa : pb;
                const float turn = side == 0 ? -90.0f : 90.0f;
                h->stopAllActions();
                h->setPosition(home);
                h->setOpacity(255);
                h->setRotation(0.0f);
                h->setVisible(true);
                std::vector<eng::FiniteTimeAction*> shake;
                // Each shake step starts from the resting position, not from the last step, so the
                // half trembles around its place without drifting. Five steps take 1.0 second and
                // the fade 0.8; the turn runs from 0.9 to 1.4.
                for (int i = 0; i < 5; ++i) shake.push_back(eng::MoveTo::create(0.2f, home + __vesk__::ccp_by_rand(5.0f)));
                shake.push_back(eng::FadeOut::create(0.8f));
                shake.push_back(eng::Hide::create());
                h->runAction(eng::Sequence::create(shake));
                h->runAction(eng::Sequence::create(eng::DelayTime::create(0.9f), eng::RotateBy::create(0.5f, turn)));
                ++side;
            }
            // Queued after the loop, since the stopAllActions there would remove it. The round
            // lasts 1.8 seconds and 0.2 of pause; with starts at 0.5 and 1.5 seconds the two
            // hearts therefore alternate every second.
            a->runAction(eng::Sequence::create(eng::DelayTime::create(1.8f + 0.2f), eng::CallFunc::create([self] { (*self)(); })));
        };
        halves[0]->getParent()->runAction(
            eng::Sequence::create(eng::DelayTime::create(pair == 0 ? 0.5f : 1.5f), eng::CallFunc::create([cycle] { (*cycle)(); })));
    }

    QZSprite* plate = QZSprite::create("p16-08.png1");
    qz_gatePositionRelateTo(kPanel, panel, "p16-08.png1", plate);
    overLayer->addChild(plate, -1);
    failPlate = plate;
    showOpenGoals(plate);
    retryButton = QZMenu::createWithImage("p16-09.png1");
    qz_gatePositionRelateTo(kPanel, panel, "p16-09.png1", retryButton);
    __vesk__::menu_action(retryButton, 6);
    retryButton->setMenuCallback([this](eng::Ref*) {
        if (leaving || !hSNode::lock(true)) return;
        // The retry also leaves through the map: the level and the replay mark are stored first,
        // so they are in place when leaveToMap runs.
        LevelFlow::mapsleve = leve;
        LevelFlow::isreplay = true;
        leaveToMap();
    });
    overLayer->addChild(retryButton, 10);
    PageData::getInstance()->save();
    // Landed, the first broken heart shaking.
    LevelFlow::reportSettled(overLayer, 1.2f, "fail");
}
