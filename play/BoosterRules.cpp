// BoosterRules: availability, target tests, the shots of boosters 0..3 and booster 4's wave.
// Called by nodemove::upPropShow, prop_call_user, propTestAndUse and endPropUse.
#include "play/BoosterRules.h"

namespace nodemove_rules {

namespace {

// Decides per booster number whether it is offered, which cells it refuses or accepts, and what it
// removes. The board passed in is never changed: fireBooster works on a nodegame copy where it
// needs altered props, and hands back the clear set, the targets and the lasting type changes for
// the caller to apply. Targets whose props must go off pass through resetTsPosBooster for the
// chain reaction, while booster 4 has its own path in recolourWave.
bool anyMonster(const nodegame& g) {
    for (const auto& row : g.board)
        for (const nodedata& c : row)
            if (c.back.isBack() && c.saga.isMons()) return true;
    return false;
}

// A piece of kind 1..5 or 256 (never a colour-free one).
bool colourPiece(const nodegame& g, const hPos& p) { return hasPiece(g, p) && isColourKind(pieceAt(g, p).kind); }

} // namespace

bool boosterAvailable(int k, int leve, const uint8_t* flagBytes, const nodegame& board) {
    switch (k) {
    case booster::hammer: return leve >= 11;
    // The flag is tested first, so the board is searched only when the level's monster flag is on;
    // no other booster reads flagBytes.
    case booster::monsters: return flagBytes[tags::monster] && anyMonster(board);
    case booster::colour: return leve >= 49;
    case booster::column: return leve >= 22;
    case booster::recolour: return leve >= 47;
    default: return false;
    }
}

bool boosterBlocked(int k, const nodegame& board, const hPos& p) {
    switch (k) {
    case booster::hammer: return pieceAt(board, p).isKeysOrLock();
    case booster::monsters: return !pieceAt(board, p).isMons();
    case booster::colour: return !colourPiece(board, p);
    default: return false;
    }
}

// Stricter than boosterBlocked: a playable cell with neither piece nor ice is refused here for
// booster 0, whether or not it was marked. Booster 4 takes no target, so every cell is refused for
// it.
bool boosterTargetValid(int k, const nodegame& board, const hPos& p) {
    if (!isPart(board, p)) return false;
    switch (k) {
    case booster::hammer: return (hasPiece(board, p) && !pieceAt(board, p).isKeysOrLock()) || hasIce(board, p);
    case booster::monsters: return pieceAt(board, p).isMons();
    case booster::colour: return colourPiece(board, p);
    case booster::column: return true;
    default: return false;
    }
}

BoosterShot fireBooster(int k, const hPos& propPos, const nodegame& board, bool spiders, const NearFn& near) {
    BoosterShot shot;
    switch (k) {
    case booster::hammer: {
        const nodetype t = pieceAt(board, propPos);
        if (t.isCFul() || t.isProp()) {
            nodegame g = board;
            // The colour-free piece fires as a cross for this one computation; the board keeps it.
            if (t.isCFul()) g.cell(propPos).saga.bits |= pieceBits::wide | pieceBits::hide;
            shot.linePos = {propPos};
            shot.clear = resetTsPosBooster(g, shot.linePos, spiders, near);
        } else {
            // A plain target bypasses resetTsPosBooster, so blocks and spiders around it are not
            // hit, and linePos stays empty.
            shot.clear.tsPos.insert(propPos);
            shot.clear.mark(propPos) = tsMarkBit::booster;
        }
        break;
    }
    case booster::monsters:
        for (int y = 0; y < nodegame::rows; ++y) {
            for (int x = 0; x < nodegame::columns; ++x) {
                const hPos p(x, y);
                if (!pieceAt(board, p).isMons()) continue;
                shot.clear.tsPos.insert(p);
                shot.clear.mark(p) = tsMarkBit::monsterShot;
            }
        }
        break;
    case booster::colour: {
        const int c = pieceAt(board, propPos).kind;
        for (int y = 0; y < nodegame::rows; ++y) {
            for (int x = 0; x < nodegame::columns; ++x) {
                const hPos p(x, y);
                const nodetype t = pieceAt(board, p);
                // A key or lock of this kind stays on the board even when it is the touched cell;
                // its kind still picks the colour.
                if (!hasPiece(board, p) || t.kind != c || t.isKeysOrLock()) continue;
                shot.linePos.push_back(p);
            }
        }
        shot.flights = shot.linePos;
        shot.lineType = c;
        shot.clear = resetTsPosBooster(board, shot.linePos, spiders, near);
        break;
    }
    case booster::column: {
        nodegame g = board;
        for (int r = 0; r < nodegame::rows; ++r) {
            const hPos p(propPos.x, r);
            if (!isPart(g, p)) continue;
            nodetype& t = g.cell(p).saga;
            if (hasPiece(g, p)) {
                if (t.isKeysOrLock()) continue;
                // A column prop alone would just sweep the column already being taken; the added
                // row prop makes it clear sideways too. If another piece's column sweep reaches it
                // while it is queued, convertAlong turns wide and hide into wide and bomb, which
                // sweeps three rows. As t refers into the copy g, resetTsPosBooster sees the
                // change.
                if (!t.isNets() && t.isPropHide() && !t.isPropWide()) {
                    t.setPropWide(true);
                    shot.typeChanges.emplace_back(p, nodetype(t.kind, t.bits));
                }
                shot.linePos.push_back(p);
            } else if (hasIce(g, p)) {
                shot.linePos.push_back(p);
            }
        }
        shot.flights = shot.linePos;
        shot.clear = resetTsPosBooster(g, shot.linePos, spiders, near);
        break;
    }
    default:
        break;
    }
    return shot;
}

std::vector<Recolour> recolourWave(const nodegame& board, RuleRandom& rnd) {
    std::vector<Recolour> out;
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            const hPos p(x, y);
            const nodetype t = pieceAt(board, p);
            if (!colourPiece(board, p) || t.isKeysOrLock()) continue;
            Recolour r;
            r.cell = p;
            const float fy = static_cast<float>(y), fx = static_cast<float>(x);
            // Higher row numbers start sooner: here row 8 waits about 0.9 - 0.8 = 0.1 s and row 0
            // waits 0.9 s. The other two formulas also slant the wave by column. On 9 by 7 cells
            // the delays stay between about 0.1 and 1.3 s, so none turns negative.
            if (rnd.unit() < 0.4f)
                r.delay = 0.9f - 0.1f * fy;
            else if (rnd.bit())
                r.delay = 0.7f - 0.07f * fy + 0.08f * fx;
            else
                r.delay = 1.3f - 0.07f * fy - 0.08f * fx;
            r.colour = rnd.colour();
            // The first draw counts as one of the six. If all six give the old kind, the piece
            // keeps its colour; the bound keeps the loop finite.
            for (int draw = 1; draw < 6 && r.colour == t.kind; ++draw) r.colour = rnd.colour();
            out.push_back(r);
        }
    }
    return out;
}

} // namespace nodemove_rules
