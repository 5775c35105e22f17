#!/usr/bin/python3
# Tunes the move count of levels to the difficulty curve: plays every level with the human-like
# player (levelbot) and moves its "moves" line up or down until its win rate sits at the curve's
# target, a few rounds of bisection for all levels at once. Writes the level sources in place.
#
# usage: tools/levelbot/tune_moves.py --build BUILD --levels 2,4,8-11 [--seeds 40] [--jobs 2]
#                                     [--rounds 6] [--dry-run]
# The levels are always named: every level's moves were set by hand against both players (see
# levels/REPORT.md), and a run over all of them would write this curve's counts over that work.
# BUILD is a build folder (for tools/levelc/levelc, tools/levelbot/levelbot and res/).
#
# The curve: about 97 % on levels 1-15, then falling evenly to about 50 % at level 135, with a
# harder level every five to ten (15 points under the line) and an easier one after it.

import os
import re
import subprocess
import sys

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LESSONS = {1, 3, 5, 6, 7, 9, 12, 13, 15, 18, 23, 31, 34, 48, 50}
HARD = {20, 28, 38, 45, 53, 60, 68, 75, 83, 90, 100, 109, 115, 120, 125, 130, 134}


def target(n):
    if n <= 15:
        return 0.97
    t = 0.93 - 0.43 * (n - 16) / 119.0
    if n in HARD:
        t -= 0.15
    elif n - 1 in HARD:
        t += 0.06
    return t


def parse_levels(s):
    out = []
    for part in s.split(","):
        lo, _, hi = part.partition("-")
        out.extend(range(int(lo), int(hi or lo) + 1))
    return out


def level_path(n):
    return os.path.join(TOP, "levels", "%03d.txt" % n)


def read_moves(n):
    m = re.search(r"^moves (\d+)", open(level_path(n)).read(), re.M)
    return int(m.group(1))


def write_moves(n, moves):
    p = level_path(n)
    text = re.sub(r"^moves \d+", "moves %d" % moves, open(p).read(), count=1, flags=re.M)
    open(p, "w").write(text)


def play(build, levels, seeds, jobs, player="human"):
    subprocess.run([os.path.join(build, "tools/levelc/levelc"), "build", os.path.join(TOP, "levels"), "-o",
                    os.path.join(build, "res/nodesave.dat")], check=True)
    games = os.path.join(build, "tune-games.tsv")
    subprocess.run([os.path.join(build, "tools/levelbot/levelbot"), "--levels", ",".join(map(str, levels)),
                    "--seeds", str(seeds), "--players", player, "--jobs", str(jobs), "--games", games],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wins, n = {}, {}
    for line in open(games):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        lv = int(f[0])
        n[lv] = n.get(lv, 0) + 1
        wins[lv] = wins.get(lv, 0) + int(f[3])
    return {lv: wins[lv] / float(n[lv]) for lv in n}


def main(argv):
    build, levels, seeds, jobs, rounds, dry = None, None, 40, 2, 6, False
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--build":
            build = args.pop(0)
        elif a == "--levels":
            levels = parse_levels(args.pop(0))
        elif a == "--seeds":
            seeds = int(args.pop(0))
        elif a == "--jobs":
            jobs = int(args.pop(0))
        elif a == "--rounds":
            rounds = int(args.pop(0))
        elif a == "--dry-run":
            dry = True
        else:
            raise SystemExit(__doc__ or "see the comment at the top")
    if not build:
        raise SystemExit("tune_moves: --build BUILD is required")
    if not levels:
        raise SystemExit("tune_moves: name the levels to tune with --levels (the level files' moves were "
                         "set by hand; a run over every level would write over them)")
    levels = [n for n in levels if n not in LESSONS]
    lo = {n: 0 for n in levels}      # largest count known to be too few
    hi = {n: None for n in levels}   # smallest count known to be enough
    cur = {n: read_moves(n) for n in levels}
    rate = {}
    for r in range(rounds):
        todo = [n for n in levels if hi[n] is None or hi[n] - lo[n] > 1]
        if not todo:
            break
        for n in todo:
            write_moves(n, cur[n])
        got = play(build, todo, seeds, jobs)
        for n in todo:
            rate[n] = got.get(n, 0.0)
            if rate[n] >= target(n):
                hi[n] = cur[n] if hi[n] is None else min(hi[n], cur[n])
            else:
                lo[n] = max(lo[n], cur[n])
            if hi[n] is None:
                nxt = cur[n] + max(2, int(cur[n] * 0.35))
            elif lo[n] == 0:
                nxt = max(4, cur[n] - max(2, int(cur[n] * 0.25)))
            else:
                nxt = (lo[n] + hi[n] + 1) // 2
            cur[n] = min(90, nxt)
        print("round %d: %s" % (r + 1, " ".join("%d:%d/%.0f%%" % (n, cur[n], 100 * rate[n]) for n in todo)), flush=True)
    for n in levels:
        final = hi[n] if hi[n] is not None else cur[n]
        if not dry:
            write_moves(n, final)
        print("level %3d: moves %2d (target %.0f%%, last rate %.0f%%)" % (n, final, 100 * target(n), 100 * rate.get(n, 0)))


if __name__ == "__main__":
    main(sys.argv[1:])
