// The lesson-fit check. The board is played forward step by step on what the level fixes: every
// cell is a known piece, a known blocker, nothing, or unknown (a random colour, or whatever falls
// in). A step's chain must lie on known pieces of one colour (colour-free pieces join any colour);
// after it, the chain and what it clears go, the special piece the chain makes is put where it
// ended, and the columns fall straight down with unknown pieces coming in at the top.
#include "tools/levelc/LessonFit.h"

#include "board/hintdata.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace levelc {

namespace {

using __vesk__::hPos;

struct Cell {
    enum State { off, empty, unknown, known } state = off;
    nodetype t;   // for known cells
    int fromStep = -1;  // the step after which this cell's content became unknown (-1: from the start)
};

using Board = Cell[9][7];

bool onBoard(const hPos& p) { return p.x >= 0 && p.x < 7 && p.y >= 0 && p.y < 9; }

// Source location of a cell of the pieces grid: the row's line and the cell's column; (0, 0) when
// the grid cannot be found.
std::pair<int, int> piecesLocation(const std::string& source, const hPos& p) {
    std::istringstream in(source);
    std::string line;
    int number = 0, row = -1;
    while (std::getline(in, line)) {
        ++number;
        const std::string code = line.substr(0, line.find('#'));
        std::vector<std::pair<std::string, int>> tokens;
        for (size_t i = 0; i < code.size();) {
            while (i < code.size() && (code[i] == ' ' || code[i] == '\t' || code[i] == '\r')) ++i;
            const size_t start = i;
            while (i < code.size() && code[i] != ' ' && code[i] != '\t' && code[i] != '\r') ++i;
            if (i > start) tokens.push_back({code.substr(start, i - start), static_cast<int>(start) + 1});
        }
        if (tokens.empty()) continue;
        if (row < 0) {
            if (tokens.size() == 1 && tokens[0].first == "pieces") row = 8;
            continue;
        }
        if (row == p.y) return {number, p.x < static_cast<int>(tokens.size()) ? tokens[p.x].second : 1};
        if (--row < 0) break;
    }
    return {0, 0};
}

class Fit {
public:
    Fit(const nodegame& rec, int index, const std::string& source, const std::string& file,
        std::vector<std::string>& errors)
        : m_rec(rec), m_index(index), m_source(source), m_file(file), m_errors(errors) {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                const nodedata& c = rec.board[y][x];
                Cell& k = m_board[y][x];
                if (!c.back.isBack()) {
                    // Bridges let pieces fall through; holes stop them.
                    k.state = Cell::off;
                    m_bridge[y][x] = c.back.isBackBrid();
                    continue;
                }
                const nodetype& s = c.saga;
                if (s.kind == kinds::none || s.kind == kinds::randomColour) {
                    k.state = Cell::unknown;
                } else {
                    k.state = Cell::known;
                    k.t = s;
                }
            }
    }

    bool run() {
        switch (lessonKind(m_index)) {
        case LessonKind::none: return true;
        case LessonKind::moves: return true;
        case LessonKind::booster: return boosterTargets();
        case LessonKind::path: break;
        }
        if (m_index == 0) goalsForTheArrow();
        const auto steps = getHintPosByLeve(m_index);
        for (size_t s = 0; s < steps.size(); ++s) {
            if (!chainFits(steps[s], static_cast<int>(s))) return false;
            if (s == 0) tipNeeds(steps[0]);
            play(steps[s], static_cast<int>(s));
        }
        if (m_index == 6) colourFreeHasNeighbours(steps[0]);
        return m_ok;
    }

private:
    void fail(const hPos& p, const std::string& msg) {
        m_ok = false;
        auto [line, column] = piecesLocation(m_source, p);
        if (line == 0) line = 1, column = 1;
        m_errors.push_back(m_file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + msg);
    }

    static std::string cellName(const hPos& p) {
        std::string s = "(";
        s.append(std::to_string(p.x)).append(",").append(std::to_string(p.y)).append(")");
        return s;
    }

    // Level 0 ends by pointing at the second goal.
    void goalsForTheArrow() {
        int goals = 0;
        for (int k = 1; k < tags::count; ++k)
            if (m_rec.tagNum[k] != 0 && (k <= 5 || m_rec.tagOpen[k] != 0)) ++goals;
        if (goals < 2) {
            m_ok = false;
            m_errors.push_back(m_file + ":1:1: lesson level needs at least two goals (its last tip points at the second)");
        }
    }

    // What the first step's tip picture shows must be on the board beside the chain.
    void tipNeeds(const std::vector<hPos>& step) {
        const hPos& first = step.front();
        auto any = [&](auto&& test, int reach) {
            for (const hPos& p : step)
                for (int n = 1; n <= 9; ++n) {
                    const hPos q = p.getNumId(n);
                    const bool side = q.x == p.x || q.y == p.y;
                    if (onBoard(q) && (reach == 8 || (reach == 4 && side && q != p) || (reach == 0 && q == p)) && test(q))
                        return true;
                }
            return false;
        };
        auto known = [&](const hPos& q) -> const nodetype* {
            const Cell& c = m_board[q.y][q.x];
            return c.state == Cell::known ? &c.t : nullptr;
        };
        switch (m_index) {
        case 8:
            if (!any([&](const hPos& q) { return m_rec.board[q.y][q.x].ices.isIces(); }, 0))
                fail(first, "the lesson's tip shows ice under the chain: put ice under a cell of step 1");
            break;
        case 12:
            if (!any([&](const hPos& q) { auto t = known(q); return t && t->isSold(); }, 4))
                fail(first, "the lesson's tip shows a block beside the chain: put a solid block next to step 1");
            break;
        case 17:
            if (m_rec.tagOpen[tags::spider] == 0 ||
                !any([&](const hPos& q) { auto t = known(q); return t && t->isSpid(); }, 8))
                fail(first, "the lesson's tip shows a spider beside the chain: put a spider next to step 1 and switch "
                            "spiders on (goal spider or flag spider)");
            break;
        case 30: {
            bool key = false, lock = false;
            for (const hPos& p : step)
                if (auto t = known(p)) key |= t->isKeys(), lock |= t->isLock();
            if (!key || !lock)
                fail(first, "the lesson's tip shows a key and a lock in one chain: step 1 needs both, of its colour");
            break;
        }
        default: break;
        }
    }

    bool boosterTargets() {
        const int k = lessonBooster(m_index);
        const char* what = nullptr;
        int found = 0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x) {
                const Cell& c = m_board[y][x];
                if (c.state == Cell::off) continue;
                const nodetype t = c.state == Cell::unknown ? nodetype(kinds::randomColour, 0) : c.t;
                if (k == 0) {
                    what = "a piece that is neither key nor lock";
                    if (isPieceKind(t.kind) && !t.isKeysOrLock()) ++found;
                } else if (k == 1) {
                    what = "a monster";
                    if (t.isMons()) ++found;
                } else if (k == 2) {
                    what = "a colour piece";
                    if (isColourKind(t.kind)) ++found;
                } else {
                    return true;  // boosters 3 and 4 need no target of their own
                }
            }
        if (found == 0) {
            m_ok = false;
            m_errors.push_back(m_file + ":1:1: booster lesson " + std::to_string(k) + " needs " + what +
                               " on the board to aim at");
        }
        return m_ok;
    }

    bool chainFits(const std::vector<hPos>& step, int s) {
        int colour = 0;
        const std::string where = "lesson step " + std::to_string(s + 1) + ", cell ";
        for (size_t i = 0; i < step.size(); ++i) {
            const hPos& p = step[i];
            if (!onBoard(p)) {
                fail({0, 0}, where + cellName(p) + " is off the board");
                return false;
            }
            if (i > 0 && (std::abs(p.x - step[i - 1].x) > 1 || std::abs(p.y - step[i - 1].y) > 1)) {
                fail(p, where + cellName(p) + " is no neighbour of the cell before it");
                return false;
            }
            const Cell& c = m_board[p.y][p.x];
            if (c.state == Cell::off) {
                fail(p, where + cellName(p) + " is not a playable cell");
                return false;
            }
            if (c.state != Cell::known) {
                const std::string why = c.fromStep < 0 ? "a random colour or nothing"
                                                       : "an unknown piece falls in after step " + std::to_string(c.fromStep + 1);
                fail(p, where + cellName(p) + " must hold a fixed piece of the chain's colour (here: " + why + ")");
                return false;
            }
            if (!isPieceKind(c.t.kind)) {
                fail(p, where + cellName(p) + " holds a blocker, not a piece a chain can take");
                return false;
            }
            if (c.t.kind == kinds::colourFree) continue;
            if (colour == 0) colour = c.t.kind;
            if (c.t.kind != colour) {
                fail(p, where + cellName(p) + " has colour " + std::to_string(c.t.kind) + ", the chain's colour is " +
                            std::to_string(colour) + (c.fromStep >= 0 ? " (after the fall of step " + std::to_string(c.fromStep + 1) + ")" : ""));
                return false;
            }
        }
        m_colour = colour == 0 ? kinds::colourFree : colour;
        return true;
    }

    // What one step takes away, and the fall after it.
    void play(const std::vector<hPos>& step, int s) {
        std::set<hPos> gone(step.begin(), step.end());
        std::vector<hPos> todo(step.begin(), step.end());
        std::set<hPos> fired;
        // Props in the chain fire, and props they reach fire in turn.
        while (!todo.empty()) {
            const hPos p = todo.back();
            todo.pop_back();
            const Cell& c = m_board[p.y][p.x];
            if (c.state != Cell::known || !c.t.isProp() || !fired.insert(p).second) continue;
            std::vector<hPos> reach;
            if (c.t.bits & pieceBits::wide)
                for (int x = 0; x < 7; ++x) reach.push_back({x, p.y});
            if (c.t.bits & pieceBits::hide)
                for (int y = 0; y < 9; ++y) reach.push_back({p.x, y});
            if (c.t.bits & pieceBits::bomb)
                for (int n = 1; n <= 9; ++n) reach.push_back(p.getNumId(n));
            for (const hPos& q : reach) {
                if (!onBoard(q) || m_board[q.y][q.x].state == Cell::off) continue;
                gone.insert(q);
                todo.push_back(q);
            }
        }
        // Blocks and monsters beside the chain, spiders around it.
        const bool spiders = m_rec.tagOpen[tags::spider] != 0;
        for (const hPos& p : step)
            for (int n = 1; n <= 9; ++n) {
                const hPos q = p.getNumId(n);
                if (!onBoard(q)) continue;
                Cell& c = m_board[q.y][q.x];
                if (c.state != Cell::known) continue;
                const bool side = q.x == p.x || q.y == p.y;
                if ((side && c.t.isMons()) || (spiders && c.t.isSpid())) gone.insert(q);
                if (side && c.t.isSold() && !gone.count(q)) {
                    if (c.t.bits > 1) --c.t.bits; else gone.insert(q);
                }
            }
        // Unknown cells in the clear set (a sweep through random pieces) simply go as well.
        for (const hPos& p : gone) m_board[p.y][p.x] = Cell{Cell::empty, {}, s};

        // The special piece the chain makes.
        const int n = static_cast<int>(step.size());
        if (m_index >= 6 && n >= 10) {
            place(step.back(), nodetype(kinds::colourFree, pieceBits::glow));
        } else if (m_index >= 2 && n >= 5 && m_colour != kinds::colourFree) {
            const hPos& a = step[n - 2];
            const hPos& b = step[n - 1];
            if (a.x == b.x) place(b, nodetype(m_colour, pieceBits::hide));
            else if (a.y == b.y) place(b, nodetype(m_colour, pieceBits::wide));
            else if (m_index >= 4) place(b, nodetype(m_colour, pieceBits::bomb));
        }
        fall(s);
    }

    void place(const hPos& p, const nodetype& t) { m_board[p.y][p.x] = Cell{Cell::known, t, -1}; }

    // Straight down within each column: solid blocks and holes stop a fall; an emptied cell
    // under a stop stays unknown (pieces may slide in sideways), one under the open top gets
    // whatever is above it or an unknown new piece.
    void fall(int s) {
        for (int x = 0; x < 7; ++x) {
            for (int y = 0; y < 9; ++y) {
                if (m_board[y][x].state != Cell::empty) continue;
                int from = y + 1;
                while (from < 9) {
                    const Cell& a = m_board[from][x];
                    if (a.state == Cell::off && !m_bridge[from][x]) { from = 9 + 1; break; }
                    if (a.state == Cell::known && a.t.isSold()) { from = 9 + 1; break; }
                    if (a.state == Cell::known || a.state == Cell::unknown) break;
                    ++from;
                }
                if (from < 9) {
                    m_board[y][x] = m_board[from][x];
                    m_board[from][x] = Cell{Cell::empty, {}, s};
                } else {
                    m_board[y][x] = Cell{Cell::unknown, {}, s};
                }
            }
        }
    }

    // Wherever the ring ends, the colour-free piece it makes needs a playable neighbour to link with.
    void colourFreeHasNeighbours(const std::vector<hPos>& ring) {
        for (const hPos& p : ring) {
            bool any = false;
            for (int d = 0; d < 4; ++d) {
                const hPos q = p.getArrowId(d);
                if (onBoard(q) && m_rec.board[q.y][q.x].back.isBack()) any = true;
            }
            if (!any) fail(p, "lesson step 1, cell " + cellName(p) + " has no playable neighbour for the colour-free piece");
        }
    }

    const nodegame& m_rec;
    int m_index;
    const std::string& m_source;
    const std::string& m_file;
    std::vector<std::string>& m_errors;
    Board m_board;
    bool m_bridge[9][7] = {};
    int m_colour = 0;
    bool m_ok = true;
};

} // namespace

bool checkLessonFit(const nodegame& rec, int index, const std::string& source, const std::string& file,
                    std::vector<std::string>& errors) {
    return Fit(rec, index, source, file, errors).run();
}

} // namespace levelc
