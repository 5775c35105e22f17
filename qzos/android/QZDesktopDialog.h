// QZDesktopDialog: the small dialog the desktop host shows in the game's own window when the phone
// would show a system dialog (a purchase confirmation, a link to open, the rating prompt, a notice).
// A dimmer that claims every touch under a panel with a title, a text and one to three buttons; the
// frame loop never waits for it: the answer arrives through the chosen button's action, after the
// dialog has closed itself.
#pragma once

#include "engine/core/LayerColor.h"

#include <functional>
#include <string>
#include <vector>

class QZMenu;

namespace eng {
class Label;
}

class QZDesktopDialog : public eng::LayerColor {
public:
    struct Choice {
        std::string caption;             // ASCII
        std::function<void()> action;    // may be empty
    };

    // Above everything the scene shows (z of the dimmer on the running scene).
    static constexpr int DIALOG_Z = 2000000000;

    // Shows the dialog on the running scene (texts UTF-8). Null, with a log line, when no scene runs:
    // the caller then treats the dialog as dismissed.
    static QZDesktopDialog* show(const std::string& title, const std::string& text, std::vector<Choice> choices);
    // The newest dialog still shown, or null.
    static QZDesktopDialog* current();

    const std::string& getTitle() const { return m_title; }
    const std::string& getText() const { return m_text; }
    size_t choiceCount() const { return m_choices.size(); }
    const std::string& caption(size_t i) const { return m_choices[i].caption; }
    QZMenu* button(size_t i) const { return i < m_buttons.size() ? m_buttons[i] : nullptr; }
    // What a press on button i does: close the dialog, then run its action (once).
    void choose(size_t i);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;

protected:
    QZDesktopDialog() = default;
    ~QZDesktopDialog() override;

private:
    bool build(const std::string& title, const std::string& text, std::vector<Choice> choices);

    std::string m_title;
    std::string m_text;
    std::vector<Choice> m_choices;
    std::vector<QZMenu*> m_buttons;
    bool m_closed = false;
};
