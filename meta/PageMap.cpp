// PageMap: building the map, focusing and pressing levels, the arrival after a level, and the clouds.
#include "meta/PageMap.h"

#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"
#include "meta/BottomMenu.h"
#include "flow/LevelFlow.h"
#include "meta/MapHooks.h"
#include "meta/shared/LifeGold.h"
#include "meta/shared/MNLabel.h"
#include "meta/shared/PageData.h"
#include "pieces/nodenode.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZRand.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZParticle.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSprite.h"
#include "vesk/hNodeHelpers.h"
#include "vesk/hSNode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using __vesk__::hSNode;

// Puts the level map together in init, then runs it by presses, timed actions and a per-frame
// cloud scan. Buttons, stars, marker, clouds and scroll offsets are placed from menu_pos, a static
// table indexed by the 0-based level, so it has to be filled first. resetLeveTs is where marker,
// stored focus and scroll offset change together; presses and the arrival both go through it. The
// arrival reads the flags shared with LevelFlow, and init clears them right after. Progress, focus
// and offset sit in PageData, so they outlast the map object.
std::vector<eng::Vec2> PageMap::menu_pos;
// These are references, not copies: a write under either name changes the same variable, so the
// reset in init also clears LevelFlow's flags.
int& PageMap::mapsleve = LevelFlow::mapsleve;
bool& PageMap::isreplay = LevelFlow::isreplay;
bool& PageMap::istonext = LevelFlow::istonext;
bool& PageMap::isudlock = LevelFlow::isudlock;

namespace {

const char* const kFont32 = "fonts/e-32.fnt";
const char* const kFont64 = "fonts/e-64.fnt";
const char* const kGateText = "Please complete in front of the gate!";
const char* const kCloudPicture = "p23-10.png";

// The levels over which clouds gather (0-based indices, compared with the scan index).
constexpr int kCloudLevels[] = {6,  10, 13, 17, 23, 25,  30,  34,  38,  42,  47,  56,  60,  65,
                                73, 77, 82, 86, 90, 94, 98, 102, 105, 109, 113, 117, 122, 132};

// A random number in [0, 1).
float rand01() { return float(qz_randInt(0, 999999)) / 1000000.0f; }

// Clamped so that it can index the buttons: an unlockedLevel of 135 gives 134. resetLeveTs, arrive
// and upcolor read the raw value instead and do their own bounding.
int highestUnlocked() { return std::clamp(PageData::getInstance()->unlockedLevel, 0, PageMap::levelCount - 1); }

// "x, y" with full-width commas and spaces allowed (GBK A3AC and A1A1).
eng::Vec2 parseOffset(std::string text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A byte from 0x80 up is taken together with the byte after it, which keeps the scan in
        // step with two-byte characters. Byte by byte, a second byte A3 followed by a first byte
        // AC would pass for a comma. A lone high byte at the end is copied as it is.
        if (c >= 0x80 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xA3 && d == 0xAC) plain += ',';
            else if (c == 0xA1 && d == 0xA1) plain += ' ';
            else plain.append(text, i, 2);
            ++i;
            continue;
        }
        plain += char(c);
    }
    // Without a comma the whole text is read as x and y is 0. atof skips leading spaces and gives
    // 0 for text that is no number, so "12, -5" becomes {12, -5}.
    const size_t comma = plain.find(',');
    const float x = float(std::atof(plain.substr(0, comma).c_str()));
    const float y = comma == std::string::npos ? 0.0f : float(std::atof(plain.substr(comma + 1).c_str()));
    return {x, y};
}

// Moves the anchor to the middle of the bottom edge without moving the picture.
void anchorMiddleBottom(eng::Node* n)
{
    // The position says where the anchor point lies, so it must shift by the anchor's change times
    // the scaled size. A 100 x 80 node anchored at its centre, at scale 1, moves its position by
    // (0, -40). Rotation is not part of the sum, so call this before the node is turned.
    const eng::Vec2 a = n->getAnchorPoint();
    const eng::Size s = n->getContentSize();
    n->setAnchorPoint({0.5f, 0.0f});
    n->setPosition(n->getPosition() + eng::Vec2((0.5f - a.x) * s.width * n->getScaleX(), -a.y * s.height * n->getScaleY()));
}

// The decorations' idle motion, one of three by number: a sway, a breathing, a small bob.
void idleLoop(eng::Node* n, int number)
{
    // The lag keeps neighbours out of step: number 7 waits 0.4 s and then breathes (7 % 3 is 1),
    // number 8 waits 0.6 s and then bobs.
    const float lag = 0.2f * float(number % 5);
    n->runAction(eng::Sequence::create(eng::DelayTime::create(lag), eng::CallFunc::create([n, number] {
        eng::ActionInterval* loop = nullptr;
        switch (number % 3) {
        case 0:
            loop = eng::Sequence::create(eng::RotateTo::create(1.4f, 3.0f), eng::RotateTo::create(1.4f, -3.0f));
            break;
        case 1:
            loop = eng::Sequence::create(eng::ScaleTo::create(1.2f, 1.0f, 1.05f), eng::ScaleTo::create(1.2f, 1.0f, 1.0f));
            break;
        default:
            // The two moves cancel out, so however often the loop runs the node does not creep
            // away from its place.
            loop = eng::Sequence::create(eng::MoveBy::create(1.0f, {0, 6}), eng::MoveBy::create(1.0f, {0, -6}));
            break;
        }
        n->runAction(eng::RepeatForever::create(loop));
    })));
}

// d = p - home with y weighed 1.2 and x 0.9.
float strayLength(const eng::Vec2& p, const eng::Vec2& home)
{
    // The weights make the allowed area an ellipse: with the limit of 120 used below, a cloud may
    // go about 133 units sideways but only 100 up or down.
    const eng::Vec2 d = p - home;
    return eng::Vec2(d.x * 0.9f, d.y * 1.2f).length();
}

} // namespace

// ---- colordata ---------------------------------------------------------------------------------------

void colordata::update()
{
    if (!sprite) return;
    // The step uses the shared timer's frame time, not the dt given to PageMap::update.
    const float dt = __vesk__::hTimer::getInstance()->dt;
    eng::Vec2 p = sprite->getPosition() + velocity * dt;
    sprite->setPosition(p);
    if (strayLength(p, home) <= 120.0f) return;
    // A new target near home, at least 100 units from the cloud; a handful of draws always finds one
    // because the cloud is more than 120 units out.
    eng::Vec2 target;
    do target = home + eng::Vec2(float(qz_randInt(-100, 100)), float(qz_randInt(-100, 100)));
    while (strayLength(target, p) <= 100.0f);
    eng::Vec2 dir = target - p;
    const float len = dir.length();
    if (len > 0) dir = dir * (1.0f / len);
    // The new speed is from 60 to just under 80 units per second. Nothing checks for arrival at
    // the target: the cloud keeps this velocity until it is found too far out again, and while it
    // is still outside the limit each frame draws a new target.
    velocity = dir * (60.0f + 20.0f * rand01());
}

// ---- building ----------------------------------------------------------------------------------------

QZScene* PageMap::createScene()
{
    // Null means that the scene itself could not be made. If only the map fails to build, the
    // caller still gets a scene, without a map in it.
    QZScene* scene = qz_sceneCreateForScreen("PageMap", &PageMap::createScene);
    if (!scene) return nullptr;
    if (PageMap* map = PageMap::create()) scene->addChild(map);
    return scene;
}

// A failed init is answered with a plain delete, which is right only because autorelease has not
// been called yet. The map returned is autoreleased, so the caller must add it to a parent to keep
// it.
PageMap* PageMap::create()
{
    auto* map = new PageMap();
    if (!map->init()) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

PageMap::~PageMap() = default;

void PageMap::loadMenuPos()
{
    // The table is static and does not change once filled, so later maps reuse it. It must hold
    // exactly levelCount entries, since other methods index it without a size check.
    if (!menu_pos.empty()) return;
    menu_pos.reserve(levelCount);
    for (int i = 1; i <= levelCount; ++i) {
        const std::string name = qz_format("p24-%02d.png1", i);
        eng::Vec2 p = qz_positionOfPng1InPack(name);
        // File names count from 1 while the table counts from 0. A place of exactly (0, 0) is
        // taken as a missing record; the column then puts p24-03 at (360, 310) and the last level
        // at y 5590, still inside the content.
        if (p == eng::Vec2::zero()) {
            // Without the record the button would sit in the corner; a column keeps the map usable.
            __QZLOG2("MAP: no layout place for %s; the level stands in a column", name.c_str());
            p = {360.0f, 230.0f + 40.0f * float(i - 1)};
        }
        menu_pos.push_back(p);
    }
}

// The order matters: the places come first, then the scroll view, whose container receives the
// marker, and only then resetLeveTs, which needs all three. The buttons are built after the
// developer setting has had its say, because they are drawn open or closed just once.
bool PageMap::init()
{
    if (!eng::Layer::init()) return false;
    loadMenuPos();
    buildScroll();
    buildMarker();

    PageData* data = PageData::getInstance();
    // The setting raises the progress in PageData itself, to 134 at most, so everything built
    // below sees it. A value at or below the current progress changes nothing.
    const int devLevel = qz_iniInt(qz_utf8ToGbk("地图关卡"));
    if (devLevel > 0 && devLevel > data->unlockedLevel) data->unlockedLevel = std::min(devLevel, levelCount - 1);

    // resetLeveTs has just written the offset that the next line reads. Setting it again without
    // animation makes the map open at the focused level instead of gliding there. A stored focus
    // outside the levels is ignored, and the old offset is used.
    resetLeveTs(data->focusLevel);
    m_scroll->setInnerContentOffset({data->mapOffset[0], data->mapOffset[1]}, false, false);

    buildBackground();
    buildButtons();
    buildDecorations();

    LifeGold::getInstance()->setNewPrent(this, 32, -1);
    addChild(BottomMenu::create(), 1);

    arrive();
    // This must follow arrive, which reads the flags. Left set, they would replay the same arrival
    // the next time a map is built.
    isreplay = istonext = isudlock = false;
    hSNode::PlayBack("music/bg.mp3");
    scheduleUpdate();
    return true;
}

void PageMap::buildScroll()
{
    m_scroll = QZScrollView::create(qz_vsSize());
    // A layer normally ignores its anchor when it is positioned; with that switched off, the view
    // really stands with its bottom middle at the bottom middle of the screen.
    m_scroll->ignoreAnchorPointForPosition(false);
    m_scroll->setAnchorPoint({0.5f, 0.0f});
    m_scroll->setPosition(qz_vsAt(0.5f, 0.0f));
    m_scroll->direction = QZScrollView::VERTICAL;
    m_scroll->bounceEnabled = false;
    m_scroll->setInnerContentSize({contentWidth, contentHeight});
    m_content = m_scroll->getContainer();
    addChild(m_scroll, -10);
}

void PageMap::buildMarker()
{
    m_marker = nodenode::create(qz_randInt(1, 5), 0);
    const eng::Size size = m_marker->getContentSize();
    // The holder is what resetLeveTs moves, while the hop moves the piece inside it. Keeping the
    // two apart lets a hop run during a change of focus without either overwriting the other's
    // position.
    m_markerHolder = eng::Layer::create();
    m_markerHolder->setContentSize(size);
    m_markerHolder->ignoreAnchorPointForPosition(false);
    m_markerHolder->setAnchorPoint({0.5f, 0.5f});
    m_content->addChild(m_markerHolder, markerZ);
    m_marker->setAnchorPoint({0.5f, 0.0f});
    m_marker->setPosition(size.width / 2, 20);
    m_markerHolder->addChild(m_marker);
    hSNode::auto_func(m_marker, [](nodenode* piece) {
        // A piece that is busy does not hop. The hop takes 0.5 s and busy is set to at least 1, so
        // a second hop does not start over the first. It ends at y 20, the height set above.
        if (piece->busy > 0.0f) return;
        piece->busy = std::max(piece->busy, 1.0f + rand01());
        const float half = piece->getContentSize().width / 2;
        piece->runAction(eng::Sequence::create(eng::MoveTo::create(0.3f, {half, 60}), eng::MoveTo::create(0.2f, {half, 20})));
        piece->setOpenTmp();
    }, markerHopTag);
}

void PageMap::buildBackground()
{
    const char* const slices[] = {"p23-01.png", "p23-02.png", "p23-03.png"};
    for (int i = 0; i < 3; ++i) {
        QZSprite* s = QZSprite::create(slices[i]);
        // The centres at y 1000, 3000 and 5000 divide the 6000-unit content into three bands of
        // 2000.
        s->setPosition(360.0f, 1000.0f + 2000.0f * float(i));
        s->setScale(1.0f);
        m_content->addChild(s, -1122);
    }
}

void PageMap::buildButtons()
{
    PageData* data = PageData::getInstance();
    const int h = highestUnlocked();
    const eng::Vec2 starOffset = parseOffset(qz_iniChar(qz_utf8ToGbk("Map星星offs")));
    const std::string labelKey = qz_utf8ToGbk("Map按钮fnt");
    for (int i = 0; i < levelCount; ++i) {
        const bool open = i <= h;
        QZMenu* b = QZMenu::createWithImage(open ? "p23-04.png1" : "p23-05.png1");
        b->setPosition(menu_pos[size_t(i)]);
        b->setMenuCallback([this, i](QZMenu*) { pressLevel(i); });
        // The index stays far below 0x1000, so the OR acts as an addition and the tags of buttons,
        // stars and locks cannot meet: level index 134 (0x86) gives 0x1086 here and 0x2086 for its
        // stars.
        m_content->addChild(b, buttonZ, i | buttonTagBase);
        m_buttons[size_t(i)] = b;
        // Closed levels get neither number nor stars, so their m_stars entry stays null and
        // getStars returns null for them.
        if (!open) continue;
        MNLabel* number = MNLabel::createWithBMFont(kFont32, i + 1);
        number->setMenu(b);
        number->modifyByINI(labelKey, "qzfont.ini");
        // The clamp keeps the picture name within p23-06 to p23-09; two stars, for example, show
        // p23-08.png.
        const int stars = std::clamp(data->bestStars[i], 0, 3);
        QZSprite* row = QZSprite::create(qz_format("p23-%02d.png", stars + 6));
        row->setPosition(menu_pos[size_t(i)] + starOffset);
        m_content->addChild(row, starZ, i | starTagBase);
        m_stars[size_t(i)] = row;
    }
}

void PageMap::buildDecorations()
{
    for (int i = 1; i <= 18; ++i) {
        const std::string name = qz_format("p25-%02d.png1", i);
        QZSprite* s = QZSprite::create(name);
        // The place must be set before the anchor is changed, because anchorMiddleBottom corrects
        // the position it finds. With the anchor at the foot, the sway and the stretch pivot on
        // the ground.
        s->setPosition(qz_positionOfPng1InPack(name));
        anchorMiddleBottom(s);
        m_content->addChild(s, 0);
        idleLoop(s, i);
    }
}

// ---- focus and presses ---------------------------------------------------------------------------

float PageMap::offsetFor(int level) const
{
    const eng::Vec2 button = menu_pos[size_t(std::clamp(level, 0, levelCount - 1))];
    // The view fills the visible screen from its bottom: its middle is half the visible height up.
    const float viewHeight = m_scroll ? m_scroll->getContentSize().height : qz_vsHeight();
    // With a view 1280 high, a button at y 3000 gives -2360. One at y 400 would give 240 and is
    // held at 0, and one at y 5800 is held at -4720, so the view never shows anything past the
    // content. The inner min keeps the bounds in order when the view is taller than the content.
    const float y = viewHeight / 2 - button.y;
    return std::clamp(y, std::min(0.0f, viewHeight - contentHeight), 0.0f);
}

// An index outside the levels changes nothing at all. A level beyond the progress is replaced by
// the highest unlocked one: with 20 unlocked, a call with 25 puts marker, focus and stored offset
// at 20 but leaves the view where the player is looking. Only PageData in memory is changed; there
// is no save here.
void PageMap::resetLeveTs(int a)
{
    if (a < 0 || a >= levelCount) return;
    bool scroll = true;
    const int h = PageData::getInstance()->unlockedLevel;
    if (a > h) {
        a = std::clamp(h, 0, levelCount - 1);
        scroll = false;
    }
    m_markerHolder->setPosition(menu_pos[size_t(a)]);
    const float y = offsetFor(a);
    PageData* data = PageData::getInstance();
    data->focusLevel = a;
    data->mapOffset[0] = 0.0f;
    data->mapOffset[1] = y;
    if (scroll) m_scroll->setInnerContentOffset({0, y}, true, false);
}

void PageMap::callPlay(int level) { MapHooks::openLevelStart(this, level); }

void PageMap::pressLevel(int i)
{
    if (!hSNode::lock(true)) return;
    if (i <= highestUnlocked()) {
        resetLeveTs(i);
        // The lock time outlasts the 0.5 s delay, so that a second press does not queue another
        // dialog. The delay gives the scroll time to show the level first.
        hSNode::raiseLockTime(0.6f);
        runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this, i] { callPlay(i); })));
        return;
    }
    showGateText();
    resetLeveTs(i);
}

void PageMap::showGateText()
{
    QZLabel* text = QZLabel::createWithBMFont(kFont64, kGateText);
    const float width = text->getContentSize().width;
    // Text wider than 700 units is shrunk to fit, 1000 wide giving 0.7; narrower text is never
    // enlarged. The test also avoids a division by zero.
    text->setScale(width > 0 ? std::min(1.0f, 700.0f / width) : 1.0f);
    text->setPosition(qz_vsAt(0.5f, 0.5f) - eng::Vec2(0, 30));
    int ids[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Shuffling the ten palette ids guarantees that the two tints differ, which two separate draws
    // would not.
    for (int k = 9; k > 0; --k) std::swap(ids[k], ids[qz_randInt(0, k)]);
    text->runAction(eng::Sequence::create(eng::TintTo::create(1.0f, __vesk__::ccc3ById(ids[0])),
                                          eng::TintTo::create(1.0f, __vesk__::ccc3ById(ids[1])),
                                          eng::DelayTime::create(1.5f), eng::FadeOut::create(1.0f),
                                          eng::RemoveSelf::create()));
    addChild(text, gateTextZ);
}

// ---- arrival -------------------------------------------------------------------------------------

void PageMap::arrive()
{
    const int h = PageData::getInstance()->unlockedLevel;
    const int t = std::clamp(mapsleve, 0, std::min(h, levelCount - 1));
    // Once every level is unlocked, h can equal levelCount; there is no button for that index, so
    // no unlock is played.
    const bool unlocked = isudlock && h <= levelCount - 1;
    if (isreplay || istonext) {
        if (!unlocked) {
            resetLeveTs(t);
            hSNode::raiseLockTime(1.0f);
            runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this, t] { callPlay(t); })));
        } else {
            // The unlock animation takes 1.3 s, so the focus moves on at 2.0 s, after it has
            // ended, and the dialog follows at 2.3 s. The lock time covers the whole stretch.
            hSNode::raiseLockTime(3.0f);
            runAction(eng::Sequence::create(eng::DelayTime::create(2.0f), eng::CallFunc::create([this, t] { resetLeveTs(t); }),
                                            eng::DelayTime::create(0.3f), eng::CallFunc::create([this, t] { callPlay(t); })));
        }
    }
    if (unlocked) {
        // The marker waits on the level before the new one while the lock fades. With h at 0 the
        // call gets -1 and does nothing.
        resetLeveTs(h - 1);
        hSNode::raiseLockTime(0.5f);
        playUnlock(h);
    }
}

void PageMap::playUnlock(int level)
{
    // The button below was already built open, so a closed picture is laid over it, above the
    // stars too, and its fading reveals the level.
    QZSprite* lock = QZSprite::create("p23-05.png1");
    lock->setPosition(menu_pos[size_t(level)]);
    m_content->addChild(lock, lockZ, level | lockTagBase);
    auto sparkle = [this, lock] {
        if (QZParticle* p = QZParticle::create("parts/g_start.plist")) {
            p->setPosition(lock->getPosition());
            p->setAutoRemoveOnFinish(true);
            m_content->addChild(p, lockZ + 1);
        }
    };
    std::vector<eng::FiniteTimeAction*> steps;
    // Each round fades out and in twice in 0.4 s and ends with a burst. After three rounds a last
    // fade of 0.1 s hides the picture, and then it is removed.
    for (int round = 0; round < 3; ++round) {
        for (uint8_t to : {uint8_t(0), uint8_t(255), uint8_t(0), uint8_t(255)}) steps.push_back(eng::FadeTo::create(0.1f, to));
        steps.push_back(eng::CallFunc::create(sparkle));
    }
    steps.push_back(eng::FadeTo::create(0.1f, 0));
    steps.push_back(hSNode::remover_func(lock));
    lock->runAction(eng::Sequence::create(steps));
}

// ---- clouds --------------------------------------------------------------------------------------

void PageMap::coloraction(const eng::Vec2& p)
{
    QZSprite* s = QZSprite::create(kCloudPicture);
    s->setPosition(p);
    s->setRotation(float(qz_randInt(0, 359)));
    s->setScale(0.85f + 0.3f * rand01());
    m_content->addChild(s, cloudZ);
    colordata& c = m_clouds.emplace_back();
    c.sprite = s;
    // The cast to unsigned comes before the remainder, so a negative random number cannot give a
    // negative palette id.
    c.colour = int(uint32_t(qz_rand()) % 10u);
    c.home = p;
    const float r1 = rand01(), r2 = rand01();
    c.velocity = {2 * r1 * 70 - 70, 2 * r2 * 70 - 70};
    s->setColor(__vesk__::ccc3ById(c.colour));
    startCloudColours(&c);
}

// The draw covers nine values and skips the current id: from colour 4, draws 0 to 3 stand and 4 to
// 8 become 5 to 9, all equally likely. Each tint ends by calling this again, so the entry must
// stay in m_clouds as long as its sprite runs actions.
void PageMap::startCloudColours(colordata* cloud)
{
    int next = qz_randInt(0, 8);
    if (next >= cloud->colour) ++next;  // any id but the current one
    cloud->colour = next;
    cloud->sprite->runAction(eng::Sequence::create(eng::TintTo::create(5.0f + 3.0f * rand01(), __vesk__::ccc3ById(next)),
                                                   eng::CallFunc::create([this, cloud] { startCloudColours(cloud); })));
}

void PageMap::upcolor(float)
{
    const int h = PageData::getInstance()->unlockedLevel;
    if (m_scanIndex > 0) {
        // The index equals levelCount only on the first frame, so this extra cloud above the last
        // button is made once.
        if (m_scanIndex == levelCount && h <= levelCount - 1) {
            coloraction({330.0f, menu_pos[levelCount - 1].y + 60.0f});
            m_clouds.back().sprite->setScale(0.7f);
        }
        for (int k = 0; k < 10; ++k) {
            --m_scanIndex;
            // The scan comes down from the top, ten indices a frame to spread the work, and ends
            // for good at six levels past the progress. With h at 20 it stops at 26, and the
            // lowest cloud is at index 30.
            if (h + 6 >= m_scanIndex) {
                m_scanIndex = -1;
                break;
            }
            if (std::find(std::begin(kCloudLevels), std::end(kCloudLevels), m_scanIndex) != std::end(kCloudLevels))
                coloraction(menu_pos[size_t(m_scanIndex)]);
        }
    }
    for (colordata& c : m_clouds) c.update();
}

void PageMap::update(float dt) { upcolor(dt); }
