#!/usr/bin/env python3
# The colour-vision sheet: every piece, special piece, obstacle and overlay at its play size (one
# 85-unit cell), drawn on its tile as the board shows it, once as designed and once each under
# simulated deuteranopia, protanopia, tritanopia and in greyscale. What must be told apart on the
# board (colours, bombs, locks, thin and thick ice, a caught piece under its net, the spider's
# counter) should still be told apart in every column.
#
# Usage: cvd_sheet.py <out.png>
import math
import os
import sys

import cairo
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import kit  # noqa: E402
import pieces  # noqa: E402

CELL = 85
PAD = 6

# Colour-vision deficiency, complete (severity 1), as 3 x 3 matrices on linear RGB.
CVD = {
    "deuteranopia": ((0.367322, 0.860646, -0.227968), (0.280085, 0.672501, 0.047413), (-0.011820, 0.042940, 0.968881)),
    "protanopia": ((0.152286, 1.052583, -0.204868), (0.114503, 0.786281, 0.099216), (-0.003882, -0.048116, 1.051998)),
    "tritanopia": ((1.255528, -0.076749, -0.178779), (-0.078411, 0.930809, 0.147602), (0.004733, 0.691367, 0.303900)),
    "greyscale": ((0.2126, 0.7152, 0.0722),) * 3,
}


def to_pil(surface):
    w, h = surface.get_width(), surface.get_height()
    data = bytes(surface.get_data())
    img = Image.frombuffer("RGBA", (w, h), data, "raw", "BGRa", surface.get_stride(), 1)
    return img.copy()


def layer(recipe, size, **params):
    fn = pieces.RECIPES[recipe]
    return to_pil(fn(size[0], size[1], {k: str(v) for k, v in params.items()}))


def counter_digit(img, text):
    # the counter's small font: white fill with a dark outline, centred on the plate at 23 from the top
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, CELL, CELL)
    ctx = cairo.Context(s)
    ctx.select_font_face(kit.FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(24)
    ext = ctx.text_extents(text)
    ctx.move_to(CELL / 2 - ext.width / 2 - ext.x_bearing, 23 - ext.height / 2 - ext.y_bearing)
    ctx.text_path(text)
    ctx.set_source_rgba(40 / 255, 30 / 255, 40 / 255, 1)
    ctx.set_line_width(4)
    ctx.stroke_preserve()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    img.alpha_composite(to_pil(s))


def cell(*layers):
    img = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    tile = layer("tile", (CELL, CELL))
    img.alpha_composite(tile)
    for lay in layers:
        if isinstance(lay, Image.Image):
            x = (CELL - lay.width) // 2
            y = (CELL - lay.height) // 2
            img.alpha_composite(lay, (x, y))
    return img


def items():
    rows = []
    rows.append(("pieces", [cell(layer("piece", (84, 84), colour=k)) for k in range(1, 6)] +
                 [cell(layer("rainbow", (84, 84)))]))
    rows.append(("open faces", [cell(layer("piece", (84, 84), colour=k, open=1)) for k in range(1, 6)]))
    rows.append(("column", [cell(layer("prop", (84, 84), colour=k, kind="col")) for k in range(1, 7)]))
    rows.append(("row", [cell(layer("prop", (84, 84), colour=k, kind="row")) for k in range(1, 7)]))
    rows.append(("cross", [cell(layer("prop", (84, 84), colour=k, kind="col"), layer("prop", (84, 84), colour=k, kind="row"))
                           for k in range(1, 7)]))
    rows.append(("bomb", [cell(layer("prop", (84, 84), colour=k, kind="bomb")) for k in range(1, 7)]))
    rows.append(("key", [cell(layer("key", (84, 84), colour=k)) for k in range(1, 6)]))
    rows.append(("lock", [cell(layer("piece", (84, 84), colour=k), layer("lock", (84, 84), colour=k)) for k in range(1, 6)]))
    ice1 = layer("ice", (85, 85))
    ice2 = layer("ice", (85, 85), sheet=2)
    rows.append(("ice 1 / 2", [cell(ice1, layer("piece", (84, 84), colour=k)) for k in (1, 3)] +
                 [cell(ice1, ice2, layer("piece", (84, 84), colour=k)) for k in (1, 3)] +
                 [cell(ice1), cell(ice1, ice2)]))
    rows.append(("net", [cell(layer("piece", (84, 84), colour=k), layer("net", (84, 84))) for k in range(1, 6)]))
    spiders = []
    for n in (2, 5, 9):
        c = cell(layer("spiderback", (84, 84)), layer("spider", (85, 85)))
        counter_digit(c, str(n))
        spiders.append(c)
    rows.append(("spider", spiders + [cell(layer("monster", (82, 82)))] +
                 [cell(layer("block", (84, 84), strength=s)) for s in (1, 3, 5)]))
    rope = [cell(layer("piece", (84, 84), colour=k), layer("ropeband", (22, 84), dir="v")) for k in (2, 4)]
    rows.append(("rope", rope))
    return rows


def simulate(img, m):
    # linearise, mix, back to sRGB; alpha untouched
    lin = [((v / 255.0) / 12.92 if v <= 10 else ((v / 255.0 + 0.055) / 1.055) ** 2.4) for v in range(256)]
    rgba = img.convert("RGBA")
    px = rgba.load()
    out = Image.new("RGBA", rgba.size)
    po = out.load()
    cache = {}
    for y in range(rgba.height):
        for x in range(rgba.width):
            r, g, b, a = px[x, y]
            key = (r, g, b)
            v = cache.get(key)
            if v is None:
                lr, lg, lb = lin[r], lin[g], lin[b]
                res = []
                for row in m:
                    c = max(0.0, min(1.0, row[0] * lr + row[1] * lg + row[2] * lb))
                    c = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
                    res.append(int(round(c * 255)))
                v = cache[key] = tuple(res)
            po[x, y] = v + (a,)
    return out


def main():
    if len(sys.argv) != 2:
        print("usage: cvd_sheet.py <out.png>", file=sys.stderr)
        return 2
    rows = items()
    cols = max(len(r[1]) for r in rows)
    label_w = 90
    panel_w = label_w + cols * (CELL + PAD)
    panel_h = 30 + len(rows) * (CELL + PAD)
    board = Image.new("RGBA", (panel_w, panel_h), (150, 120, 200, 255))  # the board's backdrop tone
    d = ImageDraw.Draw(board)
    for i, (name, cells) in enumerate(rows):
        y = 30 + i * (CELL + PAD)
        d.text((6, y + CELL / 2 - 6), name, fill=(255, 255, 255, 255))
        for j, c in enumerate(cells):
            board.alpha_composite(c, (label_w + j * (CELL + PAD), y))
    views = [("as designed", board)] + [(n, simulate(board, m)) for n, m in CVD.items()]
    sheet = Image.new("RGBA", (panel_w * len(views) + PAD * (len(views) - 1), panel_h), (255, 255, 255, 255))
    for i, (name, img) in enumerate(views):
        x = i * (panel_w + PAD)
        sheet.alpha_composite(img, (x, 0))
        ImageDraw.Draw(sheet).rectangle([x, 0, x + panel_w, 24], fill=(0, 0, 0, 255))
        ImageDraw.Draw(sheet).text((x + 8, 6), name, fill=(255, 255, 0, 255))
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    tmp = sys.argv[1] + ".tmp"
    sheet.convert("RGB").save(tmp, "PNG")
    os.replace(tmp, sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
