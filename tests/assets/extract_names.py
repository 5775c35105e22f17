#!/usr/bin/env python3
# Builds resource_names.txt: every resource name that the game's design text quotes, with the number
# patterns expanded over the ranges that the game uses. Run once by hand when the design text changes:
#   python3 tests/assets/extract_names.py <design text> > tests/assets/resource_names.txt
# Each output line is "<name>" or "<pattern> <first> <last>" (printf pattern over whole numbers).
import re
import sys

# Patterns and the numbers they are formatted with (from where the game builds each name).
RANGES = {
    "p10-%02d.png": (1, 5), "p10-%02d-01.png": (1, 5),                       # piece faces by colour
    "p11-%02d.png": (1, 5), "p11-%02d-01.png": (1, 5), "p11-%02d-02.png": (1, 5),  # props by colour
    "p12-%02d.png": (1, 5), "p12-%02d-01.png": (1, 5),                       # keys, locks by colour
    "p13-%02d.png": (1, 5), "p13-%02d-01.png": (1, 5), "p13-%02d-02.png": (1, 5),  # blocks by strength
    "p13-%02d-03.png1": (2, 5),                                              # strengths 2 to 5 only
    "p19-%02d.png1": (3, 6),                                                 # shop packs 1-4: i + 3
    "p2-%02d.png1": (4, 6),                                                  # stars 1-3: i + 3
    "p20-%02d.png": (1, 5),                                                  # tip screens
    "p21-%02d.png1": (1, 6),                                                 # help pictures
    "p22-%02d.png1": (4, 7),                                                 # bottom bar
    "p23-%02d.png": (6, 9),                                                  # stars 0-3 on the map: + 6
    "p24-%02d.png1": (1, 135),                                               # level buttons
    "p25-%02d.png1": (1, 18),                                                # map decorations
    "p28-%02d.png1": (3, 9), "p28-%02d-01.png1": (3, 9),                     # sign-in days: j + 3
    "p3-%02d-01.png1": (2, 4), "p3-%02d-02.png1": (2, 4),                    # pre-level boosters: k + 2
    "p3-%02d-03.png1": (2, 4), "p3-%02d-04.png1": (2, 4),
    "p4-%02d.png1": (4, 6), "p4-%02d-01.png1": (4, 6),                       # k + 4
    "p5-%02d.png1": (4, 6),                                                  # score stars
    "p6-%02d-01.png1": (1, 5), "p6-%02d-02.png1": (1, 5),                    # in-play boosters: k + 1
    "p7-%02d-01.png1": (4, 7),                                               # armed booster 0-3: k + 4
    "p7-%02d.png1": (4, 8),                                                  # purchase panels 0-4: k + 4
    "music/down%d.wav": (0, 3),                                              # falling sounds
}
# Quoted names that are not resources of the app.
NOT_RESOURCES = {
    ".png", ".png1", ".ini", ".mp3", ".plist", ".wav",      # suffixes in prose
    "a.png",                                                # an example of a suffix test
    "desktop.ini",                                          # never loaded
    "nothing2play.wav",                                     # wakes the audio up; need not exist
    "%04d-%02d-%02d_%02d-%02d-%02d_%03d_%dx%d.png",         # screenshots in the save directory
}
SUFFIX = re.compile(r'"([^"\s]+\.(?:png1?|wav|mp3|plist|fnt|ini|dat))"')


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    names = set()
    for n in SUFFIX.findall(text):
        if n in NOT_RESOURCES:
            continue
        # sound effects are played from the folder "music/"
        if (n.endswith(".wav") or n.endswith(".mp3")) and not n.startswith("music/"):
            n = "music/" + n
        names.add(n)
    # a literal that a pattern also yields is listed once, through its pattern
    covered = {pat % i for pat in names if "%" in pat and pat in RANGES
               for i in range(RANGES[pat][0], RANGES[pat][1] + 1)}
    names = {n for n in names if "%" in n or n not in covered}
    out = []
    for n in sorted(names):
        if "%" in n:
            if n not in RANGES:
                sys.exit("no range for pattern %s" % n)
            out.append("%s %d %d" % (n, RANGES[n][0], RANGES[n][1]))
        else:
            out.append(n)
    missing = set(RANGES) - names
    if missing:
        sys.exit("ranges for patterns not found in the text: %s" % sorted(missing))
    print("# Resource names the game asks for; lines are a name or a printf pattern with its first and")
    print("# last number. Made by extract_names.py; do not edit by hand.")
    print("\n".join(out))


if __name__ == "__main__":
    main()
