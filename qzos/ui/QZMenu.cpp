// QZMenu: creation, sizing, label texts and the scroll-view hand-over.
#include "qzos/ui/QZMenu.h"

#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/Touch.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZLog.h"
#include "qzos/ui/QZEvent.h"
#include "qzos/ui/QZLabel.h"
#include "qzos/ui/QZRectHint.h"
#include "qzos/ui/QZScrollView.h"

namespace {

// The text getters return references, so a menu without labels needs a lasting empty string to
// refer to.
const std::string& emptyString()
{
    static const std::string s;
    return s;
}

const std::wstring& emptyWString()
{
    static const std::wstring s;
    return s;
}

// The sprite of a picture name: its sprite frame after loading the atlas that holds it, else the image
// file of that name. A picture that cannot be found gives an empty sprite and a log line, so that the
// screen still builds.
eng::Sprite* spriteForName(const std::string& name)
{
    qz_gateCompilePlistForPng1(name);
    eng::Sprite* sprite = nullptr;
    if (eng::SpriteFrameCache::getInstance()->hasSpriteFrame(name))
        sprite = eng::Sprite::createWithSpriteFrameName(name);
    else
        sprite = eng::Sprite::create(name);
    if (!sprite) {
        __QZLOG(__FILE__, __LINE__)("MENU: picture \"%s\" not found", name.c_str());
        sprite = eng::Sprite::create();
    }
    return sprite;
}

} // namespace

QZMenu::QZMenu() = default;

QZMenu::~QZMenu() = default;

QZMenu* QZMenu::createWithImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                                const QZSourceSite& site)
{
    eng::Sprite* n = spriteForName(normal);
    // An empty name falls back to the normal picture. Each look still gets its own sprite, because
    // a node can have only one parent.
    eng::Sprite* s = spriteForName(selected.empty() ? normal : selected);
    eng::Sprite* d = spriteForName(disabled.empty() ? normal : disabled);
    QZMenu* menu = createWithNode(n, s, d, site);
    // Must follow createWithNode(), which centres the menu on the screen. Names ending in '1' then
    // get the position looked up for that picture, while others stay centred.
    if (menu && !normal.empty() && normal.back() == '1')
        menu->setPosition(qz_gateGetPositionOfPng1InScreen(normal));
    return menu;
}

// The shared last step of creation. It takes a menu fresh from new together with the result of its
// init, and deletes it on failure, as nothing else owns it yet. On success it stores the site
// before assigning the stack level that reads it, and gives the menu to the autorelease pool.
QZMenu* QZMenu::adopt(QZMenu* menu, bool initialised, const QZSourceSite& site)
{
    if (!initialised) {
        delete menu;
        return nullptr;
    }
    menu->m_site = qz_dbgStackInfo(site);
    menu->assignStackLevel(0);
    menu->autorelease();
    return menu;
}

QZMenu* QZMenu::createWithNode(eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                               const QZSourceSite& site)
{
    auto* menu = new QZMenu();
    return adopt(menu, menu->initWithNode(normal, selected, disabled), site);
}

// The three looks of a label button are the button itself: they carry no hints of their own.
template <class MakeLabel>
QZMenu* QZMenu::createWithLabels(MakeLabel make, const QZSourceSite& site)
{
    QZLabel* looks[3];
    for (QZLabel*& l : looks) {
        l = make();
        // Labels made in earlier rounds are autoreleased, so returning here leaks nothing.
        if (!l) return nullptr;
        l->assignStackLevel(-1);
    }
    // Only the disabled look is tinted; 127 of 255 is about half brightness.
    looks[2]->setColor({127, 127, 127});
    auto* menu = new QZMenu();
    return adopt(menu, menu->initWithLabel(looks[0], looks[1], looks[2]), site);
}

QZMenu* QZMenu::createWithBMFont(const std::string& fontFile, const std::string& text, const QZSourceSite& site)
{
    return createWithLabels([&] { return QZLabel::createWithBMFont(fontFile, text); }, site);
}

QZMenu* QZMenu::createWithSystemFont(const std::string& text, float fontSize, const std::string& fontName,
                                     const eng::Size& dimensions, eng::TextHAlignment hAlignment,
                                     eng::TextVAlignment vAlignment, const QZSourceSite& site)
{
    return createWithLabels(
        [&] { return QZLabel::createWithSystemFont(text, fontSize, fontName, dimensions, hAlignment, vAlignment); },
        site);
}

bool QZMenu::initWithNode(eng::Node* normal, eng::Node* selected, eng::Node* disabled)
{
    QZMenuItem* item = QZMenuItem::create(normal, selected, disabled);
    if (!item) return false;
    item->updateContentSize();
    if (!initWithItems({item})) return false;
    // Stored only once the item is part of the menu. Until then the pointer is null, which the
    // forwarding methods and updateContentSize() check for.
    m_item = item;
    updateContentSize();
    setAnchorPoint({0.5f, 0.5f});
    // With the anchor at the centre and no longer ignored, the menu's position means the middle of
    // the button.
    ignoreAnchorPointForPosition(false);
    setPosition(qz_vsAt(0.5f, 0.5f));
    return true;
}

bool QZMenu::initWithLabel(QZLabel* normal, QZLabel* selected, QZLabel* disabled)
{
    if (!initWithNode(normal, selected, disabled)) return false;
    // Set only after a successful init. The text setters and getters rely on this flag and do
    // nothing, or return empty text, for picture buttons.
    m_label = true;
    return true;
}

void QZMenu::setMenuCallback(Callback callback)
{
    if (m_item) m_item->setMenuCallback(std::move(callback));
}

void QZMenu::setSelectedCallback(Callback callback)
{
    if (m_item) m_item->setSelectedCallback(std::move(callback));
}

void QZMenu::setUnselectedCallback(Callback callback)
{
    if (m_item) m_item->setUnselectedCallback(std::move(callback));
}

void QZMenu::setEnabled(bool enabled)
{
    // The layer and its item are switched together, so isItemEnabled() agrees with the menu's own
    // state.
    MenuLayer::setEnabled(enabled);
    if (m_item) m_item->setEnabled(enabled);
}

bool QZMenu::isItemEnabled() const { return m_item && m_item->isEnabled(); }

eng::Node* QZMenu::getNormalNode() const { return m_item ? m_item->getNormalImage() : nullptr; }

eng::Node* QZMenu::getSelectedNode() const { return m_item ? m_item->getSelectedImage() : nullptr; }

eng::Node* QZMenu::getDisabledNode() const { return m_item ? m_item->getDisabledImage() : nullptr; }

// Visits the looks that are labels; dynamic_cast yields null for a missing look or another kind of
// node, and those are skipped.
template <class F>
void QZMenu::forEachLabel(F f)
{
    for (eng::Node* look : {getNormalNode(), getSelectedNode(), getDisabledNode()})
        if (auto* label = dynamic_cast<QZLabel*>(look)) f(label);
}

void QZMenu::setString(const std::string& text)
{
    if (!m_label) return;
    // All three looks get the text, so the caption stays the same when the button changes state.
    forEachLabel([&](QZLabel* l) { l->setString(text); });
    // New text can change the size of the looks, so the button has to be measured again.
    updateContentSize();
}

void QZMenu::setWString(const std::wstring& text)
{
    if (!m_label) return;
    forEachLabel([&](QZLabel* l) { l->setWString(text); });
    updateContentSize();
}

const std::string& QZMenu::getString() const
{
    // The normal look can answer for all three, because the setters write the same text to each.
    if (auto* label = m_label ? dynamic_cast<QZLabel*>(getNormalNode()) : nullptr) return label->getString();
    return emptyString();
}

const std::wstring& QZMenu::getWString() const
{
    if (auto* label = m_label ? dynamic_cast<QZLabel*>(getNormalNode()) : nullptr) return label->getWString();
    return emptyWString();
}

// The item is measured first, the menu then takes its size, and the item is placed in the middle.
// An item of 200 by 60 makes the menu 200 by 60 and sits at (100, 30).
void QZMenu::updateContentSize()
{
    if (!m_item) return;
    m_item->updateContentSize();
    const eng::Size size = m_item->getContentSize();
    setContentSize(size);
    m_item->setPosition(size.width / 2, size.height / 2);
}

void QZMenu::assignStackLevel(int level)
{
    qz_rectHintAssignStackLevel(m_rectHint, QZRectHint::MENU, this, m_site, level);
}

void QZMenu::assignFileLine(const std::string& file, int line)
{
    qz_rectHintAssignFileLine(m_rectHint, QZRectHint::MENU, this, file, line);
}

void QZMenu::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags)
{
    MenuLayer::visit(renderer, parentTransform, parentFlags);
    qz_rectHintDraw(m_rectHint, this, renderer, parentTransform);
}

void QZMenu::onEnter()
{
    MenuLayer::onEnter();
    // The search below runs on the first entry only, so the menu must already be under its scroll
    // view by then.
    if (m_entered) return;
    m_entered = true;
    // Walking upwards and stopping at the first match picks the innermost view when scroll views
    // are nested.
    for (eng::Node* p = getParent(); p; p = p->getParent())
        if (auto* view = dynamic_cast<QZScrollView*>(p)) {
            m_scrollView = view;
            break;
        }
}

bool QZMenu::onTouchBegan(eng::Touch* touch, eng::Event* event)
{
    eng::Vec2 inView;
    if (m_scrollView) {
        inView = m_scrollView->convertTouchToNodeSpace(touch);
        const eng::Size view = m_scrollView->getContentSize();
        // A button scrolled out of a clipping view must not react where it cannot be seen. The
        // edges count as inside: in a view 300 wide, x = 300 passes and x = 301 is refused.
        if (m_scrollView->clippingToBounds &&
            (inView.x < 0 || inView.y < 0 || inView.x > view.width || inView.y > view.height))
            return false;
    }
    if (!MenuLayer::onTouchBegan(touch, event)) return false;
    // Also kept for a view that does not clip, so that the drag test has its reference point.
    if (m_scrollView) m_touchStart = inView;
    return true;
}

void QZMenu::onTouchMoved(eng::Touch* touch, eng::Event* event)
{
    // The base class handles the move first, while this menu still owns the touch.
    MenuLayer::onTouchMoved(touch, event);
    if (!m_scrollView) return;
    const eng::Vec2 p = m_scrollView->convertTouchToNodeSpace(touch);
    // Comparing squares avoids a root: a drag of (3, 4) counts as 25. The distance runs from the
    // touch's start, not from its last point, so slow drags add up too. A touch exactly at the
    // limit stays with the button.
    if ((p - m_touchStart).lengthSquared() <= SCROLL_HANDOVER_DISTANCE_SQ) return;
    // The hand-over cancels this menu's own touch, and a handler run by that may release the menu.
    // The hold keeps it alive until this method returns.
    eng::RefPtr<eng::Ref> hold(this);
    // If either lookup gives null, or the view refuses, nothing changes hands and the button keeps
    // the touch. The next move beyond the limit then tries again.
    qz_eventChangeOwner(qz_eventGetSceneGraphPriorityOneByOneListener(m_scrollView), touch,
                        qz_eventGetSceneGraphPriorityOneByOneListener(this));
}
