// BottomMenu: the level map's bottom bar — home (title screen), share, more games and help — four
// round buttons at their designed places, each with the idle wobble.
#pragma once

#include "engine/core/Layer.h"

#include <array>

class QZMenu;

class BottomMenu : public eng::Layer {
public:
    enum Button { home = 0, share = 1, moreGames = 2, help = 3 };
    static constexpr int buttonZ = 2;

    static BottomMenu* create();
    bool init() override;

    // The button with that tag (0..3).
    QZMenu* getButton(int tag) const { return m_buttons[size_t(tag)]; }

protected:
    BottomMenu() = default;
    ~BottomMenu() override;

private:
    void press(int tag);

    std::array<QZMenu*, 4> m_buttons{};  // children
};
