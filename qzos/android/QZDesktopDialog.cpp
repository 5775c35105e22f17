// QZDesktopDialog: panel layout, touch claiming and the one-shot choice.
#include "qzos/android/QZDesktopDialog.h"

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Scene.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZLog.h"
#include "qzos/ui/QZMenu.h"

#include <algorithm>

namespace {

constexpr float kPanelWidth = 600.0f;
constexpr float kPadding = 30.0f;
constexpr float kButtonHeight = 70.0f;
const char* const kFont = "Arial";

std::vector<QZDesktopDialog*> s_shown;  // not owned: each removes itself when it goes away

// A plate with its caption centred, as one node of the plate's size.
eng::Node* buttonLook(const std::string& caption, float width, const eng::Color4B& colour)
{
    eng::Node* look = eng::Node::create();
    look->setContentSize({width, kButtonHeight});
    look->addChild(eng::LayerColor::create(colour, width, kButtonHeight));
    eng::Label* label = eng::Label::createWithSystemFont(caption, kFont, 28);
    label->setPosition(width * 0.5f, kButtonHeight * 0.5f);
    look->addChild(label, 1);
    return look;
}

} // namespace

QZDesktopDialog* QZDesktopDialog::show(const std::string& title, const std::string& text,
                                       std::vector<Choice> choices)
{
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        __QZUTF8LOG2("HOST: no scene to show the dialog \"%s\" on; taken as dismissed\n", title.c_str());
        return nullptr;
    }
    auto* dialog = new QZDesktopDialog();
    // A failed build can be deleted directly: the dialog is neither in the scene nor in s_shown
    // yet.
    if (!dialog->build(title, text, std::move(choices))) {
        delete dialog;
        return nullptr;
    }
    // Gives up the creating reference; from addChild on, the scene keeps the dialog alive, so the
    // returned pointer is good only while the dialog is shown or retained.
    dialog->autorelease();
    scene->addChild(dialog, DIALOG_Z);
    s_shown.push_back(dialog);
    __QZUTF8LOG2("HOST: dialog \"%s\": %s\n", title.c_str(), text.c_str());
    return dialog;
}

QZDesktopDialog* QZDesktopDialog::current()
{
    return s_shown.empty() ? nullptr : s_shown.back();
}

QZDesktopDialog::~QZDesktopDialog()
{
    // Covers a dialog that goes away with its scene, without an answer. After choose() the entry
    // is already gone and this finds nothing.
    s_shown.erase(std::remove(s_shown.begin(), s_shown.end(), this), s_shown.end());
}

bool QZDesktopDialog::build(const std::string& title, const std::string& text, std::vector<Choice> choices)
{
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (!initWithColor({0, 0, 0, 160}, win.width, win.height)) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    // Works together with onTouchBegan(): the claimed touch is swallowed and does not reach what
    // lies under the dimmer.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    m_title = title;
    m_text = text;
    m_choices = std::move(choices);
    // Guarantees a way to close the dialog, and keeps the division by the number of choices below
    // from dividing by zero.
    if (m_choices.empty()) m_choices.push_back({"OK", nullptr});

    const float inner = kPanelWidth - 2 * kPadding;
    // Height 0 lets the label grow with its wrapped lines, so the panel can be sized only after
    // both labels exist.
    eng::Label* titleLabel =
        eng::Label::createWithSystemFont(title, kFont, 34, {inner, 0}, eng::TextHAlignment::CENTER);
    eng::Label* textLabel =
        eng::Label::createWithSystemFont(text, kFont, 26, {inner, 0}, eng::TextHAlignment::CENTER);
    const float titleH = titleLabel->getContentSize().height;
    const float textH = textLabel->getContentSize().height;
    // The four paddings lie above the title, between title and text, between text and buttons, and
    // below the buttons. With a title 40 high and a text 60 high the panel is 120 + 40 + 60 + 70 =
    // 290.
    const float panelH = kPadding * 4 + titleH + textH + kButtonHeight;

    const eng::Vec2 centre = qz_vsAt(0.5f, 0.5f);
    auto* panel = eng::LayerColor::create({250, 246, 232, 255}, kPanelWidth, panelH);
    panel->ignoreAnchorPointForPosition(false);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(centre);
    addChild(panel, 1);

    // Runs down from the panel's top and holds the centre of each label. In a panel 290 high, a
    // title of 40 sits at 240 and a text of 60 at 160, which leaves 30 above the buttons' top edge
    // at 100.
    float y = panelH - kPadding - titleH * 0.5f;
    titleLabel->setColor({90, 50, 20});
    titleLabel->setPosition(kPanelWidth * 0.5f, y);
    panel->addChild(titleLabel, 1);
    y -= titleH * 0.5f + kPadding + textH * 0.5f;
    textLabel->setColor({40, 40, 40});
    textLabel->setPosition(kPanelWidth * 0.5f, y);
    panel->addChild(textLabel, 1);

    const size_t n = m_choices.size();
    // The inner 540 is shared equally. Two choices get slots of 270, with buttons 250 wide centred
    // at 165 and 435; three get slots of 180, with centres at 120, 300 and 480.
    const float slot = inner / float(n);
    for (size_t i = 0; i < n; ++i) {
        QZMenu* b = QZMenu::createWithNode(buttonLook(m_choices[i].caption, slot - 20, {70, 130, 180, 255}),
                                           buttonLook(m_choices[i].caption, slot - 20, {40, 90, 140, 255}));
        b->setEffectEnable(false);
        b->setPosition(kPadding + slot * (float(i) + 0.5f), kPadding + kButtonHeight * 0.5f);
        b->setMenuCallback([this, i](eng::Ref*) { choose(i); });
        panel->addChild(b, 2);
        m_buttons.push_back(b);
    }
    return true;
}

void QZDesktopDialog::choose(size_t i)
{
    // Makes the choice one-shot: a second press, on the same or another button, does nothing.
    if (m_closed || i >= m_choices.size()) return;
    m_closed = true;
    std::function<void()> action = std::move(m_choices[i].action);
    __QZUTF8LOG2("HOST: dialog \"%s\": %s\n", m_title.c_str(), m_choices[i].caption.c_str());
    // Leaving the scene may drop the last other reference, and this method still runs on the
    // object; the matching release() comes after the action.
    retain();
    setVisible(false);
    // Done before the action runs, so current() no longer returns this dialog there, and the
    // action may show a new one.
    s_shown.erase(std::remove(s_shown.begin(), s_shown.end(), this), s_shown.end());
    removeFromParent();
    if (action) action();
    release();
}

bool QZDesktopDialog::onTouchBegan(eng::Touch*, eng::Event*)
{
    return isVisible() && !m_closed;  // everything below waits for the answer
}
