// MenuItemSprite: three looks, one of them visible at a time, and the activation callback.
#include "qzos/ui/MenuItemSprite.h"

namespace {
// Child tags of the three looks.
constexpr int kNormalTag = 0x3E8001;
constexpr int kSelectedTag = 0x3E8002;
constexpr int kDisabledTag = 0x3E8003;
} // namespace

MenuItemSprite::MenuItemSprite() { setAnchorPoint({0.5f, 0.5f}); }

MenuItemSprite::~MenuItemSprite() = default;

MenuItemSprite* MenuItemSprite::create(eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                                       Callback callback)
{
    auto* item = new MenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
        item->autorelease();
        return item;
    }
    // Not autoreleased yet, so a failed item is deleted directly.
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                                          Callback callback)
{
    if (!init()) return false;
    m_callback = std::move(callback);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Swaps the look held in slot and refreshes visibility at the end, since a newly added look may
// not be the one that fits the current flags. A null image leaves the slot empty.
void MenuItemSprite::replaceImage(eng::RefPtr<eng::Node>& slot, eng::Node* image, int tag)
{
    if (slot.get() == image) return;
    // The slot still references the old look during its removal and lets go of it in the
    // assignment below.
    if (slot) removeChild(slot.get(), true);
    slot = image;
    if (image) {
        image->setAnchorPoint({0.0f, 0.0f});
        image->setPosition(0.0f, 0.0f);
        addChild(image, 0, tag);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(eng::Node* image)
{
    replaceImage(m_normal, image, kNormalTag);
    // Only the normal look sets the size, so the area MenuLayer tests for touches stays the same
    // when another look shows. A null image keeps the former size.
    if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(eng::Node* image) { replaceImage(m_selectedImage, image, kSelectedTag); }

void MenuItemSprite::setDisabledImage(eng::Node* image) { replaceImage(m_disabled, image, kDisabledTag); }

void MenuItemSprite::activate()
{
    if (!m_enabled || !m_callback) return;
    eng::RefPtr<eng::Ref> hold(this);  // the callback may remove the item
    // A copy runs, because the callback may call setCallback and replace the function that is
    // executing.
    Callback callback = m_callback;
    callback(this);
}

void MenuItemSprite::selected()
{
    m_selected = true;
    updateImagesVisibility();
}

void MenuItemSprite::unselected()
{
    m_selected = false;
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // The normal look is the fallback. A disabled item without a disabled look shows it even while
    // selected, as the disabled flag is tested first.
    eng::Node* shown = m_normal.get();
    if (!m_enabled) {
        if (m_disabled) shown = m_disabled.get();
    } else if (m_selected && m_selectedImage) {
        shown = m_selectedImage.get();
    }
    for (eng::Node* look : {m_normal.get(), m_selectedImage.get(), m_disabled.get()})
        if (look) look->setVisible(look == shown);
}
