// MNLabel: a number label for a button. It keeps two copies of itself for the button's selected and
// disabled looks, so the text stays on the button in every state, and every change reaches all three.
#pragma once

#include "engine/core/RefPtr.h"
#include "meta/shared/NumLabel.h"

class QZMenu;

class MNLabel : public NumLabel {
public:
    // As NumLabel's, with the two copies (same font and text).
    static MNLabel* createWithBMFont(const std::string& font, const std::string& text,
                                     eng::TextHAlignment alignment = eng::TextHAlignment::LEFT, int width = 0,
                                     const eng::Vec2& offset = eng::Vec2::zero());
    static MNLabel* createWithBMFont(const std::string& font, int number,
                                     eng::TextHAlignment alignment = eng::TextHAlignment::LEFT, int width = 0,
                                     const eng::Vec2& offset = eng::Vec2::zero());

    // Puts this label on the button's normal look, the first copy on its selected look and the second
    // on its disabled look, each at z 1 in the centre of its look. The button is remembered, not
    // retained; the label must not have a parent yet.
    void setMenu(QZMenu* button);
    QZMenu* getMenu() const { return m_menu; }
    NumLabel* getSelectedCopy() const { return m_copies[0].get(); }
    NumLabel* getDisabledCopy() const { return m_copies[1].get(); }

    // Each applies to the label and to both copies.
    using NumLabel::setPosition;
    void setPosition(const eng::Vec2& p) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setRotation(float degrees) override;
    void setOpacity(uint8_t opacity) override;
    void setColor(const eng::Color3B& color) override;
    void setAnchorPoint(const eng::Vec2& anchor) override;
    void ignoreAnchorPointForPosition(bool ignore) override;
    void setVisible(bool visible) override;
    void setString(const std::string& text) override;
    void setWString(const std::wstring& text) override;
    void setNumber(int n) override;

protected:
    MNLabel() = default;
    ~MNLabel() override;

private:
    template <class F>
    void forCopies(F f);
    bool makeCopies(const std::string& font, const std::string& text, eng::TextHAlignment alignment, int width,
                    const eng::Vec2& offset);

    eng::RefPtr<NumLabel> m_copies[2];
    QZMenu* m_menu = nullptr;
};
