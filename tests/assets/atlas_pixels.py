#!/usr/bin/env python3
# Checks the built screen atlases against the pictures they were packed from: every frame's texels
# equal the picture rendered afresh from its source, and the padding round a frame repeats the
# frame's own edge (so a filtered edge reads what a picture of its own would give).
#
# Usage: atlas_pixels.py <assets/art> <res dir>
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assets", "art"))
import artgen  # noqa: E402
from PIL import Image  # noqa: E402

FRAME = re.compile(r"<key>([^<]+)</key>\s*<dict>\s*<key>frame</key>\s*<string>\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\}</string>")


def main():
    src, res = sys.argv[1], sys.argv[2]
    screens, elements = artgen.parse_sources(src)
    artgen.place_all(elements)
    ctx = artgen.map_context(elements)
    wanted = {}
    for e in elements.values():
        if e.screen.atlas or e.atlas not in (None, "file"):
            g = artgen.atlas_group(e)
            if g is not None:
                wanted.setdefault(g, []).append(e)
    problems, checked = [], 0
    if not wanted:
        problems.append("no screen names an atlas of its own")
    for g, items in sorted(wanted.items()):
        with open(os.path.join(res, "atlas", g + ".plist"), encoding="utf-8") as f:
            rects = {m.group(1): tuple(int(v) for v in m.groups()[1:]) for m in FRAME.finditer(f.read())}
        sheet = Image.open(os.path.join(res, "atlas", g + ".png")).convert("RGBA")
        for e in sorted(items, key=lambda e: e.name):
            name = artgen.frame_name(e)
            if name not in rects:
                problems.append("%s: no frame %s" % (g, name))
                continue
            x, y, w, h = rects[name]
            picture = artgen.render(e, ctx)
            if picture.size != (w, h):
                problems.append("%s: %s is %dx%d in the atlas, %dx%d drawn" % (g, name, w, h, *picture.size))
                continue
            if sheet.crop((x, y, x + w, y + h)).tobytes() != picture.tobytes():
                problems.append("%s: %s: texels differ from the picture" % (g, name))
            # the padding ring: the edge texel repeated, corners included
            pad = artgen.PAD
            ring = sheet.crop((x - pad, y - pad, x + w + pad, y + h + pad))
            clamped = Image.new("RGBA", ring.size)
            px, cp = picture.load(), clamped.load()
            for j in range(ring.size[1]):
                for i in range(ring.size[0]):
                    cp[i, j] = px[min(max(i - pad, 0), w - 1), min(max(j - pad, 0), h - 1)]
            if ring.tobytes() != clamped.tobytes():
                problems.append("%s: %s: the padding does not repeat the frame's edge" % (g, name))
            checked += 1
    for p in problems:
        print("ATLAS: " + p)
    print("ATLAS: %d frames checked in %s" % (checked, ", ".join(sorted(wanted))))
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
