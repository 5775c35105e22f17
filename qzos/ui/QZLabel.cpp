// QZLabel: text in three encodings and the INI-driven layout.
#include "qzos/ui/QZLabel.h"

#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"
#include "qzos/ui/QZRectHint.h"

#include <cstdlib>
#include <vector>

// Keeps a label's text as GBK and as wide characters while the engine draws it as UTF-8. Each
// setter stores its own form, marks the other stale and passes the converted text to the engine;
// the getters rebuild a stale form only when asked and then cache it. At most one form is stale at
// a time, so there is always a valid one to convert from. New labels start at the centre of the
// visible screen, and modifyByINI() shifts them from wherever they stand.
QZLabel::QZLabel() : QZTouchable<QZLabel>(this) { setPosition(qz_vsAt(0.5f, 0.5f)); }

QZLabel::~QZLabel() = default;

QZLabel* QZLabel::createWithBMFont(const std::string& fontFile, const std::string& text,
                                   eng::TextHAlignment hAlignment, int maxLineWidth, const eng::Vec2& imageOffset,
                                   const QZSourceSite& site)
{
    auto* label = new QZLabel();
    if (!label->init()) {
        // The label is not yet in the autorelease pool, so it is deleted directly.
        delete label;
        return nullptr;
    }
    // The site has to be stored before assignStackLevel(), which passes it on to the hint.
    label->m_site = qz_dbgStackInfo(site);
    label->assignStackLevel(0);
    label->setHorizontalAlignment(hAlignment);
    label->setBMFontFilePath(fontFile, imageOffset);
    label->setMaxLineWidth(float(maxLineWidth));
    label->setString(text);
    label->autorelease();
    return label;
}

QZLabel* QZLabel::createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                       const eng::Size& dimensions, eng::TextHAlignment hAlignment,
                                       eng::TextVAlignment vAlignment, const QZSourceSite& site)
{
    auto* label = new QZLabel();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->m_site = qz_dbgStackInfo(site);
    label->assignStackLevel(0);
    label->setAlignment(hAlignment, vAlignment);
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

void QZLabel::setString(const std::string& text)
{
    m_narrow = text;
    m_narrowStale = false;
    m_wideStale = true;
    // ASCII bytes are the same in GBK and UTF-8, so such text can skip the conversion.
    eng::Label::setString(qz_isAscii(text) ? text : qz_gbkToUtf8(text));
}

const std::string& QZLabel::getString() const
{
    // The cache members are mutable so that this const getter can fill them. Repeated reads cost
    // no further conversion.
    if (m_narrowStale) {
        m_narrow = qz_wcharToGbk(m_wide);
        m_narrowStale = false;
    }
    return m_narrow;
}

void QZLabel::setWString(const std::wstring& text)
{
    m_wide = text;
    m_wideStale = false;
    m_narrowStale = true;
    eng::Label::setString(qz_wcharToUtf8(text));
}

const std::wstring& QZLabel::getWString() const
{
    if (m_wideStale) {
        m_wide = qz_gbkToWchar(m_narrow);
        m_wideStale = false;
    }
    return m_wide;
}

void QZLabel::modifyByINI(const std::string& key, const std::string& file)
{
    std::string value = qz_iniChar(key, QZ_INI_DEFAULT_SECTION, file);
    value = qz_stringReplaceAll(value, "\xA3\xAC", ",");  // full-width comma
    value = qz_stringReplaceAll(value, "\xA1\xA1", " ");  // full-width space
    std::vector<std::string> pieces = qz_stringSplit(value, ",");
    for (std::string& p : pieces) p = qz_stringTrim(p);
    // Only a missing piece takes the fallback. One that is present but holds no number reads as 0,
    // because atoi and atof return 0 for it: "10, -4, x" gives an x scale of 0, while the absent y
    // scale stays 1.
    auto piece = [&](size_t i) -> const char* { return i < pieces.size() ? pieces[i].c_str() : nullptr; };
    auto integer = [&](size_t i, int fallback) { return piece(i) ? std::atoi(piece(i)) : fallback; };
    auto real = [&](size_t i, float fallback) { return piece(i) ? float(std::atof(piece(i))) : fallback; };

    const int dx = integer(0, 0);
    const int dy = integer(1, 0);
    const float sx = real(2, 1.0f);
    const float sy = real(3, 1.0f);
    // Only the low eight bits count, so 256 becomes 0 and -1 becomes 255.
    const auto channel = [&](size_t i) { return uint8_t(unsigned(integer(i, 255)) & 0xFFu); };
    const eng::Color3B color(channel(4), channel(5), channel(6));

    setPosition(getPosition() + eng::Vec2(float(dx), float(dy)));
    setScale(sx, sy);
    setColor(color);
}

void QZLabel::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::LABEL, this, m_site, level);
}

void QZLabel::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::LABEL, this, file, line);
}

void QZLabel::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    eng::Label::visit(renderer, parentTransform, parentFlags);
    qz_rectHintDraw(m_rectHint, this, renderer, parentTransform);
}
