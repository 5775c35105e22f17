// MNLabel: the label and its two copies move together.
#include "meta/shared/MNLabel.h"

#include "qzos/core/QZString.h"
#include "qzos/ui/QZMenu.h"

// Builds a number label with two parentless copies, hangs the three on a button's normal, selected
// and disabled looks, and repeats changes on the copies. The setters share one pattern: the base
// class changes this label, then forCopies passes the same value on. A label is created first and
// given its button through setMenu afterwards.
MNLabel::~MNLabel() = default;

bool MNLabel::makeCopies(const std::string& font, const std::string& text, eng::TextHAlignment alignment, int width,
                         const eng::Vec2& offset)
{
    // The copies come back autoreleased and have no parent yet, so the RefPtr members keep them
    // alive until setMenu and beyond.
    for (auto& copy : m_copies) {
        copy = NumLabel::createWithBMFont(font, text, alignment, width, offset);
        if (!copy) return false;
    }
    return true;
}

MNLabel* MNLabel::createWithBMFont(const std::string& font, const std::string& text, eng::TextHAlignment alignment,
                                   int width, const eng::Vec2& offset)
{
    auto* label = new MNLabel();
    // Copies are made only after the label itself is initialised; if either step fails, the label
    // is deleted directly, as it has not been autoreleased yet.
    if (label->initNumLabel(font, text, alignment, width, offset) &&
        label->makeCopies(font, text, alignment, width, offset)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

MNLabel* MNLabel::createWithBMFont(const std::string& font, int number, eng::TextHAlignment alignment, int width,
                                   const eng::Vec2& offset)
{
    MNLabel* label = createWithBMFont(font, qz_format("%d", number), alignment, width, offset);
    // The text form caches no number, so this stores it in all three; without it, getNumber would
    // stay empty.
    if (label) label->setNumber(number);
    return label;
}

template <class F>
void MNLabel::forCopies(F f)
{
    // The null check matters during creation: initNumLabel calls the virtual setString, which
    // lands here before makeCopies has filled the array.
    for (auto& copy : m_copies)
        if (copy) f(copy.get());
}

void MNLabel::setMenu(QZMenu* button)
{
    m_menu = button;
    // A null button only clears the remembered pointer; labels already attached stay where they
    // are.
    if (!button) return;
    auto attach = [](eng::Node* look, NumLabel* label) {
        // A label that has a parent is left there, so calling setMenu again with another button
        // changes getMenu but moves nothing.
        if (!look || !label || label->getParent()) return;
        const eng::Size s = look->getContentSize();
        // A look of 120 x 60 puts its label at (60, 30).
        label->setPosition(s.width / 2, s.height / 2);
        look->addChild(label, 1);
    };
    attach(button->getNormalNode(), this);
    attach(button->getSelectedNode(), m_copies[0].get());
    attach(button->getDisabledNode(), m_copies[1].get());
}

void MNLabel::setPosition(const eng::Vec2& p)
{
    // Each label reads p in its own look's coordinates, so looks of different sizes need not show
    // the same offset from the centre.
    NumLabel::setPosition(p);
    forCopies([&](NumLabel* c) { c->setPosition(p); });
}

void MNLabel::setScale(float scale)
{
    NumLabel::setScale(scale);
    forCopies([&](NumLabel* c) { c->setScale(scale); });
}

void MNLabel::setScale(float scaleX, float scaleY)
{
    NumLabel::setScale(scaleX, scaleY);
    forCopies([&](NumLabel* c) { c->setScale(scaleX, scaleY); });
}

void MNLabel::setScaleX(float scaleX)
{
    NumLabel::setScaleX(scaleX);
    forCopies([&](NumLabel* c) { c->setScaleX(scaleX); });
}

void MNLabel::setScaleY(float scaleY)
{
    NumLabel::setScaleY(scaleY);
    forCopies([&](NumLabel* c) { c->setScaleY(scaleY); });
}

void MNLabel::setRotation(float degrees)
{
    NumLabel::setRotation(degrees);
    forCopies([&](NumLabel* c) { c->setRotation(degrees); });
}

void MNLabel::setOpacity(uint8_t opacity)
{
    NumLabel::setOpacity(opacity);
    forCopies([&](NumLabel* c) { c->setOpacity(opacity); });
}

void MNLabel::setColor(const eng::Color3B& color)
{
    NumLabel::setColor(color);
    forCopies([&](NumLabel* c) { c->setColor(color); });
}

void MNLabel::setAnchorPoint(const eng::Vec2& anchor)
{
    NumLabel::setAnchorPoint(anchor);
    forCopies([&](NumLabel* c) { c->setAnchorPoint(anchor); });
}

void MNLabel::ignoreAnchorPointForPosition(bool ignore)
{
    NumLabel::ignoreAnchorPointForPosition(ignore);
    forCopies([&](NumLabel* c) { c->ignoreAnchorPointForPosition(ignore); });
}

void MNLabel::setVisible(bool visible)
{
    NumLabel::setVisible(visible);
    forCopies([&](NumLabel* c) { c->setVisible(visible); });
}

void MNLabel::setString(const std::string& text)
{
    NumLabel::setString(text);
    forCopies([&](NumLabel* c) { c->setString(text); });
}

void MNLabel::setWString(const std::wstring& text)
{
    NumLabel::setWString(text);
    forCopies([&](NumLabel* c) { c->setWString(text); });
}

void MNLabel::setNumber(int n)
{
    // When the number differs, the base call already reaches the copies' text through the virtual
    // setString; the loop below is still needed to update each copy's cached number.
    NumLabel::setNumber(n);
    forCopies([&](NumLabel* c) { c->setNumber(n); });
}
