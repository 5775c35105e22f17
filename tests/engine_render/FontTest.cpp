// System fonts through SDL2_ttf: family names resolve to installed files with a fallback, text
// wraps and aligns inside a box, and system-font labels take the picture's size and tint.
#include "RenderTestSupport.h"

#include "engine/backend/SdlFontService.h"
#include "engine/core/HeadlessDriver.h"
#include "engine/core/Label.h"

#include <SDL_ttf.h>

using namespace eng;

namespace {

// Where coverage (alpha) lies in a picture: the columns and rows that hold any.
struct Ink {
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
};
Ink inkOf(const Image& img) {
    Ink k;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x)
            if (img.pixelAt(x, y).a > 40) {
                k.x0 = std::min(k.x0, x);
                k.x1 = std::max(k.x1, x);
                k.y0 = std::min(k.y0, y);
                k.y1 = std::max(k.y1, y);
            }
    return k;
}

class Fonts : public ::testing::Test {
protected:
    SdlFontService fonts;
};

TEST_F(Fonts, FamilyNamesResolveWithAFallback) {
    ASSERT_TRUE(fonts.isReady());
    const std::string dejavu = fonts.resolveFont("DejaVu Sans");
    EXPECT_NE(dejavu.find("DejaVuSans.ttf"), std::string::npos) << dejavu;
    EXPECT_NE(fonts.resolveFont("dejavu sans bold").find("DejaVuSans-Bold.ttf"), std::string::npos);
    // Arial is not installed here: the project's DejaVu Sans stands in.
    const std::string arial = fonts.resolveFont("Arial");
    if (arial.find("rial") == std::string::npos) {
        EXPECT_EQ(arial, dejavu);
    }
    EXPECT_EQ(fonts.resolveFont("No Such Family"), dejavu);
    // A font file by path is used as it is.
    EXPECT_EQ(fonts.resolveFont(dejavu), dejavu);
}

TEST_F(Fonts, TextWrapsAndAlignsInItsBox) {
    TextRequest r;
    r.text = "one two three four five six";
    r.fontName = "DejaVu Sans";
    r.fontSize = 20;
    Image oneLine;
    ASSERT_TRUE(fonts.renderText(r, oneLine));
    TTF_Font* f = TTF_OpenFont(fonts.resolveFont("DejaVu Sans").c_str(), 20);
    ASSERT_TRUE(f);
    const int skip = TTF_FontLineSkip(f);
    EXPECT_EQ(oneLine.getHeight(), skip);
    const auto lines = fonts.breakLines(f, r.text, 120);
    EXPECT_GE(lines.size(), 2u);
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(f, l.c_str(), &w, &h);
        EXPECT_LE(w, 120) << l;
    }
    EXPECT_EQ(fonts.breakLines(f, "a\nb\n\nc", 0), (std::vector<std::string>{"a", "b", "", "c"}));
    TTF_CloseFont(f);

    r.dimensions = {120, 0};
    Image wrapped;
    ASSERT_TRUE(fonts.renderText(r, wrapped));
    EXPECT_EQ(wrapped.getWidth(), 120);
    EXPECT_EQ(wrapped.getHeight(), skip * int(lines.size()));

    // One short word in a fixed box: left, centred, right; top and bottom.
    r.text = "Hi";
    r.dimensions = {200, 100};
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    } cases[] = {{TextHAlignment::LEFT, TextVAlignment::TOP},
                 {TextHAlignment::CENTER, TextVAlignment::CENTER},
                 {TextHAlignment::RIGHT, TextVAlignment::BOTTOM}};
    Ink ink[3];
    for (int i = 0; i < 3; ++i) {
        r.hAlignment = cases[i].h;
        r.vAlignment = cases[i].v;
        Image box;
        ASSERT_TRUE(fonts.renderText(r, box));
        EXPECT_EQ(box.getWidth(), 200);
        EXPECT_EQ(box.getHeight(), 100);
        ink[i] = inkOf(box);
        ASSERT_GE(ink[i].x1, 0) << "the text was drawn";
    }
    EXPECT_LT(ink[0].x0, 10);
    EXPECT_NEAR((ink[1].x0 + ink[1].x1) / 2.0, 100, 6);
    EXPECT_GT(ink[2].x1, 190);
    EXPECT_LT(ink[0].y0, ink[1].y0);
    EXPECT_LT(ink[1].y0, ink[2].y0);
    EXPECT_GT(ink[2].y1, 90);
}

TEST(SystemFontLabels, TakeThePicturesSizeAndTint) {
    rt::SdlRuntime sdl("software", 64, 64);
    ASSERT_TRUE(sdl.ok());
    Label* l = Label::createWithSystemFont("Loading...", "Arial", 48);
    ASSERT_TRUE(l);
    EXPECT_GT(l->getContentSize().width, 150);
    EXPECT_GT(l->getContentSize().height, 40);
    l->setTextColor({255, 128, 0, 255});
    l->setColor({128, 255, 255});
    l->setOpacity(200);
    rt::RecordingRenderer r;
    l->visit(r, AffineTransform::identity(), 0);
    ASSERT_EQ(r.draws.size(), 1u);
    EXPECT_TRUE(r.draws[0].texture);
    EXPECT_EQ(r.draws[0].vertices[0].color, Color4B(128, 128, 0, 200));
    // Changing the text lays it out again; an empty text draws nothing.
    const float w = l->getContentSize().width;
    l->setString("Loading... done");
    EXPECT_GT(l->getContentSize().width, w);
    l->setString("");
    r.draws.clear();
    l->visit(r, AffineTransform::identity(), 0);
    EXPECT_TRUE(r.draws.empty());
}

TEST(SystemFontLabels, HeadlessLabelsAreMeasured) {
    HeadlessDriver driver;
    Label* l = Label::createWithSystemFont("abcdefghij", "Arial", 20);
    // The stand-in: 0.55 em a character, 1.2 em a line.
    EXPECT_EQ(l->getContentSize(), Size(110, 24));
    Label* boxed = Label::createWithSystemFont("abcdefghij", "Arial", 20, {60, 0});
    EXPECT_EQ(boxed->getContentSize().width, 60);
    EXPECT_EQ(boxed->getContentSize().height, 48);
}

} // namespace
