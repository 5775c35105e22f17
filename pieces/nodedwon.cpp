// nodedwon: level preparation, the outline picture, the settling step and the supply search.
#include "pieces/nodedwon.h"

#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/Director.h"
#include "pieces/CellNode.h"
#include "pieces/PieceArt.h"
#include "pieces/dwonnew.h"
#include "pieces/nodebuild.h"
#include "pieces/nodenode.h"
#include "vesk/hTimer.h"

#include <algorithm>
#include <cmath>

using __vesk__::hPos;
using __vesk__::hTimer;
using __vesk__::ptp;

nodedwon* nodedwon::create() { return pieceart::autoInit(new nodedwon()); }

bool nodedwon::init() {
    if (!Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    setAnchorPoint({0.0f, 0.0f});
    // Only its picture in the render texture shows.
    setVisible(false);
    return true;
}

nodedwon::~nodedwon() {
    if (hTimer* t = hTimer::peekInstance()) t->free_func(this);
}

void nodedwon::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint32_t parentFlags) {
    if (m_drawFrames > 0) --m_drawFrames;
    Node::visit(renderer, parentTransform, parentFlags);
}

void nodedwon::onEnter() {
    Node::onEnter();
    if (m_outlineTexture && !m_outlineTexture->getParent() && getParent()) {
        getParent()->addChild(m_outlineTexture.get(), getLocalZOrder() + 1);
        placeOutlinePicture();
    }
}

// ---- preparing a level ----------------------------------------------------------------------------

void nodedwon::rsGame(nodegame& rec) {
    m_map.clear();
    dwonnewrsgame(rec);
    m_game = &rec;
    m_map.build(rec);
    buildOutlinePicture();
    m_drawFrames = 5;
    dwonnewlockps.clear();
    hTimer* timer = hTimer::getInstance();
    if (!timer->auto_func_isRuningByTag(this, reservationTag)) {
        timer->auto_func(this, [](float dt) {
            for (auto it = dwonnewlockps.begin(); it != dwonnewlockps.end();) {
                it->second -= dt;
                it = it->second <= 0.0f ? dwonnewlockps.erase(it) : std::next(it);
            }
        }, reservationTag);
    }
}

void nodedwon::buildOutlinePicture() {
    removeAllChildren();
    const auto& outline = m_map.outline();
    auto has = [&](const hPos& p, dwontwos::type t) {
        auto it = outline.find(p);
        return it != outline.end() && it->second.count(t) != 0;
    };
    // Each side: the outward normal, the direction along it, the sprite's turn, and the two sides
    // met at its ends (towards -along, towards +along).
    struct Side {
        dwontwos::type type;
        float nx, ny, ax, ay, rotation;
        dwontwos::type endMinus, endPlus;
    };
    static const Side sides[4] = {
        {dwontwos::left, -1, 0, 0, 1, 270.0f, dwontwos::bottom, dwontwos::top},
        {dwontwos::bottom, 0, -1, 1, 0, 180.0f, dwontwos::left, dwontwos::right},
        {dwontwos::right, 1, 0, 0, 1, 90.0f, dwontwos::bottom, dwontwos::top},
        {dwontwos::top, 0, 1, 1, 0, 0.0f, dwontwos::left, dwontwos::right},
    };
    // The line lies 4 units outside the cell edge (46.5 from the centre) and is 8 units thick, so
    // at an outer corner both sides run on to 50.5 and overlap in the corner square; everywhere
    // else a side ends at the cell's corner, where its neighbour's line (straight on, or round an
    // inner corner) takes over with an overlap of its own thickness.
    for (const auto& [cellPos, types] : outline) {
        const eng::Vec2 centre = ptp(cellPos);
        for (const Side& s : sides) {
            if (!types.count(s.type)) continue;
            float from = has(cellPos, s.endMinus) ? -50.5f : -42.5f;
            float to = has(cellPos, s.endPlus) ? 50.5f : 42.5f;
            eng::Sprite* line = pieceart::sprite("p9-01-04.png");
            float width = line->getContentSize().width > 0.0f ? line->getContentSize().width : 16.0f;
            float mid = (from + to) / 2.0f;
            line->setPosition(centre.x + s.nx * 46.5f + s.ax * mid, centre.y + s.ny * 46.5f + s.ay * mid);
            line->setRotation(s.rotation);
            line->setScaleX((to - from + 1.0f) / width);
            addChild(line);
        }
    }

    // The picture is as large as the outline (whole units, a unit of room for the filtering of
    // its edges), not the window: every frame fills only what the outline covers.
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    bool any = false;
    for (eng::Node* line : getChildren()) {
        const eng::Rect r = line->getBoundingBox();
        if (!any) x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
        x0 = std::min(x0, r.minX()), y0 = std::min(y0, r.minY());
        x1 = std::max(x1, r.maxX()), y1 = std::max(y1, r.maxY());
        any = true;
    }
    x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1, x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    if (!m_outlineTexture || m_outlineTexture->getContentSize().width != float(w) ||
        m_outlineTexture->getContentSize().height != float(h)) {
        if (m_outlineTexture) m_outlineTexture->removeFromParentAndCleanup(true);
        m_outlineTexture = eng::RenderTexture::create(w, h);
    }
    if (!m_outlineTexture) return;
    m_outlineOrigin = {x0, y0};
    if (m_outlineTexture->getParent() != getParent()) {
        m_outlineTexture->removeFromParentAndCleanup(true);
        if (getParent()) getParent()->addChild(m_outlineTexture.get(), getLocalZOrder() + 1);
    }
    placeOutlinePicture();
    // Whole-unit origin, as the window's own pixels: the lines land on the pixels they would
    // have on screen.
    m_outlineTexture->setViewportOrigin(getPosition() + m_outlineOrigin);
    m_outlineTexture->beginWithClear(0, 0, 0, 0);
    Node::setVisible(true);
    m_outlineTexture->visitNode(this);
    Node::setVisible(false);
    m_outlineTexture->end();
}

void nodedwon::placeOutlinePicture() {
    const eng::Size size = m_outlineTexture->getContentSize();
    m_outlineTexture->setPosition(getPosition() + m_outlineOrigin + eng::Vec2(size.width / 2.0f, size.height / 2.0f));
}

// ---- settling --------------------------------------------------------------------------------------

bool nodedwon::isReserved(const hPos& p) const { return dwonnewlockps.count(p) != 0; }

bool nodedwon::fillCell(const hPos& p, nodedata& q) {
    restart = true;
    resetnewvpos(p);
    if (!found || path.empty()) return false;
    std::vector<hPos> route = path;
    const size_t n = route.size();
    for (size_t k = 0; k < n; ++k) dwonnewlockps[route[k]] = static_cast<float>(n - k) * reservationStep;

    eng::Node* layer = pieceLayer();
    if (!layer) return true;
    const hPos source = route.back();
    nodedata& s = m_game->cell(source);
    nodenode* piece = nullptr;
    if (source == p) {
        // An entry cell: a new piece drops in from one row above.
        piece = createnodebypos(layer, hPos(p.x, p.y + 1));
        q.saga.node = piece;
        piece->setTpos(p, true);
    } else if (s.back.isBack() && s.saga.node) {
        piece = s.saga.node;
        route.pop_back();
        piece->exdozr();
        q.saga.node = piece;
        s.saga.node = nullptr;
        piece->setTpos(route, 0.05f);
    } else {
        // An entry cell further up: the new piece starts there; the cell itself is filled in a
        // later step, once its reservation is over.
        piece = createnodebypos(layer, source);
        q.saga.node = piece;
        piece->setTpos(route, 0.05f);
    }
    piece->excall(&q.saga.node);
    return true;
}

bool nodedwon::settleCheck() {
    bool settled = true;
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            hPos p(x, y);
            nodedata* q = m_map.at(p).cell;
            if (!q || !q->back.isBack()) continue;
            nodenode* piece = q->saga.node;
            bool busyCell = false;
            if (piece && !piece->isAlive) {
                busyCell = true;
                if (piece->removalFinished()) {
                    piece->exdozr();
                    q->saga.node = nullptr;
                    piece->removeFromParentAndCleanup(true);
                }
            } else if (piece && piece->busy > 0.0f) {
                busyCell = true;
            } else if ((!piece || piece->type.kind == kinds::none) && q->ices.node && q->ices.node->busy > 0.0f) {
                busyCell = true;
            } else if (!piece || piece->type.kind == kinds::none) {
                // Something above could still come down into this cell.
                for (auto* kv : m_map.at(p).feedPaths) {
                    nodedata* src = kv->first;
                    nodenode* sp = src ? src->saga.node : nullptr;
                    if (!sp) continue;
                    const nodetype& t = sp->type;
                    bool falls = (isPieceKind(t.kind) && !t.isKeysOrLock() && !t.isNets()) || t.isSpid() || t.isMons();
                    if (falls) settled = false;
                }
            }
            if (busyCell) {
                settled = false;
                break; // the rest of this row waits for the next step
            }
        }
    }
    return settled;
}

bool nodedwon::doDwon() {
    if (!m_game) return true;
    bool settled = dwonnewlockps.empty();
    _gettypecount(*m_game, nodecont::getInstance()->typeCount);
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            hPos p(x, y);
            nodedata* q = m_map.at(p).cell;
            if (!q || !q->back.isBack()) continue;
            nodenode* piece = q->saga.node;
            if (piece && piece->type.kind == kinds::none) {
                // A leftover of kind 0: it goes, and the cell counts as empty.
                piece->exdozr();
                q->saga.node = nullptr;
                piece->removeFromParentAndCleanup(true);
                piece = nullptr;
            }
            if (piece || isReserved(p)) continue;
            if (fillCell(p, *q)) settled = false;
        }
    }
    if (!settleCheck()) settled = false;
    return settled;
}

void nodedwon::resetnewvpos(const hPos& p) {
    if (restart) {
        path.clear();
        found = false;
        restart = false;
    }
    if (found || isReserved(p) || !m_game) return;
    const bool playable = isPlayableAt(*m_game, p);
    if (playable) {
        nodenode* piece = m_game->cell(p).saga.node;
        if (piece && piece->type.kind != kinds::none) {
            const nodetype& t = piece->type;
            if (!t.isKeysOrLock() && !t.isNets() && !t.isSold() && piece->busy <= 0.0f) {
                path.push_back(p);
                found = true;
            }
            return;
        }
    } else if (!isBridgeAt(*m_game, p)) {
        return;
    }
    const uint8_t* f = dwonnewdatas[p.x + 7 * p.y];
    if (f[fallFlag::entry]) {
        path.push_back(p);
        found = true;
        return;
    }
    if (f[fallFlag::above]) {
        path.push_back(p);
        resetnewvpos(hPos(p.x, p.y + 1));
        if (found) return;
        path.pop_back();
    }
    const bool left = f[fallFlag::upLeft] != 0, right = f[fallFlag::upRight] != 0;
    if (!left && !right) return;
    const hPos ul(p.x - 1, p.y + 1), ur(p.x + 1, p.y + 1);
    path.push_back(p);
    if (left && right) {
        bool leftFirst = hTimer::getInstance()->getRbool();
        resetnewvpos(leftFirst ? ul : ur);
        if (!found) resetnewvpos(leftFirst ? ur : ul);
    } else {
        resetnewvpos(left ? ul : ur);
    }
    if (!found) path.pop_back();
}
