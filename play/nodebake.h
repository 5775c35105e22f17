// nodebake: what stays put for a whole level — the background picture, the cell tiles and the
// board outline — drawn once into one opaque picture of the window's size, which is then drawn
// each frame at its own size, without blending, in their place. The layers stay in the scene
// graph (hidden), so their names and positions still resolve.
//
// The picture stands below the HUD, as the background did; the tiles and the outline, which were
// drawn above the HUD, lie where no HUD node reaches. While the cover is shown (the dark layer of
// a chosen booster, between the HUD and the board), the layers draw themselves again, so that the
// board stays bright above it. Headless nothing is baked.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/core/RenderTexture.h"

class nodedwon;

class nodebake : public eng::Node {
public:
    static nodebake* create();

    // The layers: the background picture, the node that holds the cell tiles (its children of
    // drawing order `tileZ`) and the gravity controller, whose outline picture is the board's
    // outline. None is retained; they must outlive this node's use of them.
    void setLayers(eng::Node* background, eng::Node* board, int tileZ, nodedwon* outline);
    // While `cover` is visible, the layers draw themselves. Not retained.
    void setCover(eng::Node* cover) { m_cover = cover; }

    // Bakes in a frame of its own: the `framesAhead`-th frame drawn from now (the frame that
    // builds the board has enough to do). Again whenever what the layers show has changed.
    void request(int framesAhead = 2);
    // Shows the layers again and forgets the picture.
    void release();

    bool isBaked() const { return m_picture && m_baked; }
    bool isPending() const { return m_pending; }
    eng::RenderTexture* picture() const { return m_picture.get(); }

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    nodebake() = default;

private:
    bool bake(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags);
    void drawInPieces(eng::Renderer& renderer, const eng::Sprite& sprite, const eng::AffineTransform& transform);
    void showLayers(bool shown);
    eng::Node* outlinePicture() const;

    static constexpr int kPiece = 128; // texels a side of one piece of the background

    eng::Node* m_background = nullptr;
    eng::Node* m_board = nullptr;
    nodedwon* m_outline = nullptr;
    eng::Node* m_cover = nullptr;
    int m_tileZ = 0;
    int m_wait = 0;
    bool m_pending = false;
    bool m_baked = false;
    bool m_layersShown = true;
    eng::RefPtr<eng::RenderTexture> m_picture;
};
