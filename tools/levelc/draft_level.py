#!/usr/bin/python3
# Drafts the source of a new level from one of the board shapes below: the board, random pieces on
# every playable cell, the colours, the moves and the goals, with the comment lines the level report
# reads ("# Level N - what it is for", "# new here: ..."). The draft is where a level starts; from
# then on its file in levels/ is the level's only source, edited by hand (obstacles, placed pieces,
# rails) and tuned by playing (tools/levelbot/tune_moves.py changes its moves line). This aid never
# writes over a file that exists, so it cannot undo a level's design.
#
# usage: tools/levelc/draft_level.py --shape NAME [--colours yrgcm] [--moves N] [--why TEXT]
#                                    [--new TEXT] [--goal TAG N]... FILE
#        tools/levelc/draft_level.py --shapes      (the shapes' names and pictures)
# FILE is named after the level's map number (levels/136.txt drafts level 136 of a longer map, or a
# scratch folder's 077.txt a new design of level 77 to compare and copy by hand).

import os
import re
import sys

COLOURS = {"y": "yellow", "g": "green", "r": "red", "c": "cyan", "m": "magenta"}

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


def draft(number, shape, colours, moves, goals, why="", new=""):
    """The text of a level source: the shape's board with a random piece on every playable cell."""
    rows = SHAPES[shape]
    out = ["# Level %d - %s" % (number, why or "a %s board" % shape)]
    if new:
        out.append("# new here: %s" % new)
    out.append("moves %d" % moves)
    out.append("colours " + " ".join(COLOURS[c] for c in colours))
    out += ["goal %s %d" % g for g in goals]
    out += ["", "tiles"] + ["  " + " ".join(r) for r in rows]
    out += ["", "pieces"] + ["  " + " ".join("?" if t == "o" else "." for t in r) for r in rows]
    return "\n".join(out) + "\n"


def main(argv):
    shape, colours, moves, why, new, goals, path = None, "yrgc", 20, "", "", [], None
    args = list(argv)
    try:
        while args:
            a = args.pop(0)
            if a == "--shapes":
                for name, rows in SHAPES.items():
                    print(name)
                    print("\n".join("  " + r for r in rows))
                return 0
            if a == "--shape":
                shape = args.pop(0)
            elif a == "--colours":
                colours = args.pop(0)
            elif a == "--moves":
                moves = int(args.pop(0))
            elif a == "--why":
                why = args.pop(0)
            elif a == "--new":
                new = args.pop(0)
            elif a == "--goal":
                goals.append((args.pop(0), int(args.pop(0))))
            elif path is None and not a.startswith("--"):
                path = a
            else:
                raise ValueError(a)
    except (IndexError, ValueError):
        path = None
    m = re.match(r"(\d+)\.txt$", os.path.basename(path or ""))
    if shape not in SHAPES or not m or not colours or any(c not in COLOURS for c in colours):
        sys.stderr.write("usage: draft_level.py --shape NAME [--colours yrgcm] [--moves N] [--why TEXT] [--new TEXT] "
                         "[--goal TAG N]... FILE (NNN.txt)\n       draft_level.py --shapes\n")
        return 2
    if os.path.exists(path):
        sys.stderr.write("draft_level: %s exists; a level's file is its source and is edited by hand, "
                         "not drafted again\n" % path)
        return 1
    with open(path, "x") as f:
        f.write(draft(int(m.group(1)), shape, colours, moves, goals, why, new))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
