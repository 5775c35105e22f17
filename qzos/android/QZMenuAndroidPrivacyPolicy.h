// QZMenuAndroidPrivacyPolicy: the framework's privacy-policy button. Its picture is a small image
// kept inside the program as base64 (variant 2) text.
#pragma once

#include "qzos/ui/MenuLayer.h"

class QZMenuAndroidPrivacyPolicy : public MenuLayer {
public:
    // Z order of the button on its layer: above everything the screen puts there.
    static constexpr int PRIVACY_Z = 999999999;

    // A menu with the one button, added to `layer` at PRIVACY_Z with the button at qz_vsAt(fx, fy).
    // Null when the picture cannot be made (logged).
    static QZMenuAndroidPrivacyPolicy* Create(eng::Node* layer, float fx, float fy);
    // The same, not added anywhere (the caller places it).
    static QZMenuAndroidPrivacyPolicy* createButton();

    // The button's callback: the privacy page of this app (qz_show_privacypolicy).
    void OnPrivacyPolicy(eng::Ref* sender);
    MenuItemSprite* getButton() const { return m_button; }

protected:
    QZMenuAndroidPrivacyPolicy() = default;

private:
    bool initButton();
    MenuItemSprite* m_button = nullptr;
};
