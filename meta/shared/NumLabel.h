// NumLabel: a bitmap-font label that shows a number and remembers it, so that setting the same
// number again leaves the text alone (a text set in between, such as "BONUS", stays). It can follow
// a value function.
#pragma once

#include "qzos/ui/QZLabel.h"

#include <functional>
#include <optional>
#include <string>

class NumLabel : public QZLabel {
public:
    using ValueFunc = std::function<int()>;

    // Autoreleased. The text form caches no number; the number form shows "%d" of it.
    static NumLabel* createWithBMFont(const std::string& font, const std::string& text,
                                      eng::TextHAlignment alignment = eng::TextHAlignment::LEFT, int width = 0,
                                      const eng::Vec2& offset = eng::Vec2::zero());
    static NumLabel* createWithBMFont(const std::string& font, int number,
                                      eng::TextHAlignment alignment = eng::TextHAlignment::LEFT, int width = 0,
                                      const eng::Vec2& offset = eng::Vec2::zero());

    // Shows "%d" of n unless n is the number shown last.
    virtual void setNumber(int n);
    // The number shown last, if any.
    std::optional<int> getNumber() const { return m_number; }

    // With a value function set: setNumber(value()). Scheduled by the screens that follow a value.
    void upNum(float dt);
    void setValueFunc(ValueFunc f) { m_valueFunc = std::move(f); }
    const ValueFunc& getValueFunc() const { return m_valueFunc; }

protected:
    NumLabel() = default;
    ~NumLabel() override;
    bool initNumLabel(const std::string& font, const std::string& text, eng::TextHAlignment alignment, int width,
                      const eng::Vec2& offset);

private:
    std::optional<int> m_number;
    ValueFunc m_valueFunc;
};
