// ClearSet: seeding, colour wipes, bombs and line sweeps of the clear set; the prop effects.
// Called by nodemove::resetTsPos, resetTsPosWH and removerPropPart.
#include "play/ClearSet.h"

#include <algorithm>

namespace nodemove_rules {

namespace {

// Works out everything a released chain or a fired booster removes, as a chain reaction. A seed
// step marks the starting cells and queues their props and colours; run drains both queues, and
// each wipe, bomb or sweep may queue more; then blocks, monsters and spiders nearby are added. The
// cells to hit gather in tsPos, while tsMark records how a cell was reached and, when not 0, stops
// it from being taken again. Afterwards removerPropPart turns a cell's mark into the effects to
// draw, with its own record of lines already drawn.
constexpr int W = static_cast<int>(pieceBits::wide);
constexpr int H = static_cast<int>(pieceBits::hide);
constexpr int B = static_cast<int>(pieceBits::bomb);

// A sweep along a line of a queued prop takes that line away and gives the other line instead:
// the other line if it had none, else a bomb if it had none, else nothing.
int convertAlong(int f, bool horizontal) {
    // For a horizontal sweep, wide becomes hide, wide+hide becomes hide+bomb, and wide+hide+bomb
    // becomes hide+bomb with nothing added. Bits other than these three pass through unchanged.
    const int along = horizontal ? W : H;
    const int other = horizontal ? H : W;
    if (!(f & along)) return f;
    int out = f & ~along;
    if (!(f & other))
        out |= other;
    else if (!(f & B))
        out |= B;
    return out;
}

// The board piece as its selected copy shows it with the props of `f`.
nodetype withProps(const nodetype& piece, int f) {
    // f may also carry mark flags such as hit; the props mask keeps them out of the type, and the
    // piece's other bits come from the board.
    return nodetype(piece.kind, (piece.bits & ~pieceBits::props) | (static_cast<uint32_t>(f) & pieceBits::props));
}

// Holds the set under construction for one computation. Board and line are kept by reference, so
// both must outlive the Builder.
class Builder {
public:
    Builder(const nodegame& g, const std::vector<hPos>& linePos) : m_g(g), m_line(linePos) {}

    ClearSet& set() { return m_cs; }

    void seedChain(const ChainModel& chain) {
        const int n = static_cast<int>(chain.size());
        if (chain.lineCFul <= 1) {
            // A colour-free piece chained alone has lineType 6, which as a queued colour would
            // wipe the whole board; n >= 2 prevents that. With a second cell, lineType is the
            // colour of the other pieces.
            if (chain.lineCFul == 1 && n >= 2) m_cs.tsColorsTodo.insert(chain.lineType);
            for (int i = 0; i < n; ++i) {
                const hPos& p = chain.linePos[i];
                // The hit flag makes the mark non-zero even for a piece without props, so later
                // wipes and bombs leave the chained cells alone. The props come from the merged
                // copy, not from the board piece.
                const int m = static_cast<int>(chain.lineCopy[i].bits) | tsMarkBit::hit;
                m_cs.copyType[p] = chain.lineCopy[i];
                m_cs.mark(p) = m;
                m_cs.tsProp[p] = m;
                m_cs.tsPos.insert(p);
            }
            return;
        }
        // Two colour-free pieces: the whole board goes.
        m_cs.tsColors.insert(kinds::colourFree);
        for (int i = 0; i < n; ++i) {
            const hPos& p = chain.linePos[i];
            m_cs.copyType[p] = chain.lineCopy[i];
            m_cs.tsPos.insert(p);
            m_cs.mark(p) = tsMarkBit::colourFree;
        }
        // Forced, so the marks just set are replaced by the props of the copies. This path queues
        // nothing, so run finds both queues empty and no line is swept.
        wipeBoard(true);
    }

    void seedBooster() {
        for (const hPos& p : m_line) {
            if (!okpos(p)) continue;
            if (hasPiece(m_g, p)) {
                const nodetype t = pieceAt(m_g, p);
                // Only a piece kind's bits are read as props; other kinds get the bare hit flag.
                const int m = (isPieceKind(t.kind) ? static_cast<int>(t.bits) : 0) | tsMarkBit::hit;
                m_cs.mark(p) = m;
                m_cs.tsProp[p] = m;
                // A key or lock is marked and queued but never joins the cells to remove.
                if (!t.isKeysOrLock()) m_cs.tsPos.insert(p);
            } else if (hasIce(m_g, p)) {
                m_cs.mark(p) = tsMarkBit::hit;
                m_cs.tsProp[p] = tsMarkBit::hit;
                m_cs.tsPos.insert(p);
            }
        }
    }

    // Works the queues off: one colour per pass while colours wait, else the smallest queued cell.
    void run() {
        std::fill(std::begin(m_cs.rowDone), std::end(m_cs.rowDone), false);
        std::fill(std::begin(m_cs.colDone), std::end(m_cs.colDone), false);
        // The loop ends because a colour is wiped once, a row or column is swept once, and cells
        // already marked or in the set are not queued again.
        while (!m_cs.tsColorsTodo.empty() || !m_cs.tsProp.empty()) {
            if (!m_cs.tsColorsTodo.empty()) {
                // After a whole-board wipe a single colour has nothing left to add, so the waiting
                // colours are dropped.
                if (m_cs.tsColors.count(kinds::colourFree)) {
                    m_cs.tsColorsTodo.clear();
                    continue;
                }
                while (!m_cs.tsColorsTodo.empty()) {
                    const int c = *m_cs.tsColorsTodo.begin();
                    m_cs.tsColorsTodo.erase(m_cs.tsColorsTodo.begin());
                    // A colour may be queued again by a later colour-free hit; one already wiped
                    // is skipped and the next one tried.
                    if (m_cs.tsColors.count(c)) continue;
                    m_cs.tsColors.insert(c);
                    if (c == kinds::colourFree)
                        wipeBoard(false);
                    else
                        wipeColour(c);
                    break;
                }
                continue;
            }
            const auto first = m_cs.tsProp.begin();
            const hPos p = first->first;
            const int f = first->second;
            // Position and props are copied out first because erase ends the entry. Erasing before
            // firing also matters: the sweep crosses its own cell, and wh would convert the prop
            // if it were still queued.
            m_cs.tsProp.erase(first);
            fire(p, f);
        }
    }

    // Blocks and monsters next to the chain are hit too (not after a whole-board wipe).
    void hitBlocks(const NearFn& near) {
        if (m_cs.tsColors.count(kinds::colourFree)) return;
        for (const hPos& p : m_line) {
            const nodetype t = pieceAt(m_g, p);
            // A netted piece, or a target that cannot chain, does not strike its neighbours.
            if (!t.canChain() || t.isNets()) continue;
            for (int d = 0; d < 4; ++d) {
                const hPos q = p.getArrowId(d);
                // Without a near function no neighbour counts as adjacent, so no block or monster
                // is added.
                if (!okpos(q) || m_cs.contains(q) || !near || !near(q, p)) continue;
                const nodetype n = pieceAt(m_g, q);
                if (n.isSold() || n.isMons()) m_cs.tsPos.insert(q);
            }
        }
    }

    // Spiders around the chain, and beside or above anything in the set, are hit.
    void hitSpiders(bool spiders) {
        if (!spiders || m_cs.tsColors.count(kinds::colourFree)) return;
        // Collected apart and inserted afterwards: added to tsPos during the walk, a found spider
        // could be visited as well and pull in the spiders next to it.
        std::set<hPos> found;
        auto check = [&](const hPos& q) {
            if (okpos(q) && m_cs.mark(q) == 0 && isPart(m_g, q) && pieceAt(m_g, q).isSpid()) found.insert(q);
        };
        for (const hPos& p : m_line)
            for (int n = 1; n <= 9; ++n) check(p.getNumId(n));
        for (const hPos& p : m_cs.tsPos) {
            check(p.getArrowId(1));
            check(p.getArrowId(2));
            check(p.getArrowId(3));
        }
        for (const hPos& q : found) {
            m_cs.mark(q) = tsMarkBit::hit;
            m_cs.tsPos.insert(q);
        }
    }

    // One cell of a sweep; h is the colour that a colour-free piece hit here will wipe. A cell
    // reached before changes only if its prop is still queued. For example, with two row props in
    // row 4, the first to fire sweeps the row and turns the second into a column prop, which later
    // sweeps its column instead of the same row again.
    void wh(bool horizontal, const hPos& c, int h) {
        int& mark = m_cs.mark(c);
        // Cells outside the playable area get a mark and then leave through the next branch, as
        // they are never queued.
        if (!isPart(m_g, c)) mark = tsMarkBit::hit;
        if (mark != 0) {
            auto q = m_cs.tsProp.find(c);
            if (q == m_cs.tsProp.end()) return;
            const int f = convertAlong(q->second, horizontal);
            if (f == q->second) return;
            q->second = f;
            // Mark and copyType follow the conversion, so the effects and the shown copy match the
            // prop that will fire.
            mark = f;
            m_cs.copyType[c] = withProps(pieceAt(m_g, c), f);
            return;
        }
        if (!hasPiece(m_g, c)) {
            mark = tsMarkBit::hit;
            if (hasIce(m_g, c)) m_cs.tsPos.insert(c);
            return;
        }
        // Needed besides the mark test: a plain piece taken by a colour wipe has bits 0 and so
        // mark 0, and would be queued a second time.
        if (m_cs.contains(c)) return;
        const nodetype t = pieceAt(m_g, c);
        if (!t.isKeysOrLock()) m_cs.tsPos.insert(c);
        if (!t.canChain()) {
            mark = tsMarkBit::hit;
        } else if (t.isCFul()) {
            mark = tsMarkBit::blastedFree;
            // A row sweep from a kind 2 piece that meets a colour-free piece thus queues a wipe of
            // kind 2.
            m_cs.tsColorsTodo.insert(h);
        } else {
            const int own = static_cast<int>(t.bits);
            const int f = convertAlong(own, horizontal);
            mark = f;
            // Queued already converted, so a row prop in a swept row fires down its column.
            m_cs.tsProp[c] = f;
            if (f != own) m_cs.copyType[c] = withProps(t, f);
        }
    }

private:
    // Every cell of the board joins (keys and locks excepted); `force` also overwrites set marks.
    void wipeBoard(bool force) {
        // No props are queued here, so pieces reached only by this wipe do not fire; entries
        // queued earlier still do.
        for (int y = 0; y < nodegame::rows; ++y) {
            for (int x = 0; x < nodegame::columns; ++x) {
                const hPos p(x, y);
                int& mark = m_cs.mark(p);
                if (hasPiece(m_g, p)) {
                    const nodetype t = pieceAt(m_g, p);
                    if (force || mark == 0) {
                        // A copy's type wins over the board's, since it holds merged or converted
                        // props the board piece lacks.
                        auto copy = m_cs.copyType.find(p);
                        if (copy != m_cs.copyType.end())
                            mark = static_cast<int>(copy->second.bits);
                        else
                            mark = isPieceKind(t.kind) ? static_cast<int>(t.bits) : tsMarkBit::reached;
                    }
                    if (!t.isKeysOrLock()) m_cs.tsPos.insert(p);
                } else if (hasIce(m_g, p)) {
                    m_cs.tsPos.insert(p);
                    mark = tsMarkBit::hit;
                } else {
                    mark = tsMarkBit::reached;
                }
            }
        }
    }

    void wipeColour(int c) {
        for (int y = 0; y < nodegame::rows; ++y) {
            for (int x = 0; x < nodegame::columns; ++x) {
                const hPos p(x, y);
                const nodetype t = pieceAt(m_g, p);
                // Cells already marked, such as those of the chain, keep their mark and are not
                // queued twice.
                if (m_cs.mark(p) != 0 || !hasPiece(m_g, p) || t.kind != c) continue;
                m_cs.mark(p) = static_cast<int>(t.bits);
                m_cs.tsProp[p] = static_cast<int>(t.bits);
                if (!t.isKeysOrLock()) m_cs.tsPos.insert(p);
            }
        }
    }

    void fire(const hPos& p, int f) {
        // Kinds 1 to 6 pass unchanged and 256 becomes 6, so a piece of kind 256 that hits a
        // colour-free one queues the whole-board wipe.
        const int h = hasPiece(m_g, p) ? std::clamp(pieceAt(m_g, p).kind, 1, 6) : kinds::colourFree;
        const bool b = f & B, w = f & W, hh = f & H;
        if (b && !w && !hh) {
            bomb(p, h);
            return;
        }
        // A bomb combined with a line widens it to three: at row 0 this asks for rows -1, 0 and 1,
        // and sweepRow drops -1. With both lines, three rows and three columns go.
        if (b) {
            if (w)
                for (int r = p.y - 1; r <= p.y + 1; ++r) sweepRow(r, h);
            if (hh)
                for (int c = p.x - 1; c <= p.x + 1; ++c) sweepCol(c, h);
            return;
        }
        if (w) sweepRow(p.y, h);
        if (hh) sweepCol(p.x, h);
    }

    void bomb(const hPos& p, int h) {
        for (int n = 1; n <= 9; ++n) {
            if (n == 5) continue;
            const hPos q = p.getNumId(n);
            if (!okpos(q)) continue;
            int& mark = m_cs.mark(q);
            if (!isPart(m_g, q)) {
                mark = tsMarkBit::hit;
                continue;
            }
            // Unlike a sweep, a bomb leaves a queued prop as it is; it fires later unconverted.
            if (mark != 0 || m_cs.contains(q)) continue;
            const nodetype t = pieceAt(m_g, q);
            if (!t.isKeysOrLock()) m_cs.tsPos.insert(q);
            // Blocks, spiders and monsters join the set with their mark left at 0, having no prop
            // to queue.
            if (!t.canChain()) continue;
            if (t.isCFul()) {
                mark = tsMarkBit::blastedFree;
                m_cs.tsColorsTodo.insert(h);
            } else {
                mark = static_cast<int>(t.bits);
                m_cs.tsProp[q] = static_cast<int>(t.bits);
            }
        }
    }

    void sweepRow(int row, int h) {
        // Ignoring rows off the board lets fire pass y - 1 and y + 1 unchecked. A row done once is
        // not swept again, even when several props ask for it.
        if (row < 0 || row >= nodegame::rows || m_cs.rowDone[row]) return;
        m_cs.rowDone[row] = true;
        m_cs.sweptRows.push_back(row);
        for (int c = 0; c < nodegame::columns; ++c) wh(true, hPos(c, row), h);
    }

    void sweepCol(int col, int h) {
        if (col < 0 || col >= nodegame::columns || m_cs.colDone[col]) return;
        m_cs.colDone[col] = true;
        m_cs.sweptCols.push_back(col);
        for (int r = 0; r < nodegame::rows; ++r) wh(false, hPos(col, r), h);
    }

    const nodegame& m_g;
    const std::vector<hPos>& m_line;
    ClearSet m_cs;
};

} // namespace

ClearSet resetTsPos(const nodegame& board, const ChainModel& chain, bool spiders, const NearFn& near) {
    Builder b(board, chain.linePos);
    if (chain.empty()) return std::move(b.set());
    b.seedChain(chain);
    b.run();
    // Runs before hitSpiders, which walks tsPos and so also finds spiders next to the blocks added
    // here.
    b.hitBlocks(near);
    b.hitSpiders(spiders);
    return std::move(b.set());
}

ClearSet resetTsPosBooster(const nodegame& board, const std::vector<hPos>& targets, bool spiders, const NearFn& near) {
    Builder b(board, targets);
    if (targets.empty()) return std::move(b.set());
    b.seedBooster();
    b.run();
    b.hitBlocks(near);
    b.hitSpiders(spiders);
    return std::move(b.set());
}

void resetTsPosWH(const nodegame& board, ClearSet& cs, bool horizontal, const hPos& c, int h) {
    // Builder stores a reference to the line, so the empty one must be a lasting object, not a
    // temporary.
    static const std::vector<hPos> noLine;
    Builder b(board, noLine);
    b.set() = std::move(cs);
    // Only this cell is handled; anything it queues stays in cs, because run is not called.
    b.wh(horizontal, c, h);
    cs = std::move(b.set());
}

std::vector<hPos> colourWipedCells(const nodegame& board, const ClearSet& cs) {
    std::vector<hPos> out;
    const bool all = cs.tsColors.count(kinds::colourFree) != 0;
    for (int y = 0; y < nodegame::rows; ++y) {
        for (int x = 0; x < nodegame::columns; ++x) {
            const hPos p(x, y);
            if (!hasPiece(board, p)) continue;
            const nodetype t = pieceAt(board, p);
            // Works from the board and tsColors, not from tsPos, so chained pieces of a wiped
            // colour are listed too. After a whole-board wipe the kind of piece decides, since
            // tsColors need not name each colour.
            bool wiped = all ? ((isColourKind(t.kind) && !t.isKeysOrLock()) || t.isSold() || t.isSpid() || t.isMons())
                             : (cs.tsColors.count(t.kind) && !t.isKeysOrLock());
            if (wiped) out.push_back(p);
        }
    }
    return out;
}

std::vector<hPos> propEffectCells(const ClearSet& cs) {
    std::vector<hPos> out;
    for (int y = 0; y < nodegame::rows; ++y)
        for (int x = 0; x < nodegame::columns; ++x)
            if (cs.tsMark[y][x] & tsMarkBit::effects) out.emplace_back(x, y);
    return out;
}

namespace {

// The playable stretch of a row or a column; false when it has no playable cell.
bool lineSpan(const nodegame& g, bool row, int line, int& from, int& to) {
    from = -1;
    to = -1;
    const int n = row ? nodegame::columns : nodegame::rows;
    for (int i = 0; i < n; ++i) {
        const hPos p = row ? hPos(i, line) : hPos(line, i);
        if (!isPart(g, p)) continue;
        if (from < 0) from = i;
        // Gaps are spanned: with columns 1, 2 and 4 playable, the stretch runs from 1 to 4.
        to = i;
    }
    return from >= 0;
}

int tintOf(const nodetype& t) { return isColourKind(t.kind) ? t.kind : 0; }

void drawLine(const nodegame& g, bool row, int line, const hPos& cell, std::vector<PropEffect>& out) {
    const int n = row ? nodegame::rows : nodegame::columns;
    // Lines off the board are dropped, so callers may pass the neighbours of an edge row or
    // column.
    if (line < 0 || line >= n) return;
    PropEffect e;
    e.kind = row ? PropEffect::Kind::row : PropEffect::Kind::column;
    e.cell = cell;
    e.line = line;
    e.tintKind = tintOf(pieceAt(g, cell));
    if (lineSpan(g, row, line, e.from, e.to)) out.push_back(e);
}

} // namespace

// lines must be the same object for all cells of one removal, or a row shared by two props would
// be drawn twice.
std::vector<PropEffect> removerPropPart(const nodegame& board, int mark, const hPos& cell, PropEffectLines& lines) {
    std::vector<PropEffect> out;
    const bool b = mark & B, w = mark & W, h = mark & H;
    if (b && !w && !h) {
        for (int n = 1; n <= 9; ++n) {
            const hPos q = cell.getNumId(n);
            // One burst for each cell holding a piece or ice, tinted by that cell's colour.
            if (!isPart(board, q) || (!hasPiece(board, q) && !hasIce(board, q))) continue;
            PropEffect e;
            e.kind = PropEffect::Kind::bombBurst;
            e.cell = cell;
            e.tintKind = tintOf(pieceAt(board, q));
            out.push_back(e);
        }
    } else if (b) {
        if (w && okpos(cell) && !lines.rowDone[cell.y]) {
            for (int r = cell.y - 1; r <= cell.y + 1; ++r) {
                // Marking all three rows keeps a plain row prop in row y - 1 or y + 1 from drawing
                // its line again later.
                if (r >= 0 && r < nodegame::rows) lines.rowDone[r] = true;
                drawLine(board, true, r, cell, out);
            }
        }
        if (h && okpos(cell) && !lines.colDone[cell.x]) {
            for (int c = cell.x - 1; c <= cell.x + 1; ++c) {
                if (c >= 0 && c < nodegame::columns) lines.colDone[c] = true;
                drawLine(board, false, c, cell, out);
            }
        }
    } else {
        if (w && okpos(cell) && !lines.rowDone[cell.y]) {
            lines.rowDone[cell.y] = true;
            drawLine(board, true, cell.y, cell, out);
        }
        if (h && okpos(cell) && !lines.colDone[cell.x]) {
            lines.colDone[cell.x] = true;
            drawLine(board, false, cell.x, cell, out);
        }
    }
    // Independent of the props: booster 0 on a plain target sets this flag alone, so this is then
    // the only effect.
    if (mark & tsMarkBit::booster) {
        PropEffect e;
        e.kind = PropEffect::Kind::boosterHit;
        e.cell = cell;
        out.push_back(e);
    }
    return out;
}

} // namespace nodemove_rules
