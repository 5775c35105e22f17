#!/usr/bin/env python3
# Writes the provisional level set levels/001.txt ... levels/135.txt (stand-ins until the designed
# levels arrive). Deterministic: the same script always writes the same files.
#
# The set exercises the rules: every piece kind and flag, ice of both thicknesses, every block
# strength and spider counter, bridges and holes, all fifteen rail combinations, every goal tag,
# spawning spiders and ropes, a colour goal without its colour in play, a number without its flag
# and levels without a move limit. The lesson levels get boards on which each lesson step can be
# drawn: a small fall simulation fixes the colours the steps need.
#
# usage: tools/levelc/provisional_levels.py [output folder, default: levels]

import os
import random
import sys

COLOURS = ["yellow", "green", "red", "cyan", "magenta"]
RAIL_COMBOS = ["B", "L", "R", "T", "BL", "BR", "BT", "LR", "LT", "RT", "BLR", "BLT", "BRT", "LRT", "BLRT"]

# Lesson steps (0-based level index -> list of steps, each a list of (column, row)), as the
# guided lessons draw them.
LESSONS = {
    0: [[(2, 3), (3, 4), (4, 3)], [(1, 3), (2, 4), (3, 3), (4, 4), (5, 3)]],
    2: [[(0, 5), (1, 5), (2, 5), (3, 5), (4, 5)], [(4, 3), (3, 4), (4, 5)],
        [(5, 4), (5, 3), (5, 2), (5, 1), (5, 0)], [(4, 1), (4, 0), (5, 0)]],
    4: [[(1, 4), (2, 4), (2, 5), (3, 6), (4, 5)], [(4, 5), (5, 4), (4, 3)]],
    6: [[(2, 2), (2, 3), (2, 4), (2, 5), (2, 6), (3, 6), (4, 6), (4, 5), (4, 4), (4, 3), (4, 2), (3, 2)]],
    8: [[(4, 5), (5, 5), (5, 4), (5, 3), (5, 2)]],
    12: [[(2, 5), (3, 5), (4, 5)]],
    14: [[(3, 5), (3, 4), (3, 3)]],
    17: [[(2, 0), (3, 0), (4, 0)], [(4, 8), (4, 7), (4, 6)]],
    30: [[(1, 3), (2, 3), (3, 3), (4, 3), (5, 3)]],
}
BOOSTER_LESSONS = {11: 0, 22: 3, 33: 1, 47: 4, 49: 2}


class Level:
    def __init__(self, index):
        self.index = index
        self.rng = random.Random(1000 + index)
        self.tiles = [["o"] * 7 for _ in range(9)]   # [y][x], y = 0 at the bottom
        self.ice = [["."] * 7 for _ in range(9)]
        self.pieces = [["?"] * 7 for _ in range(9)]
        self.rails = [["."] * 7 for _ in range(9)]
        self.moves = 25
        self.colours = [1, 2, 3, 4]
        self.lines = []   # goal / number / flag statements, in order
        self.notes = []   # what this level is for

    # -- board helpers --
    def playable(self):
        return [(x, y) for y in range(9) for x in range(7) if self.tiles[y][x] == "o"]

    def free_cells(self, rows=range(9)):
        return [(x, y) for (x, y) in self.playable() if y in rows and self.pieces[y][x] == "?"]

    def put(self, symbol, count, rows=range(9)):
        cells = self.free_cells(rows)
        self.rng.shuffle(cells)
        placed = cells[:count]
        for (x, y) in placed:
            self.pieces[y][x] = symbol() if callable(symbol) else symbol
        return placed

    def put_ice(self, thickness, count, rows=range(9)):
        cells = [(x, y) for (x, y) in self.playable() if y in rows and self.ice[y][x] == "."]
        self.rng.shuffle(cells)
        for (x, y) in cells[:count]:
            self.ice[y][x] = "I%d" % (thickness() if callable(thickness) else thickness)
        return cells[:count]

    def colour(self):
        return self.rng.choice(self.colours)

    def shape(self, rows):
        # rows: 9 strings of 7 tile symbols, top row first
        for i, row in enumerate(rows):
            y = 8 - i
            for x, c in enumerate(row):
                self.tiles[y][x] = c
                if c != "o":
                    self.pieces[y][x] = "."

    def goal(self, tag, n):
        self.lines.append("goal %s %d" % (tag, n))

    # -- text --
    def grid_text(self, name, grid):
        width = max(len(s) for row in grid for s in row)
        out = [name]
        for y in range(8, -1, -1):
            out.append("  " + " ".join(s.ljust(width) for s in grid[y]).rstrip())
        return "\n".join(out) + "\n"

    def text(self):
        head = ["# Level %d (provisional: a stand-in that exercises the rules, to be replaced by the" % (self.index + 1),
                "# designed level; written by tools/levelc/provisional_levels.py)"]
        for n in self.notes:
            head.append("# " + n)
        body = ["moves %d" % self.moves, "colours " + " ".join(COLOURS[c - 1] for c in self.colours)]
        body += self.lines
        grids = [self.grid_text("tiles", self.tiles)]
        if any(s != "." for row in self.ice for s in row):
            grids.append(self.grid_text("ice", self.ice))
        grids.append(self.grid_text("pieces", self.pieces))
        if any(s != "." for row in self.rails for s in row):
            grids.append(self.grid_text("rails", self.rails))
        return "\n".join(head) + "\n" + "\n".join(body) + "\n\n" + "\n".join(grids)


# ---- lesson boards: a fall simulation that fixes the colours each step needs ----

def simulate_lesson(level, steps):
    """Assigns colours to the pieces the lesson steps use. Pieces fall straight down in their
    column; refilled pieces are unknown and must not be needed by a later step. Blocks (S2+) do
    not fall; a column part below a block is then fed from the side, so the neighbouring columns
    become unknown. Raises when a step would need an unknown piece."""
    idx = level.index
    grid = {}   # (x, y) -> piece dict, or None for an empty cell
    for y in range(9):
        for x in range(7):
            sym = level.pieces[y][x]
            if level.tiles[y][x] != "o":
                grid[(x, y)] = "off"
            elif sym == "?":
                grid[(x, y)] = {"origin": (x, y), "colour": None, "props": "", "move": True}
            elif sym.startswith("S"):
                grid[(x, y)] = {"origin": None, "block": int(sym[1:]), "move": False}
            else:
                raise ValueError("lesson boards hold only random pieces and blocks")
    fixed = {}   # origin -> colour
    palette = [c for c in level.colours]
    next_colour = 0

    for number, step in enumerate(steps):
        pieces = [grid[c] for c in step]
        for c, p in zip(step, pieces):
            if not isinstance(p, dict) or "block" in p:
                raise ValueError("level %d step %d: cell %s holds no piece" % (idx, number, c))
            if p.get("unknown"):
                raise ValueError("level %d step %d: cell %s holds a refilled piece" % (idx, number, c))
        known = set()
        for p in pieces:
            if p.get("free"):
                continue
            col = p["colour"] if p["origin"] is None else fixed.get(p["origin"])
            if col is not None:
                known.add(col)
        if len(known) > 1:
            raise ValueError("level %d step %d needs two colours %s" % (idx, number, known))
        if known:
            colour = known.pop()
        else:
            colour = palette[next_colour % len(palette)]
            next_colour += 1
        for p in pieces:
            if p["origin"] is not None and not p.get("free"):
                fixed[p["origin"]] = colour

        # clear set: the chain, the props carried to its head, the blocks next to it
        props = "".join(p.get("props", "") for p in pieces)
        head = step[-1]
        clear = set(step)
        if "w" in props:
            clear |= {(x, head[1]) for x in range(7)}
        if "h" in props:
            clear |= {(head[0], y) for y in range(9)}
        if "b" in props and "w" not in props and "h" not in props:
            clear |= {(head[0] + dx, head[1] + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        for (x, y) in step:
            for n in ((x, y - 1), (x - 1, y), (x + 1, y), (x, y + 1)):
                p = grid.get(n)
                if isinstance(p, dict) and "block" in p:
                    p["block"] -= 1
                    if p["block"] == 0:
                        grid[n] = None
        for c in clear:
            if isinstance(grid.get(c), dict) and "block" not in grid[c]:
                grid[c] = None

        # the special piece the chain creates, at its last cell
        n = len(step)
        made = None
        if idx >= 6 and n >= 10:
            made = {"origin": None, "colour": None, "free": True, "props": "", "move": True}
        elif idx >= 2 and n >= 5:
            (ax, ay), (bx, by) = step[-2], step[-1]
            prop = "h" if ax == bx else "w" if ay == by else ("b" if idx >= 4 else "")
            if prop:
                made = {"origin": None, "colour": colour, "props": prop, "move": True}
        if made:
            grid[head] = made

        # the fall
        unknown_columns = set()
        for x in range(7):
            column = [grid[(x, y)] for y in range(9)]
            segment_start = 0
            for y in range(10):
                stop = y == 9 or (isinstance(column[y], dict) and not column[y]["move"])
                if not stop:
                    continue
                part = column[segment_start:y]
                movers = [p for p in part if isinstance(p, dict)]
                empties = len(part) - len(movers)
                if empties:
                    top_open = y == 9
                    filler = [{"origin": None, "unknown": True, "move": True, "props": ""} for _ in range(empties)]
                    new = movers + filler
                    for k, p in enumerate(new):
                        grid[(x, segment_start + k)] = p
                    if not top_open:
                        unknown_columns |= {x - 1, x + 1}
                segment_start = y + 1
        for x in unknown_columns:
            for y in range(9):
                p = grid.get((x, y))
                if isinstance(p, dict) and "block" not in p:
                    p["unknown"] = True

    for (x, y), colour in fixed.items():
        level.pieces[y][x] = str(colour)


# ---- the level set ----

SHAPES = {
    "full": ["ooooooo"] * 9,
    "corners": [".ooooo.", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", ".ooooo."],
    "bridge": ["ooooooo", "ooooooo", "ooooooo", "ooooooo", "o=====o", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "pillars": ["ooooooo", "ooooooo", "ooooooo", "oo=o=oo", "oo=o=oo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
    "narrow": [".ooooo.", ".ooooo.", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", ".ooooo.", ".ooooo."],
    "cross": ["..ooo..", "..ooo..", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "..ooo..", "..ooo.."],
    "hourglass": ["ooooooo", "ooooooo", ".ooooo.", "..ooo..", "..ooo..", "..ooo..", ".ooooo.", "ooooooo", "ooooooo"],
    "gap": ["ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooo=ooo", "ooo=ooo", "ooooooo", "ooooooo", "ooooooo"],
    "short": [".......", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo", "ooooooo"],
}
SHAPE_CYCLE = ["full", "corners", "narrow", "bridge", "cross", "pillars", "hourglass", "gap", "short"]

THEMES = ["ice", "block", "nets", "keys", "spider", "rope", "monster", "rails", "props", "bombs",
          "colourfree", "ice2", "mixed", "glow", "unlimited"]


def add_rails(level, combos):
    cells = [(x, y) for (x, y) in level.playable() if 1 <= y <= 6 and level.rails[y][x] == "."]
    level.rng.shuffle(cells)
    for (x, y), combo in zip(cells, combos):
        level.rails[y][x] = combo


def theme(level, name, tier):
    rng = level.rng
    i = level.index
    if name == "ice":
        cells = level.put_ice(1, 8 + 2 * tier)
        level.goal("ice", len(cells))
        level.goal(COLOURS[level.colour() - 1], 20 + 2 * tier)
    elif name == "ice2":
        a = level.put_ice(2, 6 + tier)
        b = level.put_ice(1, 6)
        level.goal("ice", 2 * len(a) + len(b))
    elif name == "block":
        strengths = [1 + (k + tier) % 5 for k in range(6 + tier)]
        cells = level.put(lambda: "S%d" % strengths.pop(), len(strengths), rows=range(0, 6))
        total = sum(int(level.pieces[y][x][1:]) for (x, y) in cells)
        level.goal("block", total)
        level.goal(COLOURS[level.colour() - 1], 20)
    elif name == "nets":
        cells = level.put(lambda: "%dn" % level.colour(), 8 + tier)
        level.goal("net", len(cells))
    elif name == "keys":
        keys = level.put(lambda: "%dk" % level.colour(), 3 + tier % 3, rows=range(2, 9))
        locks = level.put(lambda: "%dl" % level.colour(), 3 + tier % 3, rows=range(0, 7))
        level.goal("key", min(len(keys), len(locks)))
        if tier % 2:
            level.put(lambda: "%dkr" % level.colour(), 1)   # a roped key
            level.put(lambda: "%dlw" % level.colour(), 1)   # a lock carrying a row prop
    elif name == "spider":
        counters = [1 + (k + 3 * tier) % 9 for k in range(3 + tier % 3)]
        cells = level.put(lambda: "X%d" % counters.pop(), len(counters))
        level.goal("spider", len(cells) + 2)
    elif name == "rope":
        cells = level.put(lambda: "%dr" % level.colour(), 3 + tier % 3)
        level.goal("rope", len(cells) + 4 + tier % 3)
    elif name == "monster":
        cells = level.put("M", 2 + tier % 3)
        level.goal("monster", len(cells))
        level.goal(COLOURS[level.colour() - 1], 18)
    elif name == "rails":
        start = (tier * 5) % len(RAIL_COMBOS)
        add_rails(level, [RAIL_COMBOS[(start + k) % len(RAIL_COMBOS)] for k in range(5)])
        level.goal(COLOURS[level.colour() - 1], 25)
    elif name == "props":
        c = 1 + tier % 5
        level.colours = sorted(set(level.colours) | {c})
        level.goal("line-" + COLOURS[c - 1], 2)
        level.goal("row" if tier % 2 else "column", 2)
        level.goal("line", 3)
        level.put(lambda: "%dw" % level.colour(), 1)
        level.put(lambda: "%dh" % level.colour(), 1)
    elif name == "bombs":
        c = 1 + (tier + 1) % 5
        level.colours = sorted(set(level.colours) | {c})
        level.goal("bomb-" + COLOURS[c - 1], 2)
        level.goal("bomb", 3)
        level.put(lambda: "%db" % level.colour(), 2)
    elif name == "colourfree":
        level.goal("colourfree", 1 + tier % 2)
        level.put("C", 1)
        level.put(["Cw", "Ch", "Cb", "Cwh"][tier % 4], 1)
    elif name == "mixed":
        level.put_ice(lambda: rng.choice([1, 2]), 6)
        level.put("M", 1)
        level.put(lambda: "S%d" % rng.randint(1, 3), 3)
        level.put(lambda: "%dn" % level.colour(), 3)
        level.goal("monster", 1)
        level.goal("net", 3)
        total = sum(int(s[1]) for row in level.ice for s in row if s != ".")
        level.goal("ice", total)
    elif name == "glow":
        level.put(lambda: "%dg" % level.colour(), 6)
        level.put(lambda: "%d" % level.colour(), 4)   # placed plain pieces of a fixed colour
        level.put(lambda: "%dwh" % level.colour(), 1)
        level.put(lambda: "%dhb" % level.colour(), 1)
        for c in level.colours[:2]:
            level.goal(COLOURS[c - 1], 30)
    elif name == "unlimited":
        level.moves = 200   # no move limit: the thresholds follow the colour goals
        for c in level.colours[:3]:
            level.goal(COLOURS[c - 1], 40 + 5 * tier)
    level.notes.append("theme: " + name)


def make(index):
    lv = Level(index)
    i = index
    lv.colours = [1, 2, 3] if i < 10 else [1, 2, 3, 4] if i < 60 or i % 3 else [1, 2, 3, 4, 5]
    lv.moves = 18 + (i * 7) % 17

    if i in LESSONS:
        lv.notes.append("guided lesson: the colours under its steps are fixed")
        if i == 17:
            lv.pieces[1][4] = "S3"   # holds column 4 so the second step stays where it is
        simulate_lesson(lv, LESSONS[i])
        if i == 0:
            lv.goal("yellow", 10)
            lv.goal("green", 10)
        elif i in (2, 4):
            lv.goal("red", 15)
            lv.goal("line" if i == 2 else "bomb", 1)
        elif i == 6:
            lv.goal("colourfree", 1)
            lv.goal("yellow", 20)
        elif i == 8:
            lv.put_ice(1, 6, rows=range(0, 2))
            lv.goal("ice", 6)
        elif i == 12:
            keys = lv.put(lambda: "%dk" % lv.colour(), 2, rows=range(6, 9))
            lv.put(lambda: "%dl" % lv.colour(), 2, rows=range(0, 2))
            lv.goal("key", len(keys))
        elif i == 14:
            ropes = lv.put(lambda: "%dr" % lv.colour(), 3, rows=range(0, 2))
            lv.goal("rope", len(ropes) + 3)
        elif i == 17:
            lv.goal("block", 3)
            lv.goal("green", 20)
        elif i == 30:
            lv.put_ice(2, 5, rows=range(0, 2))
            lv.goal("ice", 10)
        return lv

    lv.shape(SHAPES[SHAPE_CYCLE[i % len(SHAPE_CYCLE)]])
    if i == 1:
        lv.goal("red", 15)
        lv.goal("green", 15)
    elif i == 3:
        lv.goal("column", 1)
        lv.goal("yellow", 20)
    elif i == 5:
        lv.notes.append("guided lesson: the moves counter")
        lv.goal("green", 20)
    elif i == 7:
        lv.put_ice(1, 10)
        lv.goal("ice", 10)
    elif i == 9:
        lv.put(lambda: "S%d" % lv.rng.randint(1, 2), 6, rows=range(0, 5))
        total = sum(int(s[1]) for row in lv.pieces for s in row if s.startswith("S"))
        lv.goal("block", total)
    elif i in BOOSTER_LESSONS:
        lv.notes.append("guided lesson: booster %d" % BOOSTER_LESSONS[i])
        if i == 33:
            cells = lv.put("M", 3)
            lv.goal("monster", len(cells))
        elif i == 11:
            lv.put_ice(1, 6)
            lv.goal("ice", 6)
        else:
            theme(lv, THEMES[i % len(THEMES)], i // len(THEMES))
    elif i == 10:
        cells = lv.put(lambda: "%dn" % lv.colour(), 6)
        lv.goal("net", len(cells))
    elif i == 13:
        cells = lv.put(lambda: "X%d" % (2 + len(lv.lines)), 2)
        lv.goal("spider", 4)
    elif i == 15:
        cells = lv.put("M", 2)
        lv.goal("monster", 2)
    elif i == 16:
        add_rails(lv, ["LR", "B", "T", "L", "R"])
        lv.goal("red", 25)
    elif i == 99:
        lv.shape(SHAPES["full"])
        add_rails(lv, RAIL_COMBOS)   # every rail combination at once
        lv.goal("cyan", 30)
        lv.notes.append("every rail combination")
    elif i == 57:
        # a colour goal whose colour is not in play: only the placed pieces can meet it
        lv.colours = [1, 2, 3, 4]
        cells = lv.put("5", 8)
        lv.goal("magenta", len(cells))
        lv.lines.append("number row 3")   # a number without its flag: no goal
        lv.notes.append("a colour goal without its colour in play; a number without its flag")
    elif i == 77:
        # spiders spawn without a spider goal; ropes spawn with a rope goal
        lv.put(lambda: "X%d" % lv.rng.randint(6, 9), 2)
        lv.lines.append("flag spider")
        ropes = lv.put(lambda: "%dr" % lv.colour(), 2)
        lv.goal("rope", len(ropes) + 5)
        lv.goal("yellow", 30)
        lv.notes.append("spiders spawn without a spider goal")
    else:
        tier = i // len(THEMES)
        theme(lv, THEMES[i % len(THEMES)], tier)
        if i >= 40 and i % 4 == 0:
            # a second, lighter theme for variety
            theme(lv, THEMES[(i * 7 + 3) % len(THEMES)] if THEMES[(i * 7 + 3) % len(THEMES)] != "unlimited" else "ice", tier)

    lv.lines = dedupe(lv.lines)
    if not any(l.startswith("goal ") for l in lv.lines):
        lv.goal(COLOURS[lv.colours[0] - 1], 20)
    return lv


def dedupe(lines):
    seen = set()
    out = []
    for l in lines:
        key = " ".join(l.split()[:2])
        if key in seen:
            continue
        seen.add(key)
        out.append(l)
    return out


def check_coverage(levels):
    text = "\n".join(lv.text() for lv in levels)
    symbols = set()
    for lv in levels:
        for grid in (lv.tiles, lv.ice, lv.pieces, lv.rails):
            for row in grid:
                symbols.update(row)
    need = {"o", "=", ".", "I1", "I2", "?", "C", "M"} | {str(c) for c in range(1, 6)}
    need |= {"S%d" % s for s in range(1, 6)} | {"X%d" % s for s in range(1, 10)} | set(RAIL_COMBOS)
    missing = need - symbols
    flags = "klwhbgnr"
    for f in flags:
        if not any(f in s[1:] for s in symbols if s[:1] in "12345?"):
            missing.add("flag " + f)
    for t in ["yellow", "green", "red", "cyan", "magenta", "row", "column", "bomb", "colourfree", "ice", "spider",
              "monster", "block", "key", "net", "rope", "line"] + ["line-" + c for c in COLOURS] + ["bomb-" + c for c in COLOURS]:
        if "goal %s " % t not in text:
            missing.add("goal " + t)
    if missing:
        raise SystemExit("provisional levels miss: " + ", ".join(sorted(missing)))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "levels"
    os.makedirs(out, exist_ok=True)
    levels = [make(i) for i in range(135)]
    check_coverage(levels)
    for lv in levels:
        with open(os.path.join(out, "%03d.txt" % (lv.index + 1)), "w") as f:
            f.write(lv.text())


if __name__ == "__main__":
    main()
