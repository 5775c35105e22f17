// PageHelp: the help screen pushed from the map's bottom bar — six help pictures and a back button
// stacked in a vertical scroll view, shown from the top.
#pragma once

#include "engine/core/Layer.h"

class QZMenu;
class QZScene;
class QZScrollView;

class PageHelp : public eng::Layer {
public:
    static constexpr float gap = 20.0f;  // between the stacked elements

    static QZScene* createScene();
    static PageHelp* create();
    bool init() override;

    QZScrollView* getScrollView() const { return m_scroll; }
    QZMenu* getBackButton() const { return m_back; }

protected:
    PageHelp() = default;
    ~PageHelp() override;

private:
    QZScrollView* m_scroll = nullptr;  // children
    QZMenu* m_back = nullptr;
};
