// EmptyMenu: the window-sized dimmer behind every dialog. While visible it claims every touch, so
// nothing below it is pressed, and a tap on it (one finger, moved at most 30 units) calls its tap
// function, if one is set.
#pragma once

#include "engine/core/LayerColor.h"

#include <functional>

class EmptyMenu : public eng::LayerColor {
public:
    // A touch that moves further than this (units) from where it went down is no tap.
    static constexpr float TAP_DISTANCE = 30.0f;

    int touchCount = 0;       // touches in progress
    eng::Vec2 startPoint;     // where the current touch went down
    float distance = 0;       // how far it is from there
    bool isTap = false;       // the current touch may still count as a tap
    std::function<void()> tapFunc;

    // Autoreleased; black at alpha 128 unless given.
    static EmptyMenu* create();
    static EmptyMenu* create(const eng::Color4B& colour);
    using eng::LayerColor::initWithColor;
    // Window-sized, anchored at its lower-left corner at (0, 0), swallowing touches.
    bool initWithColor(const eng::Color4B& colour) override;

    void setTapFunc(std::function<void()> f) { tapFunc = std::move(f); }

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

protected:
    EmptyMenu() = default;
    ~EmptyMenu() override;
};
