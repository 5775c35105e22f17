# Board art: the five piece characters, props, keys and locks, obstacles, tiles and overlays.
import math
import random
import cairo
from kit import *


def face(ctx, cx, cy, s, open_=False, dark=INK):
    """A friendly face of size s around (cx, cy); the open face is the excited, selected look."""
    ex = s * 0.2
    ey = cy - s * 0.06
    if open_:
        for sx in (-1, 1):
            ctx.set_source_rgba(*rgb(WHITE))
            ctx.save()
            ctx.translate(cx + sx * ex, ey)
            ctx.scale(s * 0.13, s * 0.15)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.fill()
            ctx.set_source_rgba(*rgb(dark))
            ctx.arc(cx + sx * ex, ey + s * 0.02, s * 0.085, 0, 2 * math.pi)
            ctx.fill()
            ctx.set_source_rgba(*rgb(WHITE))
            ctx.arc(cx + sx * ex + s * 0.03, ey - s * 0.02, s * 0.035, 0, 2 * math.pi)
            ctx.fill()
        # laughing mouth
        ctx.new_path()
        my = cy + s * 0.14
        ctx.move_to(cx - s * 0.16, my)
        ctx.curve_to(cx - s * 0.14, my + s * 0.22, cx + s * 0.14, my + s * 0.22, cx + s * 0.16, my)
        ctx.close_path()
        ctx.set_source_rgba(*rgb((120, 30, 40)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(dark))
        ctx.set_line_width(max(1.5, s * 0.03))
        ctx.stroke()
        ctx.set_source_rgba(*rgb((255, 120, 130)))
        ctx.arc(cx, my + s * 0.12, s * 0.06, math.pi, 2 * math.pi)
        ctx.fill()
        for sx in (-1, 1):
            ctx.set_source_rgba(1, 0.45, 0.55, 0.55)
            ctx.save()
            ctx.translate(cx + sx * s * 0.33, cy + s * 0.1)
            ctx.scale(s * 0.08, s * 0.05)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.fill()
    else:
        for sx in (-1, 1):
            ctx.set_source_rgba(*rgb(dark))
            ctx.save()
            ctx.translate(cx + sx * ex, ey)
            ctx.scale(s * 0.065, s * 0.085)
            ctx.arc(0, 0, 1, 0, 2 * math.pi)
            ctx.restore()
            ctx.fill()
            ctx.set_source_rgba(*rgb(WHITE))
            ctx.arc(cx + sx * ex + s * 0.02, ey - s * 0.03, s * 0.025, 0, 2 * math.pi)
            ctx.fill()
        ctx.new_path()
        ctx.set_source_rgba(*rgb(dark))
        ctx.set_line_width(max(1.5, s * 0.045))
        ctx.arc(cx, cy + s * 0.07, s * 0.11, math.pi * 0.2, math.pi * 0.8)
        ctx.stroke()


def body(ctx, k, cx, cy, r, lw=3.5, glow=False):
    shape = SHAPE[k]
    col = PIECE[k]
    path = lambda: path_shape(ctx, shape, cx, cy, r)
    if glow:
        ctx.save()
        path_shape(ctx, shape, cx, cy, r * 1.12)
        ctx.set_source_rgba(1, 1, 1, 0.85)
        ctx.fill()
        ctx.restore()
    shadow(ctx, path, dy=r * 0.07, alpha=0.22)
    glossy(ctx, path, col, outline=darker(col, 0.45), lw=lw)


def piece(w, h, p):
    """p10-kk (normal) / p10-kk-01 (open): colour k character."""
    k = int(p["colour"])
    open_ = p.get("open") == "1"
    s, ctx = surface(w, h)
    r = min(w, h) * (0.44 if open_ else 0.42)
    cx, cy = w / 2, h / 2 - 1
    body(ctx, k, cx, cy, r, glow=open_)
    fy = cy + (r * 0.12 if SHAPE[k] in ("star", "diamond") else r * 0.04)
    face(ctx, cx, fy, r * 1.5 if SHAPE[k] != "diamond" else r * 1.3, open_)
    if open_:
        sparkle(ctx, cx + r * 0.7, cy - r * 0.75, r * 0.22)
        sparkle(ctx, cx - r * 0.8, cy - r * 0.5, r * 0.14)
    return s


def arrows(ctx, cx, cy, r, vertical, colour=WHITE, ink=INK):
    """Two opposite arrow heads poking out of a piece: the line-clearing mark. Only the heads and a
    short stub reach over the body, so its shape and face stay readable (a cross carries four)."""
    for sgn in (-1, 1):
        ctx.new_path()
        if vertical:
            tip = (cx, cy + sgn * r * 1.22)
            ctx.move_to(*tip)
            ctx.line_to(cx - r * 0.34, cy + sgn * r * 0.84)
            ctx.line_to(cx - r * 0.11, cy + sgn * r * 0.84)
            ctx.line_to(cx - r * 0.11, cy + sgn * r * 0.66)
            ctx.line_to(cx + r * 0.11, cy + sgn * r * 0.66)
            ctx.line_to(cx + r * 0.11, cy + sgn * r * 0.84)
            ctx.line_to(cx + r * 0.34, cy + sgn * r * 0.84)
        else:
            tip = (cx + sgn * r * 1.22, cy)
            ctx.move_to(*tip)
            ctx.line_to(cx + sgn * r * 0.84, cy - r * 0.34)
            ctx.line_to(cx + sgn * r * 0.84, cy - r * 0.11)
            ctx.line_to(cx + sgn * r * 0.66, cy - r * 0.11)
            ctx.line_to(cx + sgn * r * 0.66, cy + r * 0.11)
            ctx.line_to(cx + sgn * r * 0.84, cy + r * 0.11)
            ctx.line_to(cx + sgn * r * 0.84, cy + r * 0.34)
        ctx.close_path()
        ctx.set_source_rgba(*rgb(ink))
        ctx.set_line_width(max(2, r * 0.12))
        ctx.stroke_preserve()
        ctx.set_source_rgba(*rgb(colour))
        ctx.fill()


def stripes(ctx, k, cx, cy, r, vertical):
    ctx.save()
    path_shape(ctx, SHAPE[k] if k in SHAPE else "circle", cx, cy, r)
    ctx.clip()
    ctx.set_source_rgba(1, 1, 1, 0.45)
    for i in (-1, 1):
        if vertical:
            ctx.rectangle(cx + i * r * 0.42 - r * 0.1, cy - r * 1.2, r * 0.2, r * 2.4)
        else:
            ctx.rectangle(cx - r * 1.2, cy + i * r * 0.42 - r * 0.1, r * 2.4, r * 0.2)
    ctx.fill()
    ctx.restore()


def rainbow_body(ctx, cx, cy, r, lw=3.0):
    cols = [PIECE[1], PIECE[2], PIECE[4], PIECE[5], PIECE[3]]
    shadow(ctx, lambda: path_circle(ctx, cx, cy, r), dy=r * 0.07)
    for i, c in enumerate(cols):
        ctx.new_path()
        a0 = -math.pi / 2 + i * 2 * math.pi / 5
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, r, a0, a0 + 2 * math.pi / 5)
        ctx.close_path()
        ctx.set_source_rgba(*rgb(c))
        ctx.fill()
    ctx.set_source(rgrad(cx, cy - r * 0.3, 0, r, [(0, (255, 255, 255, 230)), (0.45, (255, 255, 255, 90)), (1, (255, 255, 255, 0))]))
    path_circle(ctx, cx, cy, r)
    ctx.fill()
    path_circle(ctx, cx, cy, r)
    ctx.set_source_rgba(*rgb((90, 60, 120)))
    ctx.set_line_width(lw)
    ctx.stroke()


def prop(w, h, p):
    """p11-kk (column), p11-kk-01 (row), p11-kk-02 (bomb), p11-kk-03 (line icon); colour 6 = any colour."""
    k = int(p["colour"])
    kind = p["kind"]
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    r = min(w, h) * 0.36
    if kind == "bomb":
        # The body is the colour's own shape (a star bomb, a heart bomb ...), darker and with a fuse,
        # so a bomb's colour reads from its outline alone; the colour-free bomb stays a rainbow ball.
        col = PIECE.get(k, (110, 110, 130))
        br = r * 1.02
        bcy = cy + r * 0.12
        shape = SHAPE.get(k, "circle")
        path = lambda: path_shape(ctx, shape, cx, bcy, br)
        shadow(ctx, path, dy=3)
        if k == 6:
            rainbow_body(ctx, cx, bcy, br)
        else:
            glossy(ctx, path, darker(col, 0.18), outline=darker(col, 0.6), lw=4.0)
        # a dark band across the middle: the bomb's casing, the same on every colour and on the
        # rainbow bomb (the goal icon of "any bomb"), where it tells it from the line pieces' arrows
        ctx.save()
        path_shape(ctx, shape, cx, bcy, br)
        ctx.clip()
        ctx.set_source_rgba(*rgb((50, 40, 60), 0.55 if k != 6 else 0.7))
        ctx.rectangle(cx - br * 1.3, bcy - br * 0.12, br * 2.6, br * 0.24)
        ctx.fill()
        ctx.restore()
        # fuse cap and spark, at the top right of the shape
        fx, fy = cx + br * 0.42, bcy - br * (0.98 if shape in ("star", "diamond") else 0.9)
        ctx.set_source_rgba(*rgb((70, 70, 80)))
        rrect(ctx, fx - br * 0.2, fy - br * 0.2, br * 0.4, br * 0.3, 3)
        ctx.fill()
        ctx.new_path()
        ctx.move_to(fx, fy - br * 0.18)
        ctx.curve_to(fx + br * 0.12, fy - br * 0.5, fx + br * 0.42, fy - br * 0.36, fx + br * 0.42, fy - br * 0.62)
        ctx.set_source_rgba(*rgb((120, 80, 40)))
        ctx.set_line_width(3)
        ctx.stroke()
        sparkle(ctx, fx + br * 0.42, fy - br * 0.66, br * 0.32, (255, 230, 80))
        sparkle(ctx, fx + br * 0.42, fy - br * 0.66, br * 0.16, WHITE)
        return s
    if k == 6:
        rainbow_body(ctx, cx, cy, r)
    else:
        body(ctx, k, cx, cy, r)
    if kind in ("col", "line"):
        stripes(ctx, k, cx, cy, r, True)
        arrows(ctx, cx, cy, r, True)
    if kind in ("row", "line"):
        stripes(ctx, k, cx, cy, r, False)
        arrows(ctx, cx, cy, r, False)
    return s


def rainbow(w, h, p):
    """p9-12: the colour-free piece, a rainbow ball with a star face."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    r = min(w, h) * 0.42
    rainbow_body(ctx, cx, cy, r)
    path_star(ctx, cx, cy, r * 0.5, inner=0.5)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((150, 100, 180)))
    ctx.set_line_width(2)
    ctx.stroke()
    sparkle(ctx, cx + r * 0.62, cy - r * 0.6, r * 0.25)
    return s


def key(w, h, p):
    """p12-kk: a key whose bow is the colour's shape; colour 6 = a golden key icon."""
    k = int(p["colour"])
    s, ctx = surface(w, h)
    col = PIECE.get(k, GOLD)
    dark = darker(col, 0.5)
    cx, cy = w / 2, h / 2
    u = min(w, h) / 80.0
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(-math.pi / 4)
    # shaft and teeth
    ctx.new_path()
    rrect(ctx, -5 * u, -2 * u, 10 * u, 38 * u, 4 * u)
    rrect(ctx, 5 * u, 22 * u, 10 * u, 6 * u, 2 * u)
    rrect(ctx, 5 * u, 31 * u, 7 * u, 6 * u, 2 * u)
    ctx.set_source_rgba(*rgb(dark))
    ctx.set_line_width(5 * u)
    ctx.stroke_preserve()
    ctx.set_source(vgrad(-2 * u, 36 * u, [(0, lighter(GOLD, 0.3)), (1, darker(GOLD, 0.1))]))
    ctx.fill()
    shape = SHAPE.get(k, "circle")
    path = lambda: path_shape(ctx, shape, 0, -16 * u, 19 * u)
    glossy(ctx, path, col, outline=dark, lw=3.5 * u)
    ctx.new_path()
    path_circle(ctx, 0, -16 * u, 6 * u)
    ctx.set_source_rgba(*rgb(dark))
    ctx.fill()
    ctx.restore()
    sparkle(ctx, cx + 22 * u, cy - 24 * u, 8 * u)
    return s


def lock(w, h, p):
    """p12-kk-01: a padlock laid over a colour piece, its emblem the colour's shape."""
    k = int(p["colour"])
    s, ctx = surface(w, h)
    col = PIECE[k]
    u = min(w, h) / 80.0
    cx, cy = w / 2, h / 2 + 10 * u
    ctx.new_path()
    ctx.arc(cx, cy - 12 * u, 13 * u, math.pi, 2 * math.pi)
    ctx.set_source_rgba(*rgb((80, 80, 90)))
    ctx.set_line_width(9 * u)
    ctx.stroke()
    ctx.arc(cx, cy - 12 * u, 13 * u, math.pi, 2 * math.pi)
    ctx.set_source_rgba(*rgb((200, 200, 215)))
    ctx.set_line_width(5 * u)
    ctx.stroke()
    # The body is the colour of the piece it holds and carries that colour's shape large and white,
    # so locks of different colours differ in outline, not only in hue.
    path = lambda: rrect(ctx, cx - 24 * u, cy - 14 * u, 48 * u, 37 * u, 9 * u)
    shadow(ctx, path, dy=3 * u)
    glossy(ctx, path, col, outline=darker(col, 0.6), lw=3.2 * u)
    path_shape(ctx, SHAPE[k], cx, cy + 4.5 * u, 14 * u)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(darker(col, 0.6)))
    ctx.set_line_width(2.4 * u)
    ctx.stroke()
    return s


def cracks(ctx, cx, cy, u, n, seed):
    rnd = random.Random(seed)
    ctx.set_source_rgba(*rgb((60, 50, 60)))
    ctx.set_line_width(2.2 * u)
    for i in range(n):
        a = rnd.uniform(0, 2 * math.pi)
        x, y = cx + math.cos(a) * 33 * u, cy + math.sin(a) * 33 * u
        ctx.move_to(x, y)
        for j in range(3):
            a2 = math.atan2(cy - y, cx - x) + rnd.uniform(-0.8, 0.8)
            x, y = x + math.cos(a2) * 9 * u, y + math.sin(a2) * 9 * u
            ctx.line_to(x, y)
        ctx.stroke()


def block(w, h, p):
    """p13-ss / -01 / -02: a stone block of strength s; eyes open, half shut, shut (a blink)."""
    st = int(p["strength"])
    eyes = p.get("eyes", "open")
    s, ctx = surface(w, h)
    u = min(w, h) / 82.0
    cx, cy = w / 2, h / 2
    base = [(0, 0, 0), (200, 170, 150), (175, 150, 170), (150, 135, 185), (125, 120, 175), (105, 100, 160)][st]
    path = lambda: rrect(ctx, cx - 38 * u, cy - 38 * u, 76 * u, 76 * u, 14 * u)
    shadow(ctx, path, dy=3 * u)
    glossy(ctx, path, base, outline=darker(base, 0.55), lw=3.5 * u)
    # bevel
    rrect(ctx, cx - 31 * u, cy - 31 * u, 62 * u, 62 * u, 10 * u)
    ctx.set_source_rgba(1, 1, 1, 0.18)
    ctx.set_line_width(3 * u)
    ctx.stroke()
    cracks(ctx, cx, cy, u, {1: 7, 2: 5, 3: 3, 4: 1, 5: 0}[st], 1000 + st)
    # eyes
    for sx in (-1, 1):
        ex, ey = cx + sx * 13 * u, cy - 4 * u
        if eyes == "open":
            ctx.set_source_rgba(*rgb(WHITE))
            ctx.arc(ex, ey, 8 * u, 0, 2 * math.pi)
            ctx.fill()
            ctx.set_source_rgba(*rgb(INK))
            ctx.arc(ex, ey + 1 * u, 4.5 * u, 0, 2 * math.pi)
            ctx.fill()
        elif eyes == "half":
            ctx.set_source_rgba(*rgb(WHITE))
            ctx.arc(ex, ey, 8 * u, 0, math.pi)
            ctx.fill()
            ctx.set_source_rgba(*rgb(INK))
            ctx.arc(ex, ey + 1.5 * u, 4 * u, 0, math.pi)
            ctx.fill()
            ctx.set_line_width(2.5 * u)
            ctx.move_to(ex - 8 * u, ey)
            ctx.line_to(ex + 8 * u, ey)
            ctx.stroke()
        else:
            ctx.set_source_rgba(*rgb(INK))
            ctx.set_line_width(2.8 * u)
            ctx.arc(ex, ey - 1 * u, 6 * u, 0.15 * math.pi, 0.85 * math.pi)
            ctx.stroke()
        ctx.new_path()
    ctx.set_source_rgba(*rgb(INK))
    ctx.set_line_width(2.5 * u)
    ctx.move_to(cx - 7 * u, cy + 12 * u)
    ctx.line_to(cx + 7 * u, cy + 12 * u)
    ctx.stroke()
    # strength pips
    for i in range(st):
        px = cx + (i - (st - 1) / 2.0) * 11 * u
        ctx.arc(px, cy + 26 * u, 3.6 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((255, 240, 140)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb(darker(base, 0.6)))
        ctx.set_line_width(1.2 * u)
        ctx.stroke()
    return s


def sprout(w, h, p):
    """p13-ss-03: a sprout with s leaves on top of a strong block; it sways."""
    st = int(p["strength"])
    s, ctx = surface(w, h)
    u = w / 85.0
    bx, by = w / 2, h * 0.3
    ctx.set_source_rgba(*rgb((60, 140, 50)))
    ctx.set_line_width(3.5 * u)
    ctx.move_to(bx, by + 6 * u)
    ctx.curve_to(bx - 2 * u, by - 4 * u, bx + 2 * u, by - 10 * u, bx, by - 16 * u)
    ctx.stroke()
    for i in range(st):
        a = -math.pi / 2 + (i - (st - 1) / 2.0) * 0.75
        lx, ly = bx + math.cos(a) * 14 * u, by - 14 * u + math.sin(a) * 12 * u
        ctx.save()
        ctx.translate((bx + lx) / 2, (by - 14 * u + ly) / 2)
        ctx.rotate(a)
        ctx.scale(9 * u, 4.5 * u)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*rgb((110, 210, 70)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((50, 120, 40)))
        ctx.set_line_width(1.5 * u)
        ctx.stroke()
    return s


def monster(w, h, p):
    """p9-11 / -01 / -02: a purple goo monster; eyes open, half shut, shut."""
    eyes = p.get("eyes", "open")
    s, ctx = surface(w, h)
    u = min(w, h) / 80.0
    cx, cy = w / 2, h / 2
    col = (140, 70, 200)

    def path():
        ctx.new_sub_path()
        ctx.move_to(cx - 32 * u, cy + 30 * u)
        ctx.curve_to(cx - 36 * u, cy - 10 * u, cx - 26 * u, cy - 34 * u, cx, cy - 34 * u)
        ctx.curve_to(cx + 26 * u, cy - 34 * u, cx + 36 * u, cy - 10 * u, cx + 32 * u, cy + 30 * u)
        for i in range(4):
            x0 = cx + 32 * u - i * 16 * u
            ctx.curve_to(x0 - 4 * u, cy + 36 * u, x0 - 12 * u, cy + 36 * u, x0 - 16 * u, cy + 30 * u)
        ctx.close_path()
    shadow(ctx, path, dy=3 * u)
    glossy(ctx, path, col, outline=(70, 30, 110), lw=3.5 * u)
    # horns
    for sx in (-1, 1):
        ctx.new_path()
        ctx.move_to(cx + sx * 14 * u, cy - 31 * u)
        ctx.line_to(cx + sx * 22 * u, cy - 42 * u)
        ctx.line_to(cx + sx * 24 * u, cy - 27 * u)
        ctx.close_path()
        ctx.set_source_rgba(*rgb((255, 220, 120)))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((120, 70, 20)))
        ctx.set_line_width(2 * u)
        ctx.stroke()
    # one big eye
    ey = cy - 8 * u
    if eyes == "open":
        ctx.arc(cx, ey, 14 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(WHITE))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((70, 30, 110)))
        ctx.set_line_width(2.5 * u)
        ctx.stroke()
        ctx.arc(cx + 2 * u, ey + 2 * u, 7 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((40, 160, 60)))
        ctx.fill()
        ctx.arc(cx + 2 * u, ey + 2 * u, 3.5 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(INK))
        ctx.fill()
        ctx.arc(cx + 5 * u, ey - 2 * u, 2 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(WHITE))
        ctx.fill()
    elif eyes == "half":
        ctx.arc(cx, ey, 14 * u, 0, math.pi)
        ctx.set_source_rgba(*rgb(WHITE))
        ctx.fill()
        ctx.arc(cx, ey + 3 * u, 6 * u, 0, math.pi)
        ctx.set_source_rgba(*rgb((40, 160, 60)))
        ctx.fill()
        ctx.set_source_rgba(*rgb((70, 30, 110)))
        ctx.set_line_width(3 * u)
        ctx.move_to(cx - 14 * u, ey)
        ctx.line_to(cx + 14 * u, ey)
        ctx.stroke()
    else:
        ctx.set_source_rgba(*rgb((70, 30, 110)))
        ctx.set_line_width(3 * u)
        ctx.arc(cx, ey - 2 * u, 11 * u, 0.1 * math.pi, 0.9 * math.pi)
        ctx.stroke()
    # grin with teeth
    ctx.new_path()
    my = cy + 14 * u
    ctx.move_to(cx - 16 * u, my)
    ctx.curve_to(cx - 10 * u, my + 12 * u, cx + 10 * u, my + 12 * u, cx + 16 * u, my)
    ctx.close_path()
    ctx.set_source_rgba(*rgb((60, 20, 60)))
    ctx.fill()
    for tx in (-8, 8):
        ctx.move_to(cx + tx * u - 3 * u, my + 1 * u)
        ctx.line_to(cx + tx * u + 3 * u, my + 1 * u)
        ctx.line_to(cx + tx * u, my + 6 * u)
        ctx.close_path()
        ctx.set_source_rgba(*rgb(WHITE))
        ctx.fill()
    return s


def spider_back(w, h, p):
    """p9-09-01: the spider's shell, white so that the counter colour tints it."""
    s, ctx = surface(w, h)
    u = min(w, h) / 80.0
    cx, cy = w / 2, h / 2 + 4 * u
    ctx.set_source(rgrad(cx, cy - 8 * u, 2 * u, 34 * u, [(0, (255, 255, 255)), (0.75, (225, 225, 225)), (1, (200, 200, 200, 0))]))
    ctx.arc(cx, cy, 34 * u, 0, 2 * math.pi)
    ctx.fill()
    return s


def spider(w, h, p):
    """p9-09: the spider itself (legs, body, eyes) with a round plate on top for its counter."""
    s, ctx = surface(w, h)
    u = min(w, h) / 85.0
    cx, cy = w / 2, h / 2 + 6 * u
    ctx.set_source_rgba(*rgb((40, 30, 40)))
    ctx.set_line_width(3.5 * u)
    for sx in (-1, 1):
        for i in range(4):
            a0 = (i - 1.5) * 0.45
            ctx.move_to(cx + sx * 14 * u, cy + a0 * 14 * u)
            kx = cx + sx * 28 * u
            ky = cy + a0 * 22 * u - 10 * u
            ctx.line_to(kx, ky)
            ctx.line_to(cx + sx * 38 * u, cy + a0 * 26 * u + 10 * u)
            ctx.stroke()
    path = lambda: path_circle(ctx, cx, cy + 4 * u, 20 * u)
    glossy(ctx, path, (70, 60, 80), outline=(25, 20, 30), lw=2.5 * u)
    for sx in (-1, 1):
        ctx.arc(cx + sx * 7 * u, cy + 6 * u, 5 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(WHITE))
        ctx.fill()
        ctx.arc(cx + sx * 7 * u, cy + 7 * u, 2.5 * u, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb(INK))
        ctx.fill()
    # counter plate, centred on (42.5, 62) of the 85 x 85 node (y up): 23 from the top
    px, py = w / 2, 23 * u
    # dark plate with a light rim: the counter's digits are light, so they need a dark ground
    ctx.arc(px, py, 15 * u, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((35, 25, 45)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((255, 250, 235)))
    ctx.set_line_width(2.5 * u)
    ctx.stroke()
    return s


def tile(w, h, p):
    """p9-01: the background tile of a playable cell (full 85 x 85, so tiles join)."""
    s, ctx = surface(w, h)
    alt = p.get("tone", "light")
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    rrect(ctx, 3, 3, w - 6, h - 6, 12)
    ctx.set_source(vgrad(0, h, [(0, (250, 250, 255, 200)), (1, (220, 228, 250, 200))]))
    ctx.fill()
    return s


def bridge(w, h, p):
    """p9-04: a bridge cell, wooden planks that pieces fall through."""
    s, ctx = surface(w, h)
    for i in range(4):
        y = 4 + i * (h - 8) / 4.0
        rrect(ctx, 6, y + 2, w - 12, (h - 8) / 4.0 - 4, 4)
        ctx.set_source(vgrad(y, y + h / 4.0, [(0, (215, 160, 100)), (1, (170, 110, 60))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((110, 65, 30)))
        ctx.set_line_width(2)
        ctx.stroke()
    for x in (10, w - 10):
        ctx.rectangle(x - 3, 0, 6, h)
        ctx.set_source_rgba(*rgb((120, 75, 35)))
        ctx.fill()
    return s


def highlight(w, h, p):
    """p9-01-01: the glow over a cell that the chain will clear."""
    s, ctx = surface(w, h)
    rrect(ctx, 3, 3, w - 6, h - 6, 14)
    ctx.set_source(rgrad(w / 2, h / 2, 5, w * 0.6, [(0, (255, 255, 200, 120)), (1, (255, 220, 60, 220))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(1, 0.95, 0.5, 1)
    ctx.set_line_width(4)
    ctx.stroke()
    return s


def marker(w, h, p):
    """p9-01-02: the shade over pieces that the chain cannot take."""
    s, ctx = surface(w, h)
    rrect(ctx, 2, 2, w - 4, h - 4, 14)
    ctx.set_source_rgba(0.12, 0.08, 0.25, 0.5)
    ctx.fill()
    return s


def linepart(w, h, p):
    """p9-01-03: one segment of the chain line (horizontal; rotated by the code)."""
    s, ctx = surface(w, h)
    rrect(ctx, 1, 1, w - 2, h - 2, (h - 2) / 2)
    ctx.set_source_rgba(*rgb((255, 255, 255)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((255, 150, 40)))
    ctx.set_line_width(3)
    ctx.stroke()
    rrect(ctx, 6, h / 2 - 2, w - 12, 4, 2)
    ctx.set_source_rgba(1, 0.85, 0.3, 1)
    ctx.fill()
    return s


def outline(w, h, p):
    """p9-01-04: a piece of the board's border (top side; rotated and stretched by the code)."""
    s, ctx = surface(w, h)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(vgrad(0, h, [(0, (255, 255, 255)), (1, (150, 110, 220))]))
    ctx.fill()
    return s


def ice(w, h, p):
    """p9-02 (one sheet) and p9-03 (the second, thicker sheet laid over it). A piece covers the middle
    of its cell, so what tells the two apart sits at the rim and in the corners: one sheet is a clear
    blue pane with a mid-blue frame, a white inner line and two small shards (it must stand out from
    the pale board cells); the second sheet adds a heavy dark-blue frame and solid white
    frost in all four corners (light against dark: it reads without colour too)."""
    thick = p.get("sheet") == "2"
    s, ctx = surface(w, h)
    if not thick:
        rrect(ctx, 2, 2, w - 4, h - 4, 10)
        ctx.set_source(vgrad(0, h, [(0, (165, 222, 252, 215)), (1, (95, 180, 240, 215))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((55, 145, 220)))
        ctx.set_line_width(4)
        ctx.stroke()
        rrect(ctx, 5, 5, w - 10, h - 10, 8)
        ctx.set_source_rgba(1, 1, 1, 0.95)
        ctx.set_line_width(2)
        ctx.stroke()
        ctx.set_source_rgba(1, 1, 1, 0.85)
        for (x0, y0, sx, sy) in ((5, 5, 1, 1), (w - 5, h - 5, -1, -1)):
            ctx.move_to(x0, y0)
            ctx.line_to(x0 + sx * 17, y0)
            ctx.line_to(x0, y0 + sy * 17)
            ctx.close_path()
            ctx.fill()
    else:
        rrect(ctx, 4, 4, w - 8, h - 8, 9)
        ctx.set_source(vgrad(0, h, [(0, (170, 215, 250, 120)), (1, (110, 170, 235, 120))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((30, 80, 160)))
        ctx.set_line_width(6)
        ctx.stroke()
        for (x0, y0, sx, sy) in ((7, 7, 1, 1), (w - 7, 7, -1, 1), (7, h - 7, 1, -1), (w - 7, h - 7, -1, -1)):
            ctx.move_to(x0, y0)
            ctx.line_to(x0 + sx * 24, y0)
            ctx.curve_to(x0 + sx * 14, y0 + sy * 6, x0 + sx * 6, y0 + sy * 14, x0, y0 + sy * 24)
            ctx.close_path()
            ctx.set_source_rgba(1, 1, 1, 1)
            ctx.fill_preserve()
            ctx.set_source_rgba(*rgb((30, 80, 160)))
            ctx.set_line_width(1.5)
            ctx.stroke()
    return s


def net(w, h, p):
    """p9-05: a net over a caught piece: a strong rim with knots and a coarse mesh of thin cords,
    open enough that the piece's shape shows through."""
    s, ctx = surface(w, h)
    ctx.save()
    rrect(ctx, 3, 3, w - 6, h - 6, 16)
    ctx.clip()
    for lw, col in ((3.2, (70, 50, 35, 170)), (1.6, (245, 232, 200, 255))):
        ctx.set_line_width(lw)
        ctx.set_source_rgba(*rgb(col[:3], col[3] / 255.0))
        for i in range(-2, 3):
            o = i * w / 2.6
            ctx.move_to(o, 0)
            ctx.line_to(o + w, h)
            ctx.move_to(o + w, 0)
            ctx.line_to(o, h)
        ctx.stroke()
    ctx.restore()
    rrect(ctx, 3, 3, w - 6, h - 6, 16)
    ctx.set_source_rgba(*rgb((110, 80, 50)))
    ctx.set_line_width(5)
    ctx.stroke_preserve()
    ctx.set_source_rgba(*rgb((235, 215, 175)))
    ctx.set_line_width(2)
    ctx.stroke()
    for (x, y) in ((10, h / 2), (w - 10, h / 2), (w / 2, 10), (w / 2, h - 10)):
        ctx.arc(x, y, 4.5, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((110, 80, 50)))
        ctx.fill()
    return s


def rope_band(w, h, p):
    """p9-07 (vertical band) and p9-08 (horizontal band) of a tied piece."""
    vertical = p.get("dir") == "v"
    s, ctx = surface(w, h)
    L = h if vertical else w
    t = w if vertical else h
    ctx.save()
    if vertical:
        ctx.translate(w, 0)
        ctx.rotate(math.pi / 2)
    rrect(ctx, 2, 2, L - 4, t - 4, (t - 4) / 2)
    ctx.set_source(vgrad(0, t, [(0, (235, 190, 120)), (1, (175, 120, 60))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((110, 70, 30)))
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.set_source_rgba(*rgb((130, 85, 40)))
    ctx.set_line_width(1.8)
    for x in range(6, int(L) - 4, 7):
        ctx.move_to(x, 3)
        ctx.line_to(x + 5, t - 3)
    ctx.stroke()
    ctx.restore()
    return s


def rope_knot(w, h, p):
    """p9-06: the knot of the rope (placed by its design position, top right of the piece)."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    for sx in (-1, 1):
        ctx.save()
        ctx.translate(cx + sx * w * 0.22, cy)
        ctx.scale(w * 0.22, h * 0.16)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source(vgrad(0, h, [(0, (240, 200, 130)), (1, (180, 125, 60))]))
        ctx.fill_preserve()
        ctx.set_source_rgba(*rgb((110, 70, 30)))
        ctx.set_line_width(2)
        ctx.stroke()
    ctx.arc(cx, cy, w * 0.12, 0, 2 * math.pi)
    ctx.set_source_rgba(*rgb((200, 140, 70)))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((110, 70, 30)))
    ctx.stroke()
    return s


def rope_icon(w, h, p):
    """p9-08-01: the rope goal icon, a coil of rope."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    for r, lw in ((w * 0.36, 9), (w * 0.22, 9)):
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((110, 70, 30)))
        ctx.set_line_width(lw + 3)
        ctx.stroke()
        ctx.arc(cx, cy, r, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((225, 175, 100)))
        ctx.set_line_width(lw)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(cx + w * 0.36, cy)
    ctx.curve_to(cx + w * 0.45, cy + h * 0.2, cx + w * 0.3, cy + h * 0.4, cx + w * 0.46, cy + h * 0.46)
    ctx.set_source_rgba(*rgb((225, 175, 100)))
    ctx.set_line_width(8)
    ctx.stroke()
    return s


def rail(w, h, p):
    """p9-10: a rail lying on a cell edge (horizontal; the code rotates the side rails)."""
    s, ctx = surface(w, h)
    rrect(ctx, 1, 1, w - 2, h - 2, h / 2 - 1)
    ctx.set_source(vgrad(0, h, [(0, (250, 250, 255)), (0.5, (160, 165, 185)), (1, (100, 100, 120))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb((60, 60, 80)))
    ctx.set_line_width(2)
    ctx.stroke()
    for x in (w * 0.2, w * 0.5, w * 0.8):
        ctx.arc(x, h / 2, h * 0.18, 0, 2 * math.pi)
        ctx.set_source_rgba(*rgb((255, 200, 60)))
        ctx.fill()
    return s


def swirl(w, h, p):
    """p9-16: the spell swirl that turns a piece into a monster."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    for i in range(3):
        ctx.new_path()
        for j in range(60):
            t = j / 59.0
            a = i * 2 * math.pi / 3 + t * 4.0
            r = t * w * 0.45
            x, y = cx + math.cos(a) * r, cy + math.sin(a) * r
            if j == 0:
                ctx.move_to(x, y)
            else:
                ctx.line_to(x, y)
        ctx.set_source_rgba(*rgb([(180, 90, 255), (120, 60, 220), (230, 150, 255)][i], 0.9))
        ctx.set_line_width(6)
        ctx.stroke()
    return s


def bombglow(w, h, p):
    """p9-17: half of the spinning glow ring behind a bomb (the code adds a second one turned 180°)."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    r = w * 0.44
    for lw, a in ((12, 0.25), (6, 0.6), (2.5, 1.0)):
        ctx.new_path()
        ctx.arc(cx, cy, r, math.pi * 0.05, math.pi * 0.95)
        ctx.set_source_rgba(1, 0.85, 0.3, a)
        ctx.set_line_width(lw)
        ctx.stroke()
    sparkle(ctx, cx + r * math.cos(math.pi * 0.5), cy + r, 9)
    return s


def hand(w, h, p):
    """hint.png: the pointing hand of the lessons (its finger tip near anchor (0.3, 0.7))."""
    s, ctx = surface(w, h)
    u = w / 160.0
    ctx.save()
    ctx.translate(48 * u, 48 * u)   # finger tip: (0.3, 0.7 from the bottom) = (48, 48) from the top-left

    def path():
        ctx.new_sub_path()
        ctx.move_to(0, 0)
        ctx.curve_to(10 * u, -8 * u, 22 * u, 0, 24 * u, 10 * u)
        ctx.line_to(40 * u, 50 * u)
        ctx.curve_to(50 * u, 40 * u, 62 * u, 44 * u, 64 * u, 54 * u)
        ctx.curve_to(74 * u, 48 * u, 86 * u, 54 * u, 86 * u, 64 * u)
        ctx.curve_to(96 * u, 60 * u, 106 * u, 66 * u, 104 * u, 78 * u)
        ctx.curve_to(110 * u, 100 * u, 100 * u, 112 * u, 84 * u, 118 * u)
        ctx.line_to(50 * u, 104 * u)
        ctx.curve_to(40 * u, 96 * u, 24 * u, 80 * u, 18 * u, 70 * u)
        ctx.curve_to(14 * u, 62 * u, 24 * u, 54 * u, 32 * u, 62 * u)
        ctx.line_to(4 * u, 14 * u)
        ctx.curve_to(0, 8 * u, -2 * u, 4 * u, 0, 0)
        ctx.close_path()
    shadow(ctx, path, dy=5 * u, alpha=0.3)
    glossy(ctx, path, (255, 225, 190), outline=(120, 70, 40), lw=4 * u, shine=False)
    ctx.set_source_rgba(*rgb((255, 120, 60)))
    rrect(ctx, 70 * u, 104 * u, 40 * u, 22 * u, 8 * u)
    ctx.restore()
    sparkle(ctx, 22 * u, 24 * u, 14 * u, (255, 240, 120))
    return s


def stop(w, h, p):
    """stop.png: shown under a second finger."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    r = w * 0.44
    ctx.new_path()
    for i in range(8):
        a = math.pi / 8 + i * math.pi / 4
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()
    ctx.set_source_rgba(*rgb(RED))
    ctx.fill_preserve()
    ctx.set_source_rgba(*rgb(WHITE))
    ctx.set_line_width(5)
    ctx.stroke()
    ctx.set_source_rgba(*rgb(WHITE))
    ctx.set_line_width(9)
    ctx.move_to(cx - r * 0.45, cy - r * 0.45)
    ctx.line_to(cx + r * 0.45, cy + r * 0.45)
    ctx.move_to(cx + r * 0.45, cy - r * 0.45)
    ctx.line_to(cx - r * 0.45, cy + r * 0.45)
    ctx.stroke()
    return s


def check(w, h, p):
    """isok.png and the sign-in check: a green tick in a white ring."""
    s, ctx = surface(w, h)
    cx, cy = w / 2, h / 2
    r = min(w, h) * 0.44
    path = lambda: path_circle(ctx, cx, cy, r)
    shadow(ctx, path, dy=2)
    glossy(ctx, path, GREEN, outline=WHITE, lw=max(2.5, r * 0.14))
    ctx.new_path()
    ctx.move_to(cx - r * 0.45, cy + r * 0.02)
    ctx.line_to(cx - r * 0.1, cy + r * 0.38)
    ctx.line_to(cx + r * 0.5, cy - r * 0.35)
    ctx.set_source_rgba(*rgb(WHITE))
    ctx.set_line_width(r * 0.26)
    ctx.stroke()
    return s


RECIPES = {"piece": piece, "prop": prop, "rainbow": rainbow, "key": key, "lock": lock, "block": block,
           "sprout": sprout, "monster": monster, "spiderback": spider_back, "spider": spider, "tile": tile,
           "bridge": bridge, "highlight": highlight, "marker": marker, "linepart": linepart,
           "outline": outline, "ice": ice, "net": net, "ropeband": rope_band, "ropeknot": rope_knot,
           "ropeicon": rope_icon, "rail": rail, "swirl": swirl, "bombglow": bombglow, "hand": hand,
           "stop": stop, "check": check}
