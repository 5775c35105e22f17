// QZMenu: every pressable control of the game. A one-button menu with normal, selected and disabled
// looks, a press animation (the pressed look grows and shifts, then settles back), callbacks that
// receive the button, sizing to its looks, placement from the design layout for "png1" pictures, and
// hand-over of a dragging touch to the scroll view it sits in.
#pragma once

#include "engine/core/FontService.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/MenuLayer.h"
#include "qzos/ui/QZMenuItem.h"

#include <memory>
#include <string>

class QZLabel;
class QZRectHint;
class QZScrollView;

class QZMenu : public MenuLayer {
public:
    using Callback = QZMenuItem::MenuCallback;

    // Squared drag distance (units²) beyond which a touch that began on the button goes to the
    // enclosing scroll view: a drag of more than 60 units.
    static constexpr float SCROLL_HANDOVER_DISTANCE_SQ = 3600.0f;

    // Sprites of sprite-frame names (or, failing a frame, of image files); the atlas of each name is
    // loaded first. An empty `selected` or `disabled` name uses the `normal` picture again. A normal
    // name ending in "1" (a "png1" name) places the button at the picture's designed place.
    // Every create function records its caller as the creation site of the developer hint.
    static QZMenu* createWithImage(const std::string& normal, const std::string& selected = "",
                                   const std::string& disabled = "", const QZSourceSite& site = QZSourceSite::current());
    // The given looks (`selected` and `disabled` may be null).
    static QZMenu* createWithNode(eng::Node* normal, eng::Node* selected = nullptr, eng::Node* disabled = nullptr,
                                  const QZSourceSite& site = QZSourceSite::current());
    // Label buttons: three labels of the text, the disabled one tinted (127, 127, 127).
    static QZMenu* createWithBMFont(const std::string& fontFile, const std::string& text, const QZSourceSite& site = QZSourceSite::current());
    static QZMenu* createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                        const eng::Size& dimensions = eng::Size::zero(),
                                        eng::TextHAlignment hAlignment = eng::TextHAlignment::CENTER,
                                        eng::TextVAlignment vAlignment = eng::TextVAlignment::CENTER,
                                        const QZSourceSite& site = QZSourceSite::current());

    // Builds the item, sizes item and menu, anchor (0.5, 0.5) applied to the position.
    bool initWithNode(eng::Node* normal, eng::Node* selected, eng::Node* disabled);
    bool initWithLabel(QZLabel* normal, QZLabel* selected, QZLabel* disabled);

    // callback(button) when the finger is lifted on the button.
    void setMenuCallback(Callback callback);
    // callback(button) each time the button turns pressed / released.
    void setSelectedCallback(Callback callback);
    void setUnselectedCallback(Callback callback);

    // The menu's and the item's flag; a disabled button shows its disabled look and takes no touch.
    void setEnabled(bool enabled) override;
    bool isItemEnabled() const;

    void setEffectEnable(bool enable) { m_effectEnable = enable; }
    bool isEffectEnable() const { return m_effectEnable; }
    void setEffectScale(float scale) { m_effectScale = scale; }
    float getEffectScale() const { return m_effectScale; }
    // Seconds, for each of the press and the release.
    void setEffectDuration(float seconds) { m_effectDuration = seconds; }
    float getEffectDuration() const { return m_effectDuration; }
    void setEffectOffset(const eng::Vec2& offset) { m_effectOffset = offset; }
    const eng::Vec2& getEffectOffset() const { return m_effectOffset; }

    QZMenuItem* getItem() const { return m_item.get(); }
    eng::Node* getNormalNode() const;
    eng::Node* getSelectedNode() const;
    eng::Node* getDisabledNode() const;
    bool isLabel() const { return m_label; }

    // Label buttons only (ignored otherwise): the text of all three labels, then a re-size.
    void setString(const std::string& text);
    void setWString(const std::wstring& text);
    // Label buttons: the normal label's text; otherwise a shared empty string.
    const std::string& getString() const;
    const std::wstring& getWString() const;

    // Re-sizes item and menu to the looks; the item sits at the menu's centre, so the button's
    // position is its centre.
    void updateContentSize();

    // The scroll view found on the first entry into a running scene (not owned), or null.
    QZScrollView* getScrollView() const { return m_scrollView; }

    // Developer hint "QZMenu" of the creation site (see qz_rectHintAssignStackLevel): attached by the
    // create functions in developer builds; never on the phone, where no site is recorded.
    void assignStackLevel(int level);
    void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }
    const QZStackInfo& getCreationSite() const { return m_site; }

    // Draws the developer hint around the button when one is showing.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

    void onEnter() override;
    // Inside a clipping scroll view a touch outside the view's rectangle is refused.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    // After the menu's own handling: a drag beyond 60 units from where the touch went down hands the
    // touch to the scroll view.
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;

protected:
    QZMenu();
    ~QZMenu() override;

private:
    // Records the creation site and hands the menu to the autorelease pool; a menu that failed to
    // initialise is deleted (null returned).
    static QZMenu* adopt(QZMenu* menu, bool initialised, const QZSourceSite& site);
    template <class MakeLabel>
    static QZMenu* createWithLabels(MakeLabel make, const QZSourceSite& site);
    template <class F>
    void forEachLabel(F f);

    bool m_label = false;
    bool m_effectEnable = true;
    float m_effectDuration = 0.15f;
    std::shared_ptr<QZRectHint> m_rectHint;
    eng::Vec2 m_effectOffset{4.0f, -4.0f};
    float m_effectScale = 1.2f;
    QZScrollView* m_scrollView = nullptr;
    bool m_entered = false;
    eng::Vec2 m_touchStart;
    QZStackInfo m_site;

    eng::RefPtr<QZMenuItem> m_item;
};
