#!/usr/bin/python3
# The level report: plays every level with both bot players on the fast headless path (levelbot),
# writes levels/REPORT.md (per level: win rates with 95 % intervals, moves left, unused moves,
# score, stars, what is new; the summary per 15 levels and the difficulty rules checked) and the
# curve as levels/difficulty.png, and draws every board into BUILD/sheets/levels.png and levels/boards.png.
#
# usage: tools/levelbot/report.py --build BUILD [--seeds 100] [--jobs 2] [--no-play] [--sheet-only]
#   --no-play: use the games of the last run (BUILD/report-games.tsv)

import math
import os
import re
import shutil
import subprocess
import sys
import time

import cairo

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LESSON_NEW = {
    1: "lesson: link three (colour goals)", 3: "lesson: line pieces", 5: "lesson: bombs", 6: "lesson: the moves",
    7: "lesson: colour-free pieces", 9: "lesson: ice", 12: "lesson: the hammer booster", 13: "lesson: blocks",
    15: "lesson: link three again", 18: "lesson: spiders", 23: "lesson: the column booster", 31: "lesson: keys and locks",
    34: "lesson: the monster zap", 48: "lesson: the recolouring booster", 50: "lesson: the colour bomb booster",
}
PLAYERS = ("human", "scripted")


def wilson(w, n, z=1.96):
    if n == 0:
        return 0.0, 0.0
    p = w / float(n)
    d = 1 + z * z / n
    c = (p + z * z / (2 * n)) / d
    h = z * math.sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d
    return max(0.0, c - h), min(1.0, c + h)


# ---- reading the level sources ------------------------------------------------------------------
def read_level(n):
    text = open(os.path.join(TOP, "levels", "%03d.txt" % n)).read()
    lv = {"n": n, "why": "", "new": "", "moves": 0, "colours": [], "goals": [], "grids": {}}
    m = re.match(r"# Level \d+ - (.*)", text)
    if m:
        lv["why"] = m.group(1).strip()
    m = re.search(r"^# new here: (.*)$", text, re.M)
    if m:
        lv["new"] = m.group(1).strip()
    lines = [l.split("#")[0].rstrip() for l in text.splitlines()]
    i = 0
    while i < len(lines):
        w = lines[i].split()
        if not w:
            i += 1
            continue
        if w[0] == "moves":
            lv["moves"] = int(w[1])
        elif w[0] == "colours":
            lv["colours"] = w[1:]
        elif w[0] == "goal":
            lv["goals"].append((w[1], int(w[2])))
        elif w[0] in ("tiles", "ice", "pieces", "rails") and len(w) == 1:
            rows = []
            i += 1
            while len(rows) < 9 and i < len(lines):
                if lines[i].split():
                    rows.append(lines[i].split())
                i += 1
            lv["grids"][w[0]] = rows
            continue
        i += 1
    if n in LESSON_NEW:
        lv["new"] = LESSON_NEW[n]
    return lv


# ---- playing --------------------------------------------------------------------------------------
def play(build, seeds, jobs):
    games = os.path.join(build, "report-games.tsv")
    t0 = time.time()
    out = subprocess.run([os.path.join(build, "tools/levelbot/levelbot"), "--seeds", str(seeds), "--players",
                          ",".join(PLAYERS), "--jobs", str(jobs), "--games", games],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, universal_newlines=True)
    line = [l for l in out.stdout.splitlines() if l.startswith("BOT: ") and "games of" in l]
    return games, time.time() - t0, line[0] if line else ""


def read_games(path):
    res = {}
    for line in open(path):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        g = {"level": int(f[0]), "seed": int(f[1]), "player": f[2], "won": f[3] == "1", "moves": int(f[4]),
             "left": int(f[5]), "chains": int(f[6]), "score": int(f[7]), "stars": int(f[8]), "end": f[10]}
        res.setdefault((g["level"], g["player"]), []).append(g)
    return res


def stats(games):
    n = len(games)
    won = [g for g in games if g["won"]]
    w = len(won)
    lo, hi = wilson(w, n)
    mean = lambda xs: sum(xs) / float(len(xs)) if xs else 0.0
    return {
        "n": n, "wins": w, "rate": w / float(n) if n else 0.0, "lo": lo, "hi": hi,
        "left": mean([g["left"] for g in won]),
        "unused": mean([g["left"] / float(g["moves"]) for g in won if 0 < g["moves"] < 188]),
        "score": mean([g["score"] for g in won]), "stars": mean([g["stars"] for g in won]),
        "moves": max([g["moves"] for g in games] or [0]),
    }


# ---- pictures -------------------------------------------------------------------------------------
RGB = {"1": (0.98, 0.85, 0.1), "2": (0.2, 0.78, 0.25), "3": (0.9, 0.2, 0.2), "4": (0.15, 0.75, 0.9), "5": (0.8, 0.3, 0.85),
       "?": (0.75, 0.75, 0.78)}


def draw_board(ctx, lv, x0, y0, cell):
    g = lv["grids"]
    tiles, pieces = g.get("tiles"), g.get("pieces")
    ice, rails = g.get("ice"), g.get("rails")
    for r in range(9):
        for c in range(7):
            x, y = x0 + c * cell, y0 + r * cell
            t = tiles[r][c]
            if t == ".":
                continue
            if t == "=":
                ctx.set_source_rgb(0.55, 0.45, 0.35)
                ctx.rectangle(x + 2, y + cell * 0.35, cell - 4, cell * 0.3)
                ctx.fill()
                continue
            ctx.set_source_rgb(0.2, 0.24, 0.38)
            ctx.rectangle(x + 1, y + 1, cell - 2, cell - 2)
            ctx.fill()
            if ice and ice[r][c] != ".":
                thick = ice[r][c] == "I2"
                ctx.set_source_rgb(*(0.55, 0.8, 1.0) if thick else (0.78, 0.92, 1.0))
                ctx.rectangle(x + 2, y + 2, cell - 4, cell - 4)
                ctx.fill()
                if thick:
                    ctx.set_source_rgb(1, 1, 1)
                    ctx.set_line_width(2)
                    ctx.rectangle(x + 4, y + 4, cell - 8, cell - 8)
                    ctx.stroke()
            p = pieces[r][c]
            cx, cy, rad = x + cell / 2.0, y + cell / 2.0, cell * 0.3
            kind, flags = p[0], p[1:]
            if kind in RGB:
                ctx.set_source_rgb(*RGB[kind])
                ctx.arc(cx, cy, rad, 0, 2 * math.pi)
                ctx.fill()
                letters = "".join(ch for ch in flags if ch in "klwhbg")
                if "n" in flags:
                    ctx.set_source_rgba(0.1, 0.1, 0.1, 0.8)
                    ctx.set_line_width(1.5)
                    for k in range(-2, 3):
                        ctx.move_to(cx - rad + k * rad / 2.5, cy - rad)
                        ctx.line_to(cx + rad + k * rad / 2.5, cy + rad)
                        ctx.move_to(cx + rad + k * rad / 2.5, cy - rad)
                        ctx.line_to(cx - rad + k * rad / 2.5, cy + rad)
                    ctx.stroke()
                if "r" in flags:
                    ctx.set_source_rgb(0.55, 0.3, 0.1)
                    ctx.set_line_width(3)
                    ctx.move_to(cx - rad, cy)
                    ctx.line_to(cx + rad, cy)
                    ctx.stroke()
                if letters:
                    label(ctx, letters.upper(), cx, cy, cell * 0.38, (0, 0, 0))
            elif kind == "C":
                for k, col in enumerate("12345"):
                    ctx.set_source_rgb(*RGB[col])
                    ctx.move_to(cx, cy)
                    ctx.arc(cx, cy, rad, k * 2 * math.pi / 5, (k + 1) * 2 * math.pi / 5)
                    ctx.fill()
            elif kind == "S":
                ctx.set_source_rgb(0.5, 0.5, 0.52)
                ctx.rectangle(x + 4, y + 4, cell - 8, cell - 8)
                ctx.fill()
                label(ctx, flags, cx, cy, cell * 0.45, (1, 1, 1))
            elif kind == "X":
                ctx.set_source_rgb(0.1, 0.1, 0.1)
                ctx.arc(cx, cy, rad, 0, 2 * math.pi)
                ctx.fill()
                label(ctx, flags, cx, cy, cell * 0.45, (1, 0.9, 0.2))
            elif kind == "M":
                ctx.set_source_rgb(0.45, 0.15, 0.55)
                ctx.arc(cx, cy, rad * 1.1, 0, 2 * math.pi)
                ctx.fill()
                label(ctx, "M", cx, cy, cell * 0.45, (1, 1, 1))
    if rails:
        ctx.set_source_rgb(1.0, 0.55, 0.1)
        ctx.set_line_width(max(2, cell / 9.0))
        for r in range(9):
            for c in range(7):
                e = rails[r][c]
                if e == ".":
                    continue
                x, y = x0 + c * cell, y0 + r * cell
                for ch, (ax, ay, bx, by) in {"T": (0, 0, 1, 0), "B": (0, 1, 1, 1), "L": (0, 0, 0, 1), "R": (1, 0, 1, 1)}.items():
                    if ch in e:
                        ctx.move_to(x + ax * cell, y + ay * cell)
                        ctx.line_to(x + bx * cell, y + by * cell)
                ctx.stroke()


def label(ctx, text, cx, cy, size, rgb):
    ctx.select_font_face("Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    e = ctx.text_extents(text)
    ctx.set_source_rgb(*rgb)
    ctx.move_to(cx - e.x_bearing - e.width / 2, cy - e.y_bearing - e.height / 2)
    ctx.show_text(text)


def contact_sheet(levels, path, cell=22, per_row=9):
    bw, bh = 7 * cell, 9 * cell
    tw, th = bw + 16, bh + 62
    rows = (len(levels) + per_row - 1) // per_row
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, per_row * tw, rows * th)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0.93, 0.93, 0.95)
    ctx.paint()
    for i, lv in enumerate(levels):
        x0, y0 = (i % per_row) * tw + 8, (i // per_row) * th + 6
        ctx.set_source_rgb(0, 0, 0)
        ctx.select_font_face("Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        ctx.set_font_size(13)
        ctx.move_to(x0, y0 + 12)
        ctx.show_text("%d  moves %d%s" % (lv["n"], lv["moves"], "  (lesson)" if lv["n"] in LESSON_NEW else ""))
        draw_board(ctx, lv, x0, y0 + 18, cell)
        ctx.set_source_rgb(0.15, 0.15, 0.2)
        ctx.select_font_face("Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
        ctx.set_font_size(10)
        goals = ", ".join("%s %d" % g for g in lv["goals"])
        ctx.move_to(x0, y0 + 18 + bh + 13)
        ctx.show_text(goals[:34])
        ctx.move_to(x0, y0 + 18 + bh + 26)
        ctx.show_text(" ".join(c[0] for c in lv["colours"]) + "  " + lv["why"][:26])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    surf.write_to_png(path)


def plot(curves, path, target=None):
    w, h, m = 1100, 420, 50
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(1, 1, 1)
    ctx.paint()
    X = lambda n: m + (n - 1) * (w - 2 * m) / 134.0
    Y = lambda r: h - m - r * (h - 2 * m)
    ctx.set_line_width(1)
    ctx.set_source_rgb(0.85, 0.85, 0.85)
    for r in (0.2, 0.5, 0.95, 1.0):
        ctx.move_to(m, Y(r))
        ctx.line_to(w - m, Y(r))
    for n in range(1, 136, 15):
        ctx.move_to(X(n), Y(0))
        ctx.line_to(X(n), Y(1))
    ctx.stroke()
    ctx.set_source_rgb(0.3, 0.3, 0.3)
    ctx.set_font_size(12)
    for r in (0.2, 0.5, 0.95):
        ctx.move_to(6, Y(r) + 4)
        ctx.show_text("%d%%" % (r * 100))
    for n in range(1, 136, 15):
        ctx.move_to(X(n) - 6, h - m + 18)
        ctx.show_text(str(n))
    colours = {"human": (0.85, 0.3, 0.1), "scripted": (0.2, 0.4, 0.85)}
    for k, (name, pts) in enumerate(curves.items()):
        ctx.set_source_rgb(*colours.get(name, (0, 0, 0)))
        ctx.set_line_width(2 if name == "human" else 1.2)
        for i, (n, r) in enumerate(sorted(pts.items())):
            (ctx.move_to if i == 0 else ctx.line_to)(X(n), Y(r))
        ctx.stroke()
        ctx.move_to(w - m - 260 + k * 130, 22)
        ctx.show_text("%s player" % name)
    surf.write_to_png(path)


# ---- the report -----------------------------------------------------------------------------------
def dips(rate, levels):
    """Levels at least 5 points harder than both neighbours: the teeth of the saw."""
    return [n for n in levels if n - 1 in rate and n + 1 in rate and rate[n] <= min(rate[n - 1], rate[n + 1]) - 0.05]


def group_means(rate):
    return [sum(rate[n] for n in range(a, a + 15)) / 15.0 for a in range(1, 136, 15)]


def teeth_and_gaps(rate, levels):
    """The teeth after level 15 and the stretches of more than ten levels without one."""
    teeth = [n for n in dips(rate, levels) if n > 15]
    gaps, last = [], 15
    for n in teeth + [136]:
        if n - last > 10:
            gaps.append((last, n if n < 136 else 135))
        last = n
    return teeth, gaps


def mean_falls(m):
    return m[0] >= 0.9 and 0.4 <= m[-1] <= 0.6 and all(m[i + 1] <= m[i] + 0.05 for i in range(len(m) - 1))


# Which rules are drawn for which player. The human-like player stands for a person, so the curve
# (its saw-tooth and its mean falling from about 95 % to about 50 %) is drawn for it alone. The
# scripted player draws far longer chains than a person: a level it wins half the time is one a
# person seldom wins, so its curve is shown beside the rules but is not one of them. The floor, the
# neighbouring pairs, the unused moves and winnability say that a level is fair and not trivial
# whoever plays it, and are drawn for both.
NAMES = {"human": "human-like", "scripted": "scripted"}


def checks(levels, st, lvs):
    out = []
    rates = {p: {n: st[(n, p)]["rate"] for n in levels} for p in PLAYERS}
    early = [n for n in levels if n <= 15 and rates["human"][n] < 0.95]
    out.append(("levels 1-15 won >= 95 % by the human-like player", not early, "below: %s" % early if early else "all"))
    for p in PLAYERS:
        low = [n for n in levels if rates[p][n] < 0.2]
        out.append(("no level below 20 %% (%s player)" % NAMES[p], not low, "below: %s" % low if low else "none"))
    for p in PLAYERS:
        r = rates[p]
        jumps = [(n, n + 1, round(100 * abs(r[n] - r[n + 1]))) for n in levels if n + 1 in r and abs(r[n] - r[n + 1]) > 0.25]
        out.append(("no neighbouring pair more than 25 points apart (%s)" % NAMES[p], not jumps,
                    "%s" % jumps if jumps else "none"))
    # A harder level every five to ten: no stretch of more than ten levels after the first 15
    # without a tooth.
    teeth, gaps = teeth_and_gaps(rates["human"], levels)
    out.append(("a harder level every five to ten after level 15 (human-like)", not gaps,
                "longer stretches without one: %s" % gaps if gaps else "teeth at %s" % teeth))
    m = group_means(rates["human"])
    out.append(("the mean falls from about 95 % to about 50 %, per 15 levels (human-like)", mean_falls(m),
                " ".join("%.0f" % (100 * x) for x in m)))
    for p in PLAYERS:
        unused = [n for n in levels if n > 5 and st[(n, p)]["unused"] > 0.6]
        out.append(("after level 5 no level won with more than 60 %% of its moves unused (%s)" % NAMES[p], not unused,
                    "%s" % unused if unused else "none"))
    unlimited = [n for n in levels if lvs[n]["moves"] > 187]
    out.append(("unlimited-move levels only where they serve a purpose", all(lvs[n]["why"] for n in unlimited),
                "unlimited: %s" % unlimited if unlimited else "none has unlimited moves"))
    for p in PLAYERS:
        never = [n for n in levels if st[(n, p)]["wins"] == 0]
        out.append(("every level won by the %s player" % NAMES[p], not never, "never: %s" % never if never else "all"))
    return out


def scripted_curve(levels, st, games):
    """The scripted player's curve beside the rules: its teeth and per-15 means, and what the
    human-like player wins on the levels the scripted player finds hard."""
    rates = {p: {n: st[(n, p)]["rate"] for n in levels} for p in PLAYERS}
    teeth, gaps = teeth_and_gaps(rates["scripted"], levels)
    m = group_means(rates["scripted"])
    out = ["| the scripted player's curve | as the rule would have it | figures |", "|---|---|---|",
           "| a harder level every five to ten after level 15 | %s | %s |" % (
               "yes" if not gaps else "no", "longer stretches without one: %s; teeth at %s" % (gaps, teeth) if gaps else "teeth at %s" % teeth),
           "| the mean falls from about 95 %% to about 50 %%, per 15 levels | %s | %s |" % (
               "yes" if mean_falls(m) else "no", " ".join("%.0f" % (100 * x) for x in m))]
    # What the human-like player would win where the scripted player wins half: the last 15 levels
    # with moves taken away, k at a time, until the scripted player wins at most half of its games.
    # The players' choices do not depend on the moves left, so with k moves fewer a game is won
    # exactly when it was won with at least k to spare.
    def trimmed(n, p, k):
        g = games[(n, p)]
        return sum(1 for x in g if x["won"] and x["left"] >= k) / float(len(g))
    last = [n for n in levels if n > 120 and (n, "scripted") in games and (n, "human") in games]
    cut = {}
    for n in last:
        for k in range(0, st[(n, "scripted")]["moves"] if "moves" in st[(n, "scripted")] else 0):
            if trimmed(n, "scripted", k) <= 0.5:
                cut[n] = (k, trimmed(n, "human", k))
                break
    if cut:
        hm = [h for _, h in cut.values()]
        out += ["", "Levels 121-135 with moves taken away until the scripted player wins at most half (a game is won with k "
                    "moves fewer when it was won with at least k to spare; neither player's choice depends on the moves "
                    "left): %s. The human-like player then wins %.0f %% on average, and %d of these %d levels fall under "
                    "its 20 %% floor%s." % (
                        ", ".join("%d (%d fewer: scripted %.0f %%, human-like %.0f %%)" % (n, k, 100 * trimmed(n, "scripted", k), 100 * h)
                                  for n, (k, h) in sorted(cut.items())),
                        100 * sum(hm) / len(hm), sum(1 for h in hm if h < 0.2), len(cut),
                        ": so fewer moves cannot bring the scripted player's mean down to about half without breaking the "
                        "human-like player's floor" if any(h < 0.2 for h in hm) else "")]
    lows = sorted(levels, key=lambda n: rates["scripted"][n])[:5]
    out += ["", "The scripted player's five hardest levels: %s." % ", ".join(
        "%d (scripted %.0f %%, human-like %.0f %%)" % (n, 100 * rates["scripted"][n], 100 * rates["human"][n]) for n in lows)]
    return out


def summary(levels, st, lvs):
    """What the rules table says in words, and the levels the scripted player still wins with most of
    their moves to spare, with their goals and both players' figures."""
    failing = [name for name, ok, _ in checks(levels, st, lvs) if not ok]
    out = ["Every rule holds." if not failing else "Rules that do not hold: %s." % "; ".join(failing)]
    spare = [n for n in levels if n > 5 and st[(n, "scripted")]["unused"] > 0.6]
    if spare:
        out += ["", "Levels the scripted player wins with more than 60 % of their moves unused:", "",
                "| level | moves | goals | colours | unused (scripted) | unused (human) | human-like won |", "|---|---|---|---|---|---|---|"]
        for n in spare:
            lv, h, s = lvs[n], st[(n, "human")], st[(n, "scripted")]
            out.append("| %d | %d | %s | %d | %.0f %% | %.0f %% | %.0f %% |" % (
                n, lv["moves"], ", ".join("%s %d" % g for g in lv["goals"]), len(lv["colours"]), 100 * s["unused"],
                100 * h["unused"], 100 * h["rate"]))
    return out


def main(argv):
    build, seeds, jobs, replay, sheet_only = None, 100, 2, False, False
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--build":
            build = args.pop(0)
        elif a == "--seeds":
            seeds = int(args.pop(0))
        elif a == "--jobs":
            jobs = int(args.pop(0))
        elif a == "--no-play":
            replay = True
        elif a == "--sheet-only":
            sheet_only = True
        else:
            raise SystemExit("usage: report.py --build BUILD [--seeds N] [--jobs N] [--no-play] [--sheet-only]")
    if not build:
        raise SystemExit("report: --build BUILD is required")
    levels = list(range(1, 136))
    lvs = {n: read_level(n) for n in levels}
    sheet = os.path.join(build, "sheets", "levels.png")
    contact_sheet([lvs[n] for n in levels], sheet)
    # The same sheet beside the report, so that a change of the boards shows in review.
    shutil.copyfile(sheet, os.path.join(TOP, "levels", "boards.png"))
    print("REPORT: %s and levels/boards.png" % sheet)
    if sheet_only:
        return
    if replay:
        games, seconds, botline = os.path.join(build, "report-games.tsv"), 0.0, "(games of an earlier run)"
        # The games are those of the last run, so its line stays.
        old = os.path.join(TOP, "levels", "REPORT.md")
        if os.path.exists(old):
            runs = [l[5:].strip() for l in open(old) if l.startswith("Run: BOT: ")]
            botline = runs[0] if runs else botline
    else:
        games, seconds, botline = play(build, seeds, jobs)
    res = read_games(games)
    st = {k: stats(v) for k, v in res.items()}
    for n in levels:
        for p in PLAYERS:
            st.setdefault((n, p), stats([]))
    plot({p: {n: st[(n, p)]["rate"] for n in levels} for p in PLAYERS}, os.path.join(TOP, "levels", "difficulty.png"))
    seeds_seen = max(s["n"] for s in st.values())

    md = ["# Level report", "",
          "Every level played by the two bot players of `levelbot` on the fast headless path, %d seeds a level "
          "and player: the human-like player (chains of at most six cells, chosen by the goals still open, "
          "with some chance) and the scripted player (the longest chain it can draw, colour-free pieces included, "
          "or the longest that makes a special piece an open goal asks for). Written by "
          "`tools/levelbot/report.py`; the curve is `difficulty.png`, every board is drawn in "
          "`boards.png`." % seeds_seen, "",
          "Run: %s" % botline, ""]
    md += ["## Per 15 levels", "", "| levels | human-like won | scripted won |", "|---|---|---|"]
    for a in range(1, 136, 15):
        group = range(a, a + 15)
        hm = sum(st[(n, "human")]["rate"] for n in group) / 15.0
        sm = sum(st[(n, "scripted")]["rate"] for n in group) / 15.0
        md.append("| %d-%d | %.0f %% | %.0f %% |" % (a, a + 14, 100 * hm, 100 * sm))
    md += ["", "## The difficulty rules", "",
           "The human-like player stands for a person, so the curve's shape (a harder level every five to ten) and "
           "its mean falling from about 95 % to about 50 % are drawn for it alone. The scripted player draws far "
           "longer chains than a person does: its curve is shown below the rules, not as one of them. The floor, the "
           "neighbouring pairs, the unused moves and winnability are drawn for both players, since a level should "
           "be fair and not trivial whoever plays it.", "", "| rule | holds | where |", "|---|---|---|"]
    for name, ok, where in checks(levels, st, lvs):
        md.append("| %s | %s | %s |" % (name, "yes" if ok else "NO", where))
    md += [""] + summary(levels, st, lvs)
    md += ["", "### The scripted player's curve, beside the rules", ""] + scripted_curve(levels, st, res)
    md += ["", "## Every level", "",
           "Win rates with their 95 % (Wilson) intervals; moves left, unused share, score and stars are the means "
           "over the won games.", "",
           "| level | moves | human-like won | scripted won | left (human) | unused (human) | unused (scripted) | "
           "score (human) | stars (human) | score (scripted) | stars (scripted) | new here | what it is for |",
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for n in levels:
        h, s, lv = st[(n, "human")], st[(n, "scripted")], lvs[n]
        md.append("| %d | %d | %.0f %% (%.0f-%.0f) | %.0f %% (%.0f-%.0f) | %.1f | %.0f %% | %.0f %% | %.0f | %.1f | %.0f | %.1f | %s | %s |" % (
            n, lv["moves"], 100 * h["rate"], 100 * h["lo"], 100 * h["hi"], 100 * s["rate"], 100 * s["lo"], 100 * s["hi"],
            h["left"], 100 * h["unused"], 100 * s["unused"], h["score"], h["stars"], s["score"], s["stars"], lv["new"], lv["why"]))
    open(os.path.join(TOP, "levels", "REPORT.md"), "w").write("\n".join(md) + "\n")
    print("REPORT: levels/REPORT.md and levels/difficulty.png written (%.0f s of play)" % seconds)
    for name, ok, where in checks(levels, st, lvs):
        print("REPORT: %-70s %s  %s" % (name, "yes" if ok else "NO", where))


if __name__ == "__main__":
    main(sys.argv[1:])
