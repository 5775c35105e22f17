// Labels: GBK, wide and UTF-8 text, and the layout read from an INI entry.
#include "UiTestSupport.h"

#include "qzos/core/QZGeometry.h"
#include "qzos/ui/QZLabel.h"

namespace {

using uitest::UiFixture;

// Checks label text, set as GBK or wide and handed to the engine as UTF-8, and the layout that
// modifyByINI reads from an INI entry. SetUp writes the entries and puts one label into the scene
// at (100, 200) with scale 3 and an odd colour. Those start values differ from scale 1 and white,
// so a reset by modifyByINI shows up in the checks.
class QZLabelTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        // Field order: x and y offset, x and y scale, then red, green, blue. Missing scales become
        // 1 and a missing colour white.
        writeIni("layout.ini", "Game分数fnt = 10，-5\n"
                               "Red = 0,0,1.5,1.5,255,0,0\n"
                               "Whole = 3.7,2\n"
                               "Wide = 1　，　2　，2\n"
                               "Bytes = 0,0,1,1,256,257,-1\n"
                               "Long = 1,1,1,1,1,1,1,99,99\n"
                               "Spaced =  4 , 6 ,\t2 \n"
                               "Empty =\n");
        label = QZLabel::createWithBMFont("fonts/t.fnt", "42");
        label->setPosition(100, 200);
        label->setScale(3);
        label->setColor({1, 2, 3});
        scene->addChild(label);
    }
    QZLabel* label = nullptr;
};

TEST_F(QZLabelTest, IniValueMovesScalesAndColours)
{
    struct Case {
        const char* key;  // UTF-8
        eng::Vec2 position;
        float sx, sy;
        eng::Color3B colour;
    } cases[] = {
        {"Game分数fnt", {110, 195}, 1, 1, {255, 255, 255}},
        {"Red", {100, 200}, 1.5f, 1.5f, {255, 0, 0}},
        {"Whole", {103, 202}, 1, 1, {255, 255, 255}},
        {"Wide", {101, 202}, 2, 1, {255, 255, 255}},
        {"Bytes", {100, 200}, 1, 1, {0, 1, 255}},
        {"Long", {101, 201}, 1, 1, {1, 1, 1}},
        {"Spaced", {104, 206}, 2, 1, {255, 255, 255}},
        {"Empty", {100, 200}, 1, 1, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The offset adds to the current position, so without this restart the rows would pile up.
        label->setPosition(100, 200);
        label->setScale(3);
        label->setColor({1, 2, 3});
        label->modifyByINI(qz_utf8ToGbk(c.key), "layout.ini");
        // The offset 3.7 of "Whole" is cut to 3, giving x = 103. The colours 256, 257 and -1 of
        // "Bytes" wrap to 0, 1 and 255, and the 99s after the seventh field of "Long" are ignored.
        EXPECT_EQ(label->getPosition(), c.position);
        EXPECT_FLOAT_EQ(label->getScaleX(), c.sx);
        EXPECT_FLOAT_EQ(label->getScaleY(), c.sy);
        EXPECT_EQ(label->getColor(), c.colour);
    }
    // An entry that is present but empty is no error, unlike a missing key.
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(QZLabelTest, OffsetIsRelativeSoEachCallMovesAgain)
{
    label->modifyByINI("Whole", "layout.ini");
    label->modifyByINI("Whole", "layout.ini");
    // 100 + 3 + 3 = 106 and 200 + 2 + 2 = 204.
    EXPECT_EQ(label->getPosition(), eng::Vec2(106, 204));
}

TEST_F(QZLabelTest, MissingKeyIsReportedAndResetsScaleAndColour)
{
    label->modifyByINI("NoSuchKey", "layout.ini");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_NE(platform.boxes[0].find("NoSuchKey"), std::string::npos);
    // No offset could be read, so the position stays, while scale and colour are reset all the
    // same.
    EXPECT_EQ(label->getPosition(), eng::Vec2(100, 200));
    EXPECT_FLOAT_EQ(label->getScaleX(), 1);
    EXPECT_EQ(label->getColor(), eng::Color3B(255, 255, 255));
}

TEST_F(QZLabelTest, AsciiTextReadsBackAsWideText)
{
    label->setString("Score 120");
    EXPECT_EQ(label->getWString(), L"Score 120");
    EXPECT_EQ(label->getEngineString(), "Score 120");
}

TEST_F(QZLabelTest, GbkTextGoesToTheEngineAsUtf8)
{
    const std::string gbk = qz_utf8ToGbk("分数 7");
    label->setString(gbk);
    EXPECT_EQ(label->getEngineString(), "分数 7");
    // getString gives back the GBK bytes, not the UTF-8 text the engine holds.
    EXPECT_EQ(label->getString(), gbk);
    EXPECT_EQ(label->getWString(), L"分数 7");
}

TEST_F(QZLabelTest, WideTextReadsBackAsGbk)
{
    label->setWString(L"钻石x3");
    EXPECT_EQ(label->getString(), qz_utf8ToGbk("钻石x3"));
    EXPECT_EQ(label->getEngineString(), "钻石x3");
    EXPECT_EQ(label->getWString(), L"钻石x3");
}

TEST_F(QZLabelTest, NewLabelsStartAtTheVisibleCentre)
{
    QZLabel* fresh = QZLabel::createWithSystemFont("Hi", 24, "Arial");
    EXPECT_EQ(fresh->getPosition(), qz_vsAt(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(fresh->getSystemFontSize(), 24);
    EXPECT_EQ(fresh->getSystemFontName(), "Arial");
    QZLabel* bm = QZLabel::createWithBMFont("fonts/t.fnt", "ABC", eng::TextHAlignment::CENTER, 40);
    EXPECT_EQ(bm->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(bm->getMaxLineWidth(), 40);
    // A glyph of this font is 16 wide: "ABC" needs 48, more than the 40 allowed, so it breaks into
    // two lines.
    EXPECT_EQ(bm->getStringNumLines(), 2);
}

} // namespace
