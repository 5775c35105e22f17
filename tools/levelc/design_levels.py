#!/usr/bin/python3
# The level designer's drafting aid: the design table of every level that is not a lesson, written
# out as level sources. Each entry says what the level is for, and gives its board, colours, goals
# and obstacles; the boards are drawn below by hand and placed by name. The move counts are the
# designer's: once a level file exists its moves are kept (they are tuned by playing, see
# tools/levelbot/tune_moves.py); --moves-from-table writes the table's first guess instead.
#
# usage: tools/levelc/design_levels.py [--levels 2,4,8-11] [--moves-from-table] [folder, default levels]
#
# Lesson levels (1 3 5 6 7 9 12 13 15 18 23 31 34 48 50) belong to the lessons and are not written.

import os
import re
import sys

LESSONS = {1, 3, 5, 6, 7, 9, 12, 13, 15, 18, 23, 31, 34, 48, 50}
COLOURS = {"y": "yellow", "g": "green", "r": "red", "c": "cyan", "m": "magenta"}
NUM = {"y": "1", "g": "2", "r": "3", "c": "4", "m": "5"}

# ---- boards: o playable, = bridge, . hole; top row first --------------------------------------
SHAPES = {
    "full": ["ooooooo"] * 9,
    "corners": [".ooooo.", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", ".ooooo."],
    "vase": ["ooooooo", ".ooooo.", ".ooooo.", "..ooo..", "..ooo..", ".ooooo.", "ooooooo", "ooooooo", "ooooooo"],
    "diamond": ["...o...", "..ooo..", ".ooooo.", "ooooooo", "ooooooo", "ooooooo", ".ooooo.", "..ooo..", "...o..."],
    "hourglass": ["ooooooo", "ooooooo", ".ooooo.", "..ooo..", "..ooo..", "..ooo..", ".ooooo.", "ooooooo", "ooooooo"],
    "towers": ["oo...oo", "oo...oo", "ooo.ooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "ring": ["ooooooo", "ooooooo", "ooooooo", "oo...oo", "oo...oo", "oo...oo", "ooooooo", "ooooooo", "ooooooo"],
    "cross": ["..ooo..", "..ooo..", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "..ooo..", "..ooo.."],
    "bridge": ["ooooooo", "ooooooo", "ooooooo", "ooooooo", "=======", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "pillars": ["ooooooo", "ooooooo", "o.o.o.o", "o=o=o=o", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "window": ["ooooooo", "o.o.o.o", "ooooooo", "o.o.o.o", "ooooooo", "o.o.o.o", "ooooooo", "ooooooo", "ooooooo"],
    "stairs": ["o......", "oo.....", "ooo....", "oooo...", "ooooo..", "oooooo.", "ooooooo", "ooooooo", "ooooooo"],
    "cup": ["oo...oo", "oo...oo", "oo...oo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", ".ooooo.", "..ooo.."],
    "arch": ["ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "oo...oo", "oo...oo", "oo...oo", "oo...oo"],
    "gate": ["ooooooo", "ooooooo", "ooo=ooo", "ooo=ooo", "ooo=ooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "twin": ["ooo.ooo", "ooo.ooo", "ooo.ooo", "ooo.ooo", "ooooooo", "ooo.ooo", "ooo.ooo", "ooo.ooo", "ooo.ooo"],
    "heart": [".oo.oo.", "ooooooo", "ooooooo", "ooooooo", "ooooooo", ".ooooo.", ".ooooo.", "..ooo..", "...o..."],
    "narrow": [".ooooo.", ".ooooo.", ".ooooo.", ".ooooo.", ".ooooo.", ".ooooo.", ".ooooo.", ".ooooo.", ".ooooo."],
    "arrow": ["...o...", "..ooo..", ".ooooo.", "ooooooo", "..ooo..", "..ooo..", "..ooo..", "ooooooo", "ooooooo"],
    "ladder": ["ooooooo", "o=====o", "ooooooo", "ooooooo", "o=====o", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "comb": ["o.o.o.o", "o.o.o.o", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "bowl": ["ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", ".ooooo.", "..ooo..", "..ooo.."],
    "split": ["ooooooo", "ooooooo", "ooooooo", "ooooooo", "...o...", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
}


def grid(rows):
    """9 rows top first of 7 symbols each, as a list of rows of strings."""
    out = []
    for r in rows:
        r = r.split() if " " in r else list(r)
        assert len(r) == 7, r
        out.append(r)
    assert len(out) == 9
    return out


# ---- obstacle placement by rule (rows and columns count from the top row 0 as written) ---------
def cells_rows(rows, cols=range(7)):
    return [(x, y) for y in rows for x in cols]


def ring_cells(top, left, bottom, right):
    cs = []
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if y in (top, bottom) or x in (left, right):
                cs.append((x, y))
    return cs


def checker(rows, parity=0, cols=range(7)):
    return [(x, y) for y in rows for x in cols if (x + y) % 2 == parity]


class Level:
    def __init__(self, n, why, shape="full", colours="yrgc", moves=25):
        self.n, self.why, self.colours, self.moves = n, why, colours, moves
        self.tiles = grid(SHAPES[shape] if isinstance(shape, str) else shape)
        self.ice = [["."] * 7 for _ in range(9)]
        self.pieces = [["?" if t == "o" else "." for t in row] for row in self.tiles]
        self.rails = [["."] * 7 for _ in range(9)]
        self.goals = []     # (tag, count or None = everything of it on the board)
        self.flags = []
        self.new = ""       # what this level brings that earlier ones did not

    def ok(self, x, y):
        return 0 <= x < 7 and 0 <= y < 9 and self.tiles[y][x] == "o"

    def put(self, symbol, cells):
        for (x, y) in cells:
            if self.ok(x, y):
                self.pieces[y][x] = symbol
        return self

    def putice(self, thickness, cells):
        for (x, y) in cells:
            if self.ok(x, y):
                self.ice[y][x] = "I%d" % thickness
        return self

    def rail(self, edges, cells):
        for (x, y) in cells:
            if 0 <= x < 7 and 0 <= y < 9:
                self.rails[y][x] = "".join(sorted(set(self.rails[y][x].replace(".", "") + edges)))
        return self

    def goal(self, tag, count=None):
        self.goals.append((tag, count))
        return self

    def flag(self, tag):
        self.flags.append(tag)
        return self

    # -- what the board holds, for goals of "everything" --
    def count(self, tag):
        n = 0
        for y in range(9):
            for x in range(7):
                if not self.ok(x, y):
                    continue
                p, i = self.pieces[y][x], self.ice[y][x]
                if tag == "ice" and i != ".":
                    n += int(i[1])
                if tag == "block" and p.startswith("S"):
                    n += int(p[1])
                if tag == "net" and "n" in p and p[0] in "12345?":
                    n += 1
                if tag == "rope" and "r" in p and p[0] in "12345?":
                    n += 1
                if tag == "monster" and p == "M":
                    n += 1
                if tag == "spider" and p.startswith("X"):
                    n += 1
        return n

    def keys_openable(self):
        keys, locks = {}, {}
        for row in self.pieces:
            for p in row:
                if p[0] in "12345" and "k" in p:
                    keys[p[0]] = keys.get(p[0], 0) + 1
                if p[0] in "12345" and "l" in p:
                    locks[p[0]] = locks.get(p[0], 0) + 1
        return sum(min(keys.get(c, 0), locks.get(c, 0)) for c in "12345")

    # Levels still too short after that: their colour goal (or a new one) grows by this factor.
    def boosted(self):
        goals = self.boosted_first()
        f = BOOST2.get(self.n)
        if not f:
            return goals
        in_play = {COLOURS[c] for c in self.colours}
        if any(t in in_play for t, _ in goals):
            return [(t, int(round(c * f)) if t in in_play and c else c) for t, c in goals]
        used = {t for t, _ in goals}
        colour = next(COLOURS[c] for c in self.colours if COLOURS[c] not in used)
        return goals + [(colour, int(round(12 * f)))]

    def boosted_first(self):
        f = BOOST.get(self.n)
        if not f:
            return self.goals
        in_play = {COLOURS[c] for c in self.colours}
        spiders = any(t == "spider" for t, _ in self.goals)

        def grows(t):
            # Goals of what keeps coming: colours in play, spiders, monsters, ropes, special pieces.
            return t in in_play or t in ("spider", "monster", "rope", "row", "column", "bomb", "line") or \
                t.startswith("line-") or t.startswith("bomb-") or (t == "net" and spiders)

        goals = [(t, c if c is None or not grows(t) else int(round(c * f))) for t, c in self.goals]
        if all(c is None or not grows(t) for t, c in self.goals):
            used = {t for t, _ in self.goals}
            colour = next(COLOURS[c] for c in self.colours if COLOURS[c] not in used)
            goals.append((colour, int(round(12 * f))))
        return goals

    def text(self, moves):
        out = ["# Level %d - %s" % (self.n, self.why)]
        if self.new:
            out.append("# new here: %s" % self.new)
        out.append("moves %d" % moves)
        out.append("colours " + " ".join(COLOURS[c] for c in self.colours))
        for tag, count in self.boosted():
            if count is None:
                count = self.keys_openable() if tag == "key" else self.count(tag)
            out.append("goal %s %d" % (tag, count))
        for f in self.flags:
            out.append("flag %s" % f)

        def block(name, g, width):
            out.append("")
            out.append(name)
            for row in g:
                out.append("  " + " ".join(s.ljust(width) for s in row).rstrip())

        block("tiles", self.tiles, 1)
        if any(s != "." for row in self.ice for s in row):
            block("ice", self.ice, 2)
        w = max(len(s) for row in self.pieces for s in row)
        block("pieces", self.pieces, w)
        if any(s != "." for row in self.rails for s in row):
            w = max(len(s) for row in self.rails for s in row)
            block("rails", self.rails, w)
        return "\n".join(out) + "\n"


def L(n, why, **kw):
    return Level(n, why, **kw)


# Levels that played too short for what they ask (a first tuning found a handful of moves enough):
# their counted goals are raised by the factor, and a level whose goals are all "everything on the
# board" also gets a colour goal, so that a level lasts long enough to feel its obstacles.
BOOST2 = {19: 2.1, 33: 3.5, 38: 2.1, 49: 2.1, 74: 1.5, 78: 3.0, 83: 1.7, 89: 1.7, 93: 1.5, 98: 1.9, 100: 1.5, 103: 1.7, 108: 3.0, 109: 1.5, 115: 2.1, 120: 2.1, 130: 1.9, 134: 1.9}
BOOST = {2: 2.0, 4: 1.5, 14: 2.5, 19: 3.0, 20: 3.0, 22: 2.2, 24: 1.7, 30: 3.0, 32: 1.7, 33: 3.0, 37: 2.2, 38: 2.9, 45: 3.0, 49: 3.0, 56: 2.0, 61: 2.0, 65: 2.9, 68: 1.7, 69: 2.0, 73: 2.2, 74: 3.0, 78: 2.9, 80: 2.9, 81: 2.0, 82: 2.2, 83: 2.9, 84: 2.2, 85: 2.2, 89: 1.8, 91: 2.9, 92: 2.9, 93: 2.9, 94: 2.9, 97: 2.0, 98: 2.2, 100: 1.8, 101: 1.8, 103: 2.2, 104: 2.2, 106: 2.5, 107: 2.9, 108: 2.9, 109: 2.9, 110: 1.7, 112: 1.5, 114: 2.9, 115: 2.9, 116: 2.5, 117: 1.8, 118: 1.8, 119: 2.2, 120: 2.9, 121: 2.2, 123: 2.2, 126: 2.5, 129: 1.5, 130: 2.9, 134: 2.2}


# ---- the design table -------------------------------------------------------------------------
# Each function builds one level. The comment line of each says what it is for; `new` names what
# the player meets for the first time (the lessons teach chains 1, line pieces 3, bombs 5, moves 6,
# colour-free 7, ice 9, the hammer 12, blocks 13, spiders 18, the column booster 23, keys 31, the
# monster zap 34, recolouring 48, the colour bomb 50).
def design():
    lv = {}

    def add(l):
        lv[l.n] = l
        return l

    # 2: three colours, two colour goals: long chains feel good.
    l = add(L(2, "three colours and long chains", colours="yrg", moves=14))
    l.goal("red", 18).goal("green", 18)
    # 4: the line piece from level 3 becomes a goal.
    l = add(L(4, "make line pieces", colours="yrg", moves=16))
    l.goal("line", 2).goal("yellow", 15)
    l.new = "a line-piece goal"
    # 8: bombs as a goal on a board with cut corners.
    l = add(L(8, "make bombs on a rounded board", shape="corners", colours="yrg", moves=16))
    l.goal("bomb", 2).goal("green", 20)
    l.new = "a bomb goal, a board with cut corners"
    # 10: ice along the bottom, easy to reach.
    l = add(L(10, "clear the ice at the bottom", colours="yrgc", moves=18))
    l.putice(1, cells_rows([7, 8]))
    l.goal("ice")
    # 11: four colours and the first holes in the board.
    l = add(L(11, "a vase of four colours", shape="vase", colours="yrgc", moves=20))
    l.goal("cyan", 22).goal("yellow", 22)
    l.new = "holes in the board"
    # 14: ice in the middle of a diamond.
    l = add(L(14, "ice in a diamond", shape="diamond", colours="yrg", moves=18))
    l.putice(1, cells_rows([3, 4, 5], range(1, 6)))
    l.goal("ice")
    # 16: blocks low on the board, ice above them.
    l = add(L(16, "blocks and ice together", colours="yrgc", moves=20))
    l.put("S1", cells_rows([7], [0, 2, 4, 6]))
    l.putice(1, cells_rows([6], range(7)))
    l.goal("block").goal("ice")
    # 17: thick ice arrives.
    l = add(L(17, "thick ice needs two hits", colours="yrgc", moves=20))
    l.putice(2, cells_rows([6, 7], range(2, 5)))
    l.putice(1, cells_rows([8]))
    l.goal("ice")
    l.new = "thick ice"
    # 19: spiders again, gently, with their own goal.
    l = add(L(19, "catch three spiders", colours="yrgc", moves=18))
    l.put("X5", [(1, 4), (5, 4)]).put("X6", [(3, 2)])
    l.goal("spider", 3)
    # 20: a harder one: a colour-free goal on an hourglass.
    l = add(L(20, "colour-free pieces stuck in a narrow waist", shape="hourglass", colours="yrgc", moves=22))
    l.put("C", [(3, 4), (3, 5)])
    l.goal("colourfree", 2).goal("red", 20)
    l.new = "a colour-free goal"
    # 21: bridges: pieces fall through the gap.
    l = add(L(21, "pieces fall through a bridge", shape="bridge", colours="yrgc", moves=20))
    l.putice(1, cells_rows([7, 8]))
    l.goal("ice").goal("green", 15)
    l.new = "a bridge row"
    # 22: stronger blocks.
    l = add(L(22, "blocks that take two hits", colours="yrgc", moves=20))
    l.put("S2", [(1, 5), (3, 5), (5, 5)]).put("S1", [(0, 7), (2, 7), (4, 7), (6, 7)])
    l.goal("block")
    l.new = "blocks of strength 2"
    # 24: nets: spiders have thrown them already.
    l = add(L(24, "free the netted pieces", colours="yrgc", moves=18))
    l.put("?n", [(1, 6), (2, 6), (4, 6), (5, 6), (3, 7)])
    l.goal("net")
    l.new = "netted pieces and a net goal"
    # 25: column pieces on towers.
    l = add(L(25, "two towers, line pieces in them", shape="towers", colours="yrgc", moves=22))
    l.goal("column", 2).goal("row", 2)
    l.new = "row and column goals apart"
    # 26: rails: walls on edges.
    l = add(L(26, "walls between the columns", colours="yrgc", moves=20))
    l.rail("R", [(2, y) for y in range(3, 9)]).rail("L", [(4, y) for y in range(3, 9)])
    l.putice(1, cells_rows([8], [0, 1, 5, 6]) + cells_rows([7], [0, 6]))
    l.goal("ice").goal("yellow", 20)
    l.new = "rails (walls on cell edges)"
    # 27: five colours: fewer long chains.
    l = add(L(27, "all five colours", colours="yrgcm", moves=22))
    l.goal("magenta", 18).goal("cyan", 18)
    l.new = "the fifth colour"
    # 28: a harder mix: nets and thick ice.
    l = add(L(28, "nets over thick ice", colours="yrgc", moves=22))
    l.putice(2, cells_rows([5, 6], [1, 3, 5]))
    l.put("?n", cells_rows([5, 6], [1, 3, 5]))
    l.goal("net").goal("ice")
    # 29: easy after it: a ring with a colour goal.
    l = add(L(29, "round a ring", shape="ring", colours="yrgc", moves=18))
    l.goal("green", 25)
    # 30: spiders that spawn, and their nets.
    l = add(L(30, "spiders keep coming", colours="yrgc", moves=22))
    l.put("X4", [(2, 3), (4, 3)])
    l.goal("spider", 5)
    l.new = "spiders that fall in with the new pieces"
    # 32: keys, gently, right after the key lesson.
    l = add(L(32, "open two locks", colours="yrgc", moves=18))
    l.put("3k", [(1, 7)]).put("3l", [(1, 5)]).put("2k", [(5, 7)]).put("2l", [(5, 5)])
    l.goal("key")
    # 33: monsters appear, a few, before the monster zap is taught.
    l = add(L(33, "monsters spread if left alone", colours="yrgc", moves=20))
    l.put("M", [(1, 7), (5, 7)])
    l.goal("monster", 2)
    l.new = "monsters"
    # 35: ropes: tied pieces cannot be chained.
    l = add(L(35, "ropes tie pieces down", colours="yrgc", moves=20))
    l.put("?r", [(1, 6), (3, 6), (5, 6)])
    l.goal("rope", 6)
    l.new = "ropes"
    # 36: keys on a cross.
    l = add(L(36, "keys in the arms of a cross", shape="cross", colours="yrgc", moves=22))
    l.put("1k", [(0, 3)]).put("1l", [(1, 5)]).put("4k", [(6, 3)]).put("4l", [(5, 5)]).put("3k", [(3, 8)]).put("3l", [(3, 6)])
    l.goal("key")
    # 37: blocks of three hits in a row.
    l = add(L(37, "a wall of blocks", colours="yrgc", moves=22))
    l.put("S3", [(2, 6), (4, 6)]).put("S1", cells_rows([6], [0, 1, 3, 5, 6]))
    l.goal("block")
    l.new = "blocks of strength 3"
    # 38: a harder one: monsters and ice.
    l = add(L(38, "monsters on the ice", colours="yrgc", moves=24))
    l.put("M", [(3, 5), (0, 8), (6, 8)])
    l.putice(1, cells_rows([4, 5, 6], range(2, 5)))
    l.goal("monster", 4).goal("ice")
    # 39: easy: a heart of colours.
    l = add(L(39, "a heart of yellow and red", shape="heart", colours="yrgc", moves=18))
    l.goal("yellow", 22).goal("red", 22)
    # 40: line pieces of one colour.
    l = add(L(40, "red line pieces", colours="yrgc", moves=22))
    l.goal("line-red", 2).goal("red", 20)
    l.new = "a goal of line pieces of one colour"
    # 41: placed line pieces to fire.
    l = add(L(41, "blasters waiting on the board", colours="yrgc", moves=18))
    l.put("?w", [(1, 4), (5, 4)]).put("?h", [(3, 2), (3, 6)])
    l.putice(1, cells_rows([0, 8]))
    l.goal("ice")
    l.new = "line pieces placed at the start"
    # 42: ropes and ice.
    l = add(L(42, "roped pieces over ice", colours="yrgc", moves=22))
    l.put("?r", cells_rows([7], [1, 3, 5]))
    l.putice(1, cells_rows([7], range(7)))
    l.goal("rope", 8).goal("ice")
    # 43: windows in the board.
    l = add(L(43, "a board with windows", shape="window", colours="yrgc", moves=22))
    l.goal("cyan", 25).goal("bomb", 1)
    # 44: thick ice under blocks.
    l = add(L(44, "blocks on thick ice", colours="yrgc", moves=24))
    l.putice(2, cells_rows([8], range(7)))
    l.put("S2", cells_rows([7], [1, 3, 5]))
    l.goal("ice").goal("block")
    # 45: a harder one: spiders in a bowl.
    l = add(L(45, "spiders at the bottom of a bowl", shape="bowl", colours="yrgc", moves=22))
    l.put("X3", [(3, 7)]).put("X5", [(2, 5), (4, 5)])
    l.goal("spider", 6).goal("net", 2)
    # 46: easy: stairs down to the right.
    l = add(L(46, "stairs", shape="stairs", colours="yrg", moves=18))
    l.goal("green", 25).goal("column", 1)
    # 47: keys behind nets of their own colour.
    l = add(L(47, "locks under a cap of ice", colours="yrgc", moves=22))
    l.put("2k", [(1, 8)]).put("2l", [(1, 6)]).put("4k", [(5, 8)]).put("4l", [(5, 6)])
    l.putice(1, [(1, 6), (5, 6), (1, 8), (5, 8), (3, 7)])
    l.goal("key").goal("ice")
    # 49: monsters on a cup.
    l = add(L(49, "monsters in a cup", shape="cup", colours="yrgc", moves=22))
    l.put("M", [(0, 0), (6, 0), (3, 6)])
    l.goal("monster", 4)
    # 51: bridges through pillars.
    l = add(L(51, "pillars with bridges", shape="pillars", colours="yrgc", moves=22))
    l.putice(1, cells_rows([7, 8]))
    l.goal("ice").goal("yellow", 20)
    # 52: bomb pieces of one colour.
    l = add(L(52, "green bombs", colours="yrgc", moves=22))
    l.goal("bomb-green", 2).goal("green", 20)
    l.new = "a goal of bombs of one colour"
    # 53: a harder one: five colours with blocks.
    l = add(L(53, "five colours and a wall", colours="yrgcm", moves=26))
    l.put("S2", cells_rows([5], [0, 2, 4, 6])).put("S1", cells_rows([5], [1, 3, 5]))
    l.goal("block").goal("magenta", 18)
    # 54: easy: nets in a ring.
    l = add(L(54, "nets round a ring", shape="ring", colours="yrgc", moves=18))
    l.put("?n", ring_cells(2, 1, 6, 5)[::2])
    l.goal("net")
    # 55: colour-free pieces placed.
    l = add(L(55, "colour-free pieces to start with", colours="yrgcm", moves=20))
    l.put("C", [(1, 4), (5, 4), (3, 7)])
    l.putice(2, cells_rows([8], range(7)))
    l.goal("ice")
    l.new = "colour-free pieces placed at the start"
    # 56: rails that make a box.
    l = add(L(56, "a walled well in the middle", colours="yrgc", moves=22))
    l.rail("L", [(2, 3), (2, 4), (2, 5)]).rail("R", [(4, 3), (4, 4), (4, 5)])
    l.putice(2, cells_rows([3, 4, 5], range(2, 5)))
    l.goal("ice")
    # 57: ropes and spiders.
    l = add(L(57, "ropes and spiders", colours="yrgc", moves=24))
    l.put("?r", [(0, 6), (6, 6), (3, 8)]).put("X4", [(3, 4)])
    l.goal("rope", 6).goal("spider", 3)
    # 58: keys on a gate.
    l = add(L(58, "keys either side of a gate", shape="gate", colours="yrgc", moves=22))
    l.put("1k", [(1, 8)]).put("1l", [(1, 5)]).put("3k", [(5, 8)]).put("3l", [(5, 5)])
    l.put("S1", [(2, 7), (4, 7)])
    l.goal("key").goal("block")
    # 59: monsters and thick ice.
    l = add(L(59, "monsters guard thick ice", colours="yrgc", moves=26))
    l.put("M", [(2, 3), (4, 3)])
    l.putice(2, cells_rows([7, 8], range(1, 6)))
    l.goal("monster", 3).goal("ice")
    # 60: a harder one: the twin board.
    l = add(L(60, "two halves joined at one row", shape="twin", colours="yrgc", moves=24))
    l.putice(1, cells_rows([0, 1, 7, 8]))
    l.goal("ice").goal("red", 20)
    # 61: easy: bombs on a diamond.
    l = add(L(61, "bombs in a diamond", shape="diamond", colours="yrg", moves=18))
    l.goal("bomb", 2).goal("yellow", 20)
    # 62: blocks of four.
    l = add(L(62, "heavy blocks in the corners", shape="corners", colours="yrgc", moves=24))
    l.put("S4", [(1, 7), (5, 7)]).put("S2", [(1, 1), (5, 1)])
    l.goal("block")
    l.new = "blocks of strength 4"
    # 63: a narrow board.
    l = add(L(63, "a narrow board", shape="narrow", colours="yrgc", moves=22))
    l.goal("cyan", 20).goal("green", 20)
    # 64: keys among ropes.
    l = add(L(64, "keys among roped pieces", colours="yrgc", moves=24))
    l.put("2k", [(1, 7)]).put("2l", [(1, 5)]).put("4k", [(5, 7)]).put("4l", [(5, 5)]).put("?r", [(1, 6), (5, 6), (3, 6)])
    l.goal("key").goal("rope", 5)
    l.new = "keys and ropes together"
    # 65: spiders on a cross.
    l = add(L(65, "spiders on a cross", shape="cross", colours="yrgc", moves=24))
    l.put("X3", [(3, 2), (1, 4), (5, 4)])
    l.goal("spider", 6)
    # 66: an easier ice level on an arch.
    l = add(L(66, "ice under an arch", shape="arch", colours="yrgc", moves=20))
    l.putice(1, cells_rows([5, 6, 7, 8], [0, 1, 5, 6]))
    l.goal("ice")
    # 67: bridges in a ladder.
    l = add(L(67, "a ladder of bridges", shape="ladder", colours="yrgc", moves=24))
    l.putice(2, cells_rows([8], range(7)))
    l.goal("ice").goal("line", 2)
    # 68: a harder one: monsters and nets.
    l = add(L(68, "monsters among the nets", colours="yrgc", moves=26))
    l.put("M", [(1, 5), (5, 5)]).put("?n", cells_rows([7], range(7)))
    l.goal("monster", 3).goal("net")
    # 69: easy: an arrow of colours.
    l = add(L(69, "an arrow", shape="arrow", colours="yrg", moves=18))
    l.goal("red", 25)
    # 70: a colour that is not in play: only the placed ones count.
    l = add(L(70, "collect the magenta left on the board", colours="yrgc", moves=22))
    l.put("5", cells_rows([1, 3, 5], [1, 3, 5]))
    l.goal("magenta", 9)
    l.new = "a colour goal for a colour that never falls in"
    # 71: line pieces of two colours.
    l = add(L(71, "cyan and yellow blasters", colours="yrgc", moves=24))
    l.goal("line-cyan", 2).goal("line-yellow", 2)
    # 72: rails as a maze.
    l = add(L(72, "a maze of rails", colours="yrgc", moves=24))
    l.rail("R", [(1, 2), (1, 3), (1, 4)]).rail("L", [(5, 4), (5, 5), (5, 6)]).rail("R", [(3, 6), (3, 7), (3, 8)]).rail("B", [(3, 2)])
    l.putice(1, cells_rows([6, 7, 8], [0, 1]) + cells_rows([3, 4], [4, 5, 6]))
    l.goal("ice")
    # 73: heavy blocks of five.
    l = add(L(73, "the heaviest block", colours="yrgc", moves=24))
    l.put("S5", [(3, 6)]).put("S2", [(1, 6), (5, 6)])
    l.goal("block").goal("yellow", 15)
    l.new = "a block of strength 5"
    # 74: spiders with short counters.
    l = add(L(74, "spiders in a hurry", colours="yrgc", moves=22))
    l.put("X2", [(1, 5), (5, 5)]).put("X4", [(3, 3)])
    l.goal("spider", 5)
    l.new = "spiders with short counters"
    # 75: a harder one: five colours, keys and thick ice.
    l = add(L(75, "keys on thick ice, five colours", colours="yrgcm", moves=26))
    l.put("3k", [(0, 8)]).put("3l", [(2, 8)]).put("5k", [(6, 8)]).put("5l", [(4, 8)])
    l.putice(2, cells_rows([8], range(7)))
    l.goal("key").goal("ice")
    # 76: easy: a bowl of nets.
    l = add(L(76, "nets in a bowl", shape="bowl", colours="yrgc", moves=18))
    l.put("?n", cells_rows([6], range(1, 6)) + [(3, 8)])
    l.goal("net")
    # 77: ropes across the middle row.
    l = add(L(77, "a band of ropes", colours="yrgc", moves=22))
    l.put("?r", cells_rows([4], range(7)))
    l.goal("rope", 10)
    # 78: monsters on a comb.
    l = add(L(78, "monsters in the teeth of a comb", shape="comb", colours="yrgc", moves=24))
    l.put("M", [(0, 0), (2, 0), (4, 0), (6, 0)])
    l.goal("monster", 5)
    # 79: placed bombs in a ring of ice.
    l = add(L(79, "bombs waiting in a ring of ice", colours="yrgc", moves=22))
    l.put("?b", [(2, 3), (4, 5)])
    l.putice(2, ring_cells(2, 1, 6, 5))
    l.goal("ice")
    l.new = "bombs placed at the start"
    # 80: colour-free pieces as a goal on a split board.
    l = add(L(80, "a split board, colour-free pieces on each side", shape="split", colours="yrgc", moves=26))
    l.put("C", [(1, 1), (5, 1), (3, 7)])
    l.goal("colourfree", 3).goal("cyan", 15)
    # 81: easy: green only goal on a vase.
    l = add(L(81, "a green vase", shape="vase", colours="yrg", moves=18))
    l.goal("green", 28)
    # 82: blocks behind rails.
    l = add(L(82, "blocks behind walls", colours="yrgc", moves=24))
    l.put("S2", cells_rows([6], [0, 2, 4, 6]))
    l.rail("T", cells_rows([6], [0, 2, 4, 6]))
    l.goal("block")
    # 83: a harder one: spiders and monsters.
    l = add(L(83, "spiders and monsters", colours="yrgc", moves=26))
    l.put("M", [(3, 8)]).put("X3", [(1, 4), (5, 4)])
    l.goal("monster", 2).goal("spider", 4)
    # 84: keys in the corners of an hourglass.
    l = add(L(84, "keys in an hourglass", shape="hourglass", colours="yrgc", moves=24))
    l.put("1k", [(0, 0)]).put("1l", [(1, 1)]).put("2k", [(6, 0)]).put("2l", [(5, 1)]).put("4k", [(3, 8)]).put("4l", [(3, 6)])
    l.goal("key")
    # 85: netted keys' neighbours: nets and keys together.
    l = add(L(85, "locks among the nets", colours="yrgc", moves=24))
    l.put("3k", [(2, 7)]).put("3l", [(4, 7)]).put("?n", [(3, 7), (3, 6), (2, 6), (4, 6)])
    l.goal("key").goal("net")
    # 86: thick ice on a heart.
    l = add(L(86, "a frozen heart", shape="heart", colours="yrgc", moves=22))
    l.putice(2, cells_rows([5, 6], range(1, 6)))
    l.putice(1, [(3, 7), (2, 7), (4, 7), (3, 8)])
    l.goal("ice")
    # 87: bomb pieces of two colours.
    l = add(L(87, "red and cyan bombs", colours="yrgc", moves=26))
    l.goal("bomb-red", 2).goal("bomb-cyan", 2)
    # 88: easy: a ring of cyan.
    l = add(L(88, "cyan round a ring", shape="ring", colours="yrgc", moves=20))
    l.goal("cyan", 28)
    # 89: ropes that keep coming, with monsters.
    l = add(L(89, "ropes and a monster", colours="yrgc", moves=26))
    l.put("M", [(3, 6)]).put("?r", [(1, 6), (5, 6)])
    l.goal("rope", 8).goal("monster", 2)
    # 90: a harder one: the twin board of blocks.
    l = add(L(90, "blocks on both halves", shape="twin", colours="yrgc", moves=26))
    l.put("S3", [(1, 7), (5, 7)]).put("S2", [(1, 2), (5, 2)])
    l.goal("block").goal("green", 20)
    # 91: easy: stairs with ice.
    l = add(L(91, "ice down the stairs", shape="stairs", colours="yrg", moves=20))
    l.putice(1, [(0, 0), (0, 1), (1, 1), (0, 2), (1, 2), (2, 2), (3, 3), (4, 4), (5, 5)])
    l.goal("ice")
    # 92: a colour not in play and keys.
    l = add(L(92, "magenta locks without magenta falling", colours="yrgc", moves=24))
    l.put("5k", [(1, 6), (5, 6)]).put("5l", [(3, 6)]).put("5", [(2, 6), (4, 6), (3, 5), (3, 7)])
    l.goal("key").goal("magenta", 4)
    l.new = "keys of a colour that never falls in"
    # 93: spiders in a narrow board.
    l = add(L(93, "spiders in a narrow shaft", shape="narrow", colours="yrgc", moves=24))
    l.put("X4", [(3, 2), (2, 6)])
    l.goal("spider", 5).goal("net", 3)
    # 94: placed colour-free pieces next to blocks.
    l = add(L(94, "colour-free pieces beside heavy blocks", colours="yrgcm", moves=24))
    l.put("C", [(2, 5), (4, 5)]).put("S3", [(3, 5), (1, 5), (5, 5)])
    l.goal("block")
    # 95: glowing pieces and thick ice.
    l = add(L(95, "the glow over thick ice", colours="yrgc", moves=24))
    l.put("?g", checker([6, 7, 8], 0)).putice(2, checker([6, 7, 8], 0))
    l.goal("ice")
    l.new = "glowing pieces"
    # 96: a hard rails level.
    l = add(L(96, "chambers of rails", colours="yrgc", moves=26))
    l.rail("R", [(2, y) for y in range(9)]).rail("L", [(4, y) for y in range(9)])
    l.putice(2, cells_rows([7, 8], [3]) + cells_rows([8], [0, 6]))
    l.goal("ice").goal("red", 18)
    l.new = "three chambers walled off by rails"
    # 97: easy: bombs in a cup.
    l = add(L(97, "bombs in a cup", shape="cup", colours="yrg", moves=20))
    l.goal("bomb", 2).goal("red", 22)
    # 98: monsters in a diamond.
    l = add(L(98, "monsters in a diamond", shape="diamond", colours="yrgc", moves=24))
    l.put("M", [(3, 1), (3, 7)])
    l.putice(1, cells_rows([4], range(7)))
    l.goal("monster", 3).goal("ice")
    # 99: ropes on a ladder.
    l = add(L(99, "ropes on a ladder", shape="ladder", colours="yrgc", moves=24))
    l.put("?r", cells_rows([3], [1, 3, 5]) + cells_rows([6], [0, 2, 4, 6]))
    l.goal("rope", 9)
    # 100: a harder one: everything met so far in small doses.
    l = add(L(100, "a hundred: a bit of everything", colours="yrgc", moves=28))
    l.put("M", [(3, 3)]).put("S2", [(0, 6), (6, 6)]).put("?n", [(2, 7), (4, 7)]).put("1k", [(1, 8)]).put("1l", [(5, 8)])
    l.putice(1, cells_rows([8], [2, 3, 4]))
    l.goal("monster", 2).goal("block").goal("ice")
    l.new = "monsters, blocks, nets and keys on one board"
    # 101: easy: an arrow of yellow.
    l = add(L(101, "a yellow arrow", shape="arrow", colours="yrg", moves=18))
    l.goal("yellow", 26)
    # 102: line pieces on a split board.
    l = add(L(102, "lines across a split", shape="split", colours="yrgc", moves=24))
    l.putice(2, cells_rows([3, 5], range(7)))
    l.goal("ice").goal("line", 2)
    # 103: spider nets over ice.
    l = add(L(103, "spiders over ice", colours="yrgc", moves=24))
    l.put("X3", [(2, 3), (4, 3)]).putice(1, cells_rows([2, 3, 4], range(1, 6)))
    l.goal("ice").goal("spider", 3)
    l.new = "spiders whose nets land on ice"
    # 104: blocks in a bowl.
    l = add(L(104, "blocks in a bowl", shape="bowl", colours="yrgc", moves=26))
    l.put("S3", [(2, 7), (4, 7)]).put("S2", [(3, 8), (1, 6), (5, 6)])
    l.goal("block")
    # 105: a long rails corridor.
    l = add(L(105, "a winding corridor", colours="yrgc", moves=26))
    l.rail("R", [(0, y) for y in range(1, 8)]).rail("R", [(2, y) for y in range(2, 9)]).rail("L", [(5, y) for y in range(1, 8)])
    l.putice(2, cells_rows([8], range(7)))
    l.goal("ice")
    l.new = "long corridors of rails"
    # 106: easy: a ring with nets.
    l = add(L(106, "nets on a ring, gently", shape="ring", colours="yrg", moves=20))
    l.put("?n", ring_cells(2, 1, 6, 5)[1::2])
    l.goal("net")
    # 107: keys in the teeth of a comb.
    l = add(L(107, "keys in a comb", shape="comb", colours="yrgc", moves=26))
    l.put("2k", [(0, 3)]).put("2l", [(2, 3)]).put("3k", [(6, 3)]).put("3l", [(4, 3)])
    l.goal("key")
    # 108: monsters with five colours.
    l = add(L(108, "monsters, five colours", colours="yrgcm", moves=26))
    l.put("M", [(1, 4), (5, 4), (3, 8)])
    l.goal("monster", 4)
    # 109: a harder one: colour-free goal with blocks.
    l = add(L(109, "colour-free pieces past blocks", colours="yrgc", moves=26))
    l.put("S2", cells_rows([4], [1, 3, 5])).put("C", [(0, 4), (6, 4)])
    l.goal("colourfree", 2).goal("block")
    # 110: easy: stairs of colour.
    l = add(L(110, "stairs of cyan", shape="stairs", colours="yrgc", moves=20))
    l.goal("cyan", 22)
    # 111: ropes on a heart.
    l = add(L(111, "a tied heart", shape="heart", colours="yrgc", moves=24))
    l.put("?r", cells_rows([3], range(1, 6)))
    l.goal("rope", 10).goal("red", 15)
    # 112: gate with ice.
    l = add(L(112, "thick ice by the gate", shape="gate", colours="yrgc", moves=26))
    l.putice(2, [(2, y) for y in range(2, 7)] + [(4, y) for y in range(2, 7)])
    l.goal("ice")
    # 113: bombs of one colour on five colours.
    l = add(L(113, "magenta bombs", colours="yrgcm", moves=28))
    l.goal("bomb-magenta", 2).goal("magenta", 15)
    l.new = "bombs of the fifth colour"
    # 114: spiders that run out fast, on a cup.
    l = add(L(114, "hurried spiders in a cup", shape="cup", colours="yrgc", moves=26))
    l.put("X2", [(0, 1), (6, 1)]).put("X3", [(3, 5)])
    l.goal("spider", 6).goal("net", 3)
    # 115: a harder one: keys, nets and monsters.
    l = add(L(115, "a locked room with monsters", colours="yrgc", moves=28))
    l.put("4k", [(0, 8)]).put("4l", [(2, 8)]).put("M", [(3, 5)]).put("?n", [(4, 8), (5, 8)])
    l.goal("key").goal("monster", 2).goal("net")
    # 116: easy: green and red on a vase.
    l = add(L(116, "red and green in a vase", shape="vase", colours="yrg", moves=20))
    l.goal("red", 20).goal("green", 20)
    # 117: pillars with blocks.
    l = add(L(117, "blocks between pillars", shape="pillars", colours="yrgc", moves=26))
    l.put("S2", [(1, 6), (3, 6), (5, 6)])
    l.putice(1, cells_rows([8], range(7)))
    l.goal("block").goal("ice")
    # 118: line goal with five colours.
    l = add(L(118, "lines with five colours", colours="yrgcm", moves=26))
    l.goal("line", 3)
    l.new = "line pieces with five colours"
    # 119: monsters on the twin board.
    l = add(L(119, "monsters on both halves", shape="twin", colours="yrgc", moves=26))
    l.put("M", [(1, 1), (5, 7)])
    l.goal("monster", 3).goal("yellow", 15)
    # 120: a harder one: all obstacles on a diamond.
    l = add(L(120, "a crowded diamond", shape="diamond", colours="yrgc", moves=28))
    l.put("S2", [(3, 4)]).put("X4", [(1, 4)]).put("?r", [(5, 4)]).putice(2, [(3, 2), (3, 6)])
    l.goal("block").goal("spider", 2).goal("ice")
    # 121: easy: ice in a bowl.
    l = add(L(121, "ice at the bottom of a bowl", shape="bowl", colours="yrgc", moves=22))
    l.putice(1, cells_rows([6, 7, 8], range(7)))
    l.goal("ice")
    # 122: roped keys behind rails.
    l = add(L(122, "tied keys behind walls", colours="yrgc", moves=28))
    l.put("3k", [(1, 7)]).put("3l", [(1, 5)]).put("2k", [(5, 7)]).put("2l", [(5, 5)]).put("?r", [(1, 6), (5, 6)])
    l.rail("R", [(2, 5), (2, 6), (2, 7)]).rail("L", [(4, 5), (4, 6), (4, 7)])
    l.goal("key").goal("rope", 6)
    # 123: heavy blocks everywhere on a cross.
    l = add(L(123, "a cross of heavy blocks", shape="cross", colours="yrgc", moves=28))
    l.put("S4", [(3, 4)]).put("S3", [(2, 4), (4, 4)]).put("S1", [(3, 3), (3, 5)])
    l.goal("block")
    # 124: colour-free pieces placed among nets.
    l = add(L(124, "rainbows among nets", colours="yrgcm", moves=26))
    l.put("C", [(3, 4)]).put("?n", checker([6, 7, 8], 1))
    l.goal("net")
    l.new = "a colour-free piece placed among nets"
    # 125: a harder one: five colours, thick ice and spiders.
    l = add(L(125, "five colours, thick ice, spiders", colours="yrgcm", moves=28))
    l.put("X3", [(3, 3)]).putice(2, cells_rows([7, 8], range(7)))
    l.goal("ice").goal("spider", 3)
    # 126: easy: an arrow with bombs.
    l = add(L(126, "bombs down the arrow", shape="arrow", colours="yrg", moves=20))
    l.goal("bomb", 2)
    # 127: monsters and ropes in a cup.
    l = add(L(127, "monsters and ropes in a cup", shape="cup", colours="yrgc", moves=28))
    l.put("M", [(0, 0), (6, 0)]).put("?r", cells_rows([5], [1, 3, 5]))
    l.goal("monster", 3).goal("rope", 6)
    # 128: keys in five colours.
    l = add(L(128, "three pairs of keys, five colours", colours="yrgcm", moves=28))
    l.put("1k", [(0, 7)]).put("1l", [(0, 5)]).put("3k", [(3, 7)]).put("3l", [(3, 5)]).put("5k", [(6, 7)]).put("5l", [(6, 5)])
    l.goal("key")
    l.new = "three pairs of keys with five colours"
    # 129: blocks and ice on a ladder.
    l = add(L(129, "a ladder of blocks and ice", shape="ladder", colours="yrgc", moves=28))
    l.put("S2", cells_rows([3], [1, 3, 5])).putice(2, cells_rows([6], range(1, 6)))
    l.goal("block").goal("ice")
    # 130: a harder one: spiders, nets and a monster.
    l = add(L(130, "the spider's den", colours="yrgc", moves=28))
    l.put("X3", [(1, 3), (5, 3)]).put("M", [(3, 7)]).put("?n", [(3, 4), (2, 4), (4, 4)])
    l.goal("spider", 4).goal("net").goal("monster", 2)
    # 131: easier: line pieces of one colour on a ring.
    l = add(L(131, "green lines round a ring", shape="ring", colours="yrgc", moves=26))
    l.goal("line-green", 2).goal("green", 15)
    # 132: thick ice behind rails on a heart.
    l = add(L(132, "a walled frozen heart", shape="heart", colours="yrgc", moves=28))
    l.putice(2, cells_rows([4, 5, 6], range(1, 6)))
    l.rail("R", [(1, 4), (1, 5), (1, 6)]).rail("L", [(5, 4), (5, 5), (5, 6)])
    l.goal("ice")
    # 133: everything of the keys and locks.
    l = add(L(133, "locks on thick ice behind nets", colours="yrgcm", moves=30))
    l.put("2k", [(1, 8)]).put("2l", [(3, 8)]).put("4k", [(5, 8)]).put("4l", [(6, 6)]).put("?n", [(2, 8), (4, 8)])
    l.putice(2, cells_rows([8], range(7)))
    l.goal("key").goal("ice").goal("net")
    l.new = "keys on thick ice between nets"
    # 134: a hard mix on a split board.
    l = add(L(134, "the last but one: split board, monsters and blocks", shape="split", colours="yrgc", moves=30))
    l.put("M", [(3, 2)]).put("S3", [(1, 6), (5, 6)]).putice(1, cells_rows([8], range(7)))
    l.goal("monster", 3).goal("block").goal("ice")
    # 135: the finale.
    l = add(L(135, "the finale: every goal at once", colours="yrgcm", moves=32))
    l.put("M", [(3, 4)]).put("S2", [(0, 5), (6, 5)]).put("X4", [(1, 2)]).put("?r", [(5, 2)])
    l.put("3k", [(2, 8)]).put("3l", [(4, 8)]).putice(2, cells_rows([8], [0, 1, 5, 6]))
    l.goal("monster", 2).goal("block").goal("spider", 2).goal("key").goal("ice")
    l.new = "five goals at once"
    return lv


def main(argv):
    folder, only, from_table = "levels", None, False
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--levels":
            only = set()
            for part in args.pop(0).split(","):
                lo, _, hi = part.partition("-")
                only.update(range(int(lo), int(hi or lo) + 1))
        elif a == "--moves-from-table":
            from_table = True
        else:
            folder = a
    levels = design()
    for n in range(1, 136):
        if n in LESSONS:
            continue
        if n not in levels:
            raise SystemExit("design_levels: level %d has no design" % n)
    for n, l in sorted(levels.items()):
        if only and n not in only:
            continue
        path = os.path.join(folder, "%03d.txt" % n)
        moves = l.moves
        if not from_table and os.path.exists(path):
            m = re.search(r"^moves (\d+)", open(path).read(), re.M)
            if m and "provisional" not in open(path).read():
                moves = int(m.group(1))
        with open(path, "w") as f:
            f.write(l.text(moves))


if __name__ == "__main__":
    main(sys.argv[1:])
