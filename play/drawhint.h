// drawhint: the darkening of a lesson, with holes over the cells (and the control) the player
// must use next. Drawn once per change into a window-sized texture and shown as a sprite beside
// the overlay node, which itself stays hidden; so the darkening costs nothing per frame.
#pragma once

#include "board/hPos.h"
#include "engine/core/Image.h"
#include "engine/core/RefPtr.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Sprite.h"
#include "engine/math/Vec2.h"
#include "vesk/hDrawNode.h"

#include <vector>

class drawhint : public __vesk__::hDrawNode {
public:
    using hPos = __vesk__::hPos;

    // Z order of the picture above the overlay's own (the overlay is at 56, the picture at 57).
    static constexpr int pictureAbove = 1;
    static constexpr float darkness = 0.75f;
    static constexpr float holeSize = 86.0f;
    static constexpr unsigned discSegments = 50;

    // A new overlay, initialised: window-sized, anchored bottom-left at (0, 0), hidden.
    static drawhint* create();
    bool init() override;

    // Replaces the show list, then makes the picture anew.
    void setShowPoss(const std::vector<hPos>& cells);
    // Makes the picture anew (into the overlay's parent, one z above the overlay).
    void upShow();
    // Empties the show list and the rectangle, and takes the picture away.
    void clearShow();
    // The highlight rectangle between corners a and b (in the overlay's space).
    void drawtwo(const eng::Vec2& a, const eng::Vec2& b);

    // The darkening and its holes.
    void virDraw() override;

    const std::vector<hPos>& showPoss() const { return m_show; }
    eng::Vec2 rectOrigin() const { return m_rectOrigin; }
    eng::Vec2 rectSize() const { return m_rectSize; }
    // The sprite that shows the picture (null when none is shown).
    eng::Sprite* picture() const { return m_picture.get(); }
    // The picture as last made, upright (null headless or when none was made; autoreleased).
    eng::Image* newImage() const;

protected:
    drawhint() = default;

private:
    std::vector<hPos> m_show;
    eng::Vec2 m_rectOrigin;
    eng::Vec2 m_rectSize;
    eng::RefPtr<eng::Sprite> m_picture;
    eng::RefPtr<eng::RenderTexture> m_target;  // the picture's texture, kept with it
    eng::DrawNode* m_holes = nullptr;  // child: drawn with the blend that writes zero colour and alpha
};
