// QZLabel: the framework's text label. Takes the game's GBK text or wide text, hands the engine
// UTF-8, and takes its fine layout (offset, scale, colour) from an INI entry of "qzfont.ini".
#pragma once

#include "engine/core/Label.h"
#include "qzos/core/QZDebug.h"
#include "qzos/ui/QZTouchable.h"

#include <memory>
#include <string>

class QZRectHint;

class QZLabel : public eng::Label, public QZTouchable<QZLabel> {
public:
    // Autoreleased, at the centre of the visible screen; the caller is recorded as the creation site
    // of the developer hint.
    static QZLabel* createWithBMFont(const std::string& fontFile, const std::string& text,
                                     eng::TextHAlignment hAlignment = eng::TextHAlignment::LEFT,
                                     int maxLineWidth = 0, const eng::Vec2& imageOffset = eng::Vec2::zero(),
                                     const QZSourceSite& site = QZSourceSite::current());
    static QZLabel* createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                         const eng::Size& dimensions = eng::Size::zero(),
                                         eng::TextHAlignment hAlignment = eng::TextHAlignment::LEFT,
                                         eng::TextVAlignment vAlignment = eng::TextVAlignment::TOP,
                                         const QZSourceSite& site = QZSourceSite::current());

    // GBK text; an all-ASCII text goes to the engine unchanged, any other is converted to UTF-8.
    void setString(const std::string& text) override;
    // The GBK text (rebuilt from the wide text when that was set last).
    const std::string& getString() const override;
    virtual void setWString(const std::wstring& text);
    virtual const std::wstring& getWString() const;
    // The UTF-8 text the engine draws.
    const std::string& getEngineString() const { return eng::Label::getString(); }

    // Reads the INI value of `key` (default section of `file`): "x, y, scaleX, scaleY, r, g, b", with
    // full-width commas and spaces allowed. Moves the label by (x, y) (whole units, relative: each
    // call moves it again), sets its scale and its colour. Absent pieces: 0, 0, 1, 1, 255, 255, 255.
    void modifyByINI(const std::string& key, const std::string& file = "qzfont.ini");

    // Developer hint "QZLabel" of the creation site (see qz_rectHintAssignStackLevel): attached by
    // the create functions in developer builds; never on the phone, where no site is recorded.
    void assignStackLevel(int level);
    void assignFileLine(const std::string& file, int line);
    const QZRectHint* getRectHint() const { return m_rectHint.get(); }

    // Draws the developer hint around the label when one is showing.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    QZLabel();
    ~QZLabel() override;

private:
    mutable std::string m_narrow;
    mutable std::wstring m_wide;
    mutable bool m_narrowStale = false;
    mutable bool m_wideStale = false;
    std::shared_ptr<QZRectHint> m_rectHint;
    QZStackInfo m_site;
};
