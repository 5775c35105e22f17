// QZScissorBox: nested clipping rectangles on the renderer's clip stack.
#include "qzos/ui/QZScissorBox.h"

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"

// Keeps a stack of clip boxes in step with the renderer's: a push cuts the new box to the top one
// and a pop drops it from both, so pushes and pops must be paired.
QZScissorBox* QZScissorBox::getInstance()
{
    static QZScissorBox s_box;
    return &s_box;
}

void QZScissorBox::pushBox(float x, float y, float w, float h)
{
    if (!m_boxes.empty()) {
        const eng::Rect& t = m_boxes.back();
        // The width shrinks by what the left edge moves: x -10 and w 50 over a box starting at 0
        // become 0 and 40.
        if (x < t.origin.x) {
            w -= t.origin.x - x;
            x = t.origin.x;
        }
        if (y < t.origin.y) {
            h -= t.origin.y - y;
            y = t.origin.y;
        }
        if (x + w > t.maxX())
            w = t.maxX() - x;
        if (y + h > t.maxY())
            h = t.maxY() - y;
        // Negative when the boxes do not overlap.
        if (w < 0)
            w = 0;
        if (h < 0)
            h = 0;
    }
    m_boxes.emplace_back(x, y, w, h);
    eng::Director::getInstance()->getRenderer()->pushClipRect(m_boxes.back());
}

void QZScissorBox::popBox()
{
    if (m_boxes.empty())
        return;
    m_boxes.pop_back();
    eng::Director::getInstance()->getRenderer()->popClipRect();
}
