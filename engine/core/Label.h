// Text labels in two kinds of font: bitmap fonts (AngelCode text .fnt files with PNG pages:
// kerning, alignment, maximum line width, image offset) and system fonts (through the
// FontService). The label is tinted by its displayed colour and opacity.
#pragma once

#include "engine/core/FontService.h"
#include "engine/core/Node.h"
#include "engine/core/Renderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class BMFontConfiguration;
class Texture;

class Label : public Node {
public:
    enum class Kind { NONE, BMFONT, SYSTEM };

    // Autoreleased; a bitmap-font label whose font cannot be read still exists (empty, logged).
    static Label* create();
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::zero());
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::zero(),
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;

    // ---- font ---------------------------------------------------------------------------------
    // Switches to a bitmap font; false when it cannot be read (the label keeps its old font).
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::zero());
    const std::string& getBMFontFilePath() const { return m_fntFile; }
    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return m_systemFontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return m_systemFontSize; }
    Kind getKind() const { return m_kind; }

    // ---- text and layout ------------------------------------------------------------------------
    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return m_text; }
    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }
    // Lines longer than this (units) break between words (inside a word when it is longer still);
    // 0 = no limit.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return m_maxLineWidth; }
    // A fixed box (system fonts, and the bitmap-font width limit when set): 0 = fit the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return m_dimensions; }
    void setWidth(float w) { setDimensions(w, m_dimensions.height); }
    void setHeight(float h) { setDimensions(m_dimensions.width, h); }
    // Line height of the bitmap font (units); the system font's line spacing.
    float getLineHeight() const;
    int getStringNumLines() const;
    // Code points in the text.
    int getStringLength() const;

    // Text colour of system-font labels (multiplied with the node colour); bitmap glyphs take the
    // node colour only.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return m_textColor; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;

    // Laid-out glyphs of a bitmap-font label (node space, lower-left corner and size; the texture
    // rectangle in page pixels), for tests and effects.
    struct Glyph {
        char32_t codePoint;
        Rect rect;         // node space
        Rect textureRect;  // page pixels
        int page;
        int line;
    };
    const std::vector<Glyph>& getGlyphs() const { return m_glyphs; }

protected:
    Label();
    ~Label() override;
    // Lays the text out again and sets the content size; every setter that changes the
    // layout calls it.
    void updateContent();
    void layoutBMFont();
    void layoutSystemFont();

    Kind m_kind = Kind::NONE;
    std::string m_text;
    std::string m_fntFile;
    Vec2 m_imageOffset;
    std::shared_ptr<const BMFontConfiguration> m_font;
    std::vector<RefPtr<Texture>> m_pages;
    std::string m_systemFontName = "Arial";
    float m_systemFontSize = 12;
    TextHAlignment m_hAlign = TextHAlignment::LEFT;
    TextVAlignment m_vAlign = TextVAlignment::TOP;
    float m_maxLineWidth = 0;
    Size m_dimensions;
    Color4B m_textColor{255, 255, 255, 255};
    BlendFunc m_blend = BlendFunc::alphaNonPremultiplied();

    std::vector<Glyph> m_glyphs;
    int m_lines = 0;
    RefPtr<Texture> m_textTexture;  // system font: the whole text as one picture
};

// The classic names: a label fixed to one kind of font.
class LabelBMFont : public Label {
public:
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::zero());
    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::zero()) {
        setBMFontFilePath(fntFile, imageOffset);
    }
};

class LabelTTF : public Label {
public:
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::zero(), TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    void setFontName(const std::string& name) { setSystemFontName(name); }
    void setFontSize(float size) { setSystemFontSize(size); }
};

} // namespace eng
