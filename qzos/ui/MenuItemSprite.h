// A pressable item with three looks (normal, selected, disabled), the enabled and selected flags and
// an activation callback: the item a MenuLayer tracks touches for.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"

#include <functional>

class MenuItemSprite : public eng::Node {
public:
    // Receives the item itself.
    using Callback = std::function<void(eng::Ref*)>;

    // Autoreleased. `selected` and `disabled` may be null: the normal look then stands in for them.
    // The looks become children of the item; none of them may have a parent yet.
    static MenuItemSprite* create(eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                                  Callback callback = {});
    bool initWithNormalSprite(eng::Node* normal, eng::Node* selected, eng::Node* disabled, Callback callback);

    // Calls the callback when the item is enabled.
    virtual void activate();
    // Pressed: the selected look replaces the normal one (when there is a selected look).
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }

    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // Replacing a look removes the old one; the new one is placed at the item's lower-left corner and
    // the normal look sets the item's size.
    void setNormalImage(eng::Node* image);
    void setSelectedImage(eng::Node* image);
    void setDisabledImage(eng::Node* image);
    eng::Node* getNormalImage() const { return m_normal.get(); }
    eng::Node* getSelectedImage() const { return m_selectedImage.get(); }
    eng::Node* getDisabledImage() const { return m_disabled.get(); }

    // The item's content rectangle in its parent's space.
    eng::Rect rect() const { return getBoundingBox(); }

protected:
    MenuItemSprite();
    ~MenuItemSprite() override;
    // Shows exactly the look that fits the enabled and selected flags.
    void updateImagesVisibility();

private:
    void replaceImage(eng::RefPtr<eng::Node>& slot, eng::Node* image, int tag);

    eng::RefPtr<eng::Node> m_normal;
    eng::RefPtr<eng::Node> m_selectedImage;
    eng::RefPtr<eng::Node> m_disabled;
    bool m_enabled = true;
    bool m_selected = false;
    Callback m_callback;
};
