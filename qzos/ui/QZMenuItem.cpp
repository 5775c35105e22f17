// QZMenuItem: sizing, the press animation and the newest-scene rule.
#include "qzos/ui/QZMenuItem.h"

#include "engine/core/ActionInterval.h"
#include "engine/core/Scene.h"
#include "qzos/core/QZSceneStack.h"
#include "qzos/ui/QZMenu.h"

#include <algorithm>

QZMenuItem::~QZMenuItem() = default;

QZMenuItem* QZMenuItem::create(eng::Node* normal, eng::Node* selected, eng::Node* disabled)
{
    auto* item = new QZMenuItem();
    if (item->initWithNormalSprite(normal, selected, disabled, {})) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

// Null when the item has no parent or the parent is another type; effectRuns() then turns the
// animation off, and the callbacks below receive null.
QZMenu* QZMenuItem::getMenu() const { return dynamic_cast<QZMenu*>(getParent()); }

eng::Vec2 QZMenuItem::centre() const
{
    const eng::Size s = getContentSize();
    return {s.width / 2, s.height / 2};
}

void QZMenuItem::updateContentSize()
{
    if (getChildrenCount() == 0) return;
    float w = 0, h = 0;
    for (eng::Node* look : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
        if (!look) continue;
        w = std::max(w, look->getContentSize().width);
        h = std::max(h, look->getContentSize().height);
    }
    // The size must be set before centre() is used, as centre() halves the item's content size.
    // Looks of 100x40 and 80x60 give 100x60, and each look is then placed at (50, 30).
    setContentSize({w, h});
    for (eng::Node* look : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
        if (!look) continue;
        look->setAnchorPoint({0.5f, 0.5f});
        look->setPosition(centre());
    }
}

bool QZMenuItem::effectRuns() const
{
    const QZMenu* menu = getMenu();
    return menu && menu->isEffectEnable() && isEnabled();
}

void QZMenuItem::activate()
{
    // Asked before the enabled check, so even a disabled item's scene can become the newest when
    // none is set.
    if (!qz_sceneMenuMayActivate(getScene())) return;
    if (!isEnabled() || !m_menuCallback) return;
    eng::RefPtr<eng::Ref> hold(this);  // the callback may remove the button
    eng::RefPtr<QZMenu> menu(getMenu());
    // A copy, so the running function survives if the callback sets another menu callback or the
    // item goes away.
    MenuCallback callback = m_menuCallback;
    callback(menu.get());
}

void QZMenuItem::selected()
{
    MenuItemSprite::selected();
    // Keeps the item alive through playEffect() even if the callback drops the last other
    // reference to the button.
    eng::RefPtr<eng::Ref> hold(this);
    if (m_selectedCallback) m_selectedCallback(getMenu());
    playEffect(true);
}

void QZMenuItem::unselected()
{
    MenuItemSprite::unselected();
    eng::RefPtr<eng::Ref> hold(this);
    if (m_unselectedCallback) m_unselectedCallback(getMenu());
    playEffect(false);
}

// The look that now shows takes over where the other one stood and grows to the pressed scale and
// offset (pressing), or shrinks back to the item's centre (releasing).
void QZMenuItem::playEffect(bool pressing)
{
    eng::Node* normal = getNormalImage();
    eng::Node* pressed = getSelectedImage();
    // Looks the menu up afresh, since the callback that just ran may have detached or disabled the
    // button. Both looks are needed, because one takes over from the other.
    if (!effectRuns() || !normal || !pressed) return;
    const QZMenu* menu = getMenu();
    normal->stopAllActionsByTag(EFFECT_ACTION_TAG);
    pressed->stopAllActionsByTag(EFFECT_ACTION_TAG);
    eng::Node* from = pressing ? normal : pressed;
    eng::Node* to = pressing ? pressed : normal;
    // The old animations are stopped first, so this copies a settled state. With the default scale
    // 1.2, a release halfway through the press starts the normal look at 1.1 and shrinks it from
    // there without a jump, still over the full duration.
    to->setPosition(from->getPosition());
    to->setScale(from->getScaleX(), from->getScaleY());
    const float d = menu->getEffectDuration();
    eng::Action* effect = pressing
        ? eng::Spawn::create(eng::ScaleTo::create(d, menu->getEffectScale()),
                             eng::MoveTo::create(d, centre() + menu->getEffectOffset()))
        : eng::Spawn::create(eng::ScaleTo::create(d, 1.0f), eng::MoveTo::create(d, centre()));
    effect->setTag(EFFECT_ACTION_TAG);
    to->runAction(effect);
}
