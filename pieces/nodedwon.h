// nodedwon: gravity and refill of the board on screen. rsGame studies a level once (who feeds whom,
// entry points, chain neighbours, the outline drawn into a texture); each doDwon fills every empty
// cell it can — pulling the nearest movable piece down, straight first, else diagonally, or
// dropping in a new one — and says whether the board has come to rest.
#pragma once

#include "board/hPos.h"
#include "board/nodegame.h"
#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/core/RenderTexture.h"
#include "pieces/GravityMap.h"

#include <set>
#include <vector>

class nodedwon : public eng::Node {
public:
    // Timer tag of the per-frame function that lets reservations expire.
    static constexpr int reservationTag = 35198246;
    // Seconds a cell stays reserved per cell of the path still ahead of it.
    static constexpr float reservationStep = 0.08f;

    static nodedwon* create();
    bool init() override;

    // Prepares everything for `rec`, which must outlive this controller's use of it.
    void rsGame(nodegame& rec);
    // One settling step; true when the board is at rest.
    bool doDwon();

    nodedata* getNear(const __vesk__::hPos& a, const __vesk__::hPos& b) const { return m_map.getNear(a, b); }
    void getPosAtFrist(nodedata* c, std::set<__vesk__::hPos>& sources, std::set<__vesk__::hPos>& nears) const {
        m_map.getPosAtFrist(c, sources, nears);
    }
    void getExPosFrist(const __vesk__::hPos& p) { m_map.getExPosFrist(p); }
    // The supply search from p: writes `path` (destination first) and `found`.
    void resetnewvpos(const __vesk__::hPos& p);

    // Where refill pieces go: the node that holds the board's pieces (the controller's parent
    // unless set). Not retained.
    void setPieceLayer(eng::Node* layer) { m_pieceLayer = layer; }
    eng::Node* pieceLayer() const { return m_pieceLayer ? m_pieceLayer : getParent(); }

    nodegame* game() const { return m_game; }
    const GravityMap& map() const { return m_map; }
    eng::RenderTexture* outlineTexture() const { return m_outlineTexture.get(); }
    // Outline sprites made by the last rsGame (children of the controller).
    size_t outlineSpriteCount() const { return getChildrenCount(); }

    std::vector<__vesk__::hPos> path; // the last search's result, destination first
    bool found = false;               // the last search succeeded
    bool restart = false;             // the next search starts afresh

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) override;
    // A controller prepared before it was placed puts its outline picture beside itself now.
    void onEnter() override;

protected:
    nodedwon() = default;
    ~nodedwon() override;

private:
    void buildOutlinePicture();
    void placeOutlinePicture();
    bool isReserved(const __vesk__::hPos& p) const;
    bool fillCell(const __vesk__::hPos& p, nodedata& q);
    bool settleCheck();

    nodegame* m_game = nullptr; // not owned
    GravityMap m_map;
    eng::RefPtr<eng::RenderTexture> m_outlineTexture;
    eng::Node* m_pieceLayer = nullptr;
    eng::Vec2 m_outlineOrigin; // the picture's bottom-left corner in this node's space
    int m_drawFrames = 0; // frames for which the draw hook asks to be called after rsGame
};
