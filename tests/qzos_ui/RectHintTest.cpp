// The developer outline of every framework node kind: the creation site its create function
// records (this file and the line of the call), the assignStackLevel / assignFileLine rules, the
// four bands drawn only with the developer aids on and the outlines switched on, and none at all
// where the aids are off (the phone, release builds).
#include "tests/qzos_ui/UiTestSupport.h"

#include "engine/core/NullRenderer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/SpriteFrameCache.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZArmature.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZLayer.h"
#include "qzos/ui/QZMenu.h"
#include "qzos/ui/QZPageView.h"
#include "qzos/ui/QZRectHint.h"
#include "qzos/ui/QZScanLine.h"
#include "qzos/ui/QZScrollView.h"
#include "qzos/ui/QZSkeleton.h"
#include "qzos/ui/QZSprite.h"

#include <functional>

namespace {

using namespace uitest;

// Builds one node of every framework kind from a table and checks the outline hint it carries: its
// name, its creation site and the extra draw calls it costs. Made hides the concrete type behind
// callables, so the same steps run on all kinds. The hint's presence depends on the developer
// aids, its drawing also on a global switch; both are process-wide, and TearDown puts them back.
// File names and lines are compared literally, so this constant must match the path of the file as
// the create functions record it.
const char* const kThisFile = "tests/qzos_ui/RectHintTest.cpp";

// One bone, one 32 x 32 picture.
const char* const kSkeleton = R"({
  "bones": [ { "name": "root", "x": 10, "y": 10 } ],
  "slots": [ { "name": "body", "bone": "root", "attachment": "body" } ],
  "skins": { "default": { "body": { "body": { "region": "body.png" } } } },
  "animations": { "idle": { "bones": {} } }
})";

// A node of one kind as the table sees it.
struct Made {
    // Not owned: whoever runs the maker has to hold a reference before the node leaves a scene.
    eng::Node* node = nullptr;
    int line = 0;  // the line of the create call
    // Asks the node anew on every call, because the hint can be removed and made again during a
    // test.
    std::function<const QZRectHint*()> hint;
    std::function<void(int)> stackLevel;
    std::function<void(const std::string&, int)> fileLine;
};

// The hint functions are called on T, not on eng::Node, so the lambdas capture the typed pointer.
// They do not check it for null; the tests assert the node first.
template <class T>
Made made(T* node, int line)
{
    Made m;
    m.node = node;
    m.line = line;
    m.hint = [node] { return node->getRectHint(); };
    m.stackLevel = [node](int level) { node->assignStackLevel(level); };
    m.fileLine = [node](const std::string& file, int l) { node->assignFileLine(file, l); };
    return m;
}

struct KindCase {
    // The name is the one the hint reports, not always the class: a QZPageView is expected under
    // "QZScrollView".
    const char* name;  // the hint's name
    std::function<Made()> make;
};

// Each maker calls the create function on the line it reports.
const KindCase kKinds[] = {
    {"QZSprite",
     [] {
         auto m = made(QZSprite::createWithTexture(nullptr), __LINE__);
         // A sprite without a texture has no size of its own, so it is given one for the outline
         // to go around.
         m.node->setContentSize({40, 30});
         return m;
     }},
    {"QZSprite", [] { return made(QZSprite::create("body.png"), __LINE__); }},
    {"QZLayer",
     [] {
         auto m = made(QZLayer::create(), __LINE__);
         m.node->setContentSize({60, 50});
         return m;
     }},
    {"QZMenu", [] { return made(QZMenu::createWithBMFont("fonts/t.fnt", "OK"), __LINE__); }},
    {"QZMenu", [] { return made(QZMenu::createWithImage("body.png"), __LINE__); }},
    {"QZLabel", [] { return made(QZLabel::createWithBMFont("fonts/t.fnt", "Hi"), __LINE__); }},
    {"QZLabel", [] { return made(QZLabel::createWithSystemFont("Hi", 20, "sans"), __LINE__); }},
    {"QZScrollView", [] { return made(QZScrollView::create({100, 80}), __LINE__); }},
    {"QZScrollView", [] { return made(QZPageView::create({100, 80}), __LINE__); }},
    {"QZArmature",
     [] {
         auto m = made(QZArmature::create(), __LINE__);
         m.node->setContentSize({24, 24});
         return m;
     }},
    {"QZSkeleton", [] { return made(QZSkeleton::create("body.json", ""), __LINE__); }},
};

class RectHintKinds : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        res.write("body.png", sizeOnlyPng(32, 32));
        res.write("body.json", kSkeleton);
        // Registered under the picture's name, so that "body.png" can also be found as a sprite
        // frame.
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(eng::SpriteFrame::create("body.png", {0, 0, 32, 32}),
                                                             "body.png");
    }
    void TearDown() override
    {
        // The switch and the aids outlive a test, so they are put back before the base class tears
        // down the rest.
        QZRectHint::setGlobalEnabled(false);
        qz_osSetDeveloperAids(qz_osIsDeveloperBuild());
        eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
        UiFixture::TearDown();
    }
    // Draw calls of one frame with `node` on the scene, outlines switched on or off.
    size_t drawsWith(eng::Node* node, bool outlines)
    {
        // The switch stays as set here after the call. The node must have no parent, and the
        // caller must hold a reference, since removing it from the scene drops the scene's own.
        QZRectHint::setGlobalEnabled(outlines);
        scene->addChild(node);
        driver->step();
        const size_t n = driver->renderer().lastFrame().drawCalls;
        node->removeFromParent();
        return n;
    }
};

TEST_F(RectHintKinds, EveryKindRecordsItsCreatorAndFollowsTheSiteRules)
{
    // Has to come before the nodes are made: with the aids off, the create functions record no
    // site.
    qz_osSetDeveloperAids(true);
    for (const KindCase& k : kKinds) {
        Made m = k.make();
        SCOPED_TRACE(std::string(k.name) + " made on line " + std::to_string(m.line));
        ASSERT_NE(m.node, nullptr);
        // Keeps the node alive over the repeated adding and removing in drawsWith.
        eng::RefPtr<eng::Node> keep(m.node);
        ASSERT_NE(m.hint(), nullptr);
        EXPECT_STREQ(m.hint()->getName(), k.name);
        EXPECT_EQ(m.hint()->getFile(), kThisFile);
        EXPECT_EQ(m.hint()->getLine(), m.line);
        EXPECT_EQ(m.hint()->describe(), std::string(k.name) + " " + kThisFile + ":" + std::to_string(m.line));

        // Drawn: four bands more than the same frame without outlines.
        const size_t plain = drawsWith(m.node, false);
        EXPECT_EQ(drawsWith(m.node, true), plain + 4);

        m.stackLevel(-1);
        EXPECT_EQ(m.hint(), nullptr) << "a negative level removes the hint";
        EXPECT_EQ(drawsWith(m.node, true), plain);
        m.fileLine("", 12);
        m.fileLine("elsewhere.cpp", 0);
        EXPECT_EQ(m.hint(), nullptr) << "no site, no hint";
        // A level of 0 or more makes the hint again. That the old line returns shows that the site
        // is stored apart from the hint and survives its removal.
        m.stackLevel(0);
        ASSERT_NE(m.hint(), nullptr) << "the recorded creation site comes back";
        EXPECT_EQ(m.hint()->getLine(), m.line);
        m.fileLine("", 12);
        EXPECT_EQ(m.hint()->getFile(), kThisFile) << "an empty site changes nothing";
        // A complete site replaces the recorded one; the kind's name stays.
        m.fileLine("elsewhere.cpp", 7);
        EXPECT_EQ(m.hint()->describe(), std::string(k.name) + " elsewhere.cpp:7");
    }
}

TEST_F(RectHintKinds, WithoutTheDeveloperAidsNoKindCarriesOne)
{
    qz_osSetDeveloperAids(false);
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        Made m = k.make();
        ASSERT_NE(m.node, nullptr);
        eng::RefPtr<eng::Node> keep(m.node);
        EXPECT_EQ(m.hint(), nullptr);
        // With the aids off, even an explicit site followed by a valid level makes no hint.
        m.fileLine("elsewhere.cpp", 7);
        m.stackLevel(0);
        EXPECT_EQ(m.hint(), nullptr) << "no site is recorded and no hint made";
        EXPECT_EQ(drawsWith(m.node, true), drawsWith(m.node, false));
    }
}

// The skeleton has no size of its own: its outline goes around the pictures of the pose, and moves
// with them.
TEST_F(RectHintKinds, TheSkeletonsOutlineFollowsItsPose)
{
    qz_osSetDeveloperAids(true);
    QZSkeleton* s = QZSkeleton::create("body.json", "");
    ASSERT_TRUE(s->isLoaded());
    // The bone stands at (10, 10) and the picture is 32 wide and high, so the box runs from -6 to
    // 26 in both directions.
    const eng::Rect box = s->getPoseBounds();
    EXPECT_FLOAT_EQ(box.size.width, 32);
    EXPECT_FLOAT_EQ(box.size.height, 32);
    EXPECT_FLOAT_EQ(box.origin.x + box.size.width / 2, 10) << "centred on the bone";
    EXPECT_FLOAT_EQ(box.origin.y + box.size.height / 2, 10);
    // A missing file still gives a node, but one that is not loaded and has empty bounds.
    QZSkeleton* empty = QZSkeleton::create("missing.json", "");
    eng::RefPtr<eng::Node> keep(empty);
    EXPECT_FALSE(empty->isLoaded());
    EXPECT_FLOAT_EQ(empty->getPoseBounds().size.width, 0);
    EXPECT_EQ(drawsWith(empty, true), drawsWith(empty, false)) << "nothing shown, nothing outlined";
}

// With the outlines on, a touch tells what lies under it, topmost first, with the creation sites.
TEST_F(RectHintKinds, ATouchNamesTheNodesUnderItAndWhereTheyWereMade)
{
    qz_osSetDeveloperAids(true);
    QZLayer* panel = QZLayer::create();
    // Relies on standing directly below the create call; a line put between them makes the
    // expected site wrong.
    const int panelLine = __LINE__ - 1;
    panel->setContentSize({300, 200});
    panel->setPosition(100, 100);
    scene->addChild(panel);
    QZMenu* button = QZMenu::createWithImage("body.png");
    const int buttonLine = __LINE__ - 1;
    button->setPosition(50, 50);  // 34..66 in the panel
    panel->addChild(button);
    QZSprite* hidden = QZSprite::create("body.png");
    // Lies under the tested point as well, so it would be a third hit if hidden nodes counted.
    hidden->setPosition(150, 150);
    hidden->setVisible(false);
    scene->addChild(hidden);
    driver->step();

    // The panel's corner is at (100, 100), which puts the button's centre at (150, 150). The child
    // is drawn over its parent and so comes first.
    const std::vector<const QZRectHint*> under = qz_rectHintsAt({150, 150});
    ASSERT_EQ(under.size(), 2u) << "the button and its panel; not the hidden sprite";
    EXPECT_EQ(under[0]->describe(), std::string("QZMenu ") + kThisFile + ":" + std::to_string(buttonLine));
    EXPECT_EQ(under[1]->describe(), std::string("QZLayer ") + kThisFile + ":" + std::to_string(panelLine));
    // The panel covers (100, 100) to (400, 300): this point is in it but off the button, and (50,
    // 50) is outside both.
    EXPECT_EQ(qz_rectHintsAt({300, 250}).size(), 1u);
    EXPECT_TRUE(qz_rectHintsAt({50, 50}).empty());

    qz_scanLineInstallKey();
    driver->tap({150, 150});
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(platform.logs.empty()) << "silent while the outlines are off: " << platform.logs.front();
    QZRectHint::setGlobalEnabled(true);
    driver->tap({150, 150});
    // One line for each node under the touch, the button's before the panel's.
    ASSERT_EQ(platform.logs.size(), 2u);
    EXPECT_EQ(platform.logs[0], "HINT: " + under[0]->describe() + "\n");
    // The nodes were made with the aids on and still stand there; the query itself has to come
    // back empty.
    qz_osSetDeveloperAids(false);
    EXPECT_TRUE(qz_rectHintsAt({150, 150}).empty()) << "nothing without the developer aids";
}

} // namespace
