// nodenode: the on-screen node of one layer of one cell (tile, ice, piece or blocker, rails). It
// carries the live kind and bits, draws itself from them, moves between cells, takes hits and
// clears every board slot that points to it when it goes away.
#pragma once

#include "board/hPos.h"
#include "board/nodetype.h"
#include "engine/core/Action.h"
#include "engine/core/Layer.h"
#include "engine/core/RefPtr.h"
#include "engine/math/Color.h"

#include <set>
#include <string>
#include <vector>

class nodeback;
class nodemove;
namespace eng {
class ParticleSystem;
}

class nodenode : public eng::Layer {
public:
    // The play scene on screen, or null (the play scene sets and clears it). Holder slots are
    // written only while it is set: without a play scene the board they belong to is gone.
    static nodemove* __nodemove__;

    // ---- state (read by the rules) -----------------------------------------------------------------
    nodetype type;                // the live kind and bits; type.node is not used
    eng::Node* mainNode = nullptr; // the main picture (child)
    eng::Node* overNode = nullptr; // a second picture drawn with it (child)
    eng::Node* topNode = nullptr;  // net or rope overlay, or the spider's counter (child)
    nodeback* glowNode = nullptr;  // the glow behind a prop, colour-free or glow piece (child)
    bool isOpen = false;           // shown in its selected look
    float busy = 0.0f;             // seconds until the current animation ends
    int drawnKind = 0;             // kind and bits at the last full redraw
    int drawnBits = 0;
    eng::RefPtr<eng::Action> moveAction; // the running move
    eng::RefPtr<eng::Action> landAction; // the running landing
    eng::RefPtr<eng::Action> arriveCall; // the call that starts the landing
    bool isMoving = false;         // an animated move or its landing runs
    bool isAlive = true;           // false once the removal animation started
    std::set<nodenode**> holders;  // board slots that point to this node (not owned)
    __vesk__::hPos pos;            // its cell (the target while moving)

    // ---- creation and holders ------------------------------------------------------------------
    static nodenode* create();
    static nodenode* create(int kind, int bits);
    static nodenode* create(const nodetype& t);
    bool init() override;

    void excall(nodenode** slot);
    // Clears every holder slot that still points here (while a play scene exists), then forgets them.
    void exdozr();
    // Forgets the holders without writing them (the play scene's clean-up, when its board goes).
    void clearHolders() { holders.clear(); }

    // ---- drawing ---------------------------------------------------------------------------------
    void upNode(bool animate);
    void setVisible(bool visible) override;
    void setPropOpen(int bits);
    void setPropOpen(bool wide, bool hide, bool bomb, bool glow);
    void setOpen(bool open);
    void setOpenTmp();
    void upFade(nodenode* a, nodenode* b);
    void uphint(float dt);
    eng::ParticleSystem* callRemovePart(const std::string& name);
    void setRomveOpen(bool) {}

    // ---- moving ----------------------------------------------------------------------------------
    void setTpos(const __vesk__::hPos& p, bool animate);
    // path[0] is the destination, path.back() the first cell passed.
    void setTpos(const std::vector<__vesk__::hPos>& path, float delay);

    // ---- hits ------------------------------------------------------------------------------------
    bool remover(nodenode** slot);
    void _doremoverthis(nodenode** slot);
    // The removal animation ran to its end, or was stopped before it could remove the node.
    bool removalFinished() const;

    void update(float dt) override;

    // The table of spider colours by counter.
    static eng::Color3B nodespidcc3(int counter);
    // Links the board's node pointers to nodenode (NodeBinding); done by every create().
    static void installBinding();

protected:
    nodenode() = default;
    ~nodenode() override;

private:
    void clearPictures();
    void drawPictures(bool animate);
    void startIdleLoops(bool animate);
    void refreshGlow();
    void stopMoves();
    void startLanding(bool afterPath);
    void endLanding(bool afterPath);
    void fadeOutPictures(float seconds);
    void hitBlock(int oldStrength);
    void fadeTick();

    bool m_removalDone = false;
    bool m_upFadeRegistered = false;
    eng::RefPtr<nodenode> m_fadeA, m_fadeB; // board nodes that blink with this display copy
};

// nodetype::create_node: makes sure `layer` is shown by a node under `parent` at drawing order z,
// standing at the centre of cell p without movement. A new node registers the layer's pointer as
// its holder. Returns the node.
nodenode* create_node(nodetype& layer, eng::Node* parent, const __vesk__::hPos& p, int z, bool animate);
