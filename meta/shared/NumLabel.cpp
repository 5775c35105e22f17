// NumLabel: the cached number.
#include "meta/shared/NumLabel.h"

#include "qzos/core/QZString.h"

// Creates bitmap-font labels and caches the last number shown, so that the text is rebuilt only
// when the number changes.
NumLabel::~NumLabel() = default;

bool NumLabel::initNumLabel(const std::string& font, const std::string& text, eng::TextHAlignment alignment,
                            int width, const eng::Vec2& offset)
{
    if (!init()) return false;
    setHorizontalAlignment(alignment);
    setBMFontFilePath(font, offset);
    setMaxLineWidth(float(width));
    setString(text);
    return true;
}

NumLabel* NumLabel::createWithBMFont(const std::string& font, const std::string& text, eng::TextHAlignment alignment,
                                     int width, const eng::Vec2& offset)
{
    auto* label = new NumLabel();
    if (label->initNumLabel(font, text, alignment, width, offset)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

NumLabel* NumLabel::createWithBMFont(const std::string& font, int number, eng::TextHAlignment alignment, int width,
                                     const eng::Vec2& offset)
{
    NumLabel* label = createWithBMFont(font, qz_format("%d", number), alignment, width, offset);
    // The text already shows the number, so only the cache is filled.
    if (label) label->m_number = number;
    return label;
}

void NumLabel::setNumber(int n)
{
    // An empty cache equals no int, so the first setNumber after the text form writes even 0.
    if (m_number == n) return;
    m_number = n;
    setString(qz_format("%d", n));
}

void NumLabel::upNum(float)
{
    // Without a value function the tick does nothing; setNumber is virtual, so an MNLabel updates
    // its copies too.
    if (m_valueFunc) setNumber(m_valueFunc());
}
